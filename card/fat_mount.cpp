// The FAT32 mount: boot record, FSInfo (with the free-cluster recount), volume
// label and the first FAT sector, into the process-wide FatParams.

#include <cstdio>

#include "card/card_volume.h"
#include "card/debug_output.h"

namespace card {

namespace {

// The process-wide record of the last boot record read, and which mount read
// it: a CardVolume sees the values only while they are those of its own mount.
FatParams fat_params;
std::uint64_t fat_params_mount = 0;
std::uint64_t mount_counter = 0;

// A text field: at most len bytes, up to the first zero byte.
std::string TextAt(std::span<const std::uint8_t> b, std::size_t at, std::size_t len) {
  std::string text;
  for (std::size_t i = 0; i < len && b[at + i] != 0; ++i) text += static_cast<char>(b[at + i]);
  return text;
}

constexpr std::uint8_t kMediaFixedDisk = 0xF8;
constexpr std::uint8_t kMediaRemovable = 0xF0;
constexpr std::uint16_t kRequiredReservedSectors = 32;
constexpr std::uint32_t kDumpWordsPerRow = 8;

}  // namespace

const FatParams& last_fat_params() { return fat_params; }

FatParams* CardVolume::mounted_params() {
  if (!volume_ || mount_id_ == 0 || mount_id_ != fat_params_mount) return nullptr;
  return &fat_params;
}

int CardVolume::fat_mount() {
  for (auto& tag : cache_tags_) tag.valid = 0;
  mount_id_ = 0;

  alignas(4096) std::array<std::uint8_t, kSectorSize> sector{};
  const std::span<const std::uint8_t> b(sector);
  int result = read_sectors(read_handle_, 0, 1, sector.data());
  if (result != 0) {
    status_printf("Error code: %d\n", result);
    return -1;
  }

  // From here on the record holds this volume's values.
  FatParams& p = fat_params;
  p = FatParams{};
  mount_id_ = ++mount_counter;
  fat_params_mount = mount_id_;

  p.oemname = TextAt(b, bpb::kOemName, bpb::kOemNameLen);
  p.bytespersec = ReadLe16(b, bpb::kBytesPerSec);
  p.secperclus = ReadU8(b, bpb::kSecPerClus);
  p.rsvdseccnt = ReadLe16(b, bpb::kRsvdSecCnt);
  p.numfats = ReadU8(b, bpb::kNumFats);
  p.totsec16 = ReadLe16(b, bpb::kTotSec16);
  p.bpb_media = ReadU8(b, bpb::kMedia);
  p.fatsz16 = ReadLe16(b, bpb::kFatSz16);
  p.secpertrk = ReadLe16(b, bpb::kSecPerTrk);
  p.numheads = ReadLe16(b, bpb::kNumHeads);
  p.hiddsec = ReadLe32(b, bpb::kHiddSec);
  p.totsec32 = ReadLe32(b, bpb::kTotSec32);
  p.last_word = ReadLe16(b, bpb::kSignature);
  p.fatsz32 = ReadLe32(b, bpb::kFatSz32);
  p.freecount_bpb = ReadLe32(b, bpb::kFreeCount);
  p.nextfree_bpb = ReadLe32(b, bpb::kNextFree);

  p.fatsize = p.fatsz16 != 0 ? p.fatsz16 : p.fatsz32;
  p.totalsectors = p.totsec16 != 0 ? p.totsec16 : p.totsec32;
  const std::uint64_t firstData =
      std::uint64_t{p.rsvdseccnt} + std::uint64_t{p.numfats} * p.fatsize;
  p.firstdatasector = static_cast<std::uint32_t>(firstData);

  // A cluster size of 0 would divide by zero below.
  if (p.secperclus == 0) {
    status_printf("Error sectors per cluster is 0\n");
    return kMountNoSecPerClus;
  }
  // FATs that end beyond the volume leave no data clusters at all (rather
  // than a count wrapped round in 32 bits).
  p.dataclusters =
      firstData > p.totalsectors ? 0 : (p.totalsectors - p.firstdatasector) / p.secperclus;
  if (p.dataclusters < kMinFat32Clusters) {
    status_printf("Error dataclusters < 65525\n");
    return -2;
  }

  p.extflags = ReadLe16(b, bpb::kExtFlags);
  p.fsver = ReadLe16(b, bpb::kFsVer);
  p.rootclus = ReadLe32(b, bpb::kRootClus);
  p.fsinfo = ReadLe16(b, bpb::kFsInfo);
  p.bkbootsec = ReadLe16(b, bpb::kBkBootSec);
  p.drvnum = ReadU8(b, bpb::kDrvNum);
  p.bootsig = ReadU8(b, bpb::kBootSig);
  if (p.bootsig == bpb::kExtendedBootSig) {
    p.volid = TextAt(b, bpb::kVolId, bpb::kVolIdLen);
    p.vollab = TextAt(b, bpb::kVolLab, bpb::kVolLabLen);
    p.filsystype = TextAt(b, bpb::kFilSysType, bpb::kFilSysTypeLen);
  }

  if (bpb_is_sane() < 0) {
    status_printf("Error bpb_is_sane returns false\n");
    return -3;
  }
  p.reserved_known = true;
  // The root directory must be a data cluster of this volume before any
  // sector is read from it.
  if (p.rootclus < kFirstDataCluster ||
      std::uint64_t{p.rootclus} > std::uint64_t{p.dataclusters} + 1) {
    status_printf("Error root cluster %lu is not a data cluster (2 to %lu)\n",
                  static_cast<unsigned long>(p.rootclus),
                  static_cast<unsigned long>(std::uint64_t{p.dataclusters} + 1));
    return kMountBadRootClus;
  }
  p.rootdirsector = p.firstdatasector + (p.rootclus - kFirstDataCluster) * p.secperclus;

  result = read_sectors(read_handle_, p.fsinfo, 1, sector.data());
  if (result != 0) {
    status_printf("Read error 1 code: %d\n", result);
    return -4;
  }
  p.freecount = ReadLe32(b, fsinfo::kFreeCount);
  p.nextfree = ReadLe32(b, fsinfo::kNextFree);

  if (p.freecount == fsinfo::kUnknown) {
    const int counted = count_free_clusters(p);
    if (counted != 0) return counted;
    // The count goes back only into a sector of the reserved area that can
    // be an FSInfo sector: a corrupt sector number must not have a mount
    // write over the boot record, its backup, the FAT or file data.
    if (p.fsinfo >= 1 && p.fsinfo < p.rsvdseccnt && p.fsinfo != p.bkbootsec) {
      WriteLe32(sector, fsinfo::kFreeCount, p.freecount);
      WriteLe32(sector, fsinfo::kNextFree, p.nextfree);
      if (write_sectors(p.fsinfo, 1, sector.data()) != 0) return -5;
    }
  }

  if (read_sectors(read_handle_, p.rootdirsector, 1, sector.data()) != 0) return -6;
  if (sector[dirent::kAttr] == dirent::kAttrVolumeId) {
    volume_id_ = TextAt(b, dirent::kName, dirent::kNameLen);
    status_printf("Volume id:      %s\n",
                  sector[dirent::kName] == dirent::kDeleted ? "" : volume_id_.c_str());
  }

  if (read_sectors(read_handle_, p.rsvdseccnt, 1, sector.data()) != 0) return -6;
  for (std::uint32_t row = 0; fat_dump_ && row < kSectorSize; row += kDumpWordsPerRow * 4) {
    debug_printf("%04X: ", static_cast<unsigned>(row));
    for (std::uint32_t w = 0; w < kDumpWordsPerRow; ++w) {
      debug_printf(" %08X", static_cast<unsigned>(ReadLe32(b, row + 4 * w)));
    }
    debug_printf("\n");
  }
  if (debug_output()) std::fflush(debug_output());

  return ReadLe32(b, 4) != 0 ? 0 : kMountFatEntry1Zero;
}

// Counts the free entries of the first FAT (entries 0 to dataclusters + 1)
// and sets freecount and nextfree from the count.
int CardVolume::count_free_clusters(FatParams& p) {
  const std::uint64_t lastEntry = std::uint64_t{p.dataclusters} + 1;
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < p.fatsize; ++i) {
    const std::uint8_t* fat = fat_sector(i);
    if (!fat) {
      status_printf("Error reading FAT sector %lu while counting free clusters\n",
                    static_cast<unsigned long>(i));
      return kMountCountUnreadable;
    }
    const std::span<const std::uint8_t> entries(fat, kSectorSize);
    for (std::uint32_t j = 0; j < kFatEntriesPerSector; ++j) {
      if (std::uint64_t{i} * kFatEntriesPerSector + j > lastEntry) break;
      if ((ReadLe32(entries, 4 * j) & kFatEntryMask) == 0) ++count;
    }
  }
  p.freecount = count;
  p.nextfree = p.dataclusters - count + 2;
  return 0;
}

int CardVolume::bpb_is_sane() {
  const FatParams& p = fat_params;
  if (p.bytespersec != kSectorSize) {
    status_printf("Sector size is %d (not 512)!\n", p.bytespersec);
    return -1;
  }
  if (p.rsvdseccnt != kRequiredReservedSectors)
    status_printf("Reserved sectors %d\n", p.rsvdseccnt);
  if (p.bpb_media != kMediaRemovable && p.bpb_media < kMediaFixedDisk) {
    status_printf("Media type %d\n", p.bpb_media);
  }
  if (p.last_word != bpb::kSignatureWord) {
    status_printf("Fat end word is not 0x%04x\n", p.last_word);
    return -3;
  }
  return 0;
}

const std::uint8_t* CardVolume::fat_sector(std::uint32_t index) {
  const std::uint32_t s = fat_params.rsvdseccnt + index;
  CacheTag& tag = cache_tags_[s % kCacheSlots];
  auto& slot = fat_cache_[s % kCacheSlots];
  if (tag.valid && tag.sector != s) tag.valid = 0;
  if (!tag.valid) {
    if (read_sectors(read_handle_, s, 1, slot.data()) != 0) return nullptr;
    tag.sector = s;
    tag.valid = 1;
  }
  return slot.data();
}

}  // namespace card
