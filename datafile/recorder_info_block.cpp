#include "datafile/recorder_info_block.h"

#include <algorithm>

namespace datafile {
namespace {

using Block = RecorderInfoBlock;

// The firmware texts by which a 176-byte block is known to carry the full
// set of fields all the same.
constexpr std::string_view kUm2400V1 = "UM2400   V1";
constexpr std::string_view kUm120V1 = "UM120   V1";
constexpr std::size_t kLenientUm2400Prefix = 10;
// The model words of the model test.
constexpr std::string_view kUm120Model = "UM120 ";
constexpr std::string_view kUm2400Model = "UM2400";
constexpr std::string_view kUm2400ModelStrict = "UM2400 ";

bool ModelTest(InfoBlockCheck check, const Block& block) {
  if (check == InfoBlockCheck::Strict) {
    return block.TextStartsWith(Block::kFirmwareVersion, kUm2400ModelStrict);
  }
  return block.TextStartsWith(Block::kFirmwareVersion, kUm120Model) ||
         block.TextStartsWith(Block::kFirmwareVersion, kUm2400Model);
}

}  // namespace

std::string Block::Text(std::size_t offset) const {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
  const auto end = std::find(begin, bytes.end(), std::uint8_t{0});
  return std::string(begin, end);
}

bool Block::TextStartsWith(std::size_t offset, std::string_view prefix) const {
  return std::string_view(Text(offset)).starts_with(prefix);
}

void Block::ClearFrom(std::size_t from) {
  if (from < kReadSize) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), 0);
  }
}

bool CheckInfoBlock(InfoBlockCheck check, std::size_t bytesRead, Block& block) {
  if (bytesRead < Block::kMinBytesRead) return false;
  const std::uint32_t size = block.blockSize();
  if (size <= Block::kTooSmall || size >= Block::kTooLarge) return false;
  if (size == Block::kShortBlockSize) {
    const bool carriesFirmware =
        check == InfoBlockCheck::Strict
            ? block.TextStartsWith(Block::kFirmwareVersion, kUm2400V1)
            : block.TextStartsWith(Block::kFirmwareVersion, kUm120V1) ||
                  block.TextStartsWith(Block::kFirmwareVersion,
                                       kUm2400V1.substr(0, kLenientUm2400Prefix));
    if (!carriesFirmware) {
      block.ClearFrom(Block::kShortBlockSize);
      return true;
    }
    // Lenient reads such a block as a full one; Strict keeps its length (a
    // clean copy removes exactly blockSize bytes) but keeps its fields.
    if (check == InfoBlockCheck::Lenient) block.setBlockSize(Block::kReadSize);
    return ModelTest(check, block);
  }
  if (size < Block::kReadSize) {
    block.ClearFrom(size);
    if (size <= Block::kShortBlockSize) return true;
  }
  return ModelTest(check, block);
}

RecorderInfo ParseRecorderInfo(std::span<const std::uint8_t> start, InfoBlockCheck check) {
  RecorderInfo info;
  if (start.size() < WaveHeader::kSize) return info;
  std::copy_n(start.begin(), WaveHeader::kSize, info.header.bytes.begin());
  if (!info.header.HasWaveTags()) return info;
  const std::size_t bytesRead = std::min(start.size() - WaveHeader::kSize, Block::kReadSize);
  std::copy_n(start.begin() + WaveHeader::kSize, bytesRead, info.block.bytes.begin());
  info.accepted = CheckInfoBlock(check, bytesRead, info.block);
  if (!info.accepted && check == InfoBlockCheck::Lenient) info.block = Block{};
  return info;
}

RecorderInfo ReadRecorderInfoBlock(std::FILE* file, InfoBlockCheck check) {
  // The block is read only behind a WAVE header, so that the stream stands
  // where the callers expect it.
  std::array<std::uint8_t, kRecorderFileStartSize> start{};
  std::size_t got = std::fread(start.data(), 1, WaveHeader::kSize, file);
  WaveHeader header;
  std::copy_n(start.begin(), WaveHeader::kSize, header.bytes.begin());
  if (got == WaveHeader::kSize && header.HasWaveTags()) {
    got += std::fread(start.data() + WaveHeader::kSize, 1, Block::kReadSize, file);
  }
  RecorderInfo info = ParseRecorderInfo(std::span(start.data(), got), check);
  info.header = header;  // as read, also when it is short
  return info;
}

std::string FormatRecordedDate(std::string_view text, RecordedDateForm form) {
  constexpr std::size_t kDateLength = 6;      // yymmdd
  constexpr std::size_t kMinutesLength = 10;  // yymmddhhmm
  constexpr std::size_t kSecondsLength = 12;  // yymmddhhmmss
  constexpr std::size_t kMinTimeLength = 8;   // a date and something of a time after it
  const std::size_t length = text.size();
  if (length < kDateLength) return std::string(text);

  std::string result = "20";
  result.append(text.substr(0, 2))
      .append("-")
      .append(text.substr(2, 2))
      .append("-")
      .append(text.substr(4, 2));
  if (form == RecordedDateForm::Summary && text.find(':') != std::string_view::npos) {
    // A time written with colons is taken as it stands.
    if (length >= kMinTimeLength) result.append(text.substr(kDateLength));
    return result;
  }
  if (length >= kMinutesLength) {
    result.append(" ").append(text.substr(6, 2)).append(":").append(text.substr(8, 2));
  }
  if (length >= kSecondsLength) result.append(":").append(text.substr(10, 2));
  return result;
}

}  // namespace datafile
