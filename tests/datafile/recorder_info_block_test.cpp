/*
 * Tests how the recorder's metadata block is read from a WAVE file under the Lenient and Strict
 * checks. Each table row builds a file with the fixture's WriteRecorderFile, reads it once per
 * check through ReadRecorderInfoBlock, and compares the accepted flag, block size, firmware text
 * and recorder file name with the expected CheckResult. Further tests check that the 44-byte
 * header comes back byte for byte, that texts end at their zero or at the block's end, and the
 * Summary and Dialog forms of FormatRecordedDate on a table of date texts.
 */
#include "datafile/recorder_info_block.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace datafile {
namespace {

using datafile_testing::RecorderFileSpec;
using datafile_testing::WriteRecorderFile;

// The expected outcome of one check. blockSize, firmware and name are compared only when accepted
// is true, because ExpectResult returns early on a refusal.
struct CheckResult {
  bool accepted;
  std::uint32_t blockSize;
  const char* firmware;  // as the check leaves it
  const char* name;
};

// One table row: a label for SCOPED_TRACE, the file to build, and the expected outcome under each
// check, so a single file tests both variants.
struct CheckCase {
  const char* what;
  RecorderFileSpec spec;
  CheckResult lenient;
  CheckResult strict;
};

// The other three fields of a refusal are never compared, so their values here do not matter.
constexpr CheckResult kRefused{false, 0, "", ""};

// The file is closed before the info is returned, so the loop below can rewrite the same path case
// after case.
RecorderInfo ReadFile(const std::string& path, InfoBlockCheck check) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr);
  RecorderInfo info = ReadRecorderInfoBlock(file, check);
  std::fclose(file);
  return info;
}

// lenient selects the extra all-zero test on a refusal. A Strict refusal's block contents are not
// examined.
void ExpectResult(const RecorderInfo& info, const CheckResult& expected, bool lenient) {
  EXPECT_EQ(info.accepted, expected.accepted);
  if (!info.accepted) {
    // Lenient hands back a refused block all zero.
    if (lenient) {
      // A value-initialized block is the all-zero reference, compared over its raw bytes.
      EXPECT_EQ(info.block.bytes, RecorderInfoBlock{}.bytes);
    }
    return;
  }
  EXPECT_EQ(info.block.blockSize(), expected.blockSize);
  EXPECT_EQ(info.block.firmwareVersion(), expected.firmware);
  EXPECT_EQ(info.block.recorderFileName(), expected.name);
}

// Accepted with the default texts of the fixture.
constexpr CheckResult Full(std::uint32_t blockSize) {
  // Fits only cases that keep the fixture's default firmware and name texts.
  return {true, blockSize, "UM2400   V1.05", "R001.WAV"};
}
// Accepted with the fields from the block's end on cleared.
constexpr CheckResult Short(std::uint32_t blockSize, const char* name) {
  // As the table shows, at a declared size of 176 the name survives but the firmware is cleared,
  // and at 33 both are cleared.
  return {true, blockSize, "", name};
}

TEST(InfoBlockCheckTest, BothVariantsOnATableOfBlocks) {
  // With this firmware and a declared size of 176, Lenient reports a full 244-byte block while
  // Strict keeps 176 and clears the firmware.
  const std::string um120 = "UM120   V1.02";
  // clang-format off
  const CheckCase cases[] = {
      {"32", {.blockSize = 32}, kRefused, kRefused},
      {"33: a short block", {.blockSize = 33}, Short(33, ""), Short(33, "")},
      {"176 with UM2400 V1", {.blockSize = 176}, Full(244), Full(176)},
      {"176 with UM120 V1", {.blockSize = 176, .firmware = um120},
       {true, 244, "UM120   V1.02", "R001.WAV"}, Short(176, "R001.WAV")},
      {"176 without firmware", {.blockSize = 176, .firmware = ""},
       Short(176, "R001.WAV"), Short(176, "R001.WAV")},
      {"176 with another text", {.blockSize = 176, .firmware = "UM2400 V2"},
       Short(176, "R001.WAV"), Short(176, "R001.WAV")},
      {"200: firmware cut to four characters", {.blockSize = 200}, kRefused, kRefused},
      {"243", {.blockSize = 243}, Full(243), Full(243)},
      {"244", {.blockSize = 244}, Full(244), Full(244)},
      {"244 of the UM120", {.blockSize = 244, .firmware = "UM120 V3"},
       {true, 244, "UM120 V3", "R001.WAV"}, kRefused},
      {"244, model word without a space", {.blockSize = 244, .firmware = "UM2400V1"},
       {true, 244, "UM2400V1", "R001.WAV"}, kRefused},
      {"244 of another model", {.blockSize = 244, .firmware = "XR100 V1"}, kRefused, kRefused},
      {"300", {.blockSize = 300}, Full(300), Full(300)},
      {"1023", {.blockSize = 1023}, Full(1023), Full(1023)},
      {"1024", {.blockSize = 1024}, kRefused, kRefused},
      {"plain WAVE, samples read as 100", {.blockSize = 100}, Short(100, ""), Short(100, "")},
      {"44 + 64 bytes", {.blockSize = 33, .truncateTo = 44 + 64}, kRefused, kRefused},
      {"44 + 65 bytes", {.blockSize = 33, .truncateTo = 44 + 65}, Short(33, ""), Short(33, "")},
      {"43 bytes", {.truncateTo = 43}, kRefused, kRefused},
      {"RIFF wrong", {.riffTag = "RIFX"}, kRefused, kRefused},
      {"WAVE wrong", {.waveTag = "AVI "}, kRefused, kRefused},
      {"fmt wrong", {.fmtTag = "fmt_"}, kRefused, kRefused},
      {"data wrong", {.dataTag = "DATA"}, kRefused, kRefused},
  };
  // clang-format on
  testing_support::TempDir dir;
  // The table's edges are worked into the rows: 32 is refused and 33 accepted; 1023 is accepted
  // and 1024 refused; a file cut to 44 + 64 bytes is refused and one of 44 + 65 bytes is accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("rec.wav");
    WriteRecorderFile(path, c.spec);
    ExpectResult(ReadFile(path, InfoBlockCheck::Lenient), c.lenient, true);
    ExpectResult(ReadFile(path, InfoBlockCheck::Strict), c.strict, false);
  }
}

TEST(InfoBlockCheckTest, HeaderComesBackAsRead) {
  testing_support::TempDir dir;
  const std::string path = dir.File("rec.wav");
  WriteRecorderFile(path, {.blockSize = 300, .sampleBytes = 64});
  const RecorderInfo info = ReadFile(path, InfoBlockCheck::Strict);
  const auto bytes = testing_support::ReadBytes(path);
  EXPECT_TRUE(std::equal(info.header.bytes.begin(), info.header.bytes.end(), bytes.begin()));
  // 36 is the 44-byte header less the 8 bytes of the RIFF tag and size field, so 36 + 300 + 64 =
  // 400. The data size, 364, counts the block as data.
  EXPECT_EQ(info.header.riffSize(), 36u + 300 + 64);
  EXPECT_EQ(info.header.dataSize(), 300u + 64);
}

// The block is built in memory, with no file, to test only the text getters.
TEST(InfoBlockCheckTest, TextsEndAtTheirZeroOrAtTheLastByteRead) {
  RecorderInfoBlock block;
  block.setBlockSize(244);
  const std::string fw(48, 'F');  // no terminating zero before the block's end
  std::copy(fw.begin(), fw.end(), block.bytes.begin() + RecorderInfoBlock::kFirmwareVersion);
  const std::string name = "AB";
  std::copy(name.begin(), name.end(), block.bytes.begin() + RecorderInfoBlock::kRecorderFileName);
  // The full 48 characters come back, because no zero ends the text before the last byte.
  EXPECT_EQ(block.firmwareVersion(), fw);
  EXPECT_EQ(block.recorderFileName(), "AB");
  // An untouched field of a fresh block is all zero and so reads as an empty text.
  EXPECT_EQ(block.gpsTime(), "");
}

// One input text with its expected Summary and Dialog forms.
struct DateCase {
  const char* text;
  const char* summary;
  const char* dialog;
};

// A 12-digit text such as "240315123456" gives "2024-03-15 12:34:56" in both forms. With
// separators, Summary still reads 12:34:56, but Dialog takes fixed positions and gives " 1:2::34".
// An 11-digit text keeps only the minutes, a 9-digit text only the date, and texts under six
// characters come back unchanged.
TEST(FormatRecordedDateTest, BothFormsOnATableOfTexts) {
  const DateCase cases[] = {
      {"240315123456", "2024-03-15 12:34:56", "2024-03-15 12:34:56"},
      {"240315 12:34:56", "2024-03-15 12:34:56", "2024-03-15  1:2::34"},
      {"240315 12:34", "2024-03-15 12:34", "2024-03-15  1:2::34"},
      {"2403151234567", "2024-03-15 12:34:56", "2024-03-15 12:34:56"},
      {"24031512345", "2024-03-15 12:34", "2024-03-15 12:34"},
      {"2403151234", "2024-03-15 12:34", "2024-03-15 12:34"},
      {"240315123", "2024-03-15", "2024-03-15"},
      {"240315", "2024-03-15", "2024-03-15"},
      {"240315:", "2024-03-15", "2024-03-15"},
      {"24031", "24031", "24031"},
      {"2:03", "2:03", "2:03"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatRecordedDate(c.text, RecordedDateForm::Summary), c.summary);
    EXPECT_EQ(FormatRecordedDate(c.text, RecordedDateForm::Dialog), c.dialog);
  }
}

}  // namespace
}  // namespace datafile
