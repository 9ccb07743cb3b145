#pragma once
// The recorder's metadata block at the start of a recording's data chunk,
// the two checks that decide whether a file is a recorder data file, and the
// formatting of the recorder's date text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_order.h"
#include "datafile/wave_header.h"

namespace datafile {

// The first kReadSize bytes of the block, the part this program reads. The
// block itself is blockSize bytes long; the samples follow it.
struct RecorderInfoBlock {
  //                                                      offset  width  content
  static constexpr std::size_t kBlockSize = 0;       //   0      4    u32, the whole block's length
  static constexpr std::size_t kGpsTime = 68;        //  68     32    text
  static constexpr std::size_t kGpsLongitude = 100;  // 100     32    text
  static constexpr std::size_t kGpsLatitude = 132;   // 132     32    text
  static constexpr std::size_t kRecorderFileName = 164;  // 164     16    text
  static constexpr std::size_t kRecordedDateTime = 180;  // 180     16    text, yymmdd + time
  static constexpr std::size_t kFirmwareVersion = 196;   // 196     48    text, model word first
  static constexpr std::size_t kReadSize = 244;
  static constexpr std::size_t kTextWidth = 32;
  static constexpr std::size_t kNameWidth = 16;
  static constexpr std::size_t kFirmwareWidth = 48;

  // A block of this length ends before the firmware text, unless the
  // recorder wrote one there all the same.
  static constexpr std::uint32_t kShortBlockSize = 176;
  // Accepted block sizes lie strictly between these.
  static constexpr std::uint32_t kTooSmall = 32;
  static constexpr std::uint32_t kTooLarge = 1024;
  // Fewer block bytes than this make no block.
  static constexpr std::size_t kMinBytesRead = 65;

  std::array<std::uint8_t, kReadSize> bytes{};

  std::uint32_t blockSize() const { return platform::ReadLe32(bytes, kBlockSize); }
  void setBlockSize(std::uint32_t value) { platform::WriteLe32(bytes, kBlockSize, value); }

  // The 8-bit text at offset, up to its first zero byte and never past the
  // last byte read.
  std::string Text(std::size_t offset) const;
  bool TextStartsWith(std::size_t offset, std::string_view prefix) const;
  // Zeroes bytes from..kReadSize-1.
  void ClearFrom(std::size_t from);

  std::string gpsTime() const { return Text(kGpsTime); }
  std::string gpsLongitude() const { return Text(kGpsLongitude); }
  std::string gpsLatitude() const { return Text(kGpsLatitude); }
  std::string recorderFileName() const { return Text(kRecorderFileName); }
  std::string recordedDateTime() const { return Text(kRecordedDateTime); }
  std::string firmwareVersion() const { return Text(kFirmwareVersion); }
};

static_assert(RecorderInfoBlock::kGpsTime + RecorderInfoBlock::kTextWidth ==
              RecorderInfoBlock::kGpsLongitude);
static_assert(RecorderInfoBlock::kGpsLongitude + RecorderInfoBlock::kTextWidth ==
              RecorderInfoBlock::kGpsLatitude);
static_assert(RecorderInfoBlock::kGpsLatitude + RecorderInfoBlock::kTextWidth ==
              RecorderInfoBlock::kRecorderFileName);
static_assert(RecorderInfoBlock::kRecorderFileName + RecorderInfoBlock::kNameWidth ==
              RecorderInfoBlock::kRecordedDateTime);
static_assert(RecorderInfoBlock::kRecordedDateTime + RecorderInfoBlock::kNameWidth ==
              RecorderInfoBlock::kFirmwareVersion);
static_assert(RecorderInfoBlock::kFirmwareVersion + RecorderInfoBlock::kFirmwareWidth ==
              RecorderInfoBlock::kReadSize);
static_assert(sizeof(RecorderInfoBlock) == RecorderInfoBlock::kReadSize);

// Lenient accepts recordings of both recorder models, Strict only the UM2400's.
enum class InfoBlockCheck { Lenient, Strict };

// Applies the check to a block of which bytesRead bytes were read. It may
// change blockSize and clear parts of the block. Returns whether the block is
// accepted.
bool CheckInfoBlock(InfoBlockCheck check, std::size_t bytesRead, RecorderInfoBlock& block);

struct RecorderInfo {
  bool accepted = false;
  WaveHeader header;        // as read
  RecorderInfoBlock block;  // as the check left it; all zero when Lenient refused it
};

// Reads the header and the block of a file opened for reading at its start.
RecorderInfo ReadRecorderInfoBlock(std::FILE* file, InfoBlockCheck check);

// The bytes at the start of a file that hold its header and the part of the
// block that is read.
inline constexpr std::size_t kRecorderFileStartSize = WaveHeader::kSize + RecorderInfoBlock::kReadSize;

// The same for the first bytes of a file read already (at most
// kRecorderFileStartSize of them are looked at).
RecorderInfo ParseRecorderInfo(std::span<const std::uint8_t> start, InfoBlockCheck check);

// Summary: the form of the file list; Dialog: the information dialog's.
enum class RecordedDateForm { Summary, Dialog };

// yymmdd followed by the time becomes 20yy-mm-dd and the time.
std::string FormatRecordedDate(std::string_view text, RecordedDateForm form);

}  // namespace datafile
