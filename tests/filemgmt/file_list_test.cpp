// The folder scan on real folders, and the list order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "filemgmt/file_list.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace filemgmt {
namespace {

using datafile_testing::WriteRecorderFile;
using testing_support::TempDir;
using testing_support::WriteText;

std::vector<std::string> Names(const std::vector<FileRow>& rows) {
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.FileName());
  return names;
}

TEST(ScanFolder, ListsRecorderFilesOfAnyNameInOrderAndNothingElse) {
  TempDir dir;
  // Made in an order unlike the list's.
  WriteRecorderFile(dir.File("rec003.wav"), {.recorderName = "R003.WAV"});
  WriteRecorderFile(dir.File("REC001.WAV"), {.date = "100512213456", .recorderName = "R001.WAV"});
  WriteRecorderFile(dir.File("notes.dat"), {.recorderName = "R009.WAV"});  // any extension
  WriteRecorderFile(dir.File("Rec002.WAV"),
                    {.blockSize = 176, .firmware = "UM120   V1.02", .recorderName = "U120.WAV"});
  // A name with a colon and a backslash is one name here.
  WriteRecorderFile(dir.File("09:30 sea\\b.wav"), {.recorderName = "SEA.WAV"});
  // A name that is not UTF-8 is shown in Windows-1252 and read by its bytes.
  WriteRecorderFile(dir.File("caf\xE9.wav"), {.recorderName = "CAFE.WAV"});
  // Not listed: a WAVE file without the block, a text file, an empty file, a
  // recording in a subfolder, a FIFO (which must not hang the scan).
  WriteRecorderFile(dir.File("plain.wav"), {.firmware = "Audacity"});
  WriteText(dir.File("readme.txt"), "hello");
  WriteText(dir.File("empty.wav"), "");
  std::filesystem::create_directory(dir.File("sub"));
  WriteRecorderFile(dir.File("sub/REC000.WAV"), {});
  ASSERT_EQ(mkfifo(dir.File("pipe.wav").c_str(), 0600), 0);
  // A link to a recording is read through.
  std::filesystem::create_symlink(dir.File("REC001.WAV"), dir.File("link.wav"));

  const auto rows = ScanFolder(dir.path());
  EXPECT_EQ(Names(rows),
            (std::vector<std::string>{"09:30 sea\\b.wav", "caf\u00E9.wav", "link.wav", "notes.dat",
                                      "REC001.WAV", "Rec002.WAV", "rec003.wav"}));
  EXPECT_EQ(rows[1].Path(), dir.File("caf\xE9.wav"));
  EXPECT_EQ(rows[1].cells[kColumnPath], dir.File("caf\u00E9.wav"));
  const FileRow& r1 = rows[4];
  EXPECT_EQ(r1.cells[kColumnRecordedDate], "2010-05-12 21:34:56");
  EXPECT_EQ(r1.cells[kColumnGpsLatitude], "4807.038,N");
  EXPECT_EQ(r1.cells[kColumnGpsLongitude], "01131.000,E");
  EXPECT_EQ(r1.cells[kColumnOriginalName], "R001.WAV");
  EXPECT_EQ(r1.cells[kColumnFirmware], "UM2400   V1.05");
  EXPECT_EQ(r1.cells[kColumnPath], dir.File("REC001.WAV"));
  EXPECT_EQ(r1.Path(), dir.File("REC001.WAV"));
  EXPECT_EQ(rows[5].cells[kColumnFirmware], "UM120   V1.02");  // the other model
}

TEST(ScanFolder, AFolderThatCannotBeReadGivesNoRows) {
  TempDir dir;
  EXPECT_TRUE(ScanFolder(dir.File("missing")).empty());
  EXPECT_TRUE(ScanFolder(dir.path()).empty());
}

// Stops after two files read: the rows found so far come back, in order.
class StopAfter : public Progress {
 public:
  explicit StopAfter(std::size_t n) : n_(n) {}
  bool Step(std::size_t done, std::size_t) override {
    calls.push_back(done);
    return done < n_;
  }
  std::vector<std::size_t> calls;

 private:
  std::size_t n_;
};

TEST(ScanFolder, CancelledScanKeepsTheRowsFoundSoFar) {
  TempDir dir;
  for (const char* name : {"E.WAV", "D.WAV", "C.WAV", "B.WAV", "A.WAV"}) {
    WriteRecorderFile(dir.File(name), {});
  }
  StopAfter stop(2);
  const auto rows = ScanFolder(dir.path(), &stop);
  EXPECT_EQ(stop.calls, (std::vector<std::size_t>{1, 2}));  // of five
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(FileNameLess(rows[0].FileName(), rows[1].FileName()));
}

TEST(FileNameOrder, CaseFoldedThenByBytes) {
  std::vector<std::string> names = {"b.wav", "B.WAV", "a10.wav", "A2.wav", "_x.wav", "a.wav", "A.wav"};
  std::sort(names.begin(), names.end(), FileNameLess);
  // Letters compare by their lower-case forms, so '_' comes before them.
  EXPECT_EQ(names, (std::vector<std::string>{"_x.wav", "A.wav", "a.wav", "a10.wav", "A2.wav",
                                             "B.WAV", "b.wav"}));
}

TEST(FolderToList, AFileStandsForItsFolderAndRelativePathsBecomeAbsolute) {
  TempDir dir;
  WriteText(dir.File("x.wav"), "x");
  EXPECT_EQ(FolderToList(dir.File("x.wav")), dir.path());
  EXPECT_EQ(FolderToList(dir.path() + "/"), dir.path());
  EXPECT_EQ(FolderToList(dir.File("missing")), dir.File("missing"));
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(FolderToList("."), dir.path());
  EXPECT_EQ(FolderToList("x.wav"), dir.path());
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace filemgmt
