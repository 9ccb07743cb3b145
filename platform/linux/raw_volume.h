#pragma once
// Raw, locked sector access to card volumes on Linux.
// - Block devices are opened O_RDWR | O_DIRECT; Lock() takes a mounted volume
//   away from its file system (sync, unmount) and then holds the device
//   with O_EXCL; Close() mounts it back where it was. A device the user may
//   not open goes through the desktop's disk service (udisks2, see udisks.h)
//   for the open, the exclusive hold and the unmount and mount.
// - Card image files are opened O_RDWR (O_DIRECT where the file system
//   allows it); Lock() is flock(LOCK_EX | LOCK_NB), LockShared()
//   flock(LOCK_SH | LOCK_NB).
// Positions are relative to the volume (a partition's offset is added) and
// transfers are whole 512-byte sectors inside the volume; buffers need no
// alignment (direct I/O goes through an aligned bounce buffer).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/linux/mount_table.h"
#include "platform/volume.h"

namespace platform::linux_sys {

inline constexpr std::uint32_t kVolumeSectorSize = 512;

// mount(2) arguments that mount a file system again as a mountinfo entry shows it.
struct MountArguments {
  unsigned long flags = 0;
  std::string data;  // the file system's own options
};
MountArguments MountArgumentsOf(const MountEntry& entry);

class LinuxVolumeProvider : public VolumeProvider {
 public:
  explicit LinuxVolumeProvider(const DriveTable& drives) : drives_(drives) {}
  std::unique_ptr<RawVolume> Open(const std::string& devicePath, int& error) override;
  std::string FailureCause(const std::string& devicePath, int error) override;

 private:
  const DriveInfo* DriveOf(const std::string& devicePath) const;

  const DriveTable& drives_;
  // Per device node: the cause line of the disk service's last failure or
  // refusal, empty when it had none.
  std::map<std::string, std::shared_ptr<std::string>> serviceCauses_;
};

// Opens the volume of one drive. A device node that the user may not open
// (EACCES, EPERM) is asked of the desktop's disk service (udisks2), which
// then also unmounts and mounts it back; without the service the error
// stands. When the service fails or refuses, serviceCause (if given) gets
// the cause line for the user.
std::unique_ptr<RawVolume> OpenDriveVolume(const DriveInfo& drive, int& error,
                                           std::shared_ptr<std::string> serviceCause = nullptr);

// The open(2) that OpenDriveVolume uses; nullptr puts open(2) back. Tests
// put in one that refuses, as the system refuses a device to a user.
using OpenFunction = int (*)(const char* path, int flags);
void SetOpenFunction(OpenFunction open);

}  // namespace platform::linux_sys
