#pragma once
// Where the card volume lies inside a card image file: an image with an MBR
// partition table holds it in its first FAT partition; a superfloppy image
// (a boot sector at its start, or nothing yet) is the volume itself.

#include <cstdint>
#include <span>
#include <string>

namespace platform::linux_sys {

inline constexpr std::uint32_t kImageSectorSize = 512;

struct CardImageLayout {
  std::uint32_t partitionStart = 0;  // sector of the volume; 0 = superfloppy
  std::uint64_t offsetBytes = 0;
  std::uint64_t sizeBytes = 0;
};

// Reads the layout from the image's first sector and its size. On failure
// returns false with a reason such as "its partition table has no FAT partition".
bool ParseCardImageLayout(std::span<const std::uint8_t> firstSector, std::uint64_t imageSize,
                          CardImageLayout& layout, std::string& reason);

// Opens the image file and reads its layout. On failure returns false with a
// message that names the path.
bool ReadCardImageLayout(const std::string& path, CardImageLayout& layout, std::string& error);

}  // namespace platform::linux_sys
