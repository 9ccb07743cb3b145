// um2400-cli files list|export|copy end to end, on real folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using datafile_testing::WriteRecorderFile;
using testing_support::ReadText;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteText;

class FilesCli : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.File("rec"));
    fs::create_directory(dir.File("out"));
    // Both dates read as 2010-05-12 21:34:56, so Line gives both rows one date.
    WriteRecorderFile(dir.File("rec/REC002.WAV"), {.date = "100512 21:34:56", .recorderName = "R2.WAV"});
    WriteRecorderFile(dir.File("rec/REC001.WAV"), {.date = "100512213456", .recorderName = "R1.WAV"});
    WriteText(dir.File("rec/notes.txt"), "not a recording");
  }
  // Builds one expected tab-separated row; the fields that SetUp leaves unset come out the same
  // for both files, so only the name and the original name differ.
  std::string Line(const std::string& name, const std::string& original) {
    return name + "\t2010-05-12 21:34:56\t4807.038,N\t01131.000,E\t" + original +
           "\tUM2400   V1.05\t" + dir.File("rec/" + name) + "\n";
  }
  TempDir dir;
};

TEST_F(FilesCli, ListPrintsTheRowsAndExportsThem) {
  auto r = RunCli({"files", "list", dir.File("rec")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string header =
      "File name\tRecorded date\tGPS Latitude\tGPS Longitude\tOriginal file name\tFirmware\tPath\n";
  // Rows are in name order, so REC001 comes first although it was written second.
  EXPECT_EQ(r.out, header + Line("REC001.WAV", "R1.WAV") + Line("REC002.WAV", "R2.WAV"));

  r = RunCli({"files", "list", dir.File("rec"), "--export", dir.File("list.cvs")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string cvs = ReadText(dir.File("list.cvs"));
  EXPECT_EQ(cvs.substr(0, cvs.find("\r\n")),
            "File name,Recorded date,GPS Latitude,GPS Longitude,Original file name,Firmware,Path");
  // In the comma-separated export, a field that holds a comma is wrapped in quotes.
  EXPECT_NE(cvs.find("\"4807.038,N\""), std::string::npos);  // the comma is quoted

  // An export type the program does not know is refused with exit code 1, and no file is created.
  r = RunCli({"files", "export", dir.File("rec"), dir.File("LIST.TXT")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Unknown file type TXT\n");
  EXPECT_FALSE(fs::exists(dir.File("LIST.TXT")));

  // Replacing an export is asked for.
  r = RunCli({"--no", "files", "export", dir.File("rec"), dir.File("list.cvs")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadText(dir.File("list.cvs")), cvs);

  r = RunCli({"files", "list", dir.File("missing")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Cannot read the folder"), std::string::npos);
  // A missing argument exits with 2, unlike the 1 of a failure while running.
  EXPECT_EQ(RunCli({"files", "list"}).exitCode, 2);
}

TEST_F(FilesCli, CopyRenamesAndAsksAfterAFailure) {
  auto r = RunCli({"files", "copy", dir.File("rec"), dir.File("out"), "--prefix", "A_", "--date"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "2 files copied to " + dir.File("out") + "\n");
  EXPECT_TRUE(fs::exists(dir.File("out/A_2010-05-12_21_34_56_REC001.WAV")));
  EXPECT_TRUE(fs::exists(dir.File("out/A_2010-05-12_21_34_56_REC002.WAV")));

  // Again: REC001's copy exists; --no stops there, --yes goes on.
  r = RunCli({"--no", "files", "copy", dir.File("rec"), dir.File("out"), "--prefix", "A_", "--date"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Copy of file REC001 FAILED!\nContinue copying? [y/N] n\n0 files copied to " +
                       dir.File("out") + "\n");
  WriteText(dir.File("out/B_REC001.WAV"), "old");
  // --yes goes on after REC001 fails: the existing B_REC001.WAV keeps its old text and REC002 is
  // copied, but the exit code is still 1 because one copy failed.
  r = RunCli({"--yes", "files", "copy", dir.File("rec"), dir.File("out"), "--prefix", "B_"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadText(dir.File("out/B_REC001.WAV")), "old");
  EXPECT_TRUE(fs::exists(dir.File("out/B_REC002.WAV")));

  // Named files only; a name that is not a listed recording copies nothing.
  r = RunCli({"files", "copy", dir.File("rec"), dir.File("out"), "--suffix", "_x", "REC002.WAV"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.File("out/REC002_x.WAV")));
  EXPECT_FALSE(fs::exists(dir.File("out/REC001_x.WAV")));
  // notes.txt is in the folder but not among the listed recordings, so it is not copied and the
  // exit code is 1.
  r = RunCli({"files", "copy", dir.File("rec"), dir.File("out"), "--suffix", "_y", "notes.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir.File("out/notes_y.txt")));

  // The same source and destination are refused with a message, with exit code 1.
  r = RunCli({"files", "copy", dir.File("rec"), dir.File("rec")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Destination and source the same!\n");
}

}  // namespace
