#pragma once
// The first 44 bytes of a recorder data file: a canonical WAVE header whose
// data chunk begins with the recorder's metadata block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_order.h"

namespace datafile {

struct WaveHeader {
  //                                                 offset  width  content
  static constexpr std::size_t kRiffTag = 0;    //  0      4     "RIFF"
  static constexpr std::size_t kRiffSize = 4;   //  4      4     RIFF chunk size, u32
  static constexpr std::size_t kWaveTag = 8;    //  8      4     "WAVE"
  static constexpr std::size_t kFmtTag = 12;    // 12      4     "fmt "
  static constexpr std::size_t kFormat = 16;    // 16     20     format chunk length and description
  static constexpr std::size_t kDataTag = 36;   // 36      4     "data"
  static constexpr std::size_t kDataSize = 40;  // 40      4     data chunk size, u32
  static constexpr std::size_t kSize = 44;
  static constexpr std::size_t kTagWidth = 4;
  static constexpr std::size_t kFieldWidth = 4;

  std::array<std::uint8_t, kSize> bytes{};

  bool HasTag(std::size_t offset, std::string_view tag) const {
    for (std::size_t i = 0; i < kTagWidth; ++i) {
      if (bytes[offset + i] != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
  }
  // "fmt ", "data", "WAVE" and "RIFF" in their places.
  bool HasWaveTags() const {
    return HasTag(kFmtTag, "fmt ") && HasTag(kDataTag, "data") && HasTag(kWaveTag, "WAVE") &&
           HasTag(kRiffTag, "RIFF");
  }

  std::uint32_t riffSize() const { return platform::ReadLe32(bytes, kRiffSize); }
  void setRiffSize(std::uint32_t value) { platform::WriteLe32(bytes, kRiffSize, value); }
  std::uint32_t dataSize() const { return platform::ReadLe32(bytes, kDataSize); }
  void setDataSize(std::uint32_t value) { platform::WriteLe32(bytes, kDataSize, value); }
};

static_assert(WaveHeader::kFormat + 20 == WaveHeader::kDataTag);
static_assert(WaveHeader::kDataSize + WaveHeader::kFieldWidth == WaveHeader::kSize);
static_assert(sizeof(WaveHeader) == WaveHeader::kSize);

}  // namespace datafile
