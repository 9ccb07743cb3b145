// Formatting a card's FAT32 volume and preparing the recorder's layout on it:
// the root directory pre-allocated as a chain, a free area for ordinary files
// ("DOS"), and all other clusters linked into one chain for recordings.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "card/aligned_buffer.h"
#include "card/card_volume.h"

namespace card {

namespace {

constexpr std::uint64_t kFourGiClusters = std::uint64_t{1} << 32;
constexpr std::uint32_t kEndOfChain = 0x0FFFFFFF;
constexpr std::uint32_t kFatEntryTopBits = ~kFatEntryMask;
constexpr std::uint32_t kRootDirCluster = 2;
constexpr std::uint32_t kDirEntrySize = 32;
// Entries of one FAT block of linkfat (256 sectors, 128 KiB).
constexpr std::uint32_t kBlockSectors = kMaxSectorsPerTransfer;
constexpr std::uint32_t kEntriesPerBlock = kBlockSectors * kFatEntriesPerSector;
// Default sizes: a thousandth of the clusters for the directory, a hundredth
// for the DOS area.
constexpr std::uint32_t kDirShare = 1000;
constexpr std::uint32_t kDosShare = 100;
constexpr int kSizeTooLarge = 40;

// The label entry that the formatting creates.
constexpr char kNewLabel[] = "KALVIRON";
constexpr std::size_t kLabelCreateTime = 14;
constexpr std::size_t kLabelCreateDate = 16;
constexpr std::size_t kLabelAccessDate = 18;
constexpr std::size_t kLabelWriteTime = 22;
constexpr std::size_t kLabelWriteDate = 24;

// Stage amounts added to the basic codes.
constexpr int kAtFirstFatSector = 40;  // formatting: reading the first FAT sector
constexpr int kAtFatCopy1 = 70;        // formatting: writing the first FAT copy
constexpr int kAtFatCopy2 = 80;        // formatting: writing the second FAT copy
constexpr int kAtCompleted = 20;       // preparation: a completed FAT sector or block
constexpr int kAtSecondCopy = 30;      // preparation: the second FAT copy
constexpr int kAtReadBlock = 40;       // preparation: reading a FAT block
constexpr int kAtLastWrite = 50;       // preparation: the last FAT sector or block

void WriteLe16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A FAT entry set to value, keeping the reserved top four bits.
void SetFatEntry(std::uint8_t* sectorBytes, std::uint32_t index, std::uint32_t value) {
  const std::span<std::uint8_t> b(sectorBytes, kSectorSize);
  const std::uint32_t old = ReadLe32(b, 4 * index);
  WriteLe32(b, 4 * index, (old & kFatEntryTopBits) | (value & kFatEntryMask));
}

// Wall-clock seconds: the steps wait for the card, which a CPU clock does
// not count.
class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The clusters of an area of kbytes kilobytes; 0 kilobytes = share of the
// data clusters.
std::uint64_t AreaClusters(std::uint64_t kbytes, std::uint32_t dataclusters, std::uint32_t share,
                           std::uint8_t secperclus) {
  if (kbytes == 0) return dataclusters / share;
  return (kbytes * 1024 / secperclus) / kSectorSize;
}

// What the pane shows as an area's size: kilobytes, as the low 32 bits, signed.
int AreaKbytes(std::uint8_t secperclus, std::uint64_t clusters) {
  return static_cast<int>(
      static_cast<std::uint32_t>(std::uint64_t{secperclus} * clusters * kSectorSize / 1024));
}

}  // namespace

// --- Formatting ---

std::string CardVolume::layout_refusal(const FatParams* p, const char* what) {
  char line[300];
  if (!p) {
    std::snprintf(line, sizeof line,
                  "The volume of %s could not be mounted: nothing is %s.\n", device_.c_str(),
                  what);
    return line;
  }
  if (p->rootclus != kRootDirCluster) {
    std::snprintf(line, sizeof line,
                  "The root directory of %s begins at cluster %lu, not at cluster 2: "
                  "nothing is %s.\n",
                  device_.c_str(), static_cast<unsigned long>(p->rootclus), what);
    return line;
  }
  return {};
}

bool CardVolume::end_flow_access(bool keep) {
  const int error = keep ? (write_handle_ ? write_handle_->Flush() : EBADF) : close_volume();
  if (error != 0) {
    status_printf("Close device hDiskW failed: %08x\n", static_cast<unsigned>(error));
    return false;
  }
  return true;
}

int CardVolume::format_card() {
  status_clear();
  const char* device = device_.c_str();
  if (!open_volume()) {
    status_printf("Formating %s FAILED!\n", device);
    return 1;
  }
  status_printf("\nFormating %s \n", device);

  bool failed = fat_mount() < 0;
  // Formatting writes at the sector numbers of this volume's boot record
  // only: after a failed mount they may be another card's.
  const std::string refusal = layout_refusal(failed ? nullptr : mounted_params(), "formatted");
  if (!refusal.empty()) {
    status_append(refusal);
    failed = true;
  } else {
    const Stopwatch clock;
    const int result = format_volume();
    if (trace_) status_printf("\nFormat:   %3.3f sec\n", clock.Seconds());
    if (result != 0) failed = true;
  }

  if (fat_mount() < 0) failed = true;
  // A card that goes on to the preparation stays locked until it is done.
  if (!end_flow_access(keep_locked_ && !failed)) failed = true;
  if (failed && keep_locked_) {
    keep_locked_ = false;  // no preparation follows
    close_volume();
  }

  if (failed) {
    status_printf("Formating %s FAILED!\n", device);
    return 1;
  }
  status_printf("Formating %s performed without errors.\n", device);
  return 0;
}

int CardVolume::format_volume() {
  FatParams* params = mounted_params();
  if (!params) return 1;  // format_card refuses before this
  FatParams& p = *params;

  AlignedBuffer rootSector(kSectorSize);
  if (!rootSector.ok()) {
    status_printf("Insufficient memory available\n");
    return 1;
  }
  std::uint8_t* root = rootSector.data();
  int result = read_sectors(read_handle_, p.rootdirsector, 1, root);
  if (result != 0) {
    status_printf("Error when reading sectors.\n");
    return result;
  }
  if (root[dirent::kAttr] == dirent::kAttrVolumeId) {
    // The label stays as it was, with its own dates.
    std::memset(root + kDirEntrySize, 0, kSectorSize - kDirEntrySize);
  } else {
    std::memset(root, 0, kSectorSize);
    std::memcpy(root + dirent::kName, kNewLabel, std::strlen(kNewLabel));
    root[dirent::kAttr] = dirent::kAttrVolumeId;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto time = static_cast<std::uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 +
                                                 local.tm_sec / 2);
    const auto date = static_cast<std::uint16_t>((local.tm_year + 1900 - 1980) * 512 +
                                                 (local.tm_mon + 1) * 32 + local.tm_mday);
    const std::span<std::uint8_t> b(root, kSectorSize);
    WriteLe16(b, kLabelCreateTime, time);
    WriteLe16(b, kLabelCreateDate, date);
    WriteLe16(b, kLabelAccessDate, date);
    WriteLe16(b, kLabelWriteTime, time);
    WriteLe16(b, kLabelWriteDate, date);
  }

  {
    AlignedBuffer cluster(std::size_t{p.secperclus} * kSectorSize);
    if (!cluster.ok()) {
      status_printf("Insufficient memory available\n");
      return 1;
    }
    result = write_sectors(p.rootdirsector, static_cast<std::int16_t>(p.secperclus), cluster.data());
    if (result != 0) {
      status_printf("format err1, %d\n", result);
      return result;
    }
  }
  result = write_sectors(p.rootdirsector, 1, root);
  if (result != 0) {
    status_printf("format err1, %d\n", result);
    return result;
  }

  AlignedBuffer work(kSectorSize);
  if (!work.ok()) {
    status_printf("Insufficient memory available\n");
    return 1;
  }
  std::uint8_t* sector = work.data();
  const std::span<std::uint8_t> b(sector, kSectorSize);
  result = read_sectors(read_handle_, p.fsinfo, 1, sector);
  if (result != 0) {
    status_printf("format err3, %d\n", result);
    return result;
  }
  p.nextfree = 3;
  p.freecount = p.dataclusters - 3;
  WriteLe32(b, fsinfo::kNextFree, p.nextfree);
  WriteLe32(b, fsinfo::kFreeCount, p.freecount);
  result = write_sectors(p.fsinfo, 1, sector);
  if (result != 0) {
    status_printf("format err4, %d\n", result);
    return result;
  }

  result = read_sectors(read_handle_, p.rsvdseccnt, 1, sector);
  if (result != 0) {
    status_printf("format err5, %d\n", result);
    return result + kAtFirstFatSector;
  }
  // Entries 0 and 1 stay; entry 2 ends the one-cluster root directory (a
  // card prepared before has its directory chain going on from there).
  std::memset(sector + 3 * 4, 0, kSectorSize - 3 * 4);
  SetFatEntry(sector, kRootDirCluster, kEndOfChain);
  const bool twoCopies = p.numfats > 1;
  result = write_sectors(p.rsvdseccnt, 1, sector);
  if (result != 0) return result + kAtFatCopy1;
  if (twoCopies) {
    result = write_sectors(p.rsvdseccnt + p.fatsize, 1, sector);
    if (result != 0) return result + kAtFatCopy2;
  }
  if (p.fatsize > 1) {
    result = clear_sectors(p.rsvdseccnt + 1, p.fatsize - 1,
                           twoCopies ? "Clearing the first FAT" : "Clearing the FAT");
    if (result != 0) return result + kAtFatCopy1;
    if (twoCopies) {
      result = clear_sectors(p.rsvdseccnt + p.fatsize + 1, p.fatsize - 1, "Clearing the second FAT");
      if (result != 0) return result + kAtFatCopy2;
    }
  }
  return 0;
}

// --- Preparation ---

int CardVolume::prepare_card(std::uint64_t dos_kbytes, std::uint64_t dir_kbytes) {
  const char* device = device_.c_str();
  status_printf("\nPreparing device: %s\n", device);
  if (!open_volume()) {
    keep_locked_ = false;
    close_volume();
    status_printf("Preparing %s FAILED!\n", device);
    return 1;
  }
  keep_locked_ = false;  // this flow ends the command's hold on the card

  bool failed = fat_mount() < 0;
  FatParams* p = failed ? nullptr : mounted_params();
  std::string refusal = layout_refusal(p, "prepared");
  if (p) {
    const std::uint64_t dos_clusters = AreaClusters(dos_kbytes, p->dataclusters, kDosShare, p->secperclus);
    const std::uint64_t dir_clusters = AreaClusters(dir_kbytes, p->dataclusters, kDirShare, p->secperclus);
    status_printf("Disk space reserved for DOS:      %4d kbytes\n",
                  AreaKbytes(p->secperclus, dos_clusters));
    status_printf("Disk space reserved for directory:%4d kbytes\n",
                  AreaKbytes(p->secperclus, dir_clusters));

    // Everything that would stop a step half-way is checked before the
    // first write, so that a refused card keeps its formatted state.
    const std::uint64_t d = p->dataclusters;
    if (refusal.empty() && dir_clusters == 0) {
      refusal = "A root directory of " + std::to_string(dir_kbytes) +
                " kbytes is smaller than one cluster: nothing is prepared.\n";
    } else if (refusal.empty() && dos_clusters == 0) {
      refusal = "A DOS area of " + std::to_string(dos_kbytes) +
                " kbytes is smaller than one cluster: nothing is prepared.\n";
    } else if (refusal.empty() &&
               (dir_clusters >= kFourGiClusters || dir_clusters >= p->freecount ||
                dir_clusters + 2 > d)) {
      status_printf("\nAddDirCluster:   %d\n", kSizeTooLarge);
      refusal = "The root directory does not fit on " + device_ + ": nothing is prepared.\n";
    } else if (refusal.empty() &&
               (dos_clusters >= kFourGiClusters || dos_clusters >= d - (dir_clusters + 2))) {
      status_printf("\nlinkfat:        %d\n", kSizeTooLarge);
      refusal = "The DOS area does not fit on " + device_ + ": nothing is prepared.\n";
    }
    if (refusal.empty()) {
      // The directory's clusters must be free, as the formatting left them:
      // a card that someone wrote to after the formatting is not prepared.
      for (std::uint64_t k = kRootDirCluster + 1; k <= dir_clusters + 1; ++k) {
        const std::uint8_t* fat = fat_sector(static_cast<std::uint32_t>(k / kFatEntriesPerSector));
        if (!fat) {
          refusal = "The FAT of " + device_ + " cannot be read: nothing is prepared.\n";
          break;
        }
        const std::uint32_t entry =
            ReadLe32(std::span<const std::uint8_t>(fat, kSectorSize), 4 * (k % kFatEntriesPerSector));
        if ((entry & kFatEntryMask) != 0) {
          refusal = "Cluster " + std::to_string(k) + " of " + device_ +
                    " is in use: the card is not as the formatting left it, nothing is prepared.\n";
          break;
        }
      }
    }

    if (refusal.empty()) {
      Stopwatch dirClock;
      const int dirResult = AddDirCluster(dir_clusters);
      if (trace_) status_printf("AddDirCluster:   %3.3f sec\n", dirClock.Seconds());
      if (dirResult != 0) {
        status_printf("\nAddDirCluster:   %d\n", dirResult);
        failed = true;
      }
      // A directory step that stopped half-way has not moved the free
      // count and next free cluster on: a recording chain linked from them
      // would not match the card, so nothing more is written.
      if (dirResult == 0) {
        Stopwatch linkClock;
        const int linkResult = linkfat(dos_clusters, dir_clusters);
        if (trace_) status_printf("Link:      %3.3f sec\n", linkClock.Seconds());
        if (linkResult != 0) {
          status_printf("\nlinkfat:        %d\n", linkResult);
          failed = true;
        }
      }
    }
  }
  if (!refusal.empty()) {
    status_append(refusal);
    failed = true;
  }

  if (fat_mount() < 0) failed = true;
  if (!end_flow_access(false)) failed = true;
  status_printf(failed ? "Preparing %s FAILED!\n" : "Preparing %s performed without errors.\n",
                device);
  return failed ? 1 : 0;
}

int CardVolume::AddDirCluster(std::uint64_t dir_clusters) {
  FatParams* params = mounted_params();
  if (!params) return kSizeTooLarge;
  FatParams& p = *params;
  const std::uint64_t n = dir_clusters;
  if (n >= kFourGiClusters || n >= p.freecount) return kSizeTooLarge;
  const auto last = static_cast<std::uint32_t>(n + 1);
  std::printf("first_cluster:  %X\n", kRootDirCluster);
  std::printf("last_cluster:   %X\n", last);
  std::printf("dir_size    :   %X\n", static_cast<unsigned>(n));
  std::fflush(stdout);
  if (n == 1) return 0;

  // The directory's FAT sectors are built in a block of up to 256 sectors
  // and written a block at a time: the first sector as read from the card,
  // every later one from zeros, since the formatting has just cleared them.
  AlignedBuffer block(std::size_t{kBlockSectors} * kSectorSize);
  if (!block.ok()) {
    std::printf("Add Directory error: %d\n", 2);
    std::fflush(stdout);
    return 2;
  }
  std::uint32_t blockFirst = p.rsvdseccnt;  // the sector the block begins with
  int result = read_sectors(read_handle_, blockFirst, 1, block.data());
  if (result != 0) {
    std::printf("Add Directory error: %d\n", result);
    std::fflush(stdout);
    return result;
  }
  const bool twoCopies = p.numfats > 1;
  const auto writeBlock = [&](std::uint32_t sectors, int firstCopyStage) {
    int r = write_sectors(blockFirst, static_cast<std::int16_t>(sectors), block.data());
    if (r != 0) return r + firstCopyStage;
    if (twoCopies) {
      r = write_sectors(blockFirst + p.fatsize, static_cast<std::int16_t>(sectors), block.data());
      if (r != 0) return r + kAtSecondCopy;
    }
    return 0;
  };

  std::uint32_t current = p.rsvdseccnt + kRootDirCluster / kFatEntriesPerSector;
  std::printf("new_sector:     %X\r", static_cast<unsigned>(current));
  for (std::uint32_t k = kRootDirCluster; k <= last; ++k) {
    const std::uint32_t s = p.rsvdseccnt + k / kFatEntriesPerSector;
    if (s != current) {
      current = s;
      if (current - blockFirst == kBlockSectors) {
        result = writeBlock(kBlockSectors, kAtCompleted);
        if (result != 0) return result;
        std::memset(block.data(), 0, block.size());
        blockFirst = current;
        progress("Preparing the root directory", k - kRootDirCluster, n);
      }
      std::printf("new_sector:     %X\r", static_cast<unsigned>(current));
    }
    SetFatEntry(block.data() + std::size_t{current - blockFirst} * kSectorSize,
                k % kFatEntriesPerSector, k == last ? kEndOfChain : k + 1);
  }
  result = writeBlock(current - blockFirst + 1, kAtLastWrite);
  if (result != 0) return result;
  std::printf("new_sector:     %X\n", static_cast<unsigned>(current));
  std::fflush(stdout);

  AlignedBuffer work(kSectorSize);
  if (!work.ok()) return 2;
  std::uint8_t* sector = work.data();
  result = read_sectors(read_handle_, p.rootdirsector, 1, sector);
  if (result != 0) return result;
  std::memset(sector + kDirEntrySize, 0, kSectorSize - kDirEntrySize);  // the label stays
  result = write_sectors(p.rootdirsector, 1, sector);
  if (result != 0) return result;
  // The rest of the directory's clusters, from the second sector of cluster
  // 2 on: one run in large pieces.
  const std::uint64_t dirSectors = n * p.secperclus - 1;
  result = clear_sectors(p.rootdirsector + 1, static_cast<std::uint32_t>(dirSectors),
                         "Clearing the root directory");
  if (result != 0) return result;

  p.nextfree = last + 1;
  p.freecount = static_cast<std::uint32_t>(p.dataclusters - (n + 2));
  result = read_sectors(read_handle_, p.fsinfo, 1, sector);
  if (result != 0) {
    std::printf("AddDir err1, %d\n", result);
    std::fflush(stdout);
    return result;
  }
  const std::span<std::uint8_t> b(sector, kSectorSize);
  WriteLe32(b, fsinfo::kFreeCount, p.freecount);
  WriteLe32(b, fsinfo::kNextFree, p.nextfree);
  result = write_sectors(p.fsinfo, 1, sector);
  if (result != 0) {
    std::printf("AddDir err2, %d\n", result);
    std::fflush(stdout);
    return result;
  }
  return 0;
}

int CardVolume::linkfat(std::uint64_t dos_clusters, std::uint64_t /*dir_clusters*/) {
  FatParams* params = mounted_params();
  if (!params) return kSizeTooLarge;
  FatParams& p = *params;
  const std::uint64_t m = dos_clusters;
  if (m >= kFourGiClusters || m >= p.freecount) return kSizeTooLarge;
  p.nextfree_bpb = static_cast<std::uint32_t>(p.nextfree + m);
  p.freecount_bpb = static_cast<std::uint32_t>(p.freecount - m);
  const std::uint64_t first = std::uint64_t{p.nextfree} + m;
  const std::uint64_t last = first + (p.freecount - m);

  AlignedBuffer block(std::size_t{kBlockSectors} * kSectorSize);
  if (!block.ok()) {
    status_printf("Cannot allocate the FAT block buffer: 0x%08x\n", static_cast<unsigned>(ENOMEM));
    return 2;
  }
  const bool twoCopies = p.numfats > 1;
  const auto writeBlock = [&](std::uint32_t at, std::uint32_t sectors, int firstCopyStage) {
    int r = write_sectors(at, static_cast<std::int16_t>(sectors), block.data());
    if (r != 0) return r + firstCopyStage;
    if (twoCopies) {
      r = write_sectors(at + p.fatsize, static_cast<std::int16_t>(sectors), block.data());
      if (r != 0) return r + kAtSecondCopy;
    }
    return 0;
  };

  bool haveBlock = false;
  std::uint32_t blockStart = 0;
  for (std::uint64_t k = first; k <= last; ++k) {
    const auto start =
        static_cast<std::uint32_t>(p.rsvdseccnt + (k / kEntriesPerBlock) * kBlockSectors);
    if (!haveBlock || start != blockStart) {
      if (haveBlock) {
        const int r = writeBlock(blockStart, kBlockSectors, kAtCompleted);
        if (r != 0) return r;
        progress("Linking the recording area", k - first, last - first + 1);
      }
      const int r = read_sectors(read_handle_, start, kBlockSectors, block.data());
      if (r != 0) return r + kAtReadBlock;
      blockStart = start;
      haveBlock = true;
    }
    const auto entry = static_cast<std::uint32_t>(k % kEntriesPerBlock);
    SetFatEntry(block.data() + std::size_t{entry / kFatEntriesPerSector} * kSectorSize,
                entry % kFatEntriesPerSector,
                k == last ? kEndOfChain : static_cast<std::uint32_t>(k + 1));
    if (k == last) {
      const int r = writeBlock(blockStart, entry / kFatEntriesPerSector + 1, kAtLastWrite);
      if (r != 0) return r;
    }
  }
  return update_bpb_counts();
}

int CardVolume::update_bpb_counts() {
  FatParams* params = mounted_params();
  if (!params) return -1;
  const FatParams& p = *params;
  AlignedBuffer work(kSectorSize);
  if (!work.ok()) return -1;
  std::uint8_t* sector = work.data();
  int result = read_sectors(read_handle_, 0, 1, sector);
  if (result != 0) {
    status_printf("err0: %d\n", result);
    return -1;
  }
  const std::span<std::uint8_t> b(sector, kSectorSize);
  WriteLe32(b, bpb::kFreeCount, p.freecount_bpb);
  WriteLe32(b, bpb::kNextFree, p.nextfree_bpb);
  result = write_sectors(0, 1, sector);
  if (result != 0) {
    status_printf("err1: %d\n", result);
    return -1;
  }
  // The backup boot sector gets the same values: a file-system check that
  // finds the two sectors different would offer to copy the backup over the
  // boot sector and so erase them.
  if (p.bkbootsec != 0 && p.bkbootsec < p.rsvdseccnt) {
    result = write_sectors(p.bkbootsec, 1, sector);
    if (result != 0) {
      status_printf("Backup boot sector %u: err1: %d\n", static_cast<unsigned>(p.bkbootsec), result);
      return -1;
    }
  }
  return 0;
}

}  // namespace card
