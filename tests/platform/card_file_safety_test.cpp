// Files on card images are written under the card engine's lock, only onto
// a file system that passes the engine's checks, and the safe way: a failure
// never costs the file that was there, and a write that did not land is
// never reported as success. End to end through the real um2400-cli.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/system_drives.h"
#include "tests/support/card_image.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReadText;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteText;

// The engine's lock failure; the cause line goes on to name the holders.
constexpr const char* kLockMessage =
    "Locking device hDisk \"Z:\" failed : 0000000b Access violation\n"
    "Probable cause: the card image is in use by ";
constexpr const char* kChecksFail =
    "The file system of the memory card Z: fails the checks: its files are left alone.\n";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a command said last (a question answered by --yes may come first).
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string CardFile(const std::string& image, const std::string& name) {
  const auto r = testing_support::Run({"mtype", "-i", image, "::/" + name});
  return r.exitCode == 0 ? r.out : "(missing)";
}

std::string CardListing(const std::string& image) {
  return testing_support::Run({"mdir", "-b", "-i", image, "::/"}).out;
}

void ExpectSound(const std::string& image) {
  const auto fsck = testing_support::Run({"fsck.fat", "-n", image});
  EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
}

// Writes a little-endian value into a file (a boot-record field).
void Patch(const std::string& path, off_t at, std::uint32_t value, int width) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::uint8_t bytes[4];
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  ASSERT_EQ(pwrite(fd, bytes, static_cast<std::size_t>(width), at), width);
  close(fd);
}

std::uint32_t ReadLe(const std::string& path, off_t at, int width) {
  const int fd = open(path.c_str(), O_RDONLY);
  std::uint8_t bytes[4] = {};
  EXPECT_EQ(pread(fd, bytes, static_cast<std::size_t>(width), at), width);
  close(fd);
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

class CardFileSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("card.img");
    ASSERT_TRUE(testing_support::MakeCardImage(image_, {.sizeMiB = 40, .label = "CARD"}));
    first_ = dir_.File("first.kvprof");
    WriteText(first_, std::string(32, 'a'));
    second_ = dir_.File("second.kvprof");
    WriteText(second_, std::string(64, 'b'));
  }
  platform::ProcessResult Put(const std::string& file) {
    return RunCli({"--card", image_, "--yes", "profiles", "put", "Z:", file});
  }
  platform::ProcessResult Get(const std::string& file) {
    return RunCli({"--card", image_, "--yes", "profiles", "get", "Z:", file});
  }

  TempDir dir_;
  std::string image_;
  std::string first_;
  std::string second_;
};

// Another holder of the card's lock (the firmware transfer, another copy of
// the program) keeps writers out; readers share the lock with each other.
TEST_F(CardFileSafety, FilesOnACardTakeTheEnginesLock) {
  ASSERT_EQ(Put(first_).exitCode, 0);
  const int holder = open(image_.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);

  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const auto put = Put(second_);
  EXPECT_EQ(put.exitCode, 1);
  EXPECT_TRUE(put.err.starts_with(kLockMessage)) << put.err;
  EXPECT_TRUE(EndsWith(put.err, "try again.\nCopy failed!\n")) << put.err;
  const auto get = Get(dir_.File("back.kvprof"));
  EXPECT_EQ(get.exitCode, 1);
  EXPECT_TRUE(get.err.starts_with(kLockMessage)) << get.err;
  EXPECT_TRUE(EndsWith(get.err, "try again.\n")) << get.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("back.kvprof")));

  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  EXPECT_EQ(Put(second_).exitCode, 1);
  const auto shared = Get(dir_.File("back.kvprof"));
  EXPECT_EQ(shared.exitCode, 0) << shared.err;
  EXPECT_EQ(ReadText(dir_.File("back.kvprof")), std::string(32, 'a'));
  EXPECT_EQ(CardFile(image_, "PROFILE.INI"), std::string(32, 'a'));

  close(holder);
  EXPECT_EQ(Put(second_).exitCode, 0);
  EXPECT_EQ(CardFile(image_, "PROFILE.INI"), std::string(64, 'b'));
  ExpectSound(image_);
}

TEST_F(CardFileSafety, ManySimultaneousPutsLeaveASoundCard) {
  constexpr int kPuts = 24;
  std::vector<platform::ProcessResult> results(kPuts);
  std::vector<std::thread> puts;
  for (int i = 0; i < kPuts; ++i) {
    puts.emplace_back([&, i] { results[i] = Put(i % 2 ? first_ : second_); });
  }
  for (auto& t : puts) t.join();

  int copied = 0;
  for (const auto& r : results) {
    if (r.exitCode == 0) {
      ++copied;
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_TRUE(Contains(r.err, kLockMessage)) << r.err;
      EXPECT_TRUE(EndsWith(r.err, "try again.\nCopy failed!\n")) << r.err;
    }
  }
  EXPECT_GE(copied, 1);
  const std::string content = CardFile(image_, "PROFILE.INI");
  EXPECT_TRUE(content == std::string(32, 'a') || content == std::string(64, 'b')) << content;
  EXPECT_EQ(CardListing(image_), "::/PROFILE.INI\n");  // no temporary file left
  ExpectSound(image_);
}

// Boot records whose file system would reach outside the volume: refused
// before anything is written, and the image keeps every byte and its size.
TEST_F(CardFileSafety, ADamagedFileSystemIsRefusedBeforeAnyWrite) {
  const std::uint32_t totalSectors = ReadLe(image_, 32, 4);
  struct Case {
    const char* what;
    off_t offset;
    int width;
    std::uint32_t value;
    const char* line;  // the engine's reason
  };
  const Case cases[] = {
      {"FAT of 0x7FFFFFFF sectors", 36, 4, 0x7FFFFFFF, "Error dataclusters < 65525\n"},
      {"volume longer than the image", 32, 4, totalSectors * 2,
       "The file system of Z: ends beyond its volume.\n"},
      {"1024-byte sectors", 11, 2, 1024, "Sector size is 1024 (not 512)!\n"},
      {"root directory outside the data area", 44, 4, 0x0FFFFFF0,
       "Error root cluster 268435440 is not a data cluster"},
  };
  const std::string pristine = dir_.File("pristine.img");
  std::filesystem::copy_file(image_, pristine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(pristine, image_, std::filesystem::copy_options::overwrite_existing);
    Patch(image_, c.offset, c.value, c.width);
    const std::string before = ReadText(image_);

    const auto put = Put(first_);
    EXPECT_EQ(put.exitCode, 1);
    EXPECT_TRUE(Contains(put.err, c.line)) << put.err;
    EXPECT_TRUE(Contains(put.err, std::string(kChecksFail) + "Copy failed!\n")) << put.err;
    EXPECT_EQ(std::filesystem::file_size(image_), before.size());
    EXPECT_TRUE(ReadText(image_) == before);

    WriteText(dir_.File("keep.kvprof"), "keep");
    EXPECT_EQ(Get(dir_.File("keep.kvprof")).exitCode, 1);
    EXPECT_EQ(ReadText(dir_.File("keep.kvprof")), "keep");
  }
}

// The bytes mdir says are free on a card image.
std::uint64_t FreeBytes(const std::string& image) {
  const std::string out = testing_support::Run({"mdir", "-i", image, "::/"}).out;
  const auto end = out.rfind(" bytes free");
  const auto start = out.rfind('\n', end);
  std::string digits;
  for (std::size_t i = start + 1; i < end; ++i) {
    if (out[i] >= '0' && out[i] <= '9') digits += out[i];
  }
  return digits.empty() ? 0 : std::stoull(digits);
}

// Whatever goes wrong on the way, the file that was there stays.
TEST_F(CardFileSafety, AFailedCopyKeepsTheOldFile) {
  ASSERT_EQ(Put(first_).exitCode, 0);

  // A card too full for the new file: the old PROFILE.INI stays whole.
  const std::uint64_t free = FreeBytes(image_);
  ASSERT_GT(free, 200u * 1024);
  ASSERT_LT(free, 64u * 1024 * 1024);
  const std::string filler = dir_.File("filler");
  WriteText(filler, "");
  ASSERT_EQ(truncate(filler.c_str(), static_cast<off_t>(free - 100 * 1024)), 0);
  ASSERT_EQ(testing_support::Run({"mcopy", "-i", image_, filler, "::/FILL.BIN"}).exitCode, 0);
  std::filesystem::remove(filler);
  const std::string big = dir_.File("big.kvprof");
  WriteText(big, std::string(200 * 1024, 'c'));
  const auto put = Put(big);
  EXPECT_EQ(put.exitCode, 1);
  EXPECT_TRUE(EndsWith(put.err, "[y/N] y\nCopy failed!\n")) << put.err;
  EXPECT_EQ(CardFile(image_, "PROFILE.INI"), std::string(32, 'a'));
  EXPECT_EQ(CardListing(image_), "::/PROFILE.INI\n::/FILL.BIN\n");
  ExpectSound(image_);

  // A PROFILE.INI whose directory entry claims more than its clusters hold
  // cannot be read whole: the local file is not touched.
  const std::uint32_t reserved = ReadLe(image_, 14, 2);
  const std::uint32_t fatSectors = ReadLe(image_, 36, 4);
  const std::uint32_t rootCluster = ReadLe(image_, 44, 4);
  const off_t rootDir = (off_t{reserved} + 2 * off_t{fatSectors} + (rootCluster - 2)) * 512;
  const std::string card = ReadText(image_);
  bool patched = false;
  for (off_t entry = rootDir; entry < rootDir + 512; entry += 32) {
    if (card.compare(static_cast<std::size_t>(entry), 11, "PROFILE INI") == 0) {
      Patch(image_, entry + 28, 5000, 4);
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  WriteText(dir_.File("keep.kvprof"), "keep");
  const auto get = Get(dir_.File("keep.kvprof"));
  EXPECT_EQ(get.exitCode, 1);
  EXPECT_TRUE(EndsWith(get.err, "[y/N] y\nCopy failed!\n")) << get.err;
  EXPECT_EQ(ReadText(dir_.File("keep.kvprof")), "keep");
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_NE(e.path().filename().string().rfind(".um2400-", 0), 0u) << e.path();
  }
}

// A copy that the disk does not take is a failure, not a success.
TEST_F(CardFileSafety, AWriteThatDoesNotLandFails) {
  ASSERT_EQ(Put(first_).exitCode, 0);
  const auto full = Get("/dev/full");
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_TRUE(EndsWith(full.err, "[y/N] y\nCopy failed!\n")) << full.err;
}

// Drive letters for card images: one image is one card, however it is
// named; an image that gets no letter is reported; a path that mtools could
// not take as its own is taken all the same.
TEST(CardImageLetters, OneLetterPerImageAndNoneDroppedSilently) {
  TempDir dir;
  const std::string root = dir.File("root");  // a system without removable drives
  std::filesystem::create_directories(root);
  std::vector<std::string> images;
  for (int i = 0; i < 24; ++i) {
    images.push_back(dir.File("card" + std::to_string(i) + ".img"));
    ASSERT_EQ(truncate((WriteText(images.back(), ""), images.back()).c_str(), 1 << 20), 0);
  }
  std::filesystem::create_symlink(images[0], dir.File("link.img"));

  std::string error;
  auto table = platform::linux_sys::MakeDriveTable(root, {images[0], dir.File("link.img")}, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(table->Drives().size(), 1u);
  EXPECT_EQ(table->Drives()[0].letter, 'Z');

  table = platform::linux_sys::MakeDriveTable(root, images, error);
  EXPECT_EQ(table->Drives().size(), 23u);  // D: to Z:
  EXPECT_EQ(error, platform::linux_sys::NoLetterMessage(std::filesystem::canonical(images[23])));
}

TEST(CardImageLetters, AnImagePathWithDoubleAtWorks) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("a@@b"));
  const std::string image = dir.File("a@@b/card@@0.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .partitionStart = 2048, .label = ""}));
  WriteText(dir.File("p.kvprof"), std::string(32, 'p'));
  const auto put = RunCli({"--card", image, "profiles", "put", "Z:", dir.File("p.kvprof")});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  const auto get = RunCli({"--card", image, "profiles", "get", "Z:", dir.File("back.kvprof")});
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(ReadText(dir.File("back.kvprof")), std::string(32, 'p'));
}

}  // namespace
