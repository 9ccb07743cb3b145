// The firmware transfer: writes a firmware image unchanged to card sector
// 4096, outside every file.

#include <cerrno>

#include "card/aligned_buffer.h"
#include "card/card_volume.h"
#include "card/firmware_place.h"

namespace card {

namespace {

enum class Outcome { Ok, Failed, Cancelled };

}  // namespace

std::uint32_t FirmwareLastCardSector(std::uint32_t blocks) {
  return kFirmwareCardSector + blocks * (kFirmwareBlockSize / kSectorSize) - 1;
}

bool FirmwareOverlapsFileSystem(const FatParams& p, std::uint32_t blocks) {
  if (blocks == 0 || p.hiddsec >= kFirmwareCardSector) return false;
  // Sector numbers that this mount did not read are no evidence that a
  // sector is free.
  if (!p.reserved_known) return true;
  const std::uint32_t first = kFirmwareCardSector - p.hiddsec;
  const std::uint32_t last = FirmwareLastCardSector(blocks) - p.hiddsec;
  // The FATs, the data area and whatever follows them.
  if (last >= p.rsvdseccnt) return true;
  // In the reserved area only these sectors belong to the file system: the
  // boot record (never written, see transfer_firmware), the FSInfo sector and
  // the backup boot record with its FSInfo copy.
  const auto hits = [&](std::uint32_t s) {
    return s != 0 && s < p.rsvdseccnt && s >= first && s <= last;
  };
  return hits(p.fsinfo) || hits(p.bkbootsec) || (p.bkbootsec != 0 && hits(p.bkbootsec + 1u));
}

int CardVolume::transfer_firmware(const std::string& path, const Confirm& confirm) {
  const char* name = path.c_str();
  if (!open_volume()) {
    status_printf("Transfer of %s FAILED!\n", name);
    return 1;
  }
  fat_mount();  // only hiddsec matters here, so its result does not decide

  Outcome outcome = Outcome::Ok;
  const FatParams* params = mounted_params();
  if (!params) {
    // Whatever hiddsec the record holds is not this card's.
    status_printf("The boot record of %s cannot be read: nothing is written.\n", device_.c_str());
    outcome = Outcome::Failed;
  } else if (const auto start = write_handle_->CardStartSector();
             start && *start != params->hiddsec) {
    // The position is reckoned from hiddsec: with a wrong one the firmware
    // would land somewhere else than card sector 4096.
    status_printf(
        "The boot record of %s says that its volume begins at card sector %lu, but it begins at "
        "card sector %llu: nothing is written.\n",
        device_.c_str(), static_cast<unsigned long>(params->hiddsec),
        static_cast<unsigned long long>(*start));
    outcome = Outcome::Failed;
  } else if (params->hiddsec == kFirmwareCardSector) {
    status_printf("Card sector %lu of %s is the boot record of its volume: nothing is written.\n",
                  static_cast<unsigned long>(kFirmwareCardSector), device_.c_str());
    outcome = Outcome::Failed;
  } else {
    if (!image_file_.Open(name, "rb")) {
      status_printf("Cannot open %s.\n", name);
      outcome = Outcome::Failed;
    }
  }

  if (image_file_) {
    // At most 256 blocks of 1024 bytes; the bytes of the last block beyond
    // the image's end stay zero.
    AlignedBuffer image(std::size_t{kMaxFirmwareBlocks} * kFirmwareBlockSize);
    std::size_t length = 0;
    if (!image.ok()) {
      status_printf("Cannot allocate the buffer for %s.\n", name);
      outcome = Outcome::Failed;
    } else {
      errno = 0;
      length = std::fread(image.data(), 1, image.size(), image_file_.get());
      if (std::ferror(image_file_.get())) {
        status_printf("Cannot read %s: 0x%08x\n", name, static_cast<unsigned>(errno ? errno : EIO));
        outcome = Outcome::Failed;
      }
    }
    const auto blocks =
        static_cast<std::uint32_t>((length + kFirmwareBlockSize - 1) / kFirmwareBlockSize);

    // Card sector 4096 lies at volume sector 4096 - hiddsec; a volume that
    // begins after it gives a negative position, which the seek refuses.
    const std::int64_t position =
        (std::int64_t{kFirmwareCardSector} - std::int64_t{params->hiddsec}) * kSectorSize;

    if (outcome == Outcome::Ok && FirmwareOverlapsFileSystem(*params, blocks)) {
      const std::string question = params->reserved_known
                                       ? FirmwareOverlapQuestion(device_, blocks)
                                       : FirmwareUnknownLayoutQuestion(device_, blocks);
      if (!confirm || !confirm(question)) outcome = Outcome::Cancelled;
    }

    if (outcome == Outcome::Ok) {
      status_printf("Transfer of %s started.\n", name);
      const int seekError = write_handle_->Seek(position);
      if (seekError != 0) {
        status_printf("Seek failed: 0x%08x\n", static_cast<unsigned>(seekError));
        outcome = Outcome::Failed;
      }
    }
    for (std::uint32_t block = 0; outcome == Outcome::Ok && block < blocks; ++block) {
      std::uint32_t done = 0;
      const int error = write_handle_->Write(image.data() + std::size_t{block} * kFirmwareBlockSize,
                                             kFirmwareBlockSize, done);
      if (error != 0) {
        const unsigned long at = static_cast<unsigned long>(block) * kFirmwareBlockSize + done;
        status_printf("Write failed at %lu, (%lX): 0x%08x\n", at, at, static_cast<unsigned>(error));
        outcome = Outcome::Failed;
      }
    }
    image_file_.Close();
  }

  const int closeError = close_volume();
  if (closeError != 0) {
    status_printf("Close device hDiskW failed: %08x\n", static_cast<unsigned>(closeError));
    outcome = Outcome::Failed;
  }
  switch (outcome) {
    case Outcome::Ok:
      status_printf("Transfer of %s performed without errors.\n", name);
      return 0;
    case Outcome::Cancelled:
      status_printf("Transfer of %s cancelled: nothing was written.\n", name);
      return 1;
    case Outcome::Failed:
      break;
  }
  status_printf("Transfer of %s FAILED!\n", name);
  return 1;
}

std::string FirmwareOverlapQuestion(const std::string& device, std::uint32_t blocks) {
  return "The firmware goes to card sectors " + std::to_string(kFirmwareCardSector) + " to " +
         std::to_string(FirmwareLastCardSector(blocks)) + " of the card in " + device +
         ", and on this card they lie inside the FAT32 file system.\n"
         "Writing the firmware there damages the file system: files on the card may be lost, "
         "and the card may have to be formatted again.\n\n"
         "Write the firmware anyway?";
}

std::string FirmwareUnknownLayoutQuestion(const std::string& device, std::uint32_t blocks) {
  return "The firmware goes to card sectors " + std::to_string(kFirmwareCardSector) + " to " +
         std::to_string(FirmwareLastCardSector(blocks)) + " of the card in " + device +
         ", which lie inside its volume, and the file system of this card could not be read "
         "completely: the firmware may land on it.\n"
         "Writing the firmware there may damage the file system: files on the card may be lost, "
         "and the card may have to be formatted again.\n\n"
         "Write the firmware anyway?";
}

}  // namespace card
