// Drive discovery on a fixture tree of sysfs, mountinfo and the udev
// database, and the layout of card image files.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "platform/linux/block_scan.h"
#include "platform/linux/card_image_layout.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/system_drives.h"
#include "platform/linux/volume_probe.h"
#include "tests/platform/sys_fixture.h"
#include "tests/support/card_image.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DriveInfo;
using platform::kDriveRemovable;
using platform::linux_sys::MakeDriveTable;
using testing_support::SysFixture;
using testing_support::TempDir;

// Each bus string is a sysfs device path that the fixture places a disk under, so discovery can
// tell a USB reader, a SATA port, a virtio disk and an MMC slot apart only by what the path
// contains.
constexpr const char* kUsbBus =
    "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block";
constexpr const char* kSataBus = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block";
constexpr const char* kVirtioBus = "pci0000:00/0000:00:02.0/virtio1/block";
constexpr const char* kMmcBus = "pci0000:00/0000:00:1e.6/mmc_host/mmc0/mmc0:aaaa/block";
// 2 * 1024 * 1024 sectors of 512 bytes is 1 GiB; the other disk and partition sizes are written as
// multiples or fractions of it.
constexpr std::uint64_t kCardSectors = 2 * 1024 * 1024;  // 1 GiB

// One row of the drive table a test expects: the letter, the device name under the fixture's /dev,
// and the mount point, which is empty when the volume is not mounted.
struct Expected {
  char letter;
  const char* device;
  const char* mountPoint;
};

// A machine with one of everything discovery has to tell apart.
void BuildMachine(SysFixture& m) {
  // The system disk, on virtio and on SATA, and a USB disk that holds /boot and swap.
  m.AddDisk("vda", kVirtioBus, 254, 0, 100 * kCardSectors, false);
  m.AddPartition("vda", "vda1", 254, 1, 99 * kCardSectors);
  m.AddMount(254, 1, "/", "ext4", "/dev/vda1");
  m.AddDisk("sda", kSataBus, 8, 0, 100 * kCardSectors, false);
  m.AddPartition("sda", "sda1", 8, 1, 99 * kCardSectors);
  // sdd is both removable and on USB, yet none of its partitions appear in the expected table, so
  // a disk that holds /boot and swap is never offered.
  m.AddDisk("sdd", kUsbBus, 8, 48, kCardSectors, true);
  m.AddPartition("sdd", "sdd1", 8, 49, kCardSectors / 2);
  m.AddPartition("sdd", "sdd2", 8, 50, kCardSectors / 2);
  m.AddMount(8, 49, "/boot", "ext4", "/dev/sdd1");
  m.AddSwap("/dev/sdd2");
  // A card in a USB reader, mounted under a name with a space.
  m.AddDisk("sdb", kUsbBus, 8, 16, kCardSectors, false);
  m.AddPartition("sdb", "sdb1", 8, 17, kCardSectors - 2048);
  m.AddMount(8, 17, "/media/u/MY\\040CARD", "vfat", "/dev/sdb1");
  // An unpartitioned CompactFlash card in an internal reader that says "removable".
  m.AddDisk("sdc", kSataBus, 8, 32, kCardSectors, true);
  // A USB stick with an extended partition (its stub holds no volume).
  m.AddDisk("sde", kUsbBus, 8, 64, kCardSectors, false);
  m.AddPartition("sde", "sde1", 8, 65, kCardSectors / 2);
  // A two-sector extended-partition stub: sde1 and sde5 are expected but sde2 is not.
  m.AddPartition("sde", "sde2", 8, 66, 2);
  m.AddPartition("sde", "sde5", 8, 69, kCardSectors / 4);
  // An SD card in a laptop's MMC slot, and the eMMC boot area of a board.
  m.AddDisk("mmcblk0", kMmcBus, 179, 0, kCardSectors, false);
  m.AddPartition("mmcblk0", "mmcblk0p1", 179, 1, kCardSectors - 8192);
  // The boot area shares the MMC bus with the SD card but is not expected in the table.
  m.AddDisk("mmcblk0boot0", kMmcBus, 179, 8, 8192, false);
  // A CD-ROM drive says "removable" too.
  m.AddDisk("sr0", kSataBus, 11, 0, 0, true);
  // A USB disk of zero sectors with a SCSI type set; like sr0, it is missing from the expected
  // table.
  m.AddDisk("sdf", kUsbBus, 8, 80, 0, true);
  m.SetScsiType("sdf", 5);
  // Loop devices: a card image, a snap, a squashfs image, an unused one.
  m.AddLoop("loop0", 0, "/home/u/card.img", kCardSectors);
  m.SetUdev(7, 0, {{"ID_FS_TYPE", "vfat"}, {"ID_FS_VERSION", "FAT32"}});
  m.AddLoop("loop1", 1, "/var/lib/snapd/snaps/core22_1380.snap", 150000);
  m.AddMount(7, 1, "/snap/core22/1380", "squashfs", "/dev/loop1");
  m.AddLoop("loop2", 2, "/opt/tools.img", 150000);
  m.SetUdev(7, 2, {{"ID_FS_TYPE", "squashfs"}});
  m.AddLoop("loop3", 3, "", 0);
  // A network file system has no block device at all.
  m.AddMount(0, 52, "/net/share", "nfs4", "server:/share");
}

// Compares the table entry by entry and in order, so a test also fixes how drives are sorted.
// Every entry must be a removable non-image drive whose device path is the fixture root plus /dev/
// plus the name.
void ExpectDrives(const platform::DriveTable& table, const std::string& root,
                  const std::vector<Expected>& expected) {
  const auto& drives = table.Drives();
  ASSERT_EQ(drives.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].device);
    EXPECT_EQ(drives[i].letter, expected[i].letter);
    EXPECT_EQ(drives[i].devicePath, root + "/dev/" + expected[i].device);
    EXPECT_EQ(drives[i].mountPoint, expected[i].mountPoint);
    EXPECT_EQ(drives[i].type, kDriveRemovable);
    EXPECT_FALSE(drives[i].isImage);
  }
}

TEST(Discovery, OffersCardVolumesOfRemovableAndHotpluggedDisksOnly) {
  TempDir dir;
  SysFixture machine(dir.path());
  BuildMachine(machine);
  std::string error;
  // No card images are passed, so letters start at D: and follow device-name order, loop0 first
  // and sde5 last.
  const auto table = MakeDriveTable(machine.root(), {}, error);
  EXPECT_EQ(error, "");
  ExpectDrives(*table, machine.root(),
               {{'D', "loop0", ""},
                {'E', "mmcblk0p1", ""},
                {'F', "sdb1", "/media/u/MY CARD"},
                {'G', "sdc", ""},
                {'H', "sde1", ""},
                {'I', "sde5", ""}});
  // The mount point keeps the space that mountinfo wrote as \040, and the description uses
  // /dev/sdb1 without the fixture root.
  EXPECT_EQ(table->Drives()[2].description, "/dev/sdb1 mounted on /media/u/MY CARD");
  EXPECT_EQ(table->Drives()[0].description, "/dev/loop0 (image /home/u/card.img) not mounted");
  EXPECT_EQ(table->GetDriveType("F:\\"), kDriveRemovable);
  // Only D: to I: are taken; a letter past them reports no root directory rather than an error.
  EXPECT_EQ(table->GetDriveType("J:\\"), platform::kDriveNoRootDir);
}

// A pulled drive frees its letter without moving the others. On the next rescan, new drives fill
// free letters in device-name order.
TEST(Discovery, LettersStayWithTheirDrivesAcrossRescans) {
  TempDir dir, images;
  const std::string card = images.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(card, {.sizeMiB = 40, .label = "IMG"}));
  SysFixture machine(dir.path());
  machine.AddDisk("sdb", kUsbBus, 8, 16, kCardSectors, true);
  machine.AddDisk("sdc", kUsbBus, 8, 32, kCardSectors, true);
  std::string error;
  auto table = MakeDriveTable(machine.root(), {card}, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(table->LogicalDriveStrings(), (std::vector<std::string>{"D:\\", "E:\\", "Z:\\"}));
  ASSERT_TRUE(table->Find("Z:")->isImage);

  // After the rescan, sdc must still be E: and not slide down to D:.
  machine.Remove("sdb");  // the first card is pulled
  table->Rescan();
  EXPECT_EQ(table->LogicalDriveStrings(), (std::vector<std::string>{"E:\\", "Z:\\"}));
  EXPECT_EQ(table->Find("E:")->devicePath, machine.DevNode("sdc"));

  // sdg is added before sda, but sda gets D: and sdg gets F:, because new drives are lettered by
  // name, not by the order they appeared.
  machine.AddDisk("sdg", kUsbBus, 8, 96, kCardSectors, true);  // a new one takes the free letter
  machine.AddDisk("sda", kUsbBus, 8, 0, kCardSectors, true);
  table->Rescan();
  ASSERT_EQ(table->LogicalDriveStrings(),
            (std::vector<std::string>{"D:\\", "E:\\", "F:\\", "Z:\\"}));
  EXPECT_EQ(table->Find("D:")->devicePath, machine.DevNode("sda"));
  EXPECT_EQ(table->Find("E:")->devicePath, machine.DevNode("sdc"));
  EXPECT_EQ(table->Find("F:")->devicePath, machine.DevNode("sdg"));
  EXPECT_EQ(table->Find("Z:")->devicePath, card);
}

TEST(Discovery, CardImagesTakeLettersFromZDownwardInCommandLineOrder) {
  TempDir dir;
  const std::string a = dir.File("a.img"), b = dir.File("b.img");
  ASSERT_TRUE(testing_support::MakeCardImage(a, {.sizeMiB = 40, .label = ""}));
  ASSERT_TRUE(testing_support::MakeCardImage(b, {.sizeMiB = 40, .label = ""}));
  std::string error;
  // b comes first, so it gets Z: and a gets Y:. The missing image is reported in error and takes
  // no letter. The second b names an image that already has one, so it adds nothing.
  const auto table = MakeDriveTable(dir.path(), {b, a, dir.File("missing.img"), b}, error);
  EXPECT_EQ(error,
            "cannot use card image " + dir.File("missing.img") + ": No such file or directory");
  ASSERT_EQ(table->LogicalDriveStrings(), (std::vector<std::string>{"Y:\\", "Z:\\"}));
  EXPECT_EQ(table->Find("Z:")->devicePath, b);
  EXPECT_EQ(table->Find("Y:")->devicePath, a);
  EXPECT_EQ(table->Find("Y:")->description, "card image " + a);
}

// The label and file-system name are read when asked, from the device when
// it can be read and from the udev database when it cannot.
TEST(Discovery, VolumeInformationIsReadLive) {
  TempDir dir;
  SysFixture machine(dir.path());
  machine.AddDisk("sdb", kUsbBus, 8, 16, kCardSectors, true);
  machine.AddPartition("sdb", "sdb1", 8, 17, kCardSectors - 2048);
  machine.AddDisk("sdc", kUsbBus, 8, 32, 40 * 2048, true);
  machine.SetUdev(8, 17,
                  {{"ID_FS_TYPE", "vfat"},
                   {"ID_FS_VERSION", "FAT32"},
                   {"ID_FS_LABEL", "MY_CARD"},
                   {"ID_FS_LABEL_ENC", "MY\\x20CARD"}});
  // Creating the fixture's /dev lets MakeCardImage write a real FAT image as sdc's device node;
  // sdb1 gets no node, so its information can only come from udev.
  std::filesystem::create_directories(dir.path() + "/dev");
  ASSERT_TRUE(
      testing_support::MakeCardImage(machine.DevNode("sdc"), {.sizeMiB = 40, .label = "REC"}));
  std::string error;
  const auto table = MakeDriveTable(machine.root(), {}, error);

  // The label comes from ID_FS_LABEL_ENC with \x20 decoded to a space, not from ID_FS_LABEL's
  // underscore form. The next line shows that a letter without the trailing backslash is accepted
  // too.
  EXPECT_EQ(table->GetVolumeInformation("D:\\").label, "MY CARD");  // no device node: udev
  EXPECT_EQ(table->GetVolumeInformation("D:").fileSystem, "FAT32");
  EXPECT_EQ(table->GetVolumeInformation("E:\\").label, "REC");  // read with libblkid
  EXPECT_EQ(table->GetVolumeInformation("E:\\").fileSystem, "FAT32");

  // The udev entry and the image are both replaced after the table was built. Any cached value
  // would make the next four checks fail. Without ID_FS_LABEL_ENC, the label falls back to
  // ID_FS_LABEL.
  machine.SetUdev(8, 17, {{"ID_FS_TYPE", "exfat"}, {"ID_FS_LABEL", "OTHER"}});
  ASSERT_TRUE(testing_support::MakeCardImage(
      machine.DevNode("sdc"), {.sizeMiB = 40, .fatBits = 16, .sectorsPerCluster = 4, .label = ""}));
  EXPECT_EQ(table->GetVolumeInformation("D:").label, "OTHER");
  EXPECT_EQ(table->GetVolumeInformation("D:").fileSystem, "exFAT");
  EXPECT_EQ(table->GetVolumeInformation("E:").label, "");
  EXPECT_EQ(table->GetVolumeInformation("E:").fileSystem, "FAT");

  // Card pulled: udev forgets it, the node is gone; an empty slot stays listed.
  machine.RemoveUdev(8, 17);
  // An empty node and a missing udev entry both give empty strings, while the drive itself stays
  // in the table.
  std::filesystem::resize_file(machine.DevNode("sdc"), 0);
  EXPECT_EQ(table->GetVolumeInformation("D:").fileSystem, "");
  EXPECT_EQ(table->GetVolumeInformation("E:").fileSystem, "");
  EXPECT_EQ(table->GetVolumeInformation("E:").label, "");
}

// FAT32 keeps its version name, FAT16 and FAT12 both become plain FAT, and exfat and ntfs are
// spelled in the card software's casing. ext4 passes through unchanged.
TEST(Discovery, FileSystemNamesAreTheOnesTheCardSoftwareKnows) {
  struct Case {
    const char* type;
    const char* version;
    const char* name;
  };
  const Case cases[] = {
      {"vfat", "FAT32", "FAT32"}, {"vfat", "FAT16", "FAT"}, {"vfat", "FAT12", "FAT"},
      {"exfat", "1.0", "exFAT"},  {"ntfs", "", "NTFS"},     {"ext4", "1.0", "ext4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::linux_sys::FileSystemDisplayName({c.type, c.version, ""}), c.name)
        << c.type << " " << c.version;
  }
}

// The octal escapes \040 and \134 decode to a space and a backslash. Any number of optional fields
// before the lone "-" are skipped, and a line that does not parse is dropped, which leaves two
// entries.
TEST(Discovery, MountInfoLinesAreParsedWithEscapes) {
  const auto entries = platform::linux_sys::ParseMountInfo(
      "36 25 8:17 / /media/u/MY\\040CARD rw,nosuid,nodev,relatime shared:190 - vfat /dev/sdb1 "
      "rw,fmask=0022,codepage=437\n"
      "garbage line\n"
      "40 25 8:18 /sub /mnt/bind\\134x rw master:1 propagate_from:2 - ext4 /dev/sdb2 rw\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].major, 8u);
  EXPECT_EQ(entries[0].minor, 17u);
  EXPECT_EQ(entries[0].mountPoint, "/media/u/MY CARD");
  EXPECT_EQ(entries[0].mountOptions, "rw,nosuid,nodev,relatime");
  EXPECT_EQ(entries[0].fsType, "vfat");
  EXPECT_EQ(entries[0].source, "/dev/sdb1");
  EXPECT_EQ(entries[0].superOptions, "rw,fmask=0022,codepage=437");
  EXPECT_EQ(entries[1].root, "/sub");
  EXPECT_EQ(entries[1].mountPoint, "/mnt/bind\\x");
  EXPECT_EQ(entries[1].fsType, "ext4");
}

// Trailing digits compare as numbers, so sdb2 sorts before sdb10 even though "1" < "2" as text.
TEST(Discovery, DeviceNamesSortByTheirNumbers) {
  using platform::linux_sys::DeviceNameLess;
  EXPECT_TRUE(DeviceNameLess("sdb2", "sdb10"));
  EXPECT_FALSE(DeviceNameLess("sdb10", "sdb2"));
  EXPECT_TRUE(DeviceNameLess("sdb", "sdb1"));
  // Letters decide before numbers: loop9 sorts before sda1. The next line checks that the order is
  // strict, so equal names are not less than each other.
  EXPECT_TRUE(DeviceNameLess("loop9", "sda1"));
  EXPECT_FALSE(DeviceNameLess("sdb1", "sdb1"));
}

// Card image layouts, from hand-made first sectors.
class ImageLayout : public ::testing::Test {
 protected:
  // The first 512 bytes of an image. Each test builds it by hand and passes it to the parser
  // together with an image size, so no file is needed.
  std::array<std::uint8_t, 512> sector{};

  void Signature() {
    sector[510] = 0x55;
    sector[511] = 0xAA;
  }
  // Writes the first 17 bytes of a boot sector and the 0x55 0xAA signature at 510 and 511. The
  // tests treat the result as a superfloppy: a FAT volume with no partition table.
  void FatBootSector() {
    const std::uint8_t start[] = {0xEB, 0x58, 0x90, 'm',  'k',  'f',  's',  '.', 'f',
                                  'a',  't',  0x00, 0x02, 0x08, 0x20, 0x00, 0x02};
    std::memcpy(sector.data(), start, sizeof start);
    Signature();
  }
  // Fills MBR entry index (0 to 3) at offset 446 + 16 * index. The type goes at byte 4, and the
  // little-endian start sector and sector count go at bytes 8 and 12. Other entries are left as
  // they were.
  void Partition(int index, std::uint8_t type, std::uint32_t start, std::uint32_t count) {
    std::uint8_t* e = sector.data() + 446 + index * 16;
    e[4] = type;
    for (int i = 0; i < 4; ++i) {
      e[8 + i] = static_cast<std::uint8_t>(start >> (8 * i));
      e[12 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    }
    Signature();
  }
  bool Parse(std::uint64_t imageSize, platform::linux_sys::CardImageLayout& layout,
             std::string& reason) {
    return platform::linux_sys::ParseCardImageLayout(sector, imageSize, layout, reason);
  }
};

TEST_F(ImageLayout, SuperfloppyAndBlankImagesAreTheVolume) {
  platform::linux_sys::CardImageLayout layout;
  std::string reason;
  // An all-zero sector with no signature is taken as a blank card: the volume starts at byte 0 and
  // spans the whole image.
  ASSERT_TRUE(Parse(64 << 20, layout, reason));  // all zero: nothing on it yet
  EXPECT_EQ(layout.offsetBytes, 0u);
  EXPECT_EQ(layout.sizeBytes, 64u << 20);
  FatBootSector();
  ASSERT_TRUE(Parse(64 << 20, layout, reason));
  EXPECT_EQ(layout.partitionStart, 0u);
  EXPECT_EQ(layout.sizeBytes, 64u << 20);
}

// Together with the next two lines, these jump bytes would start a boot sector. Because the FAT
// parameters are absent, the parser must still read the sector as a partition table.
TEST_F(ImageLayout, MbrImageExposesItsFirstFatPartition) {
  // A boot loader that starts with a jump is still an MBR: no FAT parameters follow.
  sector[0] = 0xEB;
  sector[1] = 0x63;
  sector[2] = 0x90;
  Partition(0, 0x83, 2048, 4096);  // Linux
  // The Linux entry at index 0 is skipped, and 0x0C is chosen as the first FAT partition ahead of
  // the 0x0B entry at index 2.
  Partition(1, 0x0C, 8192, 100000);
  Partition(2, 0x0B, 200000, 1000);
  platform::linux_sys::CardImageLayout layout;
  std::string reason;
  // An image of exactly 8192 + 100000 sectors holds the partition whole, so the offset is 8192 *
  // 512 bytes and the size is 100000 * 512 bytes.
  ASSERT_TRUE(Parse(std::uint64_t{8192 + 100000} * 512, layout, reason)) << reason;
  EXPECT_EQ(layout.partitionStart, 8192u);
  EXPECT_EQ(layout.offsetBytes, 8192u * 512);
  EXPECT_EQ(layout.sizeBytes, 100000u * 512);
  // A partition that claims more than the file holds ends with the file.
  ASSERT_TRUE(Parse(std::uint64_t{8192 + 1000} * 512, layout, reason));
  EXPECT_EQ(layout.sizeBytes, 1000u * 512);
}

// The same sector is refused three ways: first for its size, then with only a protective entry,
// then with a FAT entry placed past the end of the file.
TEST_F(ImageLayout, UnusableImagesAreRefusedWithAReason) {
  platform::linux_sys::CardImageLayout layout;
  std::string reason;
  EXPECT_FALSE(Parse(100, layout, reason));
  EXPECT_EQ(reason, "too small to hold a card volume");
  Partition(0, 0xEE, 1, 0xFFFFFFFF);  // GPT's protective MBR
  EXPECT_FALSE(Parse(64 << 20, layout, reason));
  EXPECT_EQ(reason, "its partition table has no FAT partition");
  // Sector 300000 lies beyond a 64 MiB image, which has 131072 sectors. This FAT entry is found
  // but cannot be used, and the reason changes to say so.
  Partition(1, 0x0C, 300000, 1000);
  EXPECT_FALSE(Parse(64 << 20, layout, reason));
  EXPECT_EQ(reason, "its FAT partition lies outside the file");
}

}  // namespace
