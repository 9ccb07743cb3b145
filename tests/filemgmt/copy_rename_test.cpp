// Copy and rename: the names, the date part, the checks of OK, the copy loop
// with its question, on real files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "filemgmt/copy_file.h"
#include "filemgmt/copy_rename.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace filemgmt {
namespace {

namespace fs = std::filesystem;
using datafile_testing::MakeRecorderFile;
using datafile_testing::WriteRecorderFile;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteText;

// Sorted so that comparisons do not depend on the order the directory lists its entries in.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A copy name is the destination, "/", the prefix, the date part with "_" if dates are on, the
// base name, the suffix, and then the extension from the last dot. For example, REC001.WAV with
// date "100512213456" becomes "2010-05-12_21_34_56_REC001.WAV".
TEST(CopyName, NamesOfTheRule) {
  TempDir dir;
  WriteRecorderFile(dir.File("REC001.WAV"), {.date = "100512213456"});
  WriteRecorderFile(dir.File("REC002.WAV"), {.date = "100512 21:34:56"});
  // Six digits give a date part without a time.
  WriteRecorderFile(dir.File("REC003.WAV"), {.date = "100512"});
  // Too short to read as a date, so the text is used as it stands.
  WriteRecorderFile(dir.File("REC004.WAV"), {.date = "10051"});
  WriteRecorderFile(dir.File("REC005.WAV"), {.date = ""});
  WriteRecorderFile(dir.File("A.B.WAV"), {});
  WriteRecorderFile(dir.File("NODOT"), {});
  WriteRecorderFile(dir.File("09:30 sea.wav"), {.date = "100512213456"});
  // Not a recording, so its date part is empty and only the "_" separator remains.
  WriteText(dir.File("PLAIN.WAV"), "not a recording");
  struct Case {
    const char* source;
    const char* prefix;
    const char* suffix;
    bool date;
    const char* name;
  };
  const Case cases[] = {
      {"REC001.WAV", "A_", "_B", false, "A_REC001_B.WAV"},
      {"REC001.WAV", "", "", true, "2010-05-12_21_34_56_REC001.WAV"},
      {"REC001.WAV", "A_", "", true, "A_2010-05-12_21_34_56_REC001.WAV"},
      {"REC002.WAV", "", "", true, "2010-05-12_21_34_56_REC002.WAV"},
      {"REC003.WAV", "", "", true, "2010-05-12_REC003.WAV"},
      {"REC004.WAV", "", "", true, "10051_REC004.WAV"},
      {"REC005.WAV", "", "", true, "_REC005.WAV"},
      {"PLAIN.WAV", "", "", true, "_PLAIN.WAV"},
      {"A.B.WAV", "", "_x", false, "A.B_x.WAV"},
      {"NODOT", "p", "s", false, "pNODOTs"},
      // Only '/' splits a path here: the colon stays in the name.
      {"09:30 sea.wav", "", "", true, "2010-05-12_21_34_56_09:30 sea.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Field order: destination, prefix, suffix, date flag.
    const CopySettings settings{dir.File("out"), c.prefix, c.suffix, c.date};
    EXPECT_EQ(MakeCopyName(dir.File(c.source), settings), dir.File("out") + "/" + c.name);
  }
  // Only the last extension and the folder are dropped.
  EXPECT_EQ(BaseName("/x/A.B.WAV"), "A.B");
}

// The date text comes from the file itself, so slashes, dots and control bytes in it must not make
// a second path component or an unprintable name.
TEST(CopyName, AHostileDateTextStaysOneNameInTheDestination) {
  TempDir dir;
  const char* const cases[] = {
      "../../../etc/x", "1005/2 ../..:x", "10\x01\x02\x7F" "512\n", "..", "\xB0\x81" "0512",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    WriteRecorderFile(dir.File("REC.WAV"), {.date = c});
    // The date part is checked on its own, before any copy is made.
    const std::string part = MakeDatePrefix(dir.File("REC.WAV"));
    EXPECT_TRUE(IsOneFileName(part)) << part;
    for (const char ch : part) {
      const auto byte = static_cast<unsigned char>(ch);
      // Rejects bytes below 0x20, DEL, and both kinds of slash.
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && ch != '/' && ch != '\\') << part;
    }
    // C1 controls that the Windows-1252 reading would bring in are gone too.
    EXPECT_EQ(part.find("\xC2\x81"), std::string::npos) << part;
  }
  // And the copy lands in the destination, under one name.
  WriteRecorderFile(dir.File("REC.WAV"), {.date = "../../../x"});
  fs::create_directory(dir.File("out"));
  ScriptedUi ui;
  EXPECT_TRUE(CopyAndRename(ui, {dir.File("REC.WAV")}, dir.path(),
                            {dir.File("out"), "", "", true}));
  // Exactly one entry, with no slash in it, lands in out.
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{"20..-_.-.__REC.WAV"});
  // The summary counts only the copies made.
  EXPECT_EQ(ui.MessageTexts().back(), "1 files copied to " + dir.File("out"));
}

// Three files, one of whose targets is taken. The taken target keeps its content, the OK answer
// lets the loop go on, and the count and the files show the result.
TEST(CopyAndRename, CopiesBytesAndTimeAndNeverReplaces) {
  TempDir dir;
  fs::create_directory(dir.File("out"));
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) WriteRecorderFile(dir.File(name), {});
  // The copy of B exists already: it is kept, the question is asked, the
  // count leaves it out.
  WriteText(dir.File("out/p_B.WAV"), "keep me");
  // The access time is left alone (UTIME_OMIT) and the modification time is set to 1000000000 s,
  // which is checked on the copy below.
  struct timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  utimensat(AT_FDCWD, dir.File("A.WAV").c_str(), old, 0);

  ScriptedUi ui;
  // Used by the question asked when B's copy fails.
  ui.QueueAnswer(platform::kIdOk);  // go on
  int copied = 0;
  // nullptr fills the parameter before the copied-count output.
  EXPECT_TRUE(CopyAndRename(ui, {dir.File("A.WAV"), dir.File("B.WAV"), dir.File("C.WAV")},
                            dir.path(), {dir.File("out"), "p_", "", false}, nullptr, &copied));
  // Two, because B's copy was refused, not replaced.
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(ReadText(dir.File("out/p_B.WAV")), "keep me");
  EXPECT_EQ(ReadBytes(dir.File("out/p_A.WAV")), ReadBytes(dir.File("A.WAV")));
  EXPECT_EQ(ReadBytes(dir.File("out/p_C.WAV")), ReadBytes(dir.File("C.WAV")));
  EXPECT_EQ(FilesIn(dir.File("out")), (std::vector<std::string>{"p_A.WAV", "p_B.WAV", "p_C.WAV"}));
  struct stat st {};
  ASSERT_EQ(stat(dir.File("out/p_A.WAV").c_str(), &st), 0);
  // The copy carries the source's modification time.
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  ASSERT_EQ(ui.Messages().size(), 2u);
  // The question names the file by its base name, without folder or extension.
  EXPECT_EQ(ui.Messages()[0].text, "Copy of file B FAILED!\nContinue copying?");
  EXPECT_EQ(ui.Messages()[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::OkCancel);
  EXPECT_EQ(ui.Messages()[1].text, "2 files copied to " + dir.File("out"));
  EXPECT_EQ(ui.Messages()[1].icon, platform::MessageIcon::Information);
}

// The result is an errno value, with 0 for success: EEXIST for a taken name, EINVAL for a source
// that is not a regular file, and ENOENT for a missing source or a missing target folder.
TEST(CopyToNewFile, OnlyRegularFilesToNamesNotTaken) {
  TempDir dir;
  WriteText(dir.File("a"), "abc");
  WriteText(dir.File("taken"), "old");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_EQ(CopyToNewFile(dir.File("a"), dir.File("taken")), EEXIST);
  EXPECT_EQ(CopyToNewFile(dir.File("fifo"), dir.File("b")), EINVAL);  // and does not hang
  EXPECT_EQ(CopyToNewFile(dir.File("missing"), dir.File("b")), ENOENT);
  EXPECT_EQ(CopyToNewFile(dir.File("a"), dir.File("no/b")), ENOENT);
  EXPECT_EQ(CopyToNewFile(dir.File("a"), dir.File("b")), 0);
  EXPECT_EQ(ReadText(dir.File("b")), "abc");
  EXPECT_EQ(ReadText(dir.File("taken")), "old");
  // No partial file is left by any failure.
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"a", "b", "fifo", "taken"}));
}

// Cancel at the first question stops the loop after the failed gone.WAV, so C is never copied, yet
// the call still returns true and shows the summary.
TEST(CopyAndRename, StoppingAtTheQuestionCopiesNothingMore) {
  TempDir dir;
  fs::create_directory(dir.File("out"));
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) WriteRecorderFile(dir.File(name), {});
  ScriptedUi ui;
  ui.QueueAnswer(platform::kIdCancel);  // stop
  // A source that is gone fails too.
  EXPECT_TRUE(CopyAndRename(ui, {dir.File("A.WAV"), dir.File("gone.WAV"), dir.File("C.WAV")},
                            dir.path(), {dir.File("out"), "", "_c", false}));
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{"A_c.WAV"});
  EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"Copy of file gone FAILED!\nContinue copying?",
                                                         "1 files copied to " + dir.File("out")}));
}

// Each bad setting makes CopyAndRename return false with exactly one message and copy nothing.
TEST(CopyAndRename, ChecksOfOkKeepTheDialogOpen) {
  TempDir dir;
  WriteRecorderFile(dir.File("A.WAV"), {});
  const std::vector<std::string> paths = {dir.File("A.WAV")};
  struct Case {
    std::string destination, prefix, suffix, message;
  };
  const Case cases[] = {
      {dir.File("missing"), "", "", "Directory '" + dir.File("missing") + "'not found!"},
      {dir.File("A.WAV"), "", "", "Directory '" + dir.File("A.WAV") + "'not found!"},
      {"", "", "", "Directory ''not found!"},
      {dir.path(), "x", "", kSameFolder},
      {dir.path() + "/sub", "../", "", kNameNotInFolder},
      {dir.path() + "/sub", "", "/../../x", kNameNotInFolder},
  };
  // Made after the table, so only the rows with a missing path see a missing folder.
  fs::create_directory(dir.File("sub"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination + " " + c.prefix + " " + c.suffix);
    ScriptedUi ui;
    EXPECT_FALSE(CopyAndRename(ui, paths, dir.path(), {c.destination, c.prefix, c.suffix, false}));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{c.message});
  }
  // No failed check left a file behind.
  EXPECT_TRUE(FilesIn(dir.File("sub")).empty());
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"A.WAV", "sub"}));
  // A trailing separator makes another text: the copying goes ahead (and
  // fails only where a name is taken).
  ScriptedUi ui;
  // The trailing "/" makes the text differ from the source folder, so the same-folder check
  // passes; the "new_" prefix avoids the taken name A.WAV.
  EXPECT_TRUE(CopyAndRename(ui, paths, dir.path(), {dir.path() + "/", "new_", "", false}));
  EXPECT_TRUE(fs::exists(dir.File("new_A.WAV")));
}

TEST(Destination, RememberedThenSourceAndNeverAVolumeRoot) {
  TempDir dir;
  const std::string docs = dir.File("Documents");
  // Arguments: the remembered folder, the source folder, and the fallback. A remembered folder
  // wins; otherwise the source folder is used unless it is empty or a volume root.
  EXPECT_EQ(InitialDestination("", dir.path(), docs), dir.path());
  EXPECT_EQ(InitialDestination(dir.File("x"), dir.path(), docs), dir.File("x"));
  EXPECT_EQ(InitialDestination("", "", docs), docs);
  // A drive root written with a backslash counts as a volume root too.
  EXPECT_EQ(InitialDestination("", "E:\\", docs), docs);
  EXPECT_EQ(InitialDestination("", "/", docs), docs);
  // /proc is a mount point on every Linux system.
  EXPECT_TRUE(IsVolumeRoot("/proc"));
  EXPECT_FALSE(IsVolumeRoot(dir.path()));
  EXPECT_EQ(InitialDestination("", "/proc", docs), docs);

  WriteText(dir.File("f.wav"), "x");
  // A file stands for its folder; a folder stands for itself.
  EXPECT_EQ(PickedFolder(dir.File("f.wav")), dir.path());
  EXPECT_EQ(PickedFolder(dir.path()), dir.path());
}

}  // namespace
}  // namespace filemgmt
