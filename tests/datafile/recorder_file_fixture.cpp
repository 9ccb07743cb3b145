/*
 * Builds recorder files in memory from a RecorderFileSpec. Each file has a mono PCM wave header
 * whose tags can be changed, a block whose first four bytes hold its length, a ramp of sample
 * bytes, and the recorder's texts at fixed offsets from the start of the block. WriteRecorderFile
 * stores the image on disk, and Le32At reads the little-endian sizes back.
 */
#include "tests/datafile/recorder_file_fixture.h"

#include <algorithm>

#include "tests/support/temp_dir.h"

namespace datafile_testing {
namespace {

constexpr std::uint32_t kSampleRate = 384000;
constexpr std::uint8_t kBlockTailByte = 0xEE;

// Stores the low width bytes of value at offset, least significant first.
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutTag(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& tag) {
  std::copy_n(tag.begin(), 4, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A text at a block offset, cut to its field's width, zero-padded.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t blockOffset, std::size_t width,
             const std::string& text) {
  const std::size_t at = kHeaderSize + blockOffset;
  // Stops at the end of the buffer, so a field past the end of a tiny file is dropped.
  for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i) {
    bytes[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  }
}

}  // namespace

std::vector<std::uint8_t> MakeRecorderFile(const RecorderFileSpec& spec) {
  // For a 244-byte block and 4000 sample bytes, dataSize is 4244, the RIFF size is 36 + 4244 =
  // 4280, and the file is kHeaderSize + 4244 bytes long.
  const std::uint32_t dataSize = spec.blockSize + static_cast<std::uint32_t>(spec.sampleBytes);
  std::vector<std::uint8_t> bytes(kHeaderSize + dataSize);

  PutTag(bytes, 0, spec.riffTag);
  Put(bytes, 4, 36 + dataSize, 4);
  PutTag(bytes, 8, spec.waveTag);
  PutTag(bytes, 12, spec.fmtTag);
  Put(bytes, 16, 16, 4);                             // format chunk length
  Put(bytes, 20, 1, 2);                              // PCM
  Put(bytes, 22, 1, 2);                              // mono
  Put(bytes, 24, kSampleRate, 4);                    // sample rate
  Put(bytes, 28, kSampleRate * kBytesPerSample, 4);  // byte rate
  Put(bytes, 32, kBytesPerSample, 2);                // block align
  Put(bytes, 34, 8 * kBytesPerSample, 2);            // bits per sample
  PutTag(bytes, 36, spec.dataTag);
  Put(bytes, 40, dataSize, 4);

  // The block: its length, a tail pattern beyond the part that is read...
  std::fill(bytes.begin() + kHeaderSize, bytes.begin() + kHeaderSize + spec.blockSize, 0);
  // Bytes from 244 onward, past the last field, get the tail pattern; a block of 244 bytes or
  // fewer has none.
  for (std::size_t i = 244; i < spec.blockSize; ++i) bytes[kHeaderSize + i] = kBlockTailByte;
  // ...then the samples, a ramp that no text contains...
  for (std::size_t i = 0; i < spec.sampleBytes; ++i) {
    // The values run from 0x80 to 0xFE and restart every 127 bytes, so no zero or ASCII byte
    // appears among them.
    bytes[kHeaderSize + spec.blockSize + i] = static_cast<std::uint8_t>(0x80 + i % 0x7F);
  }
  // ...and the fields at their offsets.
  if (spec.blockSize >= 4) Put(bytes, kHeaderSize, spec.blockSize, 4);
  // The texts are written after the ramp at fixed offsets whatever blockSize is, so with a
  // 176-byte block the date and firmware land in the first sample bytes.
  PutText(bytes, 68, 32, spec.gpsTime);
  PutText(bytes, 100, 32, spec.gpsLongitude);
  PutText(bytes, 132, 32, spec.gpsLatitude);
  PutText(bytes, 164, 16, spec.recorderName);
  PutText(bytes, 180, 16, spec.date);
  PutText(bytes, 196, 48, spec.firmware);

  // Truncation comes last, so the header still states the full sizes.
  if (spec.truncateTo && *spec.truncateTo < bytes.size()) bytes.resize(*spec.truncateTo);
  return bytes;
}

void WriteRecorderFile(const std::string& path, const RecorderFileSpec& spec) {
  testing_support::WriteBytes(path, MakeRecorderFile(spec));
}

std::uint32_t Le32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace datafile_testing
