#pragma once
// Raw, locked sector access to card volumes on Linux.
// - Block devices are opened O_RDWR | O_DIRECT; Lock() takes a mounted volume
//   away from its file system (sync, unmount) and then holds the device
//   with O_EXCL; Close() mounts it back where it was.
// - Card image files are opened O_RDWR (O_DIRECT where the file system
//   allows it); Lock() is flock(LOCK_EX | LOCK_NB), LockShared()
//   flock(LOCK_SH | LOCK_NB).
// Positions are relative to the volume (a partition's offset is added) and
// transfers are whole 512-byte sectors inside the volume; buffers need no
// alignment (direct I/O goes through an aligned bounce buffer).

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
};

// Opens the volume of one drive.
std::unique_ptr<RawVolume> OpenDriveVolume(const DriveInfo& drive, int& error);

}  // namespace platform::linux_sys
