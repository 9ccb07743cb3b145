#pragma once
// Gives drive letters to the volumes of each scan so that a drive that is
// still there keeps its letter: real volumes from D: upward, card images from
// Z: downward.

#include <map>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace platform::linux_sys {

inline constexpr char kFirstDriveLetter = 'D';
inline constexpr char kLastDriveLetter = 'Z';

class DriveLetterBook {
 public:
  // drives: card images in command-line order, then real volumes in
  // device-name order. Returns them with letters; drives left without a
  // free letter are dropped.
  std::vector<DriveInfo> Assign(std::vector<DriveInfo> drives);

 private:
  std::map<std::string, char> letters_;  // by drive key, from the last call
};

}  // namespace platform::linux_sys
