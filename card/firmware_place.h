#pragma once
// Where the firmware goes on a card, and when writing it there would damage
// the card's file system.

#include <cstdint>
#include <string>

#include "card/card_volume.h"

namespace card {

// The last card sector that an image of that many 1024-byte blocks fills.
std::uint32_t FirmwareLastCardSector(std::uint32_t blocks);

// True when the firmware area (card sectors 4096 to the last one the image
// fills) covers a sector of the volume's file system: its FATs, its data
// area, or the FSInfo or backup boot sectors of its reserved area. The rest
// of the reserved area holds nothing and may be written. For hiddsec 4096 and
// above the firmware never lands in the volume (the transfer refuses or the
// seek fails), so this is false. When the mount stopped before it knew the
// reserved area (params.reserved_known is false), any firmware sector inside
// the volume counts as damage.
bool FirmwareOverlapsFileSystem(const FatParams& params, std::uint32_t blocks);

// The Yes/No question asked before the firmware is written over the file
// system; the second when the mount could not tell where the file system is.
std::string FirmwareOverlapQuestion(const std::string& device, std::uint32_t blocks);
std::string FirmwareUnknownLayoutQuestion(const std::string& device, std::uint32_t blocks);

}  // namespace card
