// The FAT32 mount on card images made by mkfs.fat: every boot-record value
// against mtools and fsck.fat, each row of the failure table, the warnings,
// the free-cluster recount, the volume label line and the FAT dump.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "card/card_volume.h"
#include "tests/card/card_test_support.h"

namespace {

using card::CardVolume;
using card_test::TestCard;
using testing_support::CardImageOptions;
using testing_support::VolumeOp;

// Parses an mtools value with base 0, so hexadecimal and decimal both read: "0xF8" gives 248 and
// "512" gives 512.
std::uint32_t Number(const std::string& text) {
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 0));
}

// The serial number as the boot record stores it, read as text.
std::string SerialText(const std::string& hex) {
  // Takes the serial's bytes lowest first and stops at the first zero byte, so a serial of
  // 0x00004241 yields the two characters 0x41 then 0x42; volid is compared as this text, not as a
  // number.
  const std::uint32_t serial = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
  std::string text;
  for (int i = 0; i < 4 && ((serial >> (8 * i)) & 0xFF) != 0; ++i) {
    text += static_cast<char>((serial >> (8 * i)) & 0xFF);
  }
  return text;
}

// Drops the first and last character whenever the text starts with a quote and has at least two
// characters; the closing quote is not checked.
std::string Unquoted(const std::string& text) {
  return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

// The sixteen dump lines of a FAT sector, made from its bytes.
std::string DumpOf(const std::vector<std::uint8_t>& sector) {
  // Builds 16 rows, one per 32 bytes of the 512-byte sector. Each row has a four-digit hex offset
  // and eight little-endian 32-bit words, so the bytes F8 FF FF 0F print as 0FFFFFF8. That is 6 +
  // 8 * 9 = 78 characters, well inside the 128-byte buffer.
  std::string dump;
  char line[128];
  for (std::size_t row = 0; row < 512; row += 32) {
    int n = std::snprintf(line, sizeof line, "%04X: ", static_cast<unsigned>(row));
    for (std::size_t w = 0; w < 8; ++w) {
      const std::size_t at = row + 4 * w;
      const unsigned v = sector[at] | (sector[at + 1] << 8) | (sector[at + 2] << 16) |
                         (static_cast<unsigned>(sector[at + 3]) << 24);
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %08X", v);
    }
    dump += std::string(line) + "\n";
  }
  return dump;
}

// Pairs a readable case name with the card options. PrintTo makes gtest show that name instead of
// the struct's bytes.
struct Geometry {
  const char* name;
  CardImageOptions options;
};
void PrintTo(const Geometry& c, std::ostream* os) { *os << c.name; }

class MountGeometry : public testing::TestWithParam<Geometry> {};

// Each geometry is checked three ways: mtools' minfo gives the boot-record fields, fsck.fat gives
// the derived sizes, and the mount's own stdout must equal the first FAT sector dumped by DumpOf.
TEST_P(MountGeometry, EveryValueAgreesWithMtoolsAndFsck) {
  TestCard card;
  ASSERT_TRUE(card.Make(GetParam().options));
  const auto info = card_test::Minfo(card);
  const auto fsck = card_test::FsckVolume(card);
  ASSERT_EQ(fsck.exitCode, 0) << fsck.out;

  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  // The FAT dump goes to stdout while status lines go to the pane, so stdout is captured around
  // fat_mount only.
  testing::internal::CaptureStdout();
  const int result = volume.fat_mount();
  const std::string dump = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0) << card.pane.all;
  const card::FatParams* p = volume.mounted_params();
  ASSERT_NE(p, nullptr);

  EXPECT_EQ(p->oemname, Unquoted(info.at("banner")));
  EXPECT_EQ(p->bytespersec, Number(info.at("sector size")));
  EXPECT_EQ(p->secperclus, Number(info.at("cluster size")));
  EXPECT_EQ(p->rsvdseccnt, Number(info.at("reserved (boot) sectors")));
  EXPECT_EQ(p->numfats, Number(info.at("fats")));
  // minfo prints "small size" and "big size" only when they are set, so a missing key means the
  // field must be zero.
  EXPECT_EQ(p->totsec16, info.count("small size") ? Number(info.at("small size")) : 0u);
  EXPECT_EQ(p->totsec32, info.count("big size") ? Number(info.at("big size")) : 0u);
  EXPECT_EQ(p->bpb_media, Number(info.at("media descriptor byte")));
  EXPECT_EQ(p->fatsz16, Number(info.at("sectors per fat")));
  EXPECT_EQ(p->secpertrk, Number(info.at("sectors per track")));
  EXPECT_EQ(p->numheads, Number(info.at("heads")));
  EXPECT_EQ(p->hiddsec, Number(info.at("hidden sectors")));
  // hiddsec must equal where the volume starts on the card: 0 for the superfloppy, 63, 2048 or
  // 8192 for the partitioned images.
  EXPECT_EQ(p->hiddsec, GetParam().options.partitionStart);
  EXPECT_EQ(p->last_word, 0xAA55);
  EXPECT_EQ(p->drvnum, Number(info.at("physical drive id")));
  EXPECT_EQ(p->bootsig, Number(info.at("dos4")));
  EXPECT_EQ(p->volid, SerialText(info.at("serial number")));
  EXPECT_EQ(p->vollab, Unquoted(info.at("disk label")));
  EXPECT_EQ(p->filsystype, Unquoted(info.at("disk type")));
  EXPECT_EQ(p->fatsz32, Number(info.at("Big fatlen")));
  EXPECT_EQ(p->extflags, Number(info.at("Extended flags")));
  EXPECT_EQ(p->fsver, Number(info.at("FS version")));
  EXPECT_EQ(p->rootclus, Number(info.at("rootCluster")));
  EXPECT_EQ(p->fsinfo, Number(info.at("infoSector location")));
  EXPECT_EQ(p->bkbootsec, Number(info.at("backup boot sector")));
  // The _bpb copies stay zero on these mkfs.fat images. The free count and next-free values used
  // later must match mtools' "free clusters" and "last allocated cluster".
  EXPECT_EQ(p->freecount_bpb, 0u);
  EXPECT_EQ(p->nextfree_bpb, 0u);
  EXPECT_EQ(p->freecount, Number(info.at("free clusters")));
  EXPECT_EQ(p->nextfree, Number(info.at("last allocated cluster")));

  // The derived sizes are checked against fsck.fat's verbose text, picking each number by the text
  // before it and the label after it.
  EXPECT_EQ(p->rsvdseccnt, card_test::FsckNumber(fsck.out, "(sector ", "First FAT"));
  EXPECT_EQ(p->fatsize, card_test::FsckNumber(fsck.out, "(= ", "bytes per FAT"));
  EXPECT_EQ(p->firstdatasector, card_test::FsckNumber(fsck.out, "(sector ", "Data area"));
  EXPECT_EQ(p->dataclusters, card_test::FsckNumber(fsck.out, "", "data clusters"));
  EXPECT_EQ(p->totalsectors, card_test::FsckNumber(fsck.out, "", "sectors total"));
  // The root directory sits rootclus - 2 clusters into the data area, so rootclus 2 gives
  // firstdatasector itself.
  EXPECT_EQ(p->rootdirsector, p->firstdatasector + (p->rootclus - 2) * p->secperclus);

  // mkfs.fat aligns the data area of large clusters with more reserved sectors.
  const std::string label = GetParam().options.label;
  // The pane holds only the warning for a reserved count other than 32 and the label line. The
  // label is padded or cut to 11 characters, so "REC" prints as "REC" followed by eight spaces.
  EXPECT_EQ(
      card.pane.all,
      (p->rsvdseccnt == 32 ? "" : "Reserved sectors " + std::to_string(p->rsvdseccnt) + "\n") +
          (label.empty() ? "" : "Volume id:      " + (label + "           ").substr(0, 11) + "\n"));
  // The first FAT starts rsvdseccnt sectors into the volume, and the volume starts at the
  // partition offset on the card.
  const auto fat = card.ReadAt(card.VolumeOffset() + std::uint64_t{p->rsvdseccnt} * 512, 512);
  EXPECT_EQ(dump, DumpOf(fat));
  EXPECT_EQ(volume.close_volume(), 0);
}

// Options read as card MiB, partition start (0 means no partition table), FAT type, sectors per
// cluster, FAT count and label. The sizes keep FAT32 above 65,524 clusters: 300 MiB at 8 sectors
// per cluster is about 76,800 clusters.
INSTANTIATE_TEST_SUITE_P(FatMount, MountGeometry,
                         testing::Values(Geometry{"Superfloppy", {64, 0, 32, 1, 2, "KALVIRON"}},
                                         Geometry{"Mbr63OneFat", {64, 63, 32, 1, 1, ""}},
                                         Geometry{"Mbr2048Cluster8", {300, 2048, 32, 8, 2, "REC"}},
                                         Geometry{"Mbr8192Cluster64", {2100, 8192, 32, 64, 2, ""}}),
                         [](const auto& info) { return info.param.name; });

// A 64 MiB card without partition table (2050 sectors before the data area,
// 129022 data clusters), labelled KALVIRON, behind the fault double.
class Mount : public card_test::QuietStdout {
 protected:
  // Every Mount test starts from this freshly formatted card. Patches made in one case carry over
  // to the next case of the same test.
  void SetUp() override {
    QuietStdout::SetUp();
    ASSERT_TRUE(card.Make({64, 0, 32, 1, 2, "KALVIRON"}));
  }

  // A new CardVolume is used for each mount. The parameters and the volume id are copied before
  // close_volume, because mounted_params is null once the volume is closed. 100 marks a failed
  // open, apart from every mount result.
  int MountOnce() {
    CardVolume volume(card.volumes, "Z:", card.pane);
    if (!volume.open_volume()) return 100;
    const int result = volume.fat_mount();
    params = volume.mounted_params() ? *volume.mounted_params() : card::FatParams{};
    mounted = volume.mounted_params() != nullptr;
    volumeId = volume.volume_id();
    EXPECT_EQ(volume.close_volume(), 0);
    return result;
  }

  // Counts every read made on this card's volumes since the card was made, across all mounts. Open
  // itself adds none, as the one-read expectations below show.
  int ReadsAfterOpen() const { return card.volumes.Count(VolumeOp::Read); }

  // 32 reserved sectors plus two FATs of 1009 sectors each; 131072 card sectors minus 2050 leave
  // 129022 data clusters.
  static constexpr std::uint32_t kFirstDataSector = 2050;
  // Byte 488 of the FSInfo sector, which is volume sector 1.
  static constexpr std::uint32_t kFsInfoFreeCount = 512 + 488;
  TestCard card;
  card::FatParams params;
  bool mounted = false;
  std::string volumeId;
};

// A failed read and a failed seek of the boot record both return -1. The pane's "Error code" line
// tells them apart: 2 for the read, 1 for the seek.
TEST_F(Mount, BootRecordUnreadable) {
  card.volumes.FailAt(VolumeOp::Read, 1, EIO);
  EXPECT_EQ(MountOnce(), -1);
  EXPECT_EQ(card.pane.all, "Read failed at 0: 0x00000005\nError code: 2\n");
  EXPECT_FALSE(mounted);

  card.pane.all.clear();
  card.volumes.FailAt(VolumeOp::Seek, 2, EIO);
  EXPECT_EQ(MountOnce(), -1);
  EXPECT_EQ(card.pane.all, "Seek failed: 0x00000005\nError code: 1\n");
}

// totsec16 is cleared at offset 19 so totsec32 at offset 32 alone sets the size. Data clusters are
// totsec32 - 2050, so 65524 fails and 65525 mounts. With 100 sectors the count is taken as zero,
// not as a wrapped unsigned difference.
TEST_F(Mount, DataClusterLimit) {
  struct Case {
    std::uint32_t totsec32;
    int result;
    const char* lines;
  } cases[] = {
      {kFirstDataSector + 65524, -2, "Error dataclusters < 65525\n"},
      {kFirstDataSector + 65525, 0, "Volume id:      KALVIRON   \n"},
      // FATs that end beyond the volume leave no data clusters (no wrap-round).
      {100, -2, "Error dataclusters < 65525\n"},
  };
  for (const auto& c : cases) {
    card.Patch16(19, 0);
    card.Patch32(32, c.totsec32);
    card.pane.all.clear();
    EXPECT_EQ(MountOnce(), c.result) << c.totsec32;
    EXPECT_EQ(card.pane.all, c.lines);
  }
  EXPECT_EQ(params.rootclus, 0u) << "a mount that stops early leaves the later fields zero";
}

// A fresh card is made for each case because the patch is not undone. Each case breaks one sanity
// check: bytes per sector at offset 11, or the end word at offset 510. Each is refused with -3
// after the boot-record read alone.
TEST_F(Mount, InsaneBootRecords) {
  struct Case {
    std::uint64_t offset;
    std::uint16_t value;
    const char* lines;
  } cases[] = {
      {11, 1024, "Sector size is 1024 (not 512)!\nError bpb_is_sane returns false\n"},
      {510, 0, "Fat end word is not 0x0000\nError bpb_is_sane returns false\n"},
      {510, 0x55AA, "Fat end word is not 0x55aa\nError bpb_is_sane returns false\n"},
  };
  for (const auto& c : cases) {
    TestCard fresh;
    ASSERT_TRUE(fresh.Make({64, 0, 32, 1, 2, ""}));
    fresh.Patch16(c.offset, c.value);
    CardVolume volume(fresh.volumes, "Z:", fresh.pane);
    ASSERT_TRUE(volume.open_volume());
    EXPECT_EQ(volume.fat_mount(), -3);
    EXPECT_EQ(fresh.pane.all, c.lines);
    EXPECT_EQ(fresh.volumes.Count(VolumeOp::Read), 1) << "nothing more is read";
  }
}

// Media bytes F8, F0 and FF pass silently; any other byte only prints its value and still mounts.
// The second half reformats with 38 reserved sectors to show that a non-32 count is reported but
// trusted: the data area starts after 38 + 2 * fatsize sectors.
TEST_F(Mount, WarningsDoNotStopTheMount) {
  struct Case {
    std::uint8_t media;
    const char* lines;
  } cases[] = {
      {0xF8, ""}, {0xF0, ""}, {0xFF, ""}, {0xF5, "Media type 245\n"}, {0x00, "Media type 0\n"}};
  for (const auto& c : cases) {
    card.Patch(21, {c.media});
    card.pane.all.clear();
    EXPECT_EQ(MountOnce(), 0);
    EXPECT_EQ(card.pane.all, std::string(c.lines) + "Volume id:      KALVIRON   \n");
  }

  TestCard reserved38;
  ASSERT_TRUE(reserved38.Make({64, 0, 32, 1, 2, ""}));
  ASSERT_EQ(testing_support::Run({"mkfs.fat", "-F", "32", "-R", "38", reserved38.image}).exitCode,
            0);
  CardVolume volume(reserved38.volumes, "Z:", reserved38.pane);
  ASSERT_TRUE(volume.open_volume());
  EXPECT_EQ(volume.fat_mount(), 0);
  EXPECT_EQ(reserved38.pane.all, "Reserved sectors 38\n");
  EXPECT_EQ(volume.mounted_params()->firstdatasector, 38u + 2 * volume.mounted_params()->fatsize);
}

// Sectors per cluster sits at offset 13. It is rejected right after the boot record, before any
// value that divides or multiplies by it is used.
TEST_F(Mount, SectorsPerClusterZeroFailsBeforeAnythingElseIsRead) {
  card.Patch(13, {0});
  EXPECT_EQ(MountOnce(), card::kMountNoSecPerClus);
  EXPECT_EQ(card.pane.all, "Error sectors per cluster is 0\n");
  EXPECT_EQ(ReadsAfterOpen(), 1);
}

// Valid root clusters run from 2 to dataclusters + 1 = 129023. Cluster 129023 gives rootdirsector
// 2050 + 129021 = 131071, the card's last sector. That sector holds no label, so the pane stays
// empty.
TEST_F(Mount, RootClusterOutsideTheDataClustersFailsBeforeItIsRead) {
  const std::uint32_t last = 129022 + 1;
  for (const std::uint32_t rootclus : {0u, 1u, last + 1, 0xFFFFFFFFu}) {
    card.Patch32(44, rootclus);
    card.pane.all.clear();
    const int readsBefore = ReadsAfterOpen();
    EXPECT_EQ(MountOnce(), card::kMountBadRootClus) << rootclus;
    EXPECT_EQ(card.pane.all, "Error root cluster " + std::to_string(rootclus) +
                                 " is not a data cluster (2 to 129023)\n");
    EXPECT_EQ(ReadsAfterOpen() - readsBefore, 1);
  }
  card.Patch32(44, last);  // the last cluster is a root directory like any other
  card.pane.all.clear();
  EXPECT_EQ(MountOnce(), 0);
  EXPECT_EQ(params.rootdirsector, kFirstDataSector + last - 2);
  EXPECT_EQ(card.pane.all, "");
}

// Reads come in this order: boot record, FSInfo, root directory, first FAT sector. An FSInfo
// failure gives -4, and the two later failures give -6. The label line appears only when the FAT
// read fails, since the root directory was already read.
TEST_F(Mount, LaterSectorsUnreadable) {
  struct Case {
    int nthRead;
    int result;
    const char* lines;
  } cases[] = {
      {2, -4, "Read failed at 0: 0x00000005\nRead error 1 code: 2\n"},  // FSInfo
      {3, -6, "Read failed at 0: 0x00000005\n"},                        // root directory
      {4, -6, "Read failed at 0: 0x00000005\n"},                        // first FAT sector
  };
  for (const auto& c : cases) {
    TestCard fresh;
    ASSERT_TRUE(fresh.Make({64, 0, 32, 1, 2, "KALVIRON"}));
    fresh.volumes.FailAt(VolumeOp::Read, c.nthRead, EIO);
    CardVolume volume(fresh.volumes, "Z:", fresh.pane);
    ASSERT_TRUE(volume.open_volume());
    EXPECT_EQ(volume.fat_mount(), c.result);
    EXPECT_EQ(fresh.pane.all,
              std::string(c.nthRead == 4 ? "Volume id:      KALVIRON   \n" : "") + c.lines);
    EXPECT_EQ(fresh.volumes.Count(VolumeOp::Write), 0);
    // The boot record was read: the values are this card's.
    EXPECT_NE(volume.mounted_params(), nullptr);
  }
}

// 0xFFFFFFFF at the FSInfo free count forces a recount. The first FAT is at byte 32 * 512, 4 bytes
// per entry. Cluster 2 plus 3..1001 make 1000 used clusters, leaving 128022 free; entry 1002 masks
// to zero and counts as free.
TEST_F(Mount, RecountOfFreeClusters) {
  // 1000 used data clusters: the root directory (2), 3..1000 and an entry
  // of 0x10 at 1001; an entry with only its top four bits set is free.
  card.Patch32(kFsInfoFreeCount, 0xFFFFFFFF);
  const std::uint64_t fat = 32 * 512;
  for (std::uint32_t k = 3; k <= 1000; ++k) card.Patch32(fat + 4 * k, k + 1);
  card.Patch32(fat + 4 * 1001, 0x10);
  card.Patch32(fat + 4 * 1002, 0xF0000000);

  EXPECT_EQ(MountOnce(), 0);
  EXPECT_EQ(params.freecount, 129022u - 1000);
  EXPECT_EQ(params.nextfree, 1002u);
  const auto fsinfo = card.ReadAt(kFsInfoFreeCount, 8);
  // 0x0001F416 is 128022 and 0x3EA is 1002, both little-endian. The recount is written back as the
  // whole FSInfo sector at byte 512.
  EXPECT_EQ(fsinfo, (std::vector<std::uint8_t>{0x16, 0xF4, 0x01, 0x00, 0xEA, 0x03, 0x00, 0x00}));
  const auto writes = card.volumes.Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].position, 512);
  EXPECT_EQ(writes[0].size, 512u);

  // Every sector of the first FAT is read once, in increasing order.
  std::vector<std::int64_t> fatReads;
  // The range 32..1040 covers the 1009 sectors of the first FAT only.
  for (const auto& c : card.volumes.Calls()) {
    if (c.op == VolumeOp::Read && c.position >= 32 * 512 && c.position < 1041 * 512)
      fatReads.push_back(c.position);
  }
  ASSERT_EQ(fatReads.size(), 1009u + 1);  // the count, then the dump's read of the first sector
  for (std::size_t i = 0; i < 1009; ++i) EXPECT_EQ(fatReads[i], (32 + std::int64_t(i)) * 512);
}

// Read 8 is FAT sector 5: the boot record and FSInfo come first, then FAT sectors 0 to 4. A
// failure leaves FSInfo unwritten. A failed write (ENOSPC, 0x1c) returns -5, and the old "unknown"
// value stays on the card.
TEST_F(Mount, RecountFailures) {
  card.Patch32(kFsInfoFreeCount, 0xFFFFFFFF);
  card.volumes.FailAt(VolumeOp::Read, 2 + 6, EIO);  // boot record, FSInfo, FAT sectors 0..4, then 5
  EXPECT_EQ(MountOnce(), card::kMountCountUnreadable);
  EXPECT_EQ(
      card.pane.all,
      "Read failed at 0: 0x00000005\nError reading FAT sector 5 while counting free clusters\n");
  EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 0);

  card.pane.all.clear();
  card.volumes.FailAt(VolumeOp::Write, 1, ENOSPC);
  EXPECT_EQ(MountOnce(), -5);
  EXPECT_EQ(card.pane.all, "Write failed at 0: 0x0000001c\n");
  EXPECT_EQ(card.ReadAt(kFsInfoFreeCount, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// FSInfo sector 32 is the first FAT sector, just past the 32 reserved sectors. Byte 488 there is
// FAT entry 122. The mount still succeeds but writes nothing.
TEST_F(Mount, RecountIsNeverWrittenOutsideTheReservedArea) {
  // An FSInfo sector number that names the first FAT sector, whose bytes at
  // the free count's place (entry 122) read as "unknown".
  card.Patch16(48, 32);
  card.Patch32(32 * 512 + 488, 0xFFFFFFFF);
  EXPECT_EQ(MountOnce(), 0);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 0);
  EXPECT_EQ(card.ReadAt(32 * 512 + 488, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// The patches build on each other at the root directory's first entry. 0xE5 as the first byte
// drops the printed label, though volume_id still returns the raw 11 bytes. An attribute byte of
// 0x28 at offset 11 gives neither the line nor an id.
TEST_F(Mount, VolumeLabelLine) {
  struct Case {
    std::vector<std::uint8_t> patch;  // at the root directory's first entry
    const char* lines;
    const char* volumeId;
  } cases[] = {
      {{}, "Volume id:      KALVIRON   \n", "KALVIRON   "},
      {{0xE5},
       "Volume id:      \n",
       "\xE5"
       "ALVIRON   "},
      {{'K', 'A', 'L', 'V', 'I', 'R', 'O', 'N', ' ', ' ', ' ', 0x28}, "", ""},
  };
  for (const auto& c : cases) {
    if (!c.patch.empty()) card.Patch(std::uint64_t{kFirstDataSector} * 512, c.patch);
    card.pane.all.clear();
    EXPECT_EQ(MountOnce(), 0);
    EXPECT_EQ(card.pane.all, c.lines);
    EXPECT_EQ(volumeId, c.volumeId);
  }
}

// FAT entry 1 is bytes 4..7 of the first FAT sector. A zero there fails the mount after the root
// directory was read, so the label line is already printed.
TEST_F(Mount, FatEntryOneZero) {
  card.Patch32(32 * 512 + 4, 0);
  EXPECT_EQ(MountOnce(), card::kMountFatEntry1Zero);
  EXPECT_EQ(card.pane.all, "Volume id:      KALVIRON   \n");
}

// mounted_params returns values only for the volume that made the latest successful mount.
// last_fat_params keeps the last successful values for the whole process, so a failed mount of
// another card leaves them as they were.
TEST_F(Mount, ValuesBelongToTheMountThatReadThem) {
  TestCard other;
  ASSERT_TRUE(other.Make({64, 63, 32, 1, 1, ""}));
  CardVolume first(other.volumes, "Z:", other.pane);
  ASSERT_TRUE(first.open_volume());
  ASSERT_EQ(first.fat_mount(), 0);
  ASSERT_NE(first.mounted_params(), nullptr);
  EXPECT_EQ(first.mounted_params()->hiddsec, 63u);

  // A second card whose boot record cannot be read sees no values, while
  // the process-wide record keeps the first card's.
  card.volumes.FailAt(VolumeOp::Read, 1, EIO);
  CardVolume second(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(second.open_volume());
  EXPECT_EQ(second.fat_mount(), -1);
  EXPECT_EQ(second.mounted_params(), nullptr);
  EXPECT_EQ(card::last_fat_params().hiddsec, 63u);

  // Once the second card is mounted, the first no longer sees its values.
  EXPECT_EQ(second.fat_mount(), 0);
  EXPECT_NE(second.mounted_params(), nullptr);
  EXPECT_EQ(first.mounted_params(), nullptr);
  // Nor does a flow after its volume was closed.
  EXPECT_EQ(second.close_volume(), 0);
  EXPECT_EQ(second.mounted_params(), nullptr);
  EXPECT_EQ(first.close_volume(), 0);
}

// Sectors 0 and 4 share one slot buffer. Reading 0, 1, 0, 4, 0 costs four reads, because 4 evicts
// 0 and 0 must be read again. A pointer from fat_sector can later show another sector's bytes.
TEST_F(Mount, FatSectorCacheKeepsFourSlots) {
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  ASSERT_EQ(volume.fat_mount(), 0);
  const int base = card.volumes.Count(VolumeOp::Read);
  const std::uint8_t* s0 = volume.fat_sector(0);
  const std::uint8_t* s1 = volume.fat_sector(1);
  EXPECT_EQ(volume.fat_sector(0), s0);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Read) - base, 2);
  EXPECT_EQ(volume.fat_sector(4), s0) << "sector 36 shares slot 0 with sector 32";
  EXPECT_EQ(volume.fat_sector(0), s0);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Read) - base, 4);
  EXPECT_NE(s0, s1);
  EXPECT_EQ(s0[0], 0xF8);  // FAT entry 0 carries the media byte

  // A failed read returns null and leaves its slot empty, so the next request reads the sector
  // again.
  card.volumes.FailAt(VolumeOp::Read, card.volumes.Count(VolumeOp::Read) + 1, EIO);
  EXPECT_EQ(volume.fat_sector(8), nullptr);
  EXPECT_NE(volume.fat_sector(8), nullptr) << "a failed slot stays empty and is read again";
  EXPECT_EQ(volume.close_volume(), 0);
}

}  // namespace
