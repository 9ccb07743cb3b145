#pragma once
// The platform of this machine: its drive table (removable volumes plus the
// card images attached with --card) and raw access to their volumes.

#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/volume.h"

namespace platform {

// cardImages are the --card paths, in command-line order. An image that
// cannot be used is reported in error (and left out).
std::unique_ptr<DriveTable> MakeSystemDriveTable(const std::vector<std::string>& cardImages,
                                                 std::string& error);
std::unique_ptr<VolumeProvider> MakeSystemVolumeProvider(const DriveTable& drives);
std::unique_ptr<Files> MakeSystemFiles(const DriveTable& drives);

}  // namespace platform
