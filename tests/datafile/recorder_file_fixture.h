#pragma once
// Recorder data files for tests: a WAVE header (16-bit mono PCM), the
// recorder's metadata block of any size with its texts, and the samples.
// Each test states its case in one line:
//   WriteRecorderFile(path, {.blockSize = 176, .firmware = "UM120   V1.02"});

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datafile_testing {

struct RecorderFileSpec {
  std::uint32_t blockSize = 244;
  std::string firmware = "UM2400   V1.05";
  std::string date = "240315123456";
  std::string recorderName = "R001.WAV";
  std::string gpsTime = "123456.00";
  std::string gpsLatitude = "4807.038,N";
  std::string gpsLongitude = "01131.000,E";
  std::size_t sampleBytes = 1000;
  // The header's four tags, to spoil one of them.
  std::string riffTag = "RIFF";
  std::string waveTag = "WAVE";
  std::string fmtTag = "fmt ";
  std::string dataTag = "data";
  // Cut the file to this length.
  std::optional<std::size_t> truncateTo = std::nullopt;
};

inline constexpr std::size_t kHeaderSize = 44;
inline constexpr std::size_t kBytesPerSample = 2;

// The texts are written at their block offsets even where they lie beyond
// blockSize (as a recorder that writes a full block but declares a short
// one does); block bytes from 244 on and the samples get distinct patterns.
std::vector<std::uint8_t> MakeRecorderFile(const RecorderFileSpec& spec);
void WriteRecorderFile(const std::string& path, const RecorderFileSpec& spec);

std::uint32_t Le32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);

}  // namespace datafile_testing
