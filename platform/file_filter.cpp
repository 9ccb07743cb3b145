/*
 * Splits dialog filter strings into pairs of a description and its patterns, turns those pairs
 * into Qt name filters, and matches file names against the patterns ignoring case.
 */
#include "platform/file_filter.h"

#include <cctype>

namespace platform {
namespace {

// Empty pieces are kept: "a||b" gives "a", "", "b", and an empty text gives one empty piece.
// ParseFilter relies on this to find the closing "||".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (const char c : text) {
    if (c == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

// "*.wav" becomes "*.[Ww][Aa][Vv]"; characters that are not letters are copied unchanged.
std::string CaseInsensitivePattern(const std::string& pattern) {
  std::string out;
  for (const char c : pattern) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::toupper(u));
      out += static_cast<char>(std::tolower(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  const auto parts = Split(filter, '|');
  // "Wave|*.WAV||" splits into "Wave", "*.WAV", "", "": the first pair is taken and the empty
  // description ends the loop. A last description with no pattern piece is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // the closing "||"
    FilterEntry entry{parts[i], {}};
    for (const auto& p : Split(parts[i + 1], ';')) {
      if (!p.empty()) entry.patterns.push_back(p);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> ToQtNameFilters(const std::string& filter) {
  std::vector<std::string> result;
  for (const auto& entry : ParseFilter(filter)) {
    std::string patterns;
    for (const auto& p : entry.patterns) {
      if (!patterns.empty()) patterns += ' ';
      // "*.*" becomes "*" so that names without a dot match too.
      patterns += p == "*.*" ? std::string("*") : CaseInsensitivePattern(p);
    }
    result.push_back(entry.description + " (" + patterns + ")");
  }
  return result;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // "*.*" matches every name, even one with no dot.
  if (pattern == "*.*") return true;
  // Iterative wildcard match with backtracking to the last '*'.
  std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and the name position it starts covering, at first covering nothing.
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // On a mismatch the last star takes one more name character. For "a*c" against "abc", the
      // star first covers nothing, 'c' fails against 'b', so the star takes 'b' and 'c' then
      // matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars can match nothing, so "abc*" matches "abc".
  return p == pattern.size();
}

}  // namespace platform
