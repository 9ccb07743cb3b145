#include "platform/linux/system_drives.h"

#include <sys/stat.h>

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

// The same file under two names (a hard link as well as a symbolic one).
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

std::string NoLetterMessage(const std::string& path) {
  return "cannot use card image " + path + ": no drive letter from D: to Z: is free for it";
}

bool AttachCardImage(const std::string& path, DriveInfo& drive, std::string& error) {
  std::error_code ec;
  // The real path: an image named through a symbolic link is the same card
  // as the image named directly.
  std::string absolute = std::filesystem::canonical(path, ec).string();
  if (ec) absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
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
                    [&](const DriveInfo& d) { return SameFile(d.devicePath, drive.devicePath); });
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
  auto table = std::make_unique<DriveTable>(scanner, prober);
  for (const auto& image : state->images) {
    const auto& drives = table->Drives();
    const bool lettered = std::any_of(drives.begin(), drives.end(), [&](const DriveInfo& d) {
      return d.isImage && d.devicePath == image.devicePath;
    });
    if (!lettered) error += (error.empty() ? "" : "\n") + NoLetterMessage(image.devicePath);
  }
  return table;
}

}  // namespace platform::linux_sys
