// The demo card that ./run attaches, made by tools/make-demo-card.sh: laid
// out like a card from the recorder, so that every card command of the
// command-line program works on it and leaves a clean file system.

#include <gtest/gtest.h>

#include "tests/card/card_test_support.h"
#include "tests/support/cli_runner.h"

namespace {

using testing_support::RunCli;

constexpr std::uint32_t kDemoPartitionStart = 63;
constexpr std::uint64_t kFirmwareByte = 4096ull * 512;

TEST(DemoCard, EveryCardCommandWorksOnIt) {
  card_test::TestCard card;
  const auto made =
      testing_support::Run({UM2400_SOURCE_DIR "/tools/make-demo-card.sh", card.image, "64"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  card.options.partitionStart = kDemoPartitionStart;

  const auto drives = RunCli({"--card", card.image, "drives"});
  EXPECT_EQ(drives.out.substr(drives.out.find("Z:")), "Z:\\ DEMO FAT32\n");

  // The firmware place lies in the reserved sectors: no question, no overlap.
  const std::string firmware = card.dir.File("fw.UM2400");
  const auto bytes = card_test::PatternBytes(3000, 7);
  card_test::WriteFile(firmware, bytes);
  const auto transfer = RunCli({"--card", card.image, "firmware", "Z:", firmware});
  EXPECT_EQ(transfer.exitCode, 0) << transfer.out << transfer.err;
  EXPECT_EQ(transfer.err, "");
  EXPECT_TRUE(transfer.out.ends_with("Transfer of " + firmware + " performed without errors.\n"))
      << transfer.out;
  EXPECT_EQ(card.ReadAt(kFirmwareByte, bytes.size()), bytes);

  // The file transfers.
  const std::string list = card.dir.File("DEMO.LST");
  ASSERT_EQ(RunCli({"playlist", "new", list, "REC0001.WAV"}).exitCode, 0);
  const auto put = RunCli({"--card", card.image, "playlist", "put", "Z:", list});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  const auto listed = testing_support::Run(
      {"mdir", "-b", "-i", testing_support::MtoolsImage(card.image, kDemoPartitionStart), "::"});
  EXPECT_NE(listed.out.find("DEMO.LST"), std::string::npos) << listed.out;

  const auto fsck = card_test::FsckVolume(card);
  EXPECT_EQ(fsck.exitCode, 0) << fsck.out;
  EXPECT_EQ(card.ReadAt(kFirmwareByte, bytes.size()), bytes) << "the files left the firmware be";
}

}  // namespace
