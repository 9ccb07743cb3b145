// um2400-cli playlist, end to end through the real executable.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/playlist/playlist_fixtures.h"
#include "tests/support/card_image.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace playlist {
namespace {

using fixtures::Numbered;
using fixtures::Records;
using testing_support::ReadBytes;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A non-ASCII byte in a record comes out as its two-byte UTF-8 form. A newline inside a name is
// printed as the escape \x0A, so every entry stays on one output line. The all-zero record is
// skipped, and a 16-byte name that fills its record is printed whole.
TEST(PlaylistCli, ShowPrintsOneNamePerLineInPlayOrder) {
  TempDir dir;
  const std::string path = dir.File("p.LST");
  WriteBytes(path, Records({"B.WAV", "", "\xB5S.WAV", "ABCDEFGHIJKLMNOP", "A\nB.WAV"}));
  const auto r = RunCli({"playlist", "show", path});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "B.WAV\n\xC2\xB5S.WAV\nABCDEFGHIJKLMNOP\nA\\x0AB.WAV\n");

  // A zero-byte file is a valid play list with no entries: exit code 0 and no output at all.
  WriteBytes(path, {});
  const auto empty = RunCli({"playlist", "show", path});
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(empty.out, "");
}

TEST(PlaylistCli, ShowRefusesWhatIsNoPlayList) {
  TempDir dir;
  const std::string odd = dir.File("odd.LST");
  // 4016 bytes are 251 whole 16-byte records, one more than show accepts, so it is refused even
  // though its length is a multiple of 16.
  WriteBytes(odd, std::vector<std::uint8_t>(4016, 'x'));
  const std::string missing = dir.File("missing.LST");
  const std::pair<std::string, std::string> cases[] = {
      {odd, "Unable to read file " + odd + " - wrong format!\n"},
      {missing, "Can not read file " + missing + " !\n"},
  };
  // Both refusals exit with 1 and print only to standard error; the two messages differ between a
  // file that is there but refused and one that cannot be read.
  for (const auto& [path, message] : cases) {
    const auto r = RunCli({"playlist", "show", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
}

TEST(PlaylistCli, NewWritesTheBareNamesAndReplacesOnlyWithYes) {
  TempDir dir;
  const std::string path = dir.File("n.LST");
  // Only the bare name is written, so "/rec/A.WAV" becomes "A.WAV". The records keep the order of
  // the arguments, not a sorted one.
  const auto r = RunCli({"playlist", "new", path, "/rec/A.WAV", "C.WAV", "B.WAV"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(path), Records({"A.WAV", "C.WAV", "B.WAV"}));

  // Without --yes the existing file is kept. The prompt appears on standard error with n as its
  // answer, and the exit code is 1.
  const auto kept = RunCli({"playlist", "new", path, "X.WAV"});
  EXPECT_EQ(kept.exitCode, 1);
  EXPECT_EQ(kept.err, path + " already exists.\nDo you want to replace it? [y/N] n\n");
  EXPECT_EQ(ReadBytes(path), Records({"A.WAV", "C.WAV", "B.WAV"}));

  // --yes stands before the subcommand here. With no names given, the replaced file is left with
  // zero bytes.
  const auto replaced = RunCli({"--yes", "playlist", "new", path});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_TRUE(ReadBytes(path).empty());  // an empty list
}

TEST(PlaylistCli, NewRefusesLongNamesAndAsksBeforeAListTooLongToReopen) {
  TempDir dir;
  const std::string path = dir.File("n.LST");
  // One name of 16 bytes leaves no room for its terminating zero. The whole command then fails,
  // and the valid A.WAV is not written either.
  const auto longName = RunCli({"playlist", "new", path, "A.WAV", "ABCDEFGHIJKL.WAV"});
  EXPECT_EQ(longName.exitCode, 1);
  EXPECT_NE(longName.err.find("ABCDEFGHIJKL.WAV is too long for a play list"), std::string::npos);
  EXPECT_NE(longName.err.find("Nothing was written."), std::string::npos);

  std::vector<std::string> args = {"playlist", "new", path};
  // 251 names, one over the 250 entries that show opens.
  for (const auto& name : Numbered(251)) args.push_back(name);
  const auto refused = RunCli(args);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("The play list has 251 entries."), std::string::npos);
  // Without --yes the warning refuses the write, so the file is never created.
  EXPECT_FALSE(std::ifstream(path).good());

  args.insert(args.begin(), "--yes");
  const auto written = RunCli(args);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  // With --yes all 251 records are written as given.
  EXPECT_EQ(ReadBytes(path), Records(Numbered(251)));
  // ... which this program then refuses to open, as it warned.
  EXPECT_EQ(RunCli({"playlist", "show", path}).exitCode, 1);
}

TEST(PlaylistCli, PutCopiesToTheCardsRootAndAsksBeforeReplacing) {
  TempDir dir;
  const std::string image = dir.File("card.img");
  // The card is a 64 MiB image labelled CARD, passed to the CLI with --card.
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 64, .label = "CARD"}));
  const std::string list = dir.File("PLAY.LST");
  WriteBytes(list, Records({"A.WAV"}));
  // The list goes to the root of the card under its own name, PLAY.LST.
  const auto put = RunCli({"--card", image, "playlist", "put", "Z:", list});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  // Reads the file back out of the image with mtools. A 5-byte name plus 11 zeros makes one
  // 16-byte record, copied unchanged.
  auto onCard = [&] { return testing_support::Run({"mtype", "-i", image, "::/PLAY.LST"}).out; };
  EXPECT_EQ(onCard(), std::string("A.WAV") + std::string(11, '\0'));

  WriteBytes(list, Records({"B.WAV"}));
  const auto kept = RunCli({"--card", image, "playlist", "put", "Z:", list});
  EXPECT_EQ(kept.exitCode, 1);
  // Without --yes, replacing a file already on the card is declined and the card keeps A.WAV.
  EXPECT_EQ(kept.err, "Overwrite existing file on the memory card. [y/N] n\n");
  EXPECT_EQ(onCard(), std::string("A.WAV") + std::string(11, '\0'));

  // --yes is accepted after the arguments as well.
  const auto replaced = RunCli({"--card", image, "playlist", "put", "Z:", list, "--yes"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(onCard(), std::string("B.WAV") + std::string(11, '\0'));
  // fsck.fat -n only checks and changes nothing; exit code 0 means the image's FAT file system has
  // no errors after the replace.
  EXPECT_EQ(testing_support::Run({"fsck.fat", "-n", image}).exitCode, 0);

  // A drive argument that is not a drive, and an unknown subcommand, both exit with 2, apart from
  // the 1 used for refusals.
  EXPECT_EQ(RunCli({"playlist", "put", "nodrive", list}).exitCode, 2);
  EXPECT_EQ(RunCli({"playlist", "frobnicate"}).exitCode, 2);
}

}  // namespace
}  // namespace playlist
