// The info and clean commands end to end through the real um2400-cli.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using datafile_testing::WriteRecorderFile;
using testing_support::ReadBytes;
using testing_support::TempDir;

// Runs the tool named by UM2400_CLI with args; without the variable it returns a default result,
// and by then the fixture's SetUp has already skipped the test.
platform::ProcessResult RunCli(std::vector<std::string> args) {
  const char* cli = std::getenv("UM2400_CLI");
  if (!cli) return {};
  args.insert(args.begin(), cli);
  return platform::RunProcess(args);
}

class CliDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests need the built tool, so they are skipped rather than failed when the variable is
    // absent.
    if (!std::getenv("UM2400_CLI")) GTEST_SKIP() << "UM2400_CLI is not set";
  }
  TempDir dir;
};

TEST_F(CliDataFileTest, InfoPrintsTheSevenFieldsAndWritesTheReport) {
  const std::string rec = dir.File("REC.WAV");
  // The date 240315123456 prints as 2024-03-15 12:34:56, and the byte 0xB0 in the latitude prints
  // as a UTF-8 degree sign; the other fields come from the spec's defaults.
  WriteRecorderFile(rec, {.date = "240315123456",
                          .gpsLatitude = "48\xB0"
                                         "07.038 N"});
  const std::string fields = "File name:          " + rec +
                             "\n"
                             "UM2400 File name:   R001.WAV\n"
                             "UM2400 Date:        2024-03-15 12:34:56\n"
                             "GPS Time:           123456.00\n"
                             "GPS Latitude:       48\u00B007.038 N\n"
                             "GPS Longitude:      01131.000,E\n"
                             "Firmware:           UM2400   V1.05\n";
  auto result = RunCli({"info", rec});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, fields);
  EXPECT_EQ(result.err, "");

  result = RunCli({"info", rec, "--report", dir.File("REC.txt")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The report is the printed fields with each newline turned into CR LF, between a leading and a
  // trailing empty CR LF line.
  std::string report = "\r\n";
  for (const char c : fields) report += c == '\n' ? std::string("\r\n") : std::string(1, c);
  report += "\r\n";
  EXPECT_EQ(testing_support::ReadText(dir.File("REC.txt")), report);

  // An existing report is replaced only when the question is answered yes.
  testing_support::WriteText(dir.File("REC.txt"), "old");
  result = RunCli({"info", rec, "--report", dir.File("REC.txt")});
  // Without --yes the overwrite question is answered no, so the tool exits with 1 and leaves the
  // old report.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(testing_support::ReadText(dir.File("REC.txt")), "old");
  // --yes is a global option and stands before the command.
  result = RunCli({"--yes", "info", rec, "--report", dir.File("REC.txt")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(testing_support::ReadText(dir.File("REC.txt")), report);
}

TEST_F(CliDataFileTest, InfoRefusesWhatTheDialogRefuses) {
  WriteRecorderFile(dir.File("um120.wav"), {.firmware = "UM120 V3"});
  // A refused recording prints nothing on stdout, and on stderr the same message as the dialog
  // followed by a newline.
  auto result = RunCli({"info", dir.File("um120.wav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "File '" + dir.File("um120.wav") + "' has NOT the format of a UM2400 data file!\n");

  WriteRecorderFile(dir.File("ok.wav"), {});
  result = RunCli({"info", dir.File("ok.wav"), "--report", dir.File("none/r.txt")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Unable to create file '" + dir.File("none/r.txt") + "'!"),
            std::string::npos);

  // A wrong argument count is a usage error with 2; a missing file is a runtime failure with 1.
  EXPECT_EQ(RunCli({"info"}).exitCode, 2);
  EXPECT_EQ(RunCli({"info", "a", "b"}).exitCode, 2);
  EXPECT_EQ(RunCli({"info", dir.File("missing.wav")}).exitCode, 1);
}

TEST_F(CliDataFileTest, CleanWritesTheProposedCopyNextToTheSource) {
  const std::string source = dir.File("R001.WAV");
  WriteRecorderFile(source, {.blockSize = 300, .sampleBytes = 2000});
  const auto original = ReadBytes(source);

  // With only a source, the copy goes to the proposed name in the source's folder; after the
  // header, its bytes are the source's from header plus 300 onward.
  auto result = RunCli({"clean", source});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto copy = ReadBytes(dir.File("R001_c.WAV"));
  ASSERT_EQ(copy.size(), original.size() - 300);
  EXPECT_TRUE(std::equal(copy.begin() + 44, copy.end(), original.begin() + 44 + 300));

  // An existing destination stays unless --yes answers the question.
  testing_support::WriteText(dir.File("dest.wav"), "keep me");
  result = RunCli({"clean", source, dir.File("dest.wav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("already exists"), std::string::npos);
  EXPECT_EQ(testing_support::ReadText(dir.File("dest.wav")), "keep me");
  result = RunCli({"--yes", "clean", source, dir.File("dest.wav")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadBytes(dir.File("dest.wav")), copy);

  // The source itself is refused, even with --yes.
  result = RunCli({"--yes", "clean", source, dir.path() + "/./R001.WAV"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot replace its source file"), std::string::npos);
  EXPECT_EQ(ReadBytes(source), original);

  // clean refuses a UM120 recording with the same message that info uses.
  WriteRecorderFile(dir.File("um120.wav"), {.firmware = "UM120 V3"});
  result = RunCli({"clean", dir.File("um120.wav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "File '" + dir.File("um120.wav") + "' has NOT the format of a UM2400 data file!\n");

  EXPECT_EQ(RunCli({"clean"}).exitCode, 2);
}

}  // namespace
