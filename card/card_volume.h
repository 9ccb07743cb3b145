#pragma once
// The memory-card engine: raw, locked sector access to one card's volume, the
// FAT32 mount, the firmware transfer, and the status lines that report them.
//
// A card command creates one CardVolume for the selected card, runs its flow
// on it and destroys it. Each flow opens the volume at its start
// (open_volume) and closes it at its end (close_volume). Every message goes
// through the process-wide line buffer into the status pane.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "card/fat_layout.h"
#include "platform/c_file.h"
#include "platform/status_sink.h"
#include "platform/volume.h"

namespace card {

// The boot-record values of a mounted volume, under the names the status log
// prints them with. Offsets are those of the boot record (see fat_layout.h).
struct FatParams {
  std::string oemname;  // offset 3, 8 characters
  std::uint16_t bytespersec = 0;
  std::uint8_t secperclus = 0;
  std::uint16_t rsvdseccnt = 0;  // the first FAT starts here
  std::uint8_t numfats = 0;
  std::uint16_t totsec16 = 0;
  std::uint8_t bpb_media = 0;
  std::uint16_t fatsz16 = 0;
  std::uint16_t secpertrk = 0;
  std::uint16_t numheads = 0;
  std::uint32_t hiddsec = 0;  // sectors of the card before the volume
  std::uint32_t totsec32 = 0;
  std::uint16_t last_word = 0;  // offset 510
  std::uint16_t drvnum = 0;
  std::uint16_t bootsig = 0;
  std::string volid;       // offset 67, 4 characters (only when bootsig is 0x29)
  std::string vollab;      // offset 71, 11 characters (only when bootsig is 0x29)
  std::string filsystype;  // offset 82, 8 characters (only when bootsig is 0x29)
  std::uint32_t fatsz32 = 0;
  std::uint16_t extflags = 0;
  std::uint16_t fsver = 0;
  std::uint32_t rootclus = 0;
  std::uint16_t fsinfo = 0;
  std::uint16_t bkbootsec = 0;
  std::uint32_t freecount_bpb = 0;  // offsets 52 and 56: the recorder's values
  std::uint32_t nextfree_bpb = 0;
  // Derived.
  std::uint32_t fatsize = 0;          // sectors per FAT copy
  std::uint32_t totalsectors = 0;     // sectors of the volume
  std::uint32_t rootdirsector = 0;    // first sector of the root directory
  std::uint32_t firstdatasector = 0;  // first sector of cluster 2
  std::uint32_t dataclusters = 0;     // clusters 2 .. dataclusters + 1
  // From the FSInfo sector.
  std::uint32_t freecount = 0;
  std::uint32_t nextfree = 0;
  // True once this mount has read fsinfo and bkbootsec and the record has
  // passed bpb_is_sane. A mount that stops earlier leaves them 0, which says
  // nothing about where this volume keeps its FSInfo and backup sectors.
  bool reserved_known = false;
};

// The values of the last boot record read by any mount in this process (they
// stay until the next successful boot-record read). For showing only: a flow
// that writes takes its values from CardVolume::mounted_params().
const FatParams& last_fat_params();

// Card sector where the firmware image goes, and its largest size.
inline constexpr std::uint32_t kFirmwareCardSector = 4096;
inline constexpr std::uint32_t kFirmwareBlockSize = 1024;
inline constexpr std::uint32_t kMaxFirmwareBlocks = 256;

// Mount results beyond the basic ones: a boot record that would make the mount
// divide by zero or read outside the volume, and a FAT that cannot be read
// while the free clusters are counted.
inline constexpr int kMountNoSecPerClus = -7;
inline constexpr int kMountBadRootClus = -8;
inline constexpr int kMountFatEntry1Zero = -9;
inline constexpr int kMountCountUnreadable = -10;

class CardVolume {
 public:
  // Asked before the firmware is written over the file system; true = go on.
  using Confirm = std::function<bool(const std::string& question)>;

  CardVolume(platform::VolumeProvider& volumes, const std::string& device,
             platform::StatusSink& status_pane);
  CardVolume(const CardVolume&) = delete;
  CardVolume& operator=(const CardVolume&) = delete;
  ~CardVolume();

  // --- Volume access ---
  // Opens and locks "\\.\<device text>"; null after the failure was logged.
  // shared: a lock that other readers may hold too (for reading files).
  std::unique_ptr<platform::RawVolume> open_device(const std::string& device_text,
                                                   bool shared = false);
  // A flow's open step: open_device on this card, kept in both handles.
  bool open_volume(bool shared = false);
  // A flow's close step: closes through write_handle; 0 or the error number.
  // Logs nothing: each flow says what it reports.
  int close_volume();

  // 0, 1 when the position cannot be set, 2 when the transfer fails.
  // count lies between 0 and kMaxSectorsPerTransfer.
  int read_sectors(platform::RawVolume* handle, std::uint32_t sector, std::int16_t count,
                   void* buffer);
  int write_sectors(std::uint32_t sector, std::int16_t count, const void* buffer);
  // Zeroes count sectors from sector on, in pieces of at most 256 sectors.
  int clear_sectors(std::uint32_t sector, std::uint32_t count);
  // The same, reporting its progress under stage (may be null).
  int clear_sectors(std::uint32_t sector, std::uint32_t count, const char* stage);

  // --- Status log ---
  void status_append(const std::string& text);
  void status_clear();
  // Formats into the process-wide line buffer and appends it.
  void status_printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // --- FAT32 mount ---
  int fat_mount();
  // Whether fat_mount writes the first FAT sector to standard output (it
  // does unless told otherwise; checks made for file access keep quiet).
  void set_fat_dump(bool dump) { fat_dump_ = dump; }
  int bpb_is_sane();
  // The buffer holding sector index of the first FAT, or null when it cannot
  // be read.
  const std::uint8_t* fat_sector(std::uint32_t index);
  // The boot-record values of the volume open in this object, or null when
  // no mount has read this volume's boot record since it was opened (or when
  // another mount has replaced them since). Flows take every sector number
  // they write at from here, never from an earlier card.
  FatParams* mounted_params();

  // --- Formatting and preparation (card_format.cpp) ---
  // The formatting flow: 0 when it ended without errors, 1 otherwise.
  int format_card();
  // The format step on the open, mounted volume: 0 or the stage's code.
  int format_volume();
  // The preparation flow with the DOS area's and the root directory's sizes
  // in kilobytes (0 = the default sizes): 0 without errors, 1 otherwise.
  int prepare_card(std::uint64_t dos_kbytes, std::uint64_t dir_kbytes);
  int AddDirCluster(std::uint64_t dir_clusters);
  int linkfat(std::uint64_t dos_clusters, std::uint64_t dir_clusters);
  int update_bpb_counts();
  // Keeps the volume open and locked from the end of the formatting to the
  // preparation, so that nothing else can write to the card in between; the
  // preparation closes it.
  void keep_locked_between_flows(bool keep) { keep_locked_ = keep; }

  // --- Firmware transfer ---
  // 0 when the image was written without errors, 1 otherwise. confirm is
  // asked when the firmware would land in the volume's FAT or data area; no
  // confirm, or a false answer, writes nothing.
  int transfer_firmware(const std::string& path, const Confirm& confirm);

  const std::string& device() const { return device_; }
  const std::string& volume_id() const { return volume_id_; }
  bool trace() const { return trace_; }
  platform::RawVolume* read_handle() const { return read_handle_; }
  platform::RawVolume* write_handle() const { return write_handle_; }

 private:
  struct CacheTag {
    std::uint32_t sector = 0;
    std::uint8_t valid = 0;
  };

  int count_free_clusters(FatParams& p);
  // A flow's close step: flushes and closes the volume, or only flushes it
  // when keep is set. Logs a failure and returns false then.
  bool end_flow_access(bool keep);
  // Why the volume must not be formatted or prepared, or empty.
  std::string layout_refusal(const FatParams* p, const char* what);
  // Progress of a long step for the status pane.
  void progress(const char* stage, std::uint64_t done, std::uint64_t total);
  bool seek_sector(std::uint32_t sector);
  void log_device_failure(const char* step, const std::string& device_text, int error);

  // The FAT sector cache: slot = volume sector modulo 4.
  static constexpr int kCacheSlots = 4;
  alignas(4096) std::array<std::array<std::uint8_t, kSectorSize>, kCacheSlots> fat_cache_{};
  std::array<CacheTag, kCacheSlots> cache_tags_{};
  platform::RawVolume* read_handle_ = nullptr;
  platform::RawVolume* write_handle_ = nullptr;
  std::string volume_id_;
  std::string device_;
  platform::CFile image_file_;
  bool trace_ = false;
  bool fat_dump_ = true;
  platform::StatusSink& status_pane_;
  bool keep_locked_ = false;

  platform::VolumeProvider& volumes_;
  std::unique_ptr<platform::RawVolume> volume_;  // what both handles point at
  std::uint64_t mount_id_ = 0;  // the mount of this open volume that filled FatParams
};

}  // namespace card
