// um2400-cli firmware, end to end through the real executable on card images
// attached with --card.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>

#include "tests/card/card_test_support.h"
#include "tests/support/cli_runner.h"

namespace {

using testing_support::CardImageOptions;
using testing_support::RunCli;

// 4700 reserved sectors cover the firmware place on a superfloppy. 3000 bytes fill card sectors
// 4096..4101, all below 4700, so no question is asked.
const std::vector<std::string> kRoomForFirmware = {"-R", "4700"};

// inOut and inErr are searched for as substrings, after every "FW" is replaced by the firmware
// path.
struct Case {
  const char* name;
  CardImageOptions options;
  std::vector<std::string> mkfsArgs;
  std::vector<std::string> flags;  // before the command
  int exitCode;
  bool written;
  std::string inOut;  // a text stdout must hold ("FW" stands for the image path)
  std::string inErr;  // and stderr
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FirmwareCli : public testing::TestWithParam<Case> {};

const char* const kDone = "Transfer of FW performed without errors.\n";
const std::string kQuestion = "Write the firmware anyway? [y/N] ";

TEST_P(FirmwareCli, Runs) {
  const Case& c = GetParam();
  card_test::TestCard card;
  ASSERT_TRUE(card.Make(c.options, c.mkfsArgs));
  const std::string firmware = card.dir.File("fw.UM2400");
  const auto bytes = card_test::PatternBytes(3000, 4);
  card_test::WriteFile(firmware, bytes);
  // The search resumes past the inserted path, so an "FW" inside the path is neither expanded
  // again nor looped on.
  const auto expand = [&](std::string text) {
    for (auto at = text.find("FW"); at != std::string::npos; at = text.find("FW", at)) {
      text.replace(at, 2, firmware);
      at += firmware.size();
    }
    return text;
  };

  std::vector<std::string> args = {"--card", card.image};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  args.insert(args.end(), {"firmware", "Z:", firmware});
  const auto r = RunCli(args);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
  // 2097152 is card sector 4096 * 512, where the firmware bytes must appear only when a write was
  // expected.
  EXPECT_EQ(card.ReadAt(2097152, 3000) == bytes, c.written);
  EXPECT_NE(r.out.find(expand(c.inOut)), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(expand(c.inErr)), std::string::npos) << r.err;
  // The FAT dump only on request: stdout carries the status lines alone.
  const bool verbose = std::find(c.flags.begin(), c.flags.end(), "--verbose") != c.flags.end();
  // The first dump row begins "0000:  " and must appear only with --verbose.
  EXPECT_EQ(r.out.find("0000:  ") != std::string::npos, verbose) << r.out;
  if (c.exitCode == 0) {
    EXPECT_TRUE(r.out.ends_with(expand(kDone))) << "the last line tells the outcome";
  }
  // Only the reformatted images keep the firmware outside the volume. At partition start 63, card
  // sector 4096 is volume sector 4033, past the 32 reserved sectors, so fsck is not expected to
  // pass after a forced write there.
  if (c.mkfsArgs == kRoomForFirmware) {
    const auto fsck = card_test::FsckVolume(card);
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out;
  }
}

// Start 63 overlaps the firmware place: without a flag the answer is no, and --no prints the same
// "n". Start 4097 puts the volume after the firmware place, where the seek fails with 0x16. The
// last case formats FAT16 with 4 sectors per cluster.
INSTANTIATE_TEST_SUITE_P(
    Firmware, FirmwareCli,
    testing::Values(
        Case{"RoomInTheReservedAreaVerbose",
             {64, 0, 32, 1, 2, "KALVIRON"},
             kRoomForFirmware,
             {"--verbose"},
             0,
             true,
             std::string(
                 "Reserved sectors 4700\nVolume id:      KALVIRON   \n0000:  0FFFFFF8 0FFFFFFF ") +
                 "0FFFFFF8 00000000 00000000 00000000 00000000 00000000\n0020:  00000000",
             ""},
        Case{"LastLineOfStdout",
             {64, 0, 32, 1, 2, ""},
             kRoomForFirmware,
             {},
             0,
             true,
             std::string("Reserved sectors 4700\nTransfer of FW started.\n") + kDone,
             ""},
        Case{"OverlapNotAnswered",
             {64, 63, 32, 1, 2, ""},
             {},
             {},
             1,
             false,
             "Transfer of FW cancelled: nothing was written.\n",
             kQuestion + "n\n"},
        Case{"OverlapNo",
             {64, 63, 32, 1, 2, ""},
             {},
             {"--no"},
             1,
             false,
             "Transfer of FW cancelled: nothing was written.\n",
             kQuestion + "n\n"},
        Case{
            "OverlapYes", {64, 63, 32, 1, 2, ""}, {}, {"--yes"}, 0, true, kDone, kQuestion + "y\n"},
        Case{"VolumeAfterTheFirmwarePlace",
             {64, 4097, 32, 1, 2, ""},
             {},
             {"--yes"},
             1,
             false,
             "Transfer of FW started.\nSeek failed: 0x00000016\nTransfer of FW FAILED!\n",
             ""},
        Case{"NotFat32",
             {64, 0, 16, 4, 2, ""},
             {},
             {},
             1,
             false,
             "",
             "Memory card must have a filesystem of type FAT32!\n"}),
    [](const auto& info) { return info.param.name; });

// This test runs the command while the image is locked, then with a missing firmware file, then
// with a letter that names no card, then with malformed argument lists. The first three exit with
// 1; usage errors exit with 2 and print the usage line.
TEST(FirmwareCliErrors, LockedCardMissingImageAndUsage) {
  card_test::TestCard card;
  ASSERT_TRUE(card.Make({64, 0, 32, 1, 2, ""}, kRoomForFirmware));
  const std::string firmware = card.dir.File("fw.UM2400");
  card_test::WriteFile(firmware, card_test::PatternBytes(3000, 4));

  // Another program holds the card.
  const int holder = open(card.image.c_str(), O_RDONLY);
  // The test process holds an exclusive flock on the image. The CLI's lock then fails with code
  // 0000000b, and the cause line names this process and its pid.
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  auto r = RunCli({"--card", card.image, "firmware", "Z:", firmware});
  close(holder);
  EXPECT_EQ(r.exitCode, 1);
  // The first line as always; the cause names the holder: this test.
  std::string self = testing_support::ReadText("/proc/self/comm");
  // /proc/self/comm ends with a newline, which the expected message does not contain.
  self.pop_back();  // its line break
  EXPECT_EQ(r.out, "Locking device hDisk \"Z:\" failed : 0000000b Access violation\n"
                   "Probable cause: the card image is in use by " +
                       self + " (pid " + std::to_string(getpid()) +
                       ");\nclose it there and try again.\n"
                       "Transfer of " +
                       firmware + " FAILED!\n");

  r = RunCli({"--card", card.image, "firmware", "Z:", card.dir.File("none.UM2400")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");

  // A letter that names no card says so, not the FAT32 message.
  r = RunCli({"--card", card.image, "firmware", "q:", firmware});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "q: is not a card drive; `um2400-cli drives` lists them\n");

  for (const auto& args :
       std::vector<std::vector<std::string>>{{"firmware"},
                                             {"firmware", "Z:"},
                                             {"firmware", "Z", firmware},
                                             {"firmware", "Z:", firmware, "x"}}) {
    std::vector<std::string> all = {"--card", card.image};
    all.insert(all.end(), args.begin(), args.end());
    r = RunCli(all);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_NE(
        r.err.find("usage: um2400-cli [--card IMAGE]... [--yes|--no] firmware DRIVE IMAGEFILE"),
        std::string::npos);
  }
}

}  // namespace
