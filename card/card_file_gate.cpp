// The card engine's gate for the file services: before a file of a card
// image or unmounted device is read or written, the card's volume is locked
// the way every engine flow locks it (shared for reading) and mounted with
// the engine's checks. The lock is held until the file operation ends.

#include <memory>
#include <string>

#include "card/card_volume.h"
#include "platform/files.h"
#include "platform/status_sink.h"

namespace card {
namespace {

// Collects the engine's lines; they become the user's message on failure.
class TextSink : public platform::StatusSink {
 public:
  void Append(const std::string& text) override { text_ += text; }
  void Clear() override { text_.clear(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class CardFilePass : public platform::CardGate::Pass {
 public:
  CardFilePass(platform::VolumeProvider& volumes, const std::string& designator)
      : volume(volumes, designator, sink) {}
  ~CardFilePass() override { volume.close_volume(); }

  TextSink sink;
  CardVolume volume;
};

std::string WithoutLastLineBreak(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The last sector that the boot record counts must lie inside the volume:
// then no file operation on this file system can reach past the volume's end.
bool EndsInsideVolume(CardVolume& volume, const FatParams& p) {
  alignas(4096) std::uint8_t sector[kSectorSize];
  return p.totalsectors > 0 &&
         volume.read_sectors(volume.read_handle(), p.totalsectors - 1, 1, sector) == 0;
}

// A FAT12 or FAT16 volume, which the FAT32 mount does not take (it stops at
// the cluster count): the same checks of what the boot record says about
// sizes, so that its areas lie inside the volume in the order they must.
bool SmallFatIsSound(CardVolume& volume, FatParams& p) {
  return volume.bpb_is_sane() >= 0 && p.numfats > 0 && p.fatsize > 0 && p.rsvdseccnt > 0 &&
         std::uint64_t{p.rsvdseccnt} + std::uint64_t{p.numfats} * p.fatsize < p.totalsectors;
}

class CardFileGate : public platform::CardGate {
 public:
  explicit CardFileGate(std::unique_ptr<platform::VolumeProvider> volumes)
      : volumes_(std::move(volumes)) {}

  std::unique_ptr<Pass> Enter(const std::string& designator, Access access,
                              std::string& problem) override {
    auto pass = std::make_unique<CardFilePass>(*volumes_, designator);
    CardVolume& volume = pass->volume;
    volume.set_fat_dump(false);
    if (!volume.open_volume(access == Access::Read)) {
      problem = WithoutLastLineBreak(pass->sink.text());
      return nullptr;
    }
    const int mounted = volume.fat_mount();
    FatParams* p = volume.mounted_params();
    bool sound = false;
    if (p && mounted == 0) {
      sound = true;
    } else if (p && mounted == -2 && p->fatsz16 != 0) {
      sound = SmallFatIsSound(volume, *p);
    }
    if (sound && !EndsInsideVolume(volume, *p)) {
      volume.status_printf("The file system of %s ends beyond its volume.\n", designator.c_str());
      sound = false;
    }
    if (!sound) {
      volume.status_printf(
          "The file system of the memory card %s fails the checks: its files are left alone.\n",
          designator.c_str());
      problem = WithoutLastLineBreak(pass->sink.text());
      return nullptr;
    }
    return pass;
  }

 private:
  std::unique_ptr<platform::VolumeProvider> volumes_;
};

}  // namespace
}  // namespace card

namespace platform {

std::unique_ptr<CardGate> MakeCardGate(std::unique_ptr<VolumeProvider> volumes) {
  return std::make_unique<card::CardFileGate>(std::move(volumes));
}

}  // namespace platform
