// The firmware transfer on card images: where the bytes land whatever the
// partition, how much is written, the refusals, the question before the file
// system is overwritten, and every failure of the volume and the image.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>

#include "card/card_volume.h"
#include "card/firmware_place.h"
#include "tests/card/card_test_support.h"

namespace {

using card::CardVolume;
using testing_support::CardImageOptions;
using testing_support::VolumeOp;

constexpr std::uint64_t kFirmwareByte = 2097152;  // card sector 4096

// A card, a firmware image and the answer to the overlap question.
struct Rig {
  card_test::TestCard card;
  std::vector<std::uint8_t> firmware;
  std::string path;
  std::vector<std::string> questions;

  std::string mountLines;  // what the mount of this card shows

  explicit Rig(const CardImageOptions& options, std::size_t imageSize = 5000,
               const std::vector<std::string>& mkfsArgs = {}) {
    EXPECT_TRUE(card.Make(options, mkfsArgs));
    if (mkfsArgs.size() == 2 && mkfsArgs[0] == "-R")
      mountLines = "Reserved sectors " + mkfsArgs[1] + "\n";
    if (!options.label.empty()) {
      mountLines += "Volume id:      " + (options.label + "           ").substr(0, 11) + "\n";
    }
    firmware = card_test::PatternBytes(imageSize, static_cast<std::uint32_t>(imageSize));
    path = card.dir.File("fw.UM2400");
    card_test::WriteFile(path, firmware);
  }

  // answer: the reply to the question; none = no one to ask.
  int Run(std::optional<bool> answer = std::nullopt) {
    CardVolume volume(card.volumes, "Z:", card.pane);
    CardVolume::Confirm confirm;
    if (answer) {
      confirm = [this, answer](const std::string& question) {
        questions.push_back(question);
        return *answer;
      };
    }
    return volume.transfer_firmware(path, confirm);
  }

  // The card's bytes from card sector 4096 on.
  std::vector<std::uint8_t> FirmwareArea(std::size_t length) const {
    return card.ReadAt(kFirmwareByte, length);
  }
  // The image, cut or padded with zero bytes to length.
  std::vector<std::uint8_t> Padded(std::size_t length) const {
    std::vector<std::uint8_t> bytes(firmware.begin(),
                                    firmware.begin() + std::min(length, firmware.size()));
    bytes.resize(length, 0);
    return bytes;
  }
  bool NothingWritten() const {
    return card.volumes.Count(VolumeOp::Write) == 0 && FirmwareArea(5 * 1024) != Padded(5 * 1024);
  }
  std::string Started() const { return "Transfer of " + path + " started.\n"; }
  std::string Succeeded() const { return "Transfer of " + path + " performed without errors.\n"; }
  std::string Failed() const { return "Transfer of " + path + " FAILED!\n"; }
};

// A card whose reserved area holds the firmware place: writing there touches
// no file-system structure.
const CardImageOptions kSuperfloppy{64, 0, 32, 1, 2, ""};
const std::vector<std::string> kRoomForFirmware = {"-R", "4700"};

// The first FAT sector goes to stdout on every mount; keep it out of the log.
class Transfer : public card_test::QuietStdout {};

struct Placement {
  const char* name;
  CardImageOptions options;
  std::vector<std::string> mkfsArgs;
  bool asked;  // the firmware place lies in the volume's FAT or data area
};
void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class TransferPlacement : public Transfer, public testing::WithParamInterface<Placement> {};

TEST_P(TransferPlacement, FirmwareLandsAtCardByte2MiB) {
  const Placement& c = GetParam();
  Rig rig(c.options, 5000, c.mkfsArgs);
  EXPECT_EQ(rig.Run(true), 0);
  EXPECT_EQ(rig.questions.size(), c.asked ? 1u : 0u);
  EXPECT_EQ(rig.FirmwareArea(5 * 1024 + 512), rig.Padded(5 * 1024 + 512));
  const auto writes = rig.card.volumes.Writes();
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0].position, (4096 - std::int64_t{c.options.partitionStart}) * 512);
  EXPECT_EQ(rig.card.pane.all, rig.mountLines + rig.Started() + rig.Succeeded());
  if (!c.asked) {
    const auto fsck = card_test::FsckVolume(rig.card);
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferPlacement,
    testing::Values(Placement{"Superfloppy", {64, 0, 32, 1, 2, "KALVIRON"}, {}, true},
                    Placement{"Mbr63", {64, 63, 32, 1, 1, ""}, {}, true},
                    Placement{"Mbr2048Cluster8", {300, 2048, 32, 8, 2, ""}, {}, true},
                    Placement{"ReservedRoomSuperfloppy",
                              {64, 0, 32, 1, 2, "KALVIRON"},
                              kRoomForFirmware,
                              false},
                    Placement{"ReservedRoomMbr63", {64, 63, 32, 1, 2, ""}, {"-R", "4600"}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(Transfer, ImageSizes) {
  struct Case {
    std::size_t size;
    std::size_t blocks;
  } cases[] = {{0, 0}, {1000, 1}, {262144, 256}, {300000, 256}};
  for (const auto& c : cases) {
    Rig rig(kSuperfloppy, c.size, kRoomForFirmware);
    EXPECT_EQ(rig.Run(), 0) << c.size;
    const auto writes = rig.card.volumes.Writes();
    ASSERT_EQ(writes.size(), c.blocks) << c.size;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].size, 1024u);
      EXPECT_EQ(writes[i].position, std::int64_t{4096} * 512 + std::int64_t(i) * 1024)
          << "block after block";
    }
    // The blocks hold the image with zero bytes past its end; nothing follows.
    auto expected = rig.Padded(c.blocks * 1024);
    expected.resize(expected.size() + 1024, 0);
    EXPECT_EQ(rig.FirmwareArea(expected.size()), expected) << c.size;
    EXPECT_EQ(rig.card.pane.all, rig.mountLines + rig.Started() + rig.Succeeded());
    const auto fsck = card_test::FsckVolume(rig.card);
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out;
  }
}

TEST_F(Transfer, VolumeBeginningAfterTheFirmwarePlaceFailsTheSeek) {
  // From hidden sector 4097 on, card sector 4096 lies before the volume.
  Rig rig({64, 8192, 32, 1, 2, ""});
  EXPECT_EQ(rig.Run(true), 1);
  EXPECT_EQ(rig.card.pane.all, rig.Started() + "Seek failed: 0x00000016\n" + rig.Failed());
  EXPECT_TRUE(rig.NothingWritten());
  EXPECT_TRUE(rig.questions.empty());

  Rig real({64, 4097, 32, 1, 2, ""});
  EXPECT_EQ(real.Run(true), 1);
  EXPECT_EQ(real.card.pane.all, real.Started() + "Seek failed: 0x00000016\n" + real.Failed());
  EXPECT_EQ(real.card.volumes.Count(VolumeOp::Write), 0);
  EXPECT_EQ(card_test::FsckVolume(real.card).exitCode, 0);
}

TEST_F(Transfer, BootRecordAtTheFirmwarePlaceIsRefused) {
  Rig rig({64, 4096, 32, 1, 2, ""});
  const auto bootRecord = rig.FirmwareArea(512);
  EXPECT_EQ(rig.Run(true), 1);
  EXPECT_EQ(rig.card.pane.all,
            "Card sector 4096 of Z: is the boot record of its volume: nothing is written.\n" +
                rig.Failed());
  EXPECT_EQ(rig.card.volumes.Count(VolumeOp::Write), 0);
  EXPECT_EQ(rig.FirmwareArea(512), bootRecord);
  EXPECT_EQ(card_test::FsckVolume(rig.card).exitCode, 0);
}

TEST_F(Transfer, UnreadableBootRecordNeverUsesAnEarlierCardsValues) {
  // An earlier card leaves hidden sectors 63 in the process-wide record.
  Rig earlier({64, 63, 32, 1, 2, ""});
  EXPECT_EQ(earlier.Run(true), 0);
  ASSERT_EQ(card::last_fat_params().hiddsec, 63u);

  for (const VolumeOp op : {VolumeOp::Seek, VolumeOp::Read}) {
    Rig rig(kSuperfloppy);
    rig.card.volumes.FailAt(op, 1, EIO);
    EXPECT_EQ(rig.Run(true), 1);
    EXPECT_EQ(rig.card.pane.all,
              std::string(op == VolumeOp::Seek ? "Seek failed: 0x00000005\nError code: 1\n"
                                               : "Read failed at 0: 0x00000005\nError code: 2\n") +
                  "The boot record of Z: cannot be read: nothing is written.\n" + rig.Failed());
    EXPECT_TRUE(rig.NothingWritten());
    EXPECT_TRUE(rig.questions.empty());
    EXPECT_EQ(rig.card.volumes.Count(VolumeOp::Close), 1);
  }
}

TEST_F(Transfer, FailedMountStillTransfersWithThisCardsHiddenSectorsAfterAsking) {
  // Too few clusters: the mount fails after reading the boot record, before
  // it knows the reserved area; the firmware may land on the file system.
  for (const bool yes : {false, true}) {
    Rig rig(kSuperfloppy, 5000, kRoomForFirmware);
    rig.card.Patch32(32, 4700 + 2 * 1009 + 1000);
    rig.card.Patch16(19, 0);
    EXPECT_EQ(rig.Run(yes), yes ? 0 : 1);
    ASSERT_EQ(rig.questions.size(), 1u);
    EXPECT_EQ(rig.questions[0], card::FirmwareUnknownLayoutQuestion("Z:", 5));
    if (yes) {
      EXPECT_EQ(rig.card.pane.all,
                "Error dataclusters < 65525\n" + rig.Started() + rig.Succeeded());
      EXPECT_EQ(rig.FirmwareArea(5 * 1024), rig.Padded(5 * 1024));
    } else {
      EXPECT_EQ(rig.card.pane.all, "Error dataclusters < 65525\nTransfer of " + rig.path +
                                       " cancelled: nothing was written.\n");
      EXPECT_TRUE(rig.NothingWritten());
    }
  }
}

TEST_F(Transfer, OverlapQuestion) {
  struct Case {
    std::optional<bool> answer;
    bool written;
  } cases[] = {{true, true}, {false, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    Rig rig({64, 63, 32, 1, 2, ""}, 1000);
    const auto before = rig.card.ReadAt(0, 5 * 1024 * 1024);
    EXPECT_EQ(rig.Run(c.answer), c.written ? 0 : 1);
    if (c.answer) {
      ASSERT_EQ(rig.questions.size(), 1u);
      EXPECT_EQ(
          rig.questions[0],
          "The firmware goes to card sectors 4096 to 4097 of the card in Z:, and on this card "
          "they lie inside the FAT32 file system.\nWriting the firmware there damages the file "
          "system: files on the card may be lost, and the card may have to be formatted "
          "again.\n\nWrite the firmware anyway?");
    }
    if (c.written) {
      EXPECT_EQ(rig.card.pane.all, rig.Started() + rig.Succeeded());
      EXPECT_EQ(rig.FirmwareArea(1024), rig.Padded(1024));
    } else {
      EXPECT_EQ(rig.card.pane.all,
                "Transfer of " + rig.path + " cancelled: nothing was written.\n");
      EXPECT_EQ(rig.card.volumes.Count(VolumeOp::Write), 0);
      EXPECT_EQ(rig.card.ReadAt(0, 5 * 1024 * 1024), before);
    }
  }
}

TEST(FirmwarePlace, OverlapRule) {
  card::FatParams p;
  p.rsvdseccnt = 32;
  p.fsinfo = 1;
  p.bkbootsec = 6;
  struct Case {
    std::uint32_t hiddsec;
    std::uint16_t rsvdseccnt;
    std::uint16_t fsinfo;
    std::uint16_t bkbootsec;
    std::uint32_t blocks;
    bool overlaps;
  } cases[] = {
      {0, 32, 1, 6, 1, true},  // FATs and data begin long before 4096
      {63, 32, 1, 6, 256, true},
      {0, 4608, 1, 6, 256, false},  // the reserved area holds all 4096..4607
      {0, 4607, 1, 6, 256, true},   // ... but for its last sector
      {0, 4098, 1, 6, 1, false},    // 4096..4097 below the first FAT
      {0, 4097, 1, 6, 1, true},
      {0, 8000, 4100, 6, 3, true},  // the FSInfo sector
      {0, 8000, 4100, 6, 2, false},
      {0, 8000, 1, 4095, 1, true},  // the backup boot record's FSInfo copy
      {0, 8000, 1, 4094, 1, false},
      {0, 8000, 0, 0, 256, false},  // no FSInfo, no backup
      {0, 32, 1, 6, 0, false},      // an empty image writes nothing
      {4096, 32, 1, 6, 1, false},   // refused or unreachable: never written
      {8192, 32, 1, 6, 1, false},
  };
  for (const auto& c : cases) {
    p.hiddsec = c.hiddsec;
    p.rsvdseccnt = c.rsvdseccnt;
    p.fsinfo = c.fsinfo;
    p.bkbootsec = c.bkbootsec;
    p.reserved_known = true;
    EXPECT_EQ(card::FirmwareOverlapsFileSystem(p, c.blocks), c.overlaps)
        << "hiddsec " << c.hiddsec << " rsvdseccnt " << c.rsvdseccnt << " fsinfo " << c.fsinfo
        << " bkbootsec " << c.bkbootsec << " blocks " << c.blocks;
    // A mount that stopped before it read fsinfo and bkbootsec: every sector
    // of the volume may belong to the file system.
    p.reserved_known = false;
    EXPECT_EQ(card::FirmwareOverlapsFileSystem(p, c.blocks),
              c.blocks > 0 && c.hiddsec < card::kFirmwareCardSector)
        << "unknown reserved area, hiddsec " << c.hiddsec << " blocks " << c.blocks;
  }
}

struct FailureCase {
  const char* name;
  VolumeOp op;
  int nth;
  std::uint32_t done;
  std::size_t blocksWritten;  // blocks of the image on the card afterwards
  bool closed;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class TransferFailure : public Transfer, public testing::WithParamInterface<FailureCase> {};

// The mount makes four seeks and four reads; the transfer's seek is the fifth.
TEST_P(TransferFailure, ReportsItAndWritesNothingMore) {
  const FailureCase& c = GetParam();
  Rig rig(kSuperfloppy, 5000, kRoomForFirmware);
  rig.card.volumes.FailAt(c.op, c.nth, EIO, c.done);
  EXPECT_EQ(rig.Run(), 1);

  std::string lines = c.op == VolumeOp::Open || c.op == VolumeOp::Lock ? "" : rig.mountLines;
  switch (c.op) {
    case VolumeOp::Open:
      lines += "Open device hDisk \"Z:\" failed : 00000005\n";
      break;
    case VolumeOp::Lock:
      lines += "Locking device hDisk \"Z:\" failed : 00000005\n";
      break;
    case VolumeOp::Seek:
      lines += rig.Started() + "Seek failed: 0x00000005\n";
      break;
    case VolumeOp::Write: {
      const std::string at = std::to_string((c.nth - 1) * 1024 + c.done);
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", (c.nth - 1) * 1024 + c.done);
      lines += rig.Started() + "Write failed at " + at + ", (" + hex + "): 0x00000005\n";
      break;
    }
    case VolumeOp::Close:
      lines += rig.Started() + "Close device hDiskW failed: 00000005\n";
      break;
    default:
      break;
  }
  EXPECT_EQ(rig.card.pane.all, lines + rig.Failed());
  EXPECT_EQ(rig.card.volumes.CountAfterFirstFailure(VolumeOp::Write), 0);
  EXPECT_EQ(rig.card.volumes.CountAfterFirstFailure(VolumeOp::Seek), 0);
  EXPECT_EQ(rig.card.volumes.Count(VolumeOp::Close), c.closed ? 1 : 0);
  const std::size_t kept = c.blocksWritten * 1024;
  EXPECT_EQ(rig.FirmwareArea(kept), rig.Padded(kept));
  if (kept < 5 * 1024) {
    EXPECT_NE(rig.FirmwareArea(5 * 1024), rig.Padded(5 * 1024));
  }
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferFailure,
                         testing::Values(FailureCase{"Open", VolumeOp::Open, 1, 0, 0, false},
                                         FailureCase{"Lock", VolumeOp::Lock, 1, 0, 0, true},
                                         FailureCase{"Seek", VolumeOp::Seek, 5, 0, 0, true},
                                         FailureCase{"FirstWrite", VolumeOp::Write, 1, 0, 0, true},
                                         FailureCase{"ThirdWriteHalfDone", VolumeOp::Write, 3, 512,
                                                     2, true},
                                         FailureCase{"Close", VolumeOp::Close, 1, 0, 5, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Transfer, ImageThatCannotBeOpenedOrRead) {
  Rig missing(kSuperfloppy, 5000, kRoomForFirmware);
  missing.path = missing.card.dir.File("missing.UM2400");
  EXPECT_EQ(missing.Run(), 1);
  EXPECT_EQ(missing.card.pane.all,
            missing.mountLines + "Cannot open " + missing.path + ".\n" + missing.Failed());
  EXPECT_EQ(missing.card.volumes.Count(VolumeOp::Write), 0);
  EXPECT_EQ(missing.card.volumes.Count(VolumeOp::Close), 1);

  // A folder is no image (and no empty one): it does not open.
  Rig folder(kSuperfloppy, 5000, kRoomForFirmware);
  folder.path = folder.card.dir.path();
  EXPECT_EQ(folder.Run(), 1);
  EXPECT_EQ(folder.card.pane.all,
            folder.mountLines + "Cannot open " + folder.path + ".\n" + folder.Failed());
  EXPECT_EQ(folder.card.volumes.Count(VolumeOp::Write), 0);
}

}  // namespace
