#pragma once
// A drive table whose drives and volumes a test sets up by hand. Changing
// `volumes` after construction acts like a card being removed or reformatted:
// queries read it live, as the real prober does.

#include <map>
#include <optional>
#include <vector>

#include "platform/drives.h"

namespace testing_support {

struct FixtureDrive {
  char letter;
  unsigned type;
  std::optional<platform::VolumeLabel> volume;  // nullopt: cannot be queried
};

class FixtureDrives {
 public:
  explicit FixtureDrives(std::vector<FixtureDrive> drives) {
    for (const auto& d : drives) Add(d);
    table.Rescan();
  }
  void Add(const FixtureDrive& d) {
    platform::DriveInfo info;
    info.letter = d.letter;
    info.type = d.type;
    info.description = std::string("fixture drive ") + d.letter;
    infos.push_back(info);
    volumes[d.letter] = d.volume;
  }

  std::vector<platform::DriveInfo> infos;
  std::map<char, std::optional<platform::VolumeLabel>> volumes;
  platform::DriveTable table{[this] { return infos; },
                             [this](const platform::DriveInfo& d) { return volumes[d.letter]; }};
};

}  // namespace testing_support
