#include "platform/linux/system_drives.h"

#include <algorithm>
#include <filesystem>

#include "platform/linux/block_scan.h"
#include "platform/linux/card_image_layout.h"
#include "platform/linux/drive_letters.h"

namespace platform::linux_sys {
namespace {

struct ScanState {
  std::string root;
  std::vector<DriveInfo> images;  // attached card images, in command-line order
  DriveLetterBook letters;
};

std::string ImageDescription(const std::string& path, const CardImageLayout& layout) {
  std::string text = "card image " + path;
  if (layout.partitionStart != 0) {
    text += " (partition at sector " + std::to_string(layout.partitionStart) + ")";
  }
  return text;
}

}  // namespace

bool AttachCardImage(const std::string& path, DriveInfo& drive, std::string& error) {
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  CardImageLayout layout;
  if (ec || !ReadCardImageLayout(ec ? path : absolute, layout, error)) {
    if (ec) error = "cannot use card image " + path + ": " + ec.message();
    return false;
  }
  drive = DriveInfo{};
  drive.type = kDriveRemovable;
  drive.devicePath = absolute;
  drive.offsetBytes = layout.offsetBytes;
  drive.sizeBytes = layout.sizeBytes;
  drive.isImage = true;
  drive.description = ImageDescription(absolute, layout);
  return true;
}

std::unique_ptr<DriveTable> MakeDriveTable(const std::string& root,
                                           const std::vector<std::string>& cardImages,
                                           std::string& error) {
  auto state = std::make_shared<ScanState>();
  state->root = root;
  error.clear();
  for (const auto& path : cardImages) {
    DriveInfo drive;
    std::string problem;
    if (!AttachCardImage(path, drive, problem)) {
      error += (error.empty() ? "" : "\n") + problem;
      continue;
    }
    const bool twice =
        std::any_of(state->images.begin(), state->images.end(),
                    [&](const DriveInfo& d) { return d.devicePath == drive.devicePath; });
    if (!twice) state->images.push_back(std::move(drive));
  }

  auto scanner = [state]() {
    // A rewritten image may have a new layout; one that cannot be read now
    // keeps its last one and its letter (its volume then cannot be queried).
    for (auto& image : state->images) {
      DriveInfo fresh;
      std::string ignored;
      if (AttachCardImage(image.devicePath, fresh, ignored)) image = fresh;
    }
    std::vector<DriveInfo> drives = state->images;
    for (auto& d : ScanCardVolumes(state->root)) drives.push_back(std::move(d));
    return state->letters.Assign(std::move(drives));
  };
  auto prober = [root](const DriveInfo& drive) { return ProbeDrive(root, drive); };
  return std::make_unique<DriveTable>(scanner, prober);
}

}  // namespace platform::linux_sys
