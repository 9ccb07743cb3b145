/*
 * Keeps the scanner's drives sorted by letter and looks them up by the leading letter of a path,
 * ignoring its case. Label queries go through the prober.
 */
#include "platform/drives.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

char DriveLetterOf(const std::string& path) {
  // "e:\x" gives 'E'. A text without a colon at index 1, such as "E" alone, gives 0, which no
  // drive matches.
  if (path.size() < 2 || path[1] != ':') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

}  // namespace

DriveTable::DriveTable(Scanner scanner, Prober prober)
    : scanner_(std::move(scanner)), prober_(std::move(prober)) {
  Rescan();
}

void DriveTable::Rescan() {
  // Without a scanner the table is empty, so every lookup fails.
  drives_ = scanner_ ? scanner_() : std::vector<DriveInfo>{};
  std::sort(drives_.begin(), drives_.end(),
            [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
}

const DriveInfo* DriveTable::Find(const std::string& designatorOrPath) const {
  const char letter = DriveLetterOf(designatorOrPath);
  if (letter == 0) return nullptr;
  for (const auto& d : drives_) {
    if (d.letter == letter) return &d;
  }
  return nullptr;
}

std::vector<std::string> DriveTable::LogicalDriveStrings() const {
  std::vector<std::string> roots;
  for (const auto& d : drives_) roots.push_back(std::string(1, d.letter) + ":\\");
  return roots;
}

unsigned DriveTable::GetDriveType(const std::string& rootPath) const {
  const DriveInfo* d = Find(rootPath);
  return d ? d->type : kDriveNoRootDir;
}

VolumeLabel DriveTable::GetVolumeInformation(const std::string& path) const {
  const DriveInfo* d = Find(path);
  // An unknown drive, a missing prober or a failed probe all give a label and file-system name
  // that are both empty.
  if (!d || !prober_) return {};
  return prober_(*d).value_or(VolumeLabel{});
}

}  // namespace platform
