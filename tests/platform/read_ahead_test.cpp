// Read-ahead of the raw volume: sequential sector reads served from aligned
// runs, with the card's bytes always the ones read, also right after a write.

#include "platform/linux/read_ahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/linux/raw_volume.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::linux_sys::ReadAhead;
constexpr std::uint32_t kSector = 512;

std::uint8_t ByteAt(std::uint64_t position) {
  return static_cast<std::uint8_t>((position * 7 + position / kSector) & 0xFF);
}

// A volume in memory that counts the runs read from it.
struct Source {
  std::uint64_t size;
  int runs = 0;
  static int Read(void* self, void* buffer, std::size_t length, std::uint64_t position) {
    auto& s = *static_cast<Source*>(self);
    ++s.runs;
    EXPECT_EQ(position % ReadAhead::kRunBytes, 0u);
    EXPECT_LE(position + length, s.size);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = ByteAt(position + i);
    return 0;
  }
};

bool Expected(const std::vector<std::uint8_t>& got, std::uint64_t position) {
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != ByteAt(position + i)) return false;
  }
  return true;
}

TEST(ReadAhead, SequentialSectorsComeFromOneRunEach) {
  const std::uint64_t size = 3 * ReadAhead::kRunBytes + 5 * kSector;  // a short last run
  Source source{size};
  ReadAhead ahead;
  std::vector<std::uint8_t> sector(kSector);
  // The first read is the caller's own; the next continues it.
  EXPECT_FALSE(ahead.Serve(0, sector.data(), kSector, size, &Source::Read, &source));
  ahead.Noted(kSector);
  for (std::uint64_t at = kSector; at < size; at += kSector) {
    ASSERT_TRUE(ahead.Serve(at, sector.data(), kSector, size, &Source::Read, &source)) << at;
    ASSERT_TRUE(Expected(sector, at)) << at;
  }
  EXPECT_EQ(source.runs, 4);
}

TEST(ReadAhead, ScatteredReadsAndWritesReadNothingAhead) {
  const std::uint64_t size = 4 * ReadAhead::kRunBytes;
  Source source{size};
  ReadAhead ahead;
  std::vector<std::uint8_t> sector(kSector);
  // Single reads here and there: each the caller's.
  for (const std::uint64_t at : {0ull, 1 * kSector + 0ull, 9 * kSector + 0ull}) {
    if (ahead.Serve(at, sector.data(), kSector, size, &Source::Read, &source)) continue;
    ahead.Noted(at + kSector);
  }
  EXPECT_EQ(source.runs, 1) << "only sector 1 continued a read";
  // After a write nothing read before is served.
  ahead.Drop();
  EXPECT_FALSE(ahead.Serve(2 * kSector, sector.data(), kSector, size, &Source::Read, &source));
  // Large reads go their own way.
  EXPECT_FALSE(ahead.Serve(0, sector.data(), ReadAhead::kRunBytes, size, &Source::Read, &source));
}

// A real image: what is read after a write is what was written, and the
// volume's last sectors (behind a partition offset) read right.
TEST(ReadAhead, RawVolumeReadsWhatWasWritten) {
  testing_support::TempDir dir;
  const std::string image = dir.File("card.img");
  const std::uint64_t offset = 63 * kSector;
  const std::uint64_t size = 2 * ReadAhead::kRunBytes + 3 * kSector;
  {
    std::vector<char> bytes(offset + size);
    for (std::uint64_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>(ByteAt(i));
    std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  platform::DriveInfo drive;
  drive.letter = 'Z';
  drive.devicePath = image;
  drive.offsetBytes = offset;
  drive.sizeBytes = size;
  drive.isImage = true;
  int error = -1;
  auto volume = platform::linux_sys::OpenDriveVolume(drive, error);
  ASSERT_NE(volume, nullptr) << error;
  ASSERT_EQ(volume->Lock(), 0);

  std::vector<std::uint8_t> sector(kSector);
  std::uint32_t done = 0;
  ASSERT_EQ(volume->Seek(0), 0);
  for (std::uint64_t at = 0; at < size; at += kSector) {
    ASSERT_EQ(volume->Read(sector.data(), kSector, done), 0) << at;
    ASSERT_EQ(done, kSector);
    ASSERT_TRUE(Expected(sector, at)) << at;
  }
  EXPECT_NE(volume->Read(sector.data(), kSector, done), 0) << "past the volume's end";

  // Read sector 10, write sector 11, read on: sector 11 is the new one.
  ASSERT_EQ(volume->Seek(10 * kSector), 0);
  ASSERT_EQ(volume->Read(sector.data(), kSector, done), 0);
  const std::vector<std::uint8_t> written(kSector, 0xA5);
  ASSERT_EQ(volume->Write(written.data(), kSector, done), 0);
  ASSERT_EQ(volume->Seek(10 * kSector), 0);
  ASSERT_EQ(volume->Read(sector.data(), kSector, done), 0);
  ASSERT_EQ(volume->Read(sector.data(), kSector, done), 0);
  EXPECT_EQ(sector, written);
  ASSERT_EQ(volume->Read(sector.data(), kSector, done), 0);
  EXPECT_TRUE(Expected(sector, 12 * kSector));
  EXPECT_EQ(volume->Flush(), 0);
  EXPECT_EQ(volume->Close(), 0);
}

}  // namespace
