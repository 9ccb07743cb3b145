// The card volume: an image's partition table, and the FAT32 mount of a volume
// held in memory whose first sectors are the input, followed by the firmware
// transfer on it. The transfer may write only the firmware, only at card
// sector 4096, and only where the mount's values show no file system (the
// question before anything else is answered No).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <vector>

#include "card/card_volume.h"
#include "card/firmware_place.h"
#include "platform/linux/card_image_layout.h"
#include "platform/status_sink.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::uint64_t kSector = 512;
constexpr std::uint64_t kVolumeBytes = 16ull << 20;  // what lies behind the input reads as zero
constexpr std::size_t kFirmwareBytes = 3000;         // three blocks

struct WriteCall {
  std::uint64_t position;
  std::uint32_t size;
};

// A volume of kVolumeBytes: the input, then zero bytes; writes are kept.
class MemoryVolume : public platform::RawVolume {
 public:
  MemoryVolume(std::span<const std::uint8_t> input, std::optional<std::uint64_t> start,
               std::vector<WriteCall>& writes)
      : bytes_(input.begin(), input.begin() + std::min<std::size_t>(input.size(), kVolumeBytes)),
        start_(start),
        writes_(writes) {}
  int Lock() override { return 0; }
  int Seek(std::int64_t at) override {
    if (at < 0) return EINVAL;
    position_ = static_cast<std::uint64_t>(at);
    return 0;
  }
  int Read(void* buffer, std::uint32_t size, std::uint32_t& done) override {
    done = 0;
    if (position_ % kSector != 0 || size % kSector != 0) return EINVAL;
    if (position_ > kVolumeBytes || size > kVolumeBytes - position_) return ENXIO;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < size; ++i) {
      const std::uint64_t at = position_ + i;
      out[i] = at < bytes_.size() ? bytes_[at] : 0;
    }
    position_ += size;
    done = size;
    return 0;
  }
  int Write(const void* buffer, std::uint32_t size, std::uint32_t& done) override {
    done = 0;
    if (position_ % kSector != 0 || size % kSector != 0) return EINVAL;
    if (position_ > kVolumeBytes || size > kVolumeBytes - position_) return ENOSPC;
    if (bytes_.size() < position_ + size) bytes_.resize(position_ + size, 0);
    std::memcpy(bytes_.data() + position_, buffer, size);
    writes_.push_back({position_, size});
    position_ += size;
    done = size;
    return 0;
  }
  int Flush() override { return 0; }
  int Close() override { return 0; }
  std::optional<std::uint64_t> CardStartSector() const override { return start_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
  std::optional<std::uint64_t> start_;
  std::vector<WriteCall>& writes_;
};

class MemoryProvider : public platform::VolumeProvider {
 public:
  MemoryProvider(std::span<const std::uint8_t> input, std::optional<std::uint64_t> start)
      : input_(input), start_(start) {}
  std::unique_ptr<platform::RawVolume> Open(const std::string&, int& error) override {
    error = 0;
    return std::make_unique<MemoryVolume>(input_, start_, writes);
  }
  std::vector<WriteCall> writes;

 private:
  std::span<const std::uint8_t> input_;
  std::optional<std::uint64_t> start_;
};

class NoPane : public platform::StatusSink {
 public:
  void Append(const std::string&) override {}
  void Clear() override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every mount dumps the first FAT sector to stdout.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  // The same bytes as the first sector of a card image.
  platform::linux_sys::CardImageLayout layout;
  std::string reason;
  if (platform::linux_sys::ParseCardImageLayout(input, size, layout, reason)) {
    fuzz::Require(layout.offsetBytes < std::max<std::uint64_t>(size, 1) &&
                      layout.sizeBytes <= size - layout.offsetBytes,
                  "the volume lies inside the image");
  }

  // Where the system says the volume begins: unknown, or the card's first
  // sector (a card without partition table), chosen by the jump byte.
  const std::optional<std::uint64_t> start =
      size > 0 && (data[0] & 1) ? std::nullopt : std::optional<std::uint64_t>(0);
  MemoryProvider volumes(input, start);
  NoPane pane;
  const std::vector<std::uint8_t> image(kFirmwareBytes, 0xA5);
  fuzz::MemoryFile firmware(image.data(), image.size());

  card::CardVolume volume(volumes, "Z:", pane);
  bool asked = false;
  const int result = volume.transfer_firmware(firmware.path(), [&](const std::string&) {
    asked = true;
    return false;
  });
  const card::FatParams& p = card::last_fat_params();

  std::vector<WriteCall> blocks;
  for (const auto& w : volumes.writes) {
    if (w.size == card::kFirmwareBlockSize) blocks.push_back(w);
  }
  if (result == 0) {
    fuzz::Require(!asked, "nothing is written after No");
    fuzz::Require(blocks.size() == 3, "the whole firmware is written");
    fuzz::Require(p.hiddsec < card::kFirmwareCardSector, "the firmware lands inside the volume");
    fuzz::Require(!start || *start == p.hiddsec, "hiddsec is where the volume begins");
    fuzz::Require(p.reserved_known, "the mount read the reserved area");
    fuzz::Require(!card::FirmwareOverlapsFileSystem(p, 3), "no file-system sector is written");
    const std::uint64_t at = (card::kFirmwareCardSector - p.hiddsec) * kSector;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      fuzz::Require(blocks[i].position == at + i * card::kFirmwareBlockSize,
                    "the firmware lands at card sector 4096");
    }
  } else {
    fuzz::Require(blocks.empty(), "a refused transfer writes no firmware");
  }
  return 0;
}
