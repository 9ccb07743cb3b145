/*
 * Checks BuildDataFileSummary, which reads a file's recorder texts into a DataFileSummary without
 * any dialog. Files that are not recordings keep their path but get isRecorderFile false and all
 * seven texts empty. A recording gets its texts, with the 8-bit degree sign turned into a UTF-8
 * one and the raw date also rewritten into a readable form.
 */
#include "datafile/data_file_summary.h"

#include <gtest/gtest.h>

#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace datafile {
namespace {

using datafile_testing::WriteRecorderFile;
using testing_support::TempDir;

// The seven texts are checked through a list of pointers, so a new text field must be added to
// this list to be covered.
void ExpectNotRecorderFile(const DataFileSummary& s, const std::string& path) {
  EXPECT_EQ(s.path, path);
  EXPECT_FALSE(s.isRecorderFile);
  for (const auto* text : {&s.recorderFileName, &s.recordedDateTimeRaw, &s.gpsTime, &s.gpsLatitude,
                           &s.gpsLongitude, &s.firmwareVersion, &s.recordedDate}) {
    EXPECT_EQ(*text, "");
  }
}

TEST(DataFileSummaryTest, FilesThatAreNoRecordingsYieldEmptySummaries) {
  TempDir dir;
  testing_support::WriteText(dir.File("notes.txt"), std::string(400, 'x'));
  WriteRecorderFile(dir.File("plain.wav"), {.blockSize = 0,
                                            .firmware = "",
                                            .date = "",
                                            .recorderName = "",
                                            .gpsTime = "",
                                            .gpsLatitude = "",
                                            .gpsLongitude = ""});
  WriteRecorderFile(dir.File("short.wav"), {.blockSize = 160});  // accepted, name cut away
  WriteRecorderFile(dir.File("other.wav"), {.firmware = "XR100 V1"});
  // A missing file, a plain text file, a wave without block or fields, an unknown firmware and a
  // folder each give an empty summary.
  for (const std::string name :
       {"missing.wav", "notes.txt", "plain.wav", "short.wav", "other.wav"}) {
    SCOPED_TRACE(name);
    ExpectNotRecorderFile(BuildDataFileSummary(dir.File(name)), dir.File(name));
  }
  SCOPED_TRACE("a folder");
  ExpectNotRecorderFile(BuildDataFileSummary(dir.path()), dir.path());
}

TEST(DataFileSummaryTest, RecordingsOfBothModelsWithTheirTexts) {
  TempDir dir;
  const std::string path = dir.File("R7.WAV");
  // Unlike the clean copy and the Info command, the summary accepts a UM120 firmware text.
  WriteRecorderFile(path, {.firmware = "UM120 V3.1",
                           .date = "240315 12:34:56",
                           .recorderName = "R000007.WAV",
                           .gpsTime = "081500",
                           .gpsLatitude = "48\xB0"
                                          "07.038 N",
                           .gpsLongitude = "11\xB0"
                                           "31.000 E"});
  const DataFileSummary s = BuildDataFileSummary(path);
  EXPECT_EQ(s.path, path);
  EXPECT_TRUE(s.isRecorderFile);
  EXPECT_EQ(s.recorderFileName, "R000007.WAV");
  EXPECT_EQ(s.recordedDateTimeRaw, "240315 12:34:56");
  EXPECT_EQ(s.recordedDate, "2024-03-15 12:34:56");
  EXPECT_EQ(s.gpsTime, "081500");
  // The recorder's 8-bit degree sign reads as a degree sign.
  EXPECT_EQ(s.gpsLatitude, "48\u00B007.038 N");
  EXPECT_EQ(s.gpsLongitude, "11\u00B031.000 E");
  EXPECT_EQ(s.firmwareVersion, "UM120 V3.1");
}

TEST(DataFileSummaryTest, DateFormsOfTheSummary) {
  TempDir dir;
  const struct {
    const char* raw;
    const char* shown;
  } cases[] = {{"240315123456", "2024-03-15 12:34:56"},
               {"240315 12:34:56", "2024-03-15 12:34:56"},
               {"2403151", "2024-03-15"},
               {"2403", "2403"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    WriteRecorderFile(dir.File("r.wav"), {.date = c.raw});
    const DataFileSummary s = BuildDataFileSummary(dir.File("r.wav"));
    EXPECT_EQ(s.recordedDateTimeRaw, c.raw);
    EXPECT_EQ(s.recordedDate, c.shown);
  }
}

}  // namespace
}  // namespace datafile
