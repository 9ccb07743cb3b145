#pragma once
// The on-card FAT32 structures the engine reads and writes: the boot record
// (volume sector 0), the FSInfo sector, the directory entry and the FAT entry.
// All multi-byte values are little-endian; fields are read and written at
// their byte offsets through the helpers below, never through struct casts.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_order.h"

namespace card {

inline constexpr std::uint32_t kSectorSize = 512;
// The largest piece one read or write moves, in sectors (128 KiB).
inline constexpr int kMaxSectorsPerTransfer = 256;

// clang-format off
// Boot record, volume sector 0.               offset  width
namespace bpb {
inline constexpr std::size_t kOemName = 3;      //  3     8  OEM name (text)
inline constexpr std::size_t kOemNameLen = 8;
inline constexpr std::size_t kBytesPerSec = 11;  // 11    2  bytes per sector
inline constexpr std::size_t kSecPerClus = 13;   // 13    1  sectors per cluster
inline constexpr std::size_t kRsvdSecCnt = 14;   // 14    2  reserved sectors
inline constexpr std::size_t kNumFats = 16;      // 16    1  number of FATs
inline constexpr std::size_t kTotSec16 = 19;     // 19    2  16-bit total sectors
inline constexpr std::size_t kMedia = 21;        // 21    1  media byte
inline constexpr std::size_t kFatSz16 = 22;      // 22    2  16-bit FAT size
inline constexpr std::size_t kSecPerTrk = 24;    // 24    2  sectors per track
inline constexpr std::size_t kNumHeads = 26;     // 26    2  heads
inline constexpr std::size_t kHiddSec = 28;      // 28    4  hidden sectors
inline constexpr std::size_t kTotSec32 = 32;     // 32    4  32-bit total sectors
inline constexpr std::size_t kFatSz32 = 36;      // 36    4  32-bit FAT size
inline constexpr std::size_t kExtFlags = 40;     // 40    2  FAT mirroring flags
inline constexpr std::size_t kFsVer = 42;        // 42    2  file-system version
inline constexpr std::size_t kRootClus = 44;     // 44    4  root directory's first cluster
inline constexpr std::size_t kFsInfo = 48;       // 48    2  FSInfo sector
inline constexpr std::size_t kBkBootSec = 50;    // 50    2  backup boot sector
inline constexpr std::size_t kFreeCount = 52;    // 52    4  recorder: free clusters it keeps
inline constexpr std::size_t kNextFree = 56;     // 56    4  recorder: first recording cluster
inline constexpr std::size_t kDrvNum = 64;       // 64    1  drive number
inline constexpr std::size_t kBootSig = 66;      // 66    1  extended boot signature
inline constexpr std::size_t kVolId = 67;        // 67    4  serial number
inline constexpr std::size_t kVolIdLen = 4;
inline constexpr std::size_t kVolLab = 71;       // 71   11  volume label (text)
inline constexpr std::size_t kVolLabLen = 11;
inline constexpr std::size_t kFilSysType = 82;   // 82    8  file-system type (text)
inline constexpr std::size_t kFilSysTypeLen = 8;
inline constexpr std::size_t kSignature = 510;   // 510   2  0xAA55

inline constexpr std::uint8_t kExtendedBootSig = 0x29;
inline constexpr std::uint16_t kSignatureWord = 0xAA55;
}  // namespace bpb

// FSInfo sector.
namespace fsinfo {
inline constexpr std::size_t kFreeCount = 488;  // 488   4  free clusters
inline constexpr std::size_t kNextFree = 492;   // 492   4  next free cluster
inline constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
}  // namespace fsinfo

// Directory entry, 32 bytes.
namespace dirent {
inline constexpr std::size_t kName = 0;   //  0   11  name and extension
inline constexpr std::size_t kNameLen = 11;
inline constexpr std::size_t kAttr = 11;  // 11    1  attributes
inline constexpr std::uint8_t kAttrVolumeId = 0x08;
inline constexpr std::uint8_t kDeleted = 0xE5;
}  // namespace dirent
// clang-format on

// FAT entries: 32-bit, of which the low 28 bits count.
inline constexpr std::uint32_t kFatEntryMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kFatEntriesPerSector = kSectorSize / 4;
inline constexpr std::uint32_t kFirstDataCluster = 2;
inline constexpr std::uint32_t kMinFat32Clusters = 65525;

// Little-endian readers and writers at a byte offset.
inline std::uint8_t ReadU8(std::span<const std::uint8_t> b, std::size_t at) { return b[at]; }
using platform::ReadLe16;
using platform::ReadLe32;
using platform::WriteLe32;

}  // namespace card
