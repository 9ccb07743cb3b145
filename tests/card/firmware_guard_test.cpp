// The firmware transfer's guards on cards whose boot record does not tell the
// whole truth: a mount that stops before it knows the reserved area, and a
// hiddsec that is not where the volume begins on the card. Real images made
// by mkfs.fat, the real um2400-cli.

#include <gtest/gtest.h>

#include "card/card_volume.h"
#include "card/firmware_place.h"
#include "tests/card/card_test_support.h"
#include "tests/support/cli_runner.h"

namespace {

using testing_support::VolumeOp;

constexpr std::size_t kFirmwareSize = 5000;       // five blocks: card sectors 4096..4105

class FirmwareGuard : public card_test::QuietStdout {};

TEST_F(FirmwareGuard, AMountThatStopsEarlyLeavesNoHoleForTheFirmware) {
  // FAT32 with fewer than 65,525 clusters: the mount stops before it reads
  // the FSInfo and backup sector numbers. The volume begins at card sector
  // 4095, so card sectors 4096..4105 are its FSInfo (1) and backup boot
  // record (6, 7), inside a reserved area of 600 sectors.
  card_test::TestCard card;
  ASSERT_TRUE(card.Make({64, 4095, 32, 8, 2, ""}, {"-R", "600"}));
  ASSERT_EQ(card_test::Minfo(card).at("infoSector location"), "1");
  const std::string firmware = card.dir.File("fw.UM2400");
  card_test::WriteFile(firmware, card_test::PatternBytes(kFirmwareSize, 3));
  const auto before = card.ReadAt(0, 3 * 1024 * 1024);

  const auto r = testing_support::RunCli({"--card", card.image, "--no", "firmware", "Z:", firmware});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("the file system of this card could not be read completely"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Transfer of " + firmware + " cancelled: nothing was written.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(card.ReadAt(0, 3 * 1024 * 1024), before);
  const auto fsck = card_test::FsckVolume(card);
  EXPECT_EQ(fsck.exitCode, 0) << fsck.out;
}

TEST_F(FirmwareGuard, AHiddsecThatIsNotWhereTheVolumeBeginsIsRefused) {
  struct Case {
    std::uint32_t partitionStart;  // 0 = no partition table
    std::uint32_t hiddsec;         // what the boot record is made to say
  } cases[] = {{2048, 63}, {2048, 0}, {0, 63}, {63, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume at " << c.partitionStart << ", hiddsec "
                                    << c.hiddsec);
    card_test::TestCard card;
    ASSERT_TRUE(card.Make({64, c.partitionStart, 32, 1, 2, ""}));
    card.Patch32(28, c.hiddsec);
    const std::string firmware = card.dir.File("fw.UM2400");
    card_test::WriteFile(firmware, card_test::PatternBytes(kFirmwareSize, 3));
    const auto before = card.ReadAt(0, 8 * 1024 * 1024);

    card::CardVolume volume(card.volumes, "Z:", card.pane);
    int asked = 0;
    EXPECT_EQ(volume.transfer_firmware(firmware,
                                       [&](const std::string&) {
                                         ++asked;
                                         return true;
                                       }),
              1);
    EXPECT_EQ(asked, 0);
    EXPECT_NE(card.pane.all.find("The boot record of Z: says that its volume begins at card "
                                 "sector " +
                                 std::to_string(c.hiddsec) + ", but it begins at card sector " +
                                 std::to_string(c.partitionStart) +
                                 ": nothing is written.\nTransfer of " + firmware + " FAILED!\n"),
              std::string::npos)
        << card.pane.all;
    EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 0);
    EXPECT_EQ(card.ReadAt(0, 8 * 1024 * 1024), before);
  }
}

TEST_F(FirmwareGuard, TheImagesPartitionTableTellsWhereTheVolumeBegins) {
  for (const std::uint32_t start : {0u, 63u, 2048u}) {
    card_test::TestCard card;
    ASSERT_TRUE(card.Make({64, start, 32, 1, 2, ""}));
    int error = 0;
    auto volume = card.volumes.Open("\\\\.\\Z:", error);
    ASSERT_TRUE(volume) << error;
    EXPECT_EQ(volume->CardStartSector(), std::optional<std::uint64_t>(start));
    volume->Close();
  }
}

}  // namespace
