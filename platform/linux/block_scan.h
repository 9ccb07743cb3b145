#pragma once
// Finds the volumes of this machine that may hold a recorder card, from sysfs,
// the mount table and the udev database under a root folder ("/" normally,
// a fixture tree in tests): partitions (or unpartitioned whole-disk file
// systems, common on CompactFlash cards) of removable or hot-plugged disks,
// and loop devices that hold a card image. System disks, CD-ROM drives,
// squashfs images (snaps) and network file systems are never offered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/linux/mount_table.h"

namespace platform::linux_sys {

// What sysfs says about one volume (a partition, or a disk without partitions).
struct BlockVolume {
  std::string name;      // "sdb1"
  std::string diskName;  // "sdb"
  std::string devNode;   // "<root>/dev/sdb1"
  unsigned major = 0;
  unsigned minor = 0;
  std::uint64_t sizeBytes = 0;
  bool removable = false;   // the disk's removable flag
  bool hotplugBus = false;  // the disk hangs below a USB, MMC or Memory Stick bus
  bool cdrom = false;
  bool held = false;  // used by another block device (device mapper, RAID)
  bool isLoop = false;
  std::string backingFile;  // of a loop device
  std::string fsType;       // looked up for loop devices only
};

// Reads sysfs under root ("ask the system").
std::vector<BlockVolume> ReadBlockVolumes(const std::string& root);

// Decides which volumes are offered and describes them as drives without
// letters, in device-name order ("understand the answer"). swaps are the
// device paths of /proc/swaps.
std::vector<DriveInfo> SelectCardVolumes(const std::vector<BlockVolume>& volumes,
                                         const std::vector<MountEntry>& mounts,
                                         const std::vector<std::string>& swaps);

// Both steps on the system under root.
std::vector<DriveInfo> ScanCardVolumes(const std::string& root);

// The label and file-system name of a drive, read now; nullopt when the
// volume cannot be queried (no medium, removed, no file system).
std::optional<VolumeLabel> ProbeDrive(const std::string& root, const DriveInfo& drive);

// Orders names such as sdb2 < sdb10 by the numbers in them.
bool DeviceNameLess(const std::string& a, const std::string& b);

}  // namespace platform::linux_sys
