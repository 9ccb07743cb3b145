#include "platform/linux/drive_letters.h"

#include <set>

namespace platform::linux_sys {
namespace {

// A card image keeps its letter when it is repartitioned; a device node
// holds one volume.
std::string DriveKey(const DriveInfo& d) {
  return (d.isImage ? "image " : "device ") + d.devicePath;
}

}  // namespace

std::vector<DriveInfo> DriveLetterBook::Assign(std::vector<DriveInfo> drives) {
  std::set<char> used;
  // Drives seen last time keep their letters.
  for (auto& d : drives) {
    d.letter = 0;
    const auto it = letters_.find(DriveKey(d));
    if (it != letters_.end() && !used.count(it->second)) {
      d.letter = it->second;
      used.insert(d.letter);
    }
  }
  for (auto& d : drives) {
    if (d.letter != 0) continue;
    if (d.isImage) {
      for (char c = kLastDriveLetter; c >= kFirstDriveLetter && d.letter == 0; --c) {
        if (!used.count(c)) d.letter = c;
      }
    } else {
      for (char c = kFirstDriveLetter; c <= kLastDriveLetter && d.letter == 0; ++c) {
        if (!used.count(c)) d.letter = c;
      }
    }
    if (d.letter != 0) used.insert(d.letter);
  }
  std::vector<DriveInfo> lettered;
  letters_.clear();
  for (auto& d : drives) {
    if (d.letter == 0) continue;
    letters_[DriveKey(d)] = d.letter;
    lettered.push_back(std::move(d));
  }
  return lettered;
}

}  // namespace platform::linux_sys
