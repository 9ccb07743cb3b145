// The play list file: reading, writing and the editor's button rule, on real
// files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "playlist/playlist_file.h"
#include "tests/playlist/playlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace playlist {
namespace {

using fixtures::Numbered;
using fixtures::Records;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
using Names = std::vector<std::string>;

// The exact message LoadPlayList returns for a file it refuses.
std::string WrongFormat(const std::string& path) {
  return "Unable to read file " + path + " - wrong format!";
}

TEST(PlayListFile, ReadingFollowsTheLengthRuleAndSkipsEmptyRecords) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool opens;
    Names names;
  };
  // 250 records open, but 251 do not. 17 bytes fail because they are not a whole number of 16-byte
  // records.
  const Case cases[] = {
      {"empty file", {}, true, {}},
      {"an all-zero middle record", Records({"A.WAV", "", "C.WAV"}), true, {"A.WAV", "C.WAV"}},
      {"250 records", Records(Numbered(250)), true, Numbered(250)},
      {"251 records", Records(Numbered(251)), false, {}},
      {"17 bytes", std::vector<std::uint8_t>(17, 'A'), false, {}},
      // A record is at most its own 16 bytes: it never runs on into the next.
      {"a full record", Records({"ABCDEFGHIJKLMNOP", "NEXT.WAV"}), true,
       {"ABCDEFGHIJKLMNOP", "NEXT.WAV"}},
      // Bytes after the zero are not part of the name.
      {"bytes after the zero", {'A', 0, 'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, {"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("list.LST");
    WriteBytes(path, c.bytes);
    // A new document is used for each case, so the names come only from this file.
    PlayListDocument doc;
    const std::string message = LoadPlayList(doc, path);
    // An empty message means the file opened.
    EXPECT_EQ(message, c.opens ? "" : WrongFormat(path));
    EXPECT_EQ(doc.names, c.names);
    // The path is kept even when the file is refused, so a later save can go back to it.
    EXPECT_EQ(doc.path, path);
    EXPECT_FALSE(doc.newFile);  // saved to this path without asking for a name
    // unreadable is set exactly when the file was refused.
    EXPECT_EQ(doc.unreadable, !c.opens);
  }
}

TEST(PlayListFile, MissingAndOddFilesNeverBlockOrLoseTheirPath) {
  TempDir dir;
  PlayListDocument doc;
  // An empty path gives an empty new list with no message.
  EXPECT_EQ(LoadPlayList(doc, ""), "");
  EXPECT_TRUE(doc.newFile);
  EXPECT_FALSE(doc.unreadable);

  const std::string missing = dir.File("new.LST");
  // A missing file is not an error. It gives a new list whose path is kept so that saving can
  // propose it.
  EXPECT_EQ(LoadPlayList(doc, missing), "");
  EXPECT_TRUE(doc.newFile);
  EXPECT_EQ(doc.path, missing);  // proposed when saving
  EXPECT_FALSE(doc.unreadable);

  // A FIFO would block a plain read; a folder is no play list either.
  const std::string fifo = dir.File("pipe.LST");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The same document is reused from the previous calls. Each refusal must still leave it with no
  // names and marked unreadable.
  for (const std::string& odd : {fifo, dir.path()}) {
    EXPECT_EQ(LoadPlayList(doc, odd), WrongFormat(odd));
    EXPECT_TRUE(doc.names.empty());
    EXPECT_TRUE(doc.unreadable);
  }
}

// Each name becomes one 16-byte record, zero-padded. Reading the file back must give the same
// names in the same order.
TEST(PlayListFile, WritesOneZeroPaddedRecordPerName) {
  const std::pair<Names, std::vector<std::uint8_t>> cases[] = {
      {{}, {}},
      {{"A.WAV", "C.WAV", "B.WAV"}, Records({"A.WAV", "C.WAV", "B.WAV"})},
      {{"ABCDEFGHIJK.WAV"}, Records({"ABCDEFGHIJK.WAV"})},  // 15 bytes: the zero still fits
  };
  for (const auto& [names, bytes] : cases) {
    TempDir dir;
    const std::string path = dir.File("out.LST");
    EXPECT_EQ(WritePlayListFile(path, names), "");
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(ReadBytes(path).size(), 16 * names.size());
    PlayListDocument doc;
    EXPECT_EQ(LoadPlayList(doc, path), "");
    EXPECT_EQ(doc.names, names);
  }
}

TEST(PlayListFile, AFailedWriteIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  const std::string kept = dir.File("kept.LST");
  WriteBytes(kept, Records({"OLD.WAV"}));
  const std::string noFolder = dir.File("missing/x.LST");
  // A path whose folder does not exist fails with the write message.
  EXPECT_EQ(WritePlayListFile(noFolder, {"A.WAV"}), "Can not write to file " + noFolder + " !");
  // A disk that fills up: the short write is caught, not passed as success.
  EXPECT_EQ(WritePlayListFile("/dev/full", {"A.WAV"}), "Can not write to file /dev/full !");
  // NoReplace keeps a file that is there.
  EXPECT_EQ(WritePlayListFile(kept, {"NEW.WAV"}, platform::SafeFileWriter::Mode::NoReplace),
            "Can not write to file " + kept + " !");
  // Neither failure changed the existing file.
  EXPECT_EQ(ReadBytes(kept), Records({"OLD.WAV"}));
}

// The name's bytes plus one terminating zero must fit in 16 bytes. An empty name, or one with a
// zero byte inside it, does not fit.
TEST(PlayListFile, ANameFitsWithItsTerminatorCountedInBytes) {
  const std::pair<std::string, bool> cases[] = {
      {"A.WAV", true},
      {"ABCDEFGHIJK.WAV", true},     // 15 bytes
      {"ABCDEFGHIJKL.WAV", false},   // 16 bytes: no room for the zero
      {"\xC3\xBC" "BCDEFGHIJK.WAV", false},  // 15 characters, 16 bytes
      {"\xC3\xBC" "BCDEFGHIJ.WAV", true},    // 15 bytes
      {"", false},
      {std::string("A\0B.WAV", 7), false},
  };
  for (const auto& [name, fits] : cases) EXPECT_EQ(NameFits(name), fits) << name;
  EXPECT_EQ(CheckNamesFit({"A.WAV", "B.WAV"}), "");
  // The message from CheckNamesFit names the name that does not fit; an empty result means every
  // name fits.
  EXPECT_NE(CheckNamesFit({"A.WAV", "ABCDEFGHIJKL.WAV"}).find("ABCDEFGHIJKL.WAV"), std::string::npos);
}

// Takes the part after the last separator, whether that is "/", "\" or a drive colon.
TEST(PlayListFile, BareFileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/rec/A.WAV", "A.WAV"},
      {"A.WAV", "A.WAV"},
      {"Z:\\LISTS\\MY.LST", "MY.LST"},
      {"Z:/LISTS/MY.LST", "MY.LST"},
      {"Z:MY.LST", "MY.LST"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(BareFileName(path), name) << path;
}

TEST(PlayListFile, ButtonRule) {
  struct Case {
    int selected, count;
    bool add, remove, up, down;
  };
  // A selection of -1, or one past the end as in 5 of 0, enables only Add. Move Up needs a row
  // above and Move Down a row below. Add is off only at 999 entries.
  const Case cases[] = {
      {-1, 0, true, false, false, false},  {-1, 3, true, false, false, false},
      {0, 3, true, true, false, true},     {1, 3, true, true, true, true},
      {2, 3, true, true, true, false},     {0, 1, true, true, false, false},
      {5, 0, true, false, false, false},   {-1, 998, true, false, false, false},
      {998, 999, false, true, true, false},
  };
  for (const auto& c : cases) {
    const PlayListButtons b = UpdatePlayListButtons(c.selected, c.count);
    EXPECT_EQ((std::vector<bool>{b.add, b.remove, b.moveUp, b.moveDown}),
              (std::vector<bool>{c.add, c.remove, c.up, c.down}))
        << c.selected << " of " << c.count;
  }
}

}  // namespace
}  // namespace playlist
