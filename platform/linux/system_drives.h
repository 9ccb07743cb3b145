#pragma once
// The drive table of this machine, with the system looked at under a root
// folder so that tests can hand in a fixture tree.

#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace platform::linux_sys {

// A card image attached with --card, as a drive without a letter; false with
// a message naming the path when the image cannot be used.
bool AttachCardImage(const std::string& path, DriveInfo& drive, std::string& error);

// The line that reports a card image for which no drive letter is left.
std::string NoLetterMessage(const std::string& path);

// Real volumes found under root plus the card images (in command-line order).
// Images that cannot be used, and images for which no letter is left, are
// left out and reported in error, one line each. One image named twice (also
// through a link) gets one letter.
std::unique_ptr<DriveTable> MakeDriveTable(const std::string& root,
                                           const std::vector<std::string>& cardImages,
                                           std::string& error);

}  // namespace platform::linux_sys
