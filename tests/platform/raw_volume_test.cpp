// Raw, locked sector access on real card image files.

#include "platform/linux/raw_volume.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "platform/linux/system_drives.h"
#include "tests/support/card_image.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
// Sector size: positions and lengths passed to the volume must be whole multiples of it, as shown
// by the EINVAL cases below.
constexpr std::uint32_t kSector = 512;

// A card image attached as Z:, opened through the provider.
class RawVolumeTest : public ::testing::Test {
 protected:
  void Attach(const std::string& image) {
    std::string error;
    drives_ = platform::linux_sys::MakeDriveTable(dir_.path(), {image}, error);
    ASSERT_EQ(error, "");
    // The provider opens volumes by device path through the drive table, where the image is Z:.
    provider_ = std::make_unique<platform::linux_sys::LinuxVolumeProvider>(*drives_);
  }
  std::unique_ptr<platform::RawVolume> Open() {
    // error starts at -1, so a provider that does not set it to 0 on success fails the
    // expectation.
    int error = -1;
    auto volume = provider_->Open("\\\\.\\Z:", error);
    EXPECT_EQ(error, 0);
    return volume;
  }
  static std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    // Byte i is seed + 7*i modulo 256. For example, seed 11 gives 11, 18, 25, and so on.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
  }
  // The image file is read with pread, bypassing the volume, to see where writes actually landed.
  static std::vector<std::uint8_t> FileBytes(const std::string& path, std::uint64_t at,
                                             std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_EQ(pread(fd, bytes.data(), size, static_cast<off_t>(at)), static_cast<ssize_t>(size));
    close(fd);
    return bytes;
  }

  TempDir dir_;
  std::unique_ptr<platform::DriveTable> drives_;
  std::unique_ptr<platform::linux_sys::LinuxVolumeProvider> provider_;
};

TEST_F(RawVolumeTest, PartitionOffsetIsAddedAndUnalignedBuffersWork) {
  const std::string image = dir_.File("part.img");
  ASSERT_TRUE(testing_support::MakeCardImage(
      image, {.sizeMiB = 64, .partitionStart = 2048, .label = "PART"}));
  Attach(image);
  auto volume = Open();
  ASSERT_TRUE(volume);
  ASSERT_EQ(volume->Lock(), 0);

  // Volume sector 0 is the partition's boot sector, read into an odd address.
  std::vector<std::uint8_t> storage(4 * kSector + 1);
  // storage.data() + 1 gives a buffer at an odd address. It still holds four sectors because one
  // extra byte was allocated.
  std::uint8_t* odd = storage.data() + 1;
  std::uint32_t done = 0;
  ASSERT_EQ(volume->Seek(0), 0);
  ASSERT_EQ(volume->Read(odd, 2 * kSector, done), 0);
  EXPECT_EQ(done, 2 * kSector);
  // Volume sector 0 lies at card sector 2048, that is byte 2048 * 512 = 1048576 of the image.
  const auto boot = FileBytes(image, 2048 * kSector, 2 * kSector);
  EXPECT_TRUE(std::equal(boot.begin(), boot.end(), odd));
  // 0x55 at offset 510 is the first byte of the boot sector signature.
  EXPECT_EQ(odd[510], 0x55);

  // A write at volume sector 100 lands at card sector 2148, and the position advances.
  const auto data = Pattern(3 * kSector, 11);
  std::copy(data.begin(), data.end(), odd);
  ASSERT_EQ(volume->Seek(100 * kSector), 0);
  ASSERT_EQ(volume->Write(odd, 3 * kSector, done), 0);
  EXPECT_EQ(done, 3 * kSector);
  // After three sectors written from volume sector 100 (card 2148 to 2150), the position is 103,
  // which is card 2151. The one sector written there is the first 512 bytes of data, which equal
  // Pattern(kSector, 11).
  ASSERT_EQ(volume->Write(odd, kSector, done), 0);
  ASSERT_EQ(volume->Close(), 0);
  EXPECT_EQ(FileBytes(image, 2148 * kSector, 3 * kSector), data);
  EXPECT_EQ(FileBytes(image, 2151 * kSector, kSector), Pattern(kSector, 11));
}

TEST_F(RawVolumeTest, PositionsBeyondFourGibibytesWork) {
  const std::string image = dir_.File("big.img");
  // The file is sparse, so 5 GiB costs no disk space.
  constexpr std::uint64_t kSize = 5ull << 30;  // sparse
  { std::ofstream(image).flush(); }
  std::filesystem::resize_file(image, kSize);
  Attach(image);
  auto volume = Open();
  ASSERT_TRUE(volume);
  ASSERT_EQ(volume->Lock(), 0);
  // 8388608 * 512 = 2^32, so the first two sectors straddle the 4 GiB boundary and the third lies
  // beyond it.
  for (const std::uint64_t sector : {8388607ull, 8388608ull, 9000001ull}) {
    SCOPED_TRACE(sector);
    const auto data = Pattern(2 * kSector, static_cast<std::uint8_t>(sector));
    std::uint32_t done = 0;
    ASSERT_EQ(volume->Seek(static_cast<std::int64_t>(sector * kSector)), 0);
    ASSERT_EQ(volume->Write(data.data(), 2 * kSector, done), 0);
    std::vector<std::uint8_t> back(2 * kSector);
    ASSERT_EQ(volume->Seek(static_cast<std::int64_t>(sector * kSector)), 0);
    ASSERT_EQ(volume->Read(back.data(), 2 * kSector, done), 0);
    EXPECT_EQ(back, data);
    EXPECT_EQ(FileBytes(image, sector * kSector, 2 * kSector), data);
  }
  EXPECT_EQ(volume->Close(), 0);
  // The writes fell inside the file, so its size is unchanged.
  EXPECT_EQ(std::filesystem::file_size(image), kSize);
}

TEST_F(RawVolumeTest, TheVolumeNeverGrowsAndBadPositionsFail) {
  const std::string image = dir_.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .label = ""}));
  const std::uint64_t size = std::filesystem::file_size(image);
  Attach(image);
  auto volume = Open();
  ASSERT_TRUE(volume);
  ASSERT_EQ(volume->Lock(), 0);
  std::vector<std::uint8_t> buffer(4 * kSector, 0xA5);
  std::uint32_t done = 99;

  // A negative position is refused at Seek.
  EXPECT_EQ(volume->Seek(-512), EINVAL);
  // The last sector can be written; anything that reaches past the end cannot.
  ASSERT_EQ(volume->Seek(static_cast<std::int64_t>(size - kSector)), 0);
  EXPECT_EQ(volume->Write(buffer.data(), kSector, done), 0);
  ASSERT_EQ(volume->Seek(static_cast<std::int64_t>(size - kSector)), 0);
  // Two sectors starting at the last one reach past the end, so the write fails and done reports
  // 0.
  EXPECT_EQ(volume->Write(buffer.data(), 2 * kSector, done), ENOSPC);
  EXPECT_EQ(done, 0u);
  // Seek accepts a position past the end. The Write then fails with ENOSPC and the Read with
  // ENXIO.
  ASSERT_EQ(volume->Seek(static_cast<std::int64_t>(size + 100 * kSector)), 0);
  EXPECT_EQ(volume->Write(buffer.data(), kSector, done), ENOSPC);
  EXPECT_EQ(volume->Read(buffer.data(), kSector, done), ENXIO);
  EXPECT_EQ(done, 0u);
  // Whole sectors only, as with unbuffered access.
  ASSERT_EQ(volume->Seek(kSector), 0);
  // A length of 100 is not a whole sector.
  EXPECT_EQ(volume->Read(buffer.data(), 100, done), EINVAL);
  ASSERT_EQ(volume->Seek(100), 0);
  // Seek(100) succeeds, but the Read from that unaligned position fails.
  EXPECT_EQ(volume->Read(buffer.data(), kSector, done), EINVAL);
  EXPECT_EQ(volume->Close(), 0);
  EXPECT_EQ(std::filesystem::file_size(image), size);
}

TEST_F(RawVolumeTest, LockIsRefusedWhileAnotherHolderHasTheImage) {
  const std::string image = dir_.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .label = ""}));
  Attach(image);
  const int other = open(image.c_str(), O_RDWR);
  // Another descriptor holds an exclusive flock on the image, which stands in for a second holder.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  auto volume = Open();
  ASSERT_TRUE(volume);
  const int error = volume->Lock();
  // The refused lock is reported as EWOULDBLOCK, which IsAccessDenied counts as access denied.
  EXPECT_EQ(error, EWOULDBLOCK);
  EXPECT_TRUE(platform::IsAccessDenied(error));
  EXPECT_EQ(volume->Close(), 0);

  close(other);  // the other holder lets go
  volume = Open();
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Lock(), 0);
  // Locking twice from the same volume succeeds.
  EXPECT_EQ(volume->Lock(), 0);  // a second lock by the holder is no conflict
  // ... and now we hold it against everyone else.
  const int third = open(image.c_str(), O_RDWR);
  EXPECT_NE(flock(third, LOCK_EX | LOCK_NB), 0);
  close(third);
}

TEST_F(RawVolumeTest, OpenFailsForUnknownDrivesAndVanishedImages) {
  const std::string image = dir_.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .label = ""}));
  Attach(image);
  int error = 0;
  // E: is not in the table, and a path with anything after the letter is not a volume. Both give
  // ENOENT, as does a removed image.
  EXPECT_EQ(provider_->Open("\\\\.\\E:", error), nullptr);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(provider_->Open("\\\\.\\Z:\\x", error), nullptr);
  EXPECT_EQ(error, ENOENT);
  std::filesystem::remove(image);
  EXPECT_EQ(provider_->Open("\\\\.\\Z:", error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace

namespace {

// A card taken away from its file system is mounted back with the options
// it had: per-mount flags and the file system's own options.
TEST(MountArguments, RebuildTheMountAsMountInfoShowsIt) {
  platform::linux_sys::MountEntry entry;
  // Per-mount options such as nosuid, nodev, noexec and relatime become MS_ flags, and "rw" adds
  // no flag.
  entry.mountOptions = "rw,nosuid,nodev,noexec,relatime";
  entry.superOptions = "rw,uid=1000,gid=1000,fmask=0022,shortname=mixed,errors=remount-ro";
  auto args = platform::linux_sys::MountArgumentsOf(entry);
  EXPECT_EQ(args.flags, MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_RELATIME);
  // The file system's own options are passed on as data without their leading "rw".
  EXPECT_EQ(args.data, "uid=1000,gid=1000,fmask=0022,shortname=mixed,errors=remount-ro");
  entry.mountOptions = "ro,noatime";
  entry.superOptions = "ro";
  args = platform::linux_sys::MountArgumentsOf(entry);
  // "ro" becomes MS_RDONLY, and a superOptions string holding only "ro" leaves data empty.
  EXPECT_EQ(args.flags, MS_RDONLY | MS_NOATIME);
  EXPECT_EQ(args.data, "");
}

}  // namespace
