#pragma once
// File dialog filters come in the form "Desc|*.x;*.y|Desc 2|*.*||": pairs of
// a description and its patterns. Extensions match regardless of case, as
// users of the recorder's card software expect (*.WAV finds rec.wav).

#include <string>
#include <vector>

namespace platform {

struct FilterEntry {
  std::string description;            // "Wave Files (*.WAV)"
  std::vector<std::string> patterns;  // "*.WAV"
};

std::vector<FilterEntry> ParseFilter(const std::string& filter);

// One Qt name filter per entry: the description as shown, followed by the
// patterns made case-insensitive ("*.[Ww][Aa][Vv]") in the last parentheses,
// which the dialog hides.
std::vector<std::string> ToQtNameFilters(const std::string& filter);

// Does a file name match a wildcard pattern (* and ?), ignoring case?
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace platform
