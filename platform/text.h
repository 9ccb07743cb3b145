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

// A text for a terminal or a one-line field: its control characters (C0,
// DEL and the C1 range) written as \xNN, so that what a recording or a card
// stores can neither send escape sequences to a terminal nor add lines.
// keepLineBreaks leaves '\n' alone, for messages of several lines. The text
// is UTF-8 (as DisplayText gives it); nothing else changes.
std::string EscapeControls(std::string_view utf8, bool keepLineBreaks = false);

// DisplayText, then EscapeControls: stored 8-bit text shown on one line.
std::string OneLineText(std::string_view bytes);

}  // namespace platform
