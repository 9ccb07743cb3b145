// um2400-cli profiles, end to end through the real executable.
#include <gtest/gtest.h>

#include "profile/recording_profile.h"
#include "tests/profile/profile_fixtures.h"
#include "tests/support/card_image.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace profile {
namespace {

using fixtures::Named;
using fixtures::Records;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Three records go into the file, but the expected text lists only two profiles, numbered 0 and 1.
// The record with an empty name is left out and does not use up a number.
TEST(ProfilesCli, ShowListsEachProfileAsTheEditorShowsIt) {
  TempDir dir;
  RecordingProfile bats = Named("Bats");
  bats.recordingMode = 1;
  // At 400 kHz, pre index 4 is the "0.7 s" entry of the trigger list and post index 9 is " 10 s".
  // Show prints them without the list's leading padding.
  bats.preTriggerTime = 4;
  bats.postTriggerTime = 9;
  bats.samplingFrequency = 10;  // 400 kHz
  bats.triggerSource = 1;
  bats.ledIntensity = 7;
  RecordingProfile odd = Named("\xB5sec");  // not UTF-8: shown as Windows-1252
  odd.preTriggerTime = 255;                 // nothing chosen
  odd.samplingFrequency = 10;
  // No time-expansion choice has the value 9, so the output shows "(none)" rather than a number.
  odd.timeExpansion = 9;
  // Index 0 is "Off". Because pre is 255, the profile fails validation. Show still prints it and
  // adds the first validation message as a "Not valid:" line instead of refusing the file.
  odd.postTriggerTime = 0;
  const std::string path = dir.File("c.kvprof");
  WriteBytes(path, Records({bats, Named(""), odd}));

  // Show needs no card, so --card is not passed. A clean run writes nothing to standard error.
  const auto r = RunCli({"profiles", "show", path});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Fields the test leaves alone print the default profile's choices, such as Man, Ext and LED Int
  // 3. The non-UTF-8 name byte comes out in its two-byte UTF-8 form.
  EXPECT_EQ(r.out,
            "Profile 0: Bats\n"
            "  Recording mode: Auto\n"
            "  Pre-trigger time: 0.7 s\n"
            "  Post-trigger time: 10 s\n"
            "  Time expansion: x 10\n"
            "  Replay mode: Man\n"
            "  Sampling frequency: 400 kHz\n"
            "  Save mode: Auto\n"
            "  Trigger source: HET\n"
            "  HP filter: Off\n"
            "  LED intensity: LED Int 7\n"
            "  Trigger count - T: 1\n"
            "  Pulse time - P: 1\n"
            "  Window time W: 1\n"
            "  File spacing time: 1\n"
            "\n"
            "Profile 1: \xC2\xB5sec\n"
            "  Recording mode: Man\n"
            "  Pre-trigger time: (none)\n"
            "  Post-trigger time: Off\n"
            "  Time expansion: (none)\n"
            "  Replay mode: Man\n"
            "  Sampling frequency: 400 kHz\n"
            "  Save mode: Auto\n"
            "  Trigger source: Ext\n"
            "  HP filter: Off\n"
            "  LED intensity: LED Int 3\n"
            "  Trigger count - T: 1\n"
            "  Pulse time - P: 1\n"
            "  Window time W: 1\n"
            "  File spacing time: 1\n"
            "  Not valid: A Pre trigger time must be selected!\n");
}

// A .KVSPRO file is read as one profile: two records are written, yet only the first is shown. The
// upper-case and lower-case spellings of the extension both behave this way.
TEST(ProfilesCli, ShowReadsSingleProfileFilesAndRefusesWrongLengths) {
  TempDir dir;
  const std::string single = dir.File("one.KVSPRO");
  WriteBytes(single, Records({Named("first"), Named("second")}));
  const auto one = RunCli({"profiles", "show", single});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  // rfind at position 0 serves as a starts-with check.
  EXPECT_EQ(one.out.rfind("Profile 0: first\n", 0), 0u);
  EXPECT_EQ(one.out.find("second"), std::string::npos);

  const std::string empty = dir.File("empty.kvprof");
  WriteBytes(empty, {});
  // An empty multi-profile file is accepted and prints a placeholder line, unlike the empty
  // single-profile file in the cases below.
  EXPECT_EQ(RunCli({"profiles", "show", empty}).out, "(no profiles)\n");

  struct Case {
    std::string path;
    std::size_t length;
    std::string message;
  };
  // 352 bytes is eleven whole 32-byte records, so a length that divides evenly is still refused.
  // 33 leaves a partial record. 0 bytes is refused for the single-profile extension.
  const Case cases[] = {
      {dir.File("long.kvprof"), 352, "Unable to read file " + dir.File("long.kvprof") + " - wrong format!"},
      {dir.File("odd.kvprof"), 33, "Unable to read file " + dir.File("odd.kvprof") + " - wrong format!"},
      {dir.File("none.kvspro"), 0, "Unable to read file " + dir.File("none.kvspro") + " - wrong format!"},
  };
  for (const auto& c : cases) {
    // Every byte is the same filler, so the outcome can depend only on the length and the
    // extension.
    WriteBytes(c.path, std::vector<std::uint8_t>(c.length, 0x41));
    const auto r = RunCli({"profiles", "show", c.path});
    EXPECT_EQ(r.exitCode, 1) << c.path;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message + "\n");
  }
  // A file that cannot be opened gets its own message, different from the wrong-format one.
  const auto missing = RunCli({"profiles", "show", dir.File("missing.kvprof")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Can not read file " + dir.File("missing.kvprof") + " !\n");
}

// Each command reaches the image as drive Z: through --card. The test reads PROFILE.INI back with
// mtype, so the checks do not rely on the CLI's own reading of the card.
TEST(ProfilesCli, PutCopiesToTheCardAndAsksBeforeReplacing) {
  TempDir dir;
  const std::string image = dir.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 64, .label = "CARD"}));
  const std::string first = dir.File("first.kvprof");
  WriteBytes(first, Records({Named("one")}));
  const std::string second = dir.File("second.kvprof");
  WriteBytes(second, Records({Named("two"), Named("three")}));
  auto cardFile = [&] {
    return testing_support::Run({"mtype", "-i", image, "::/PROFILE.INI"}).out;
  };
  auto bytes = [](const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); };

  const auto put = RunCli({"--card", image, "profiles", "put", "Z:", first});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  EXPECT_EQ(put.err, "");
  EXPECT_EQ(cardFile(), bytes(Records({Named("one")})));

  // --no declines the overwrite question. The prompt still appears on standard error, the run
  // exits 1, and the card keeps the earlier file.
  const auto no = RunCli({"--card", image, "--no", "profiles", "put", "Z:", second});
  EXPECT_EQ(no.exitCode, 1);
  EXPECT_NE(no.err.find("Overwrite existing PROFILE.INI on the memory card."), std::string::npos);
  EXPECT_EQ(cardFile(), bytes(Records({Named("one")})));

  // The drive is also accepted with a trailing backslash, and --yes works after the operands as
  // well as before them.
  const auto yes = RunCli({"--card", image, "profiles", "put", "Z:\\", second, "--yes"});
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_EQ(cardFile(), bytes(Records({Named("two"), Named("three")})));
  // fsck.fat -n checks the file system without changing it, which shows the replacement left the
  // FAT consistent.
  EXPECT_EQ(testing_support::Run({"fsck.fat", "-n", image}).exitCode, 0);

  // And back: get copies the card's file, asking before it replaces one.
  const std::string back = dir.File("back.kvprof");
  const auto get = RunCli({"--card", image, "profiles", "get", "Z:", back});
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(testing_support::ReadBytes(back), Records({Named("two"), Named("three")}));
  // When the answer is no, an existing local file keeps its bytes.
  const auto keep = RunCli({"--card", image, "--no", "profiles", "get", "Z:", first});
  EXPECT_EQ(keep.exitCode, 1);
  EXPECT_EQ(testing_support::ReadBytes(first), Records({Named("one")}));

  // --yes is given so that the failure can only come from the drive letter, not from the prompt.
  const auto gone = RunCli({"--card", image, "--yes", "profiles", "put", "Q:", first});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_EQ(gone.err, "Q: is not a card drive; `um2400-cli drives` lists them\n");
  // A source file that does not exist fails the command, and the card's PROFILE.INI stays the
  // earlier copy.
  const auto missing = RunCli({"--card", image, "--yes", "profiles", "put", "Z:", dir.File("x")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(cardFile(), bytes(Records({Named("two"), Named("three")})));

  const std::string blank = dir.File("blank.img");
  ASSERT_TRUE(testing_support::MakeCardImage(blank, {.sizeMiB = 40, .label = "NEW"}));
  // A freshly formatted image has no PROFILE.INI, so get has nothing to copy.
  const auto none = RunCli({"--card", blank, "profiles", "get", "Z:", dir.File("none.kvprof")});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "There is no PROFILE.INI on the memory card.\n");
}

// Each call lacks an operand, has one too many, names an unknown subcommand, or gives a word where
// a drive belongs. Every one must exit 2 and print usage, unlike the exit 1 for an unknown drive
// letter.
TEST(ProfilesCli, UsageErrors) {
  const std::vector<std::vector<std::string>> calls = {
      {"profiles"}, {"profiles", "list"}, {"profiles", "show"}, {"profiles", "show", "a", "b"},
      {"profiles", "put", "Z:"}, {"profiles", "put", "card", "f.kvprof"},
  };
  for (const auto& args : calls) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace profile
