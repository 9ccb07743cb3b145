#pragma once
// Play list files written byte by byte, as the recorder expects them.

#include <cstdint>
#include <string>
#include <vector>

namespace playlist::fixtures {

// One 16-byte record per name: the name's bytes, then zeros. A name of 16
// bytes fills its record; an empty name gives an all-zero record.
inline std::vector<std::uint8_t> Records(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> bytes;
  for (const auto& name : names) {
    std::vector<std::uint8_t> record(16, 0);
    for (std::size_t i = 0; i < name.size() && i < 16; ++i) record[i] = static_cast<std::uint8_t>(name[i]);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// n names "R000.WAV", "R001.WAV", ...
inline std::vector<std::string> Numbered(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    std::string digits = std::to_string(i);
    names.push_back("R" + std::string(3 - digits.size(), '0') + digits + ".WAV");
  }
  return names;
}

}  // namespace playlist::fixtures
