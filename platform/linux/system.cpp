#include "platform/system.h"

namespace platform {

std::unique_ptr<DriveTable> MakeSystemDriveTable(const std::vector<std::string>&, std::string&) {
  return std::make_unique<DriveTable>(nullptr, nullptr);
}

std::unique_ptr<VolumeProvider> MakeSystemVolumeProvider(const DriveTable&) { return nullptr; }

std::unique_ptr<Files> MakeSystemFiles(const DriveTable& drives) {
  return std::make_unique<Files>(drives);
}

}  // namespace platform
