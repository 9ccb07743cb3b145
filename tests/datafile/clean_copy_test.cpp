/*
 * Checks MakeCleanCopy, which writes a copy of a recorder file with the block after the wave
 * header taken out. Each test writes recorder files with the fixture and runs the copy through a
 * ScriptedUi that records messages, file dialogs and the wait-cursor depth. It then compares the
 * result byte for byte with ExpectedCopy. The refusal tests check that a rejected source or
 * destination leaves an existing destination as it was and creates no new one, and that the source
 * cannot be its own destination under any spelling. The later tests cover IsSameFile,
 * ProposedCleanName and the RunCleanFile command with its two dialogs.
 */
#include "datafile/clean_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/same_file.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace datafile {
namespace {

using datafile_testing::kHeaderSize;
using datafile_testing::Le32At;
using datafile_testing::MakeRecorderFile;
using datafile_testing::RecorderFileSpec;
using datafile_testing::WriteRecorderFile;
using testing_support::ReadBytes;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using Bytes = std::vector<std::uint8_t>;

// What a clean copy of source must hold when removed bytes are taken out.
Bytes ExpectedCopy(const Bytes& source, std::uint32_t removed) {
  // Keeps the header and then skips the removed bytes that follow it; the rest of the source comes
  // over unchanged.
  Bytes copy(source.begin(), source.begin() + kHeaderSize);
  copy.insert(copy.end(), source.begin() + kHeaderSize + removed, source.end());
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Both the RIFF size at offset 4 and the data size at offset 40 shrink by the removed bytes; for
  // a 300-byte block and 4000 sample bytes they go from 4336 and 4300 to 4036 and 4000.
  put(4, Le32At(source, 4) - removed);
  put(40, Le32At(source, 40) - removed);
  return copy;
}

// Runs soxi from sox on path and returns what it printed; a non-zero exit fails the test with
// soxi's stderr attached.
std::string Soxi(const std::string& option, const std::string& path) {
  const auto result = platform::RunProcess({"soxi", option, path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

TEST(CleanCopyTest, RemovesTheWholeBlockAndKeepsTheSamples) {
  // Each case removes the whole block, including any bytes past the 244 that hold the fields, so
  // removed always equals blockSize.
  const struct {
    const char* what;
    RecorderFileSpec spec;
    std::uint32_t removed;
  } cases[] = {
      {"244-byte block", {.blockSize = 244, .sampleBytes = 4000}, 244},
      {"300-byte block, also the 56 bytes not read", {.blockSize = 300, .sampleBytes = 4000}, 300},
      {"176-byte block of a UM2400 V1", {.blockSize = 176, .sampleBytes = 4000}, 176},
      {"more than one copy buffer of samples",
       {.blockSize = 244, .sampleBytes = 3 * 4096 + 10},
       244},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes its files under the same two names, replacing those of the case before.
    const std::string source = dir.File("R001.WAV");
    const std::string copy = dir.File("R001_c.WAV");
    WriteRecorderFile(source, c.spec);
    const Bytes original = ReadBytes(source);
    ScriptedUi ui;
    // A successful copy shows no message and leaves the source unchanged byte for byte.
    EXPECT_TRUE(MakeCleanCopy(ui, source, copy));
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ReadBytes(source), original);

    const Bytes cleaned = ReadBytes(copy);
    // ASSERT ends the case on a size mismatch, so Le32At below never reads a copy that is too
    // short.
    ASSERT_EQ(cleaned.size(), original.size() - c.removed);
    EXPECT_EQ(cleaned, ExpectedCopy(original, c.removed));
    EXPECT_EQ(Le32At(cleaned, 4), Le32At(original, 4) - c.removed);
    EXPECT_EQ(Le32At(cleaned, 40), Le32At(original, 40) - c.removed);

    // sox reads the copy as a WAVE file holding what followed the block.
    const std::size_t samples =
        (original.size() - kHeaderSize - c.removed) / datafile_testing::kBytesPerSample;
    // soxi -t prints the detected type and -s the sample count; for 4000 sample bytes the count is
    // 4000 divided by kBytesPerSample.
    EXPECT_EQ(Soxi("-t", copy), "wav\n");
    EXPECT_EQ(Soxi("-s", copy), std::to_string(samples) + "\n");
    // The wait cursor shown during the copy has been taken down as often as it was put up.
    EXPECT_EQ(ui.WaitCursorDepth(), 0);
  }
}

// With no samples the copy is only the header: the source's RIFF size 36 + 300 = 336 drops to 36,
// and its data size drops from 300 to 0.
TEST(CleanCopyTest, ASourceOfExactlyHeaderAndBlockGivesAHeaderOnly) {
  TempDir dir;
  WriteRecorderFile(dir.File("a.wav"), {.blockSize = 300, .sampleBytes = 0});
  ScriptedUi ui;
  EXPECT_TRUE(MakeCleanCopy(ui, dir.File("a.wav"), dir.File("b.wav")));
  const Bytes cleaned = ReadBytes(dir.File("b.wav"));
  ASSERT_EQ(cleaned.size(), kHeaderSize);
  EXPECT_EQ(Le32At(cleaned, 4), 36u);
  EXPECT_EQ(Le32At(cleaned, 40), 0u);
}

TEST(CleanCopyTest, RefusedSourcesAndDestinations) {
  TempDir dir;
  const std::string um120 = dir.File("um120.wav");
  const std::string good = dir.File("good.wav");
  WriteRecorderFile(um120, {.blockSize = 244, .firmware = "UM120 V3"});
  WriteRecorderFile(good, {});

  {
    SCOPED_TRACE("a recording of the UM120 leaves no destination, and an old one as it was");
    ScriptedUi ui;
    // A UM120 firmware text fails the format check; the one message has an Ok button and the
    // automatic icon.
    EXPECT_FALSE(MakeCleanCopy(ui, um120, dir.File("out1.wav")));
    EXPECT_EQ(
        ui.MessageTexts(),
        std::vector<std::string>{"File '" + um120 + "' has NOT the format of a UM2400 data file!"});
    EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(ui.Messages()[0].icon, platform::MessageIcon::Auto);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out1.wav")));
    // The existing destination shows that the format check comes before the destination is opened
    // or truncated.
    testing_support::WriteText(dir.File("out2.wav"), "old content");
    EXPECT_FALSE(MakeCleanCopy(ui, um120, dir.File("out2.wav")));
    EXPECT_EQ(testing_support::ReadText(dir.File("out2.wav")), "old content");
  }
  {
    SCOPED_TRACE("a source that cannot be read leaves the destination alone");
    testing_support::WriteText(dir.File("keep.wav"), "old content");
    ScriptedUi ui;
    // A missing source is reported as unreadable, whether or not the destination already exists.
    EXPECT_FALSE(MakeCleanCopy(ui, dir.File("missing.wav"), dir.File("keep.wav")));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Unable to read file '" + dir.File("missing.wav") + "'!"});
    EXPECT_EQ(testing_support::ReadText(dir.File("keep.wav")), "old content");
    EXPECT_FALSE(MakeCleanCopy(ui, dir.File("missing.wav"), dir.File("new.wav")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.wav")));
  }
  {
    SCOPED_TRACE("a destination that cannot be created");
    ScriptedUi ui;
    const std::string destination = dir.File("no-such-folder/out.wav");
    EXPECT_FALSE(MakeCleanCopy(ui, good, destination));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Unable to create file '" + destination + "'!"});
  }
  {
    SCOPED_TRACE("a full disk is reported, not passed off as a copy");
    ScriptedUi ui;
    // /dev/full can be opened but fails every write, so the failure shows only while writing; the
    // wait cursor must still be balanced afterwards.
    EXPECT_FALSE(MakeCleanCopy(ui, good, "/dev/full"));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Error while writing file '/dev/full' !"});
    EXPECT_EQ(ui.WaitCursorDepth(), 0);
  }
  {
    SCOPED_TRACE("a folder as source is unreadable and leaves no destination");
    ScriptedUi ui;
    // Opening a folder as the source fails like a missing file, before any destination exists.
    EXPECT_FALSE(MakeCleanCopy(ui, dir.path(), dir.File("out3.wav")));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Unable to read file '" + dir.path() + "'!"});
    EXPECT_FALSE(std::filesystem::exists(dir.File("out3.wav")));
  }
}

TEST(CleanCopyTest, TheSourceItselfIsRefusedUnderAnySpelling) {
  TempDir dir;
  const std::string source = dir.File("R001.WAV");
  WriteRecorderFile(source, {});
  const Bytes original = ReadBytes(source);
  std::filesystem::create_symlink(source, dir.File("link.wav"));
  std::filesystem::create_hard_link(source, dir.File("hard.wav"));
  // sub must exist for the sub/../R001.WAV spelling to resolve to the source.
  std::filesystem::create_directory(dir.File("sub"));

  const auto cwd = std::filesystem::current_path();
  // The relative spellings resolve against the working folder, so it is switched to the temp
  // folder and restored after the loop for the tests that follow.
  std::filesystem::current_path(dir.path());
  for (const std::string& destination :
       {source, dir.path() + "/./R001.WAV", dir.path() + "/sub/../R001.WAV",
        std::string("./R001.WAV"), std::string("R001.WAV"), dir.File("link.wav"),
        dir.File("hard.wav")}) {
    SCOPED_TRACE(destination);
    ScriptedUi ui;
    EXPECT_FALSE(MakeCleanCopy(ui, source, destination));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Unable to create file '" + destination +
                                       "'!\nThe cleaned copy cannot replace its source file '" +
                                       source + "'."});
    EXPECT_EQ(ReadBytes(source), original);
  }
  std::filesystem::current_path(cwd);
}

TEST(CleanCopyTest, SameFileOfPathsThatDoNotExistYet) {
  TempDir dir;
  // Spellings that match after x/.. is removed count as the same file, although neither x nor
  // new.wav exists. Two distinct files with equal content, or one present and one absent, do not.
  EXPECT_TRUE(platform::IsSameFile(dir.File("new.wav"), dir.path() + "/x/../new.wav"));
  EXPECT_FALSE(platform::IsSameFile(dir.File("new.wav"), dir.File("other.wav")));
  testing_support::WriteText(dir.File("a"), "a");
  testing_support::WriteText(dir.File("b"), "a");
  EXPECT_FALSE(platform::IsSameFile(dir.File("a"), dir.File("b")));
  EXPECT_FALSE(platform::IsSameFile(dir.File("a"), dir.File("new.wav")));
}

TEST(CleanCopyTest, ProposedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/cards/R001.WAV", "R001_c.WAV"}, {"/cards/a.b.wav", "a.b_c.wav"}, {"/cards/R001", "R001_c"},
      {"/my.cards/R001", "R001_c"},      {"R002.WAV", "R002_c.WAV"},
  };
  // The proposed name is the file name alone, with _c before its last dot; a dot in a folder name
  // is ignored, and a name without a dot gets _c at its end.
  for (const auto& [path, proposed] : cases) EXPECT_EQ(ProposedCleanName(path), proposed) << path;
}

TEST(CleanFileCommandTest, AsksForBothFilesThenCopies) {
  TempDir dir;
  const std::string source = dir.File("R001.WAV");
  WriteRecorderFile(source, {.blockSize = 300});
  ScriptedUi ui;
  ui.QueueFile(source);
  ui.QueueFile(dir.File("clean.wav"));
  EXPECT_EQ(RunCleanFile(ui), Outcome::Done);
  EXPECT_EQ(ReadBytes(dir.File("clean.wav")), ExpectedCopy(ReadBytes(source), 300));

  ASSERT_EQ(ui.FileDialogs().size(), 2u);
  const auto& open = ui.FileDialogs()[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.options.defaultExtension, "WAV");
  EXPECT_EQ(open.options.initialName, "");
  EXPECT_EQ(open.options.filter, "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||");
  EXPECT_TRUE(open.options.fileMustExist);
  const auto& save = ui.FileDialogs()[1];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.options.defaultExtension, "WAV");
  // The save dialog starts at the proposed name joined to the source's folder, not at the bare
  // name that ProposedCleanName returns.
  EXPECT_EQ(save.options.initialName, dir.File("R001_c.WAV"));
  EXPECT_EQ(save.options.filter, "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||");
  EXPECT_TRUE(save.options.overwritePrompt);
  EXPECT_TRUE(save.options.hideReadOnly);
}

TEST(CleanFileCommandTest, CancellingEitherDialogWritesNothing) {
  TempDir dir;
  WriteRecorderFile(dir.File("R001.WAV"), {});
  ScriptedUi ui;
  // Nothing is queued, so the open dialog is answered as cancelled and no save dialog follows.
  EXPECT_EQ(RunCleanFile(ui), Outcome::Cancelled);
  ui.QueueFile(dir.File("R001.WAV"));
  // The source is chosen, but the save dialog gets no answer, so no copy is made; that gives one
  // dialog in the first run and two in the second.
  EXPECT_EQ(RunCleanFile(ui), Outcome::Cancelled);
  EXPECT_EQ(ui.FileDialogs().size(), 3u);
  EXPECT_TRUE(ui.Messages().empty());
  // Only the source remains in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace datafile
