#pragma once
// The recorder stores 8-bit texts. They are shown as UTF-8 where they are
// valid UTF-8 and as Windows-1252 otherwise, so that a degree sign in a GPS
// text reads right and no byte turns into a replacement character.

#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view bytes);
// The text as UTF-8, for showing it to the user.
std::string DisplayText(std::string_view bytes);

}  // namespace platform
