#include "platform/linux/card_image_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace platform::linux_sys {
namespace {

// Boot sector fields.
constexpr std::size_t kJumpOffset = 0;             // EB xx 90 or E9 xx xx
constexpr std::size_t kOemNameOffset = 3;          // 8 characters
constexpr std::size_t kBytesPerSectorOffset = 11;  // 16-bit
constexpr std::size_t kSectorsPerClusterOffset = 13;
constexpr std::size_t kReservedSectorsOffset = 14;  // 16-bit
constexpr std::size_t kNumberOfFatsOffset = 16;
// MBR fields.
constexpr std::size_t kPartitionTableOffset = 446;
constexpr std::size_t kPartitionEntrySize = 16;
constexpr std::size_t kPartitionEntries = 4;
constexpr std::size_t kEntryStatus = 0;  // 0x00 or 0x80
constexpr std::size_t kEntryType = 4;
constexpr std::size_t kEntryStartSector = 8;   // 32-bit
constexpr std::size_t kEntrySectorCount = 12;  // 32-bit
constexpr std::size_t kSignatureOffset = 510;  // 55 AA

constexpr std::array<std::uint8_t, 6> kFatPartitionTypes = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8);
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return Le16(b, at) | (Le16(b, at + 2) << 16);
}

bool HasJump(std::span<const std::uint8_t> s) {
  return (s[kJumpOffset] == 0xEB && s[kJumpOffset + 2] == 0x90) || s[kJumpOffset] == 0xE9;
}

bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A volume boot sector rather than a master boot record: a jump followed by a
// plausible FAT parameter block, or the OEM name of exFAT or NTFS.
bool IsVolumeBootSector(std::span<const std::uint8_t> s) {
  if (!HasJump(s)) return false;
  const std::string oem(reinterpret_cast<const char*>(s.data()) + kOemNameOffset, 8);
  if (oem == "EXFAT   " || oem == "NTFS    ") return true;
  const std::uint32_t bytesPerSector = Le16(s, kBytesPerSectorOffset);
  return bytesPerSector >= 512 && bytesPerSector <= 4096 && IsPowerOfTwo(bytesPerSector) &&
         IsPowerOfTwo(s[kSectorsPerClusterOffset]) && Le16(s, kReservedSectorsOffset) != 0 &&
         s[kNumberOfFatsOffset] != 0;
}

bool IsFatPartitionType(std::uint8_t type) {
  for (const auto t : kFatPartitionTypes) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace

bool ParseCardImageLayout(std::span<const std::uint8_t> s, std::uint64_t imageSize,
                          CardImageLayout& layout, std::string& reason) {
  if (imageSize < kImageSectorSize || s.size() < kImageSectorSize) {
    reason = "too small to hold a card volume";
    return false;
  }
  const bool signature = s[kSignatureOffset] == 0x55 && s[kSignatureOffset + 1] == 0xAA;
  if (!signature || IsVolumeBootSector(s)) {
    // A boot sector, or an image that holds nothing yet: all of it is the volume.
    layout = CardImageLayout{0, 0, imageSize};
    return true;
  }
  for (std::size_t i = 0; i < kPartitionEntries; ++i) {
    const auto entry =
        s.subspan(kPartitionTableOffset + i * kPartitionEntrySize, kPartitionEntrySize);
    if ((entry[kEntryStatus] & 0x7F) != 0 || !IsFatPartitionType(entry[kEntryType])) continue;
    const std::uint32_t start = Le32(entry, kEntryStartSector);
    const std::uint64_t offset = std::uint64_t{start} * kImageSectorSize;
    if (start == 0 || offset >= imageSize) {
      reason = "its FAT partition lies outside the file";
      return false;
    }
    const std::uint64_t length = std::uint64_t{Le32(entry, kEntrySectorCount)} * kImageSectorSize;
    // The image never grows: a partition that claims more ends with the file.
    layout = CardImageLayout{start, offset, std::min(length, imageSize - offset)};
    return true;
  }
  reason = "its partition table has no FAT partition";
  return false;
}

bool ReadCardImageLayout(const std::string& path, CardImageLayout& layout, std::string& error) {
  const auto fail = [&](const std::string& what) {
    error = "cannot use card image " + path + ": " + what;
    return false;
  };
  int fd;
  do {
    // Never waits: a FIFO named as a card image must not hang the program.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  std::array<std::uint8_t, kImageSectorSize> sector{};
  ssize_t got = -1;
  int readError = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do {
      got = pread(fd, sector.data(), sector.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) readError = errno;
  }
  close(fd);
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (got < 0) return fail(std::strerror(readError));
  std::string reason;
  if (!ParseCardImageLayout(std::span(sector.data(), static_cast<std::size_t>(got)),
                            static_cast<std::uint64_t>(st.st_size), layout, reason)) {
    return fail(reason);
  }
  return true;
}

}  // namespace platform::linux_sys
