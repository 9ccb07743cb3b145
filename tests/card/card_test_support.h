#pragma once
// Shared pieces of the card engine's tests: a card image attached as drive Z:
// behind the fault-injecting volume, the outputs of mtools and fsck.fat, and
// byte patches for crafted boot records.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/volume.h"
#include "tests/support/card_image.h"
#include "tests/support/fault_volume.h"
#include "tests/support/status_recorder.h"
#include "tests/support/temp_dir.h"

namespace card_test {

using testing_support::CardImageOptions;

// A card image in a fresh folder, attached as drive Z:, its volume reached
// through the fault double.
struct TestCard {
  testing_support::TempDir dir;
  std::string image = dir.File("card.img");
  CardImageOptions options;
  std::unique_ptr<platform::DriveTable> drives;
  std::unique_ptr<platform::VolumeProvider> system;  // the real provider
  testing_support::FaultVolumeProvider volumes;      // around it
  std::unique_ptr<platform::Files> files;
  testing_support::StatusRecorder pane;

  // extraMkfsArgs (such as {"-R", "4700"}) make the file system again with them.
  bool Make(const CardImageOptions& o, const std::vector<std::string>& extraMkfsArgs = {});
  // A card of zero bytes, without file system.
  bool MakeBlank(std::uint64_t bytes);
  // Attaches the image as drive Z:.
  bool Attach();
  std::uint64_t VolumeOffset() const { return std::uint64_t{options.partitionStart} * 512; }

  // Little-endian patches inside the volume, at a volume byte position.
  void Patch(std::uint64_t volumeByte, const std::vector<std::uint8_t>& bytes) const;
  void Patch16(std::uint64_t volumeByte, std::uint16_t value) const;
  void Patch32(std::uint64_t volumeByte, std::uint32_t value) const;
  std::vector<std::uint8_t> ReadAt(std::uint64_t imageByte, std::size_t length) const;
};

// minfo's "key: value" and "key=value" lines.
std::map<std::string, std::string> Minfo(const TestCard& card);
// fsck.fat -n -v of the card's volume: exit code and output.
struct FsckResult {
  int exitCode = -1;
  std::string out;
};
FsckResult FsckVolume(const TestCard& card);
// A number after a label in fsck.fat -v output ("Data area starts at byte").
std::uint64_t FsckNumber(const std::string& out, const std::string& before,
                         const std::string& after);

// Keeps the FAT dump that every mount writes to stdout out of the test log;
// when a test fails, shows what was captured (gtest's messages go there too).
class QuietStdout : public testing::Test {
 protected:
  void SetUp() override { testing::internal::CaptureStdout(); }
  void TearDown() override;
};

std::vector<std::uint8_t> PatternBytes(std::size_t length, std::uint32_t seed);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace card_test
