#include "platform/system.h"

#include "platform/linux/raw_volume.h"
#include "platform/linux/system_drives.h"

namespace platform {

std::unique_ptr<DriveTable> MakeSystemDriveTable(const std::vector<std::string>& cardImages,
                                                 std::string& error) {
  return linux_sys::MakeDriveTable("/", cardImages, error);
}

std::unique_ptr<VolumeProvider> MakeSystemVolumeProvider(const DriveTable& drives) {
  return std::make_unique<linux_sys::LinuxVolumeProvider>(drives);
}

std::unique_ptr<Files> MakeSystemFiles(const DriveTable& drives) {
  // The files of unmounted cards are reached under the card engine's lock
  // and checks, on volumes of their own.
  return std::make_unique<Files>(
      drives, MakeCardGate(std::make_unique<linux_sys::LinuxVolumeProvider>(drives)));
}

}  // namespace platform
