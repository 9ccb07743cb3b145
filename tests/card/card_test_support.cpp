/*
 * Builds FAT32 card images for the card engine's tests, attaches them, and reads their state back
 * through outside tools. TestCard::Make creates the image with MakeCardImage and may format it
 * again with mkfs.fat. Attach then builds the drive table, the real volume provider that the fault
 * double wraps, and the file layer, in that order, since the provider and the files are made from
 * the drive table. Patch writes at volume offsets and ReadAt reads at image offsets, both directly
 * in the image file. Minfo and FsckVolume run mtools and fsck.fat on the card, and FsckNumber
 * pulls numbers out of fsck's text.
 */
#include "tests/card/card_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/system.h"

namespace card_test {

// The options are stored first, so VolumeOffset and Minfo see them even when a later step fails.
// With extraMkfsArgs, the image is formatted again over the same bytes, repeating its cluster size
// and FAT count so that only the extra arguments differ.
bool TestCard::Make(const CardImageOptions& o, const std::vector<std::string>& extraMkfsArgs) {
  options = o;
  if (!testing_support::MakeCardImage(image, o)) return false;
  if (!extraMkfsArgs.empty()) {
    std::vector<std::string> argv = {"mkfs.fat",
                                     "-F",
                                     "32",
                                     "-s",
                                     std::to_string(o.sectorsPerCluster),
                                     "-f",
                                     std::to_string(o.numFats)};
    argv.insert(argv.end(), extraMkfsArgs.begin(), extraMkfsArgs.end());
    if (!o.label.empty()) argv.insert(argv.end(), {"-n", o.label});
    // --offset puts the volume at the partition start, and -h writes the same sector count as
    // hidden sectors in the boot record.
    if (o.partitionStart != 0) {
      argv.insert(argv.end(), {"--offset", std::to_string(o.partitionStart), "-h",
                               std::to_string(o.partitionStart)});
    }
    argv.push_back(image);
    // Behind an offset, mkfs.fat needs the volume size in 1 KiB blocks: the image's sectors
    // (sizeMiB × 2048) minus the partition start, halved. For 64 MiB starting at sector 2048 this
    // is (131072 − 2048) / 2 = 64512.
    if (o.partitionStart != 0) {
      argv.push_back(std::to_string((std::uint64_t{o.sizeMiB} * 2048 - o.partitionStart) / 2));
    }
    const auto r = testing_support::Run(argv);
    if (r.exitCode != 0) {
      ADD_FAILURE() << "mkfs.fat failed: " << r.err;
      return false;
    }
  }
  return Attach();
}

// ftruncate gives the new or truncated image its length, and it reads back as zeros.
bool TestCard::MakeBlank(std::uint64_t bytes) {
  const int fd = open(image.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  const bool made = fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  // The descriptor is closed even when ftruncate failed.
  if (fd >= 0) close(fd);
  EXPECT_TRUE(made) << image;
  return made && Attach();
}

// The image is the drive table's only entry, and it must show up as Z:. A failure here is reported
// through EXPECT and returns false before any provider is made.
bool TestCard::Attach() {
  std::string error;
  drives = platform::MakeSystemDriveTable({image}, error);
  EXPECT_EQ(error, "");
  const platform::DriveInfo* z = drives->Find("Z:");
  EXPECT_NE(z, nullptr);
  if (!z || !error.empty()) return false;
  // A wrong offset is reported but does not stop attaching, and the method still returns true.
  EXPECT_EQ(z->offsetBytes, VolumeOffset()) << "the platform finds the volume where it was made";
  system = platform::MakeSystemVolumeProvider(*drives);
  volumes.Wrap(*system);
  files = platform::MakeSystemFiles(*drives);
  return true;
}

// volumeByte counts from the volume start, so VolumeOffset is added to it. Opening in and out mode
// does not truncate, so the rest of the image stays as it was.
void TestCard::Patch(std::uint64_t volumeByte, const std::vector<std::uint8_t>& bytes) const {
  std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(VolumeOffset() + volumeByte));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << "cannot patch " << image;
}

// The low byte goes first: 0x1234 is written as {0x34, 0x12}.
void TestCard::Patch16(std::uint64_t volumeByte, std::uint16_t v) const {
  Patch(volumeByte, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}

void TestCard::Patch32(std::uint64_t volumeByte, std::uint32_t v) const {
  Patch(volumeByte, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
}

// Unlike Patch, imageByte counts from the start of the image. A read past the end shrinks the
// vector to what gcount reports, down to empty.
std::vector<std::uint8_t> TestCard::ReadAt(std::uint64_t imageByte, std::size_t length) const {
  std::vector<std::uint8_t> bytes(length);
  std::ifstream f(image, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(imageByte));
  f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
  bytes.resize(static_cast<std::size_t>(f.gcount()));
  return bytes;
}

// Each output line is split at its first ':' or '='. Lines with neither, or starting with one, are
// skipped, and the spaces that open the value are dropped. emplace keeps the first value when a
// key repeats. For example, "Sectors per cluster: 8" gives the key "Sectors per cluster" and the
// value "8".
std::map<std::string, std::string> Minfo(const TestCard& card) {
  const auto r = testing_support::Run(
      {"env", "MTOOLS_SKIP_CHECK=1", "minfo", "-i",
       testing_support::MtoolsImage(card.image, card.options.partitionStart), "::"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::string> values;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto split = line.find_first_of(":=");
    if (split == std::string::npos || split == 0) continue;
    const auto value = line.find_first_not_of(' ', split + 1);
    values.emplace(line.substr(0, split), value == std::string::npos ? "" : line.substr(value));
  }
  return values;
}

namespace {

// Copies the volume out of a partitioned image (data extents only, so that
// the copy stays sparse) for fsck.fat, which takes no offset.
bool ExtractVolume(const std::string& image, std::uint64_t offset, const std::string& out) {
  const int in = open(image.c_str(), O_RDONLY);
  const int to = open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  bool ok = in >= 0 && to >= 0;
  // The copy's length is the image's length minus the offset, so any trailing hole keeps its size.
  const off_t end = ok ? lseek(in, 0, SEEK_END) : 0;
  ok = ok && ftruncate(to, end - static_cast<off_t>(offset)) == 0;
  std::vector<char> buffer(1 << 20);
  off_t pos = static_cast<off_t>(offset);
  // SEEK_DATA and SEEK_HOLE step from one data extent to the next. Each extent is copied to its
  // own position minus the offset.
  while (ok && pos < end) {
    const off_t data = lseek(in, pos, SEEK_DATA);
    if (data < 0) break;  // only holes are left
    const off_t hole = lseek(in, data, SEEK_HOLE);
    for (off_t at = data; ok && at < hole;) {
      const auto n = pread(in, buffer.data(),
                           std::min<off_t>(hole - at, static_cast<off_t>(buffer.size())), at);
      // A short or failed read or write ends the copy and returns false.
      ok = n > 0 && pwrite(to, buffer.data(), static_cast<std::size_t>(n),
                           at - static_cast<off_t>(offset)) == n;
      at += n;
    }
    pos = hole;
  }
  if (in >= 0) close(in);
  if (to >= 0) close(to);
  return ok;
}

}  // namespace

// fsck.fat gets the image itself when the volume starts at byte 0. Otherwise it gets a copy of the
// volume in the card's folder, which is overwritten on each call. -n keeps fsck from changing
// anything, and its stdout and stderr are joined.
FsckResult FsckVolume(const TestCard& card) {
  std::string volume = card.image;
  if (card.options.partitionStart != 0) {
    volume = card.dir.File("volume.img");
    EXPECT_TRUE(ExtractVolume(card.image, card.VolumeOffset(), volume));
  }
  const auto r = testing_support::Run({"fsck.fat", "-n", "-v", volume});
  return {r.exitCode, r.out + r.err};
}

// Takes the first line that contains before (and after, when it is given) and reads an unsigned
// number from the text right after before. For "Data area starts at byte 1234 (sector 3)" it
// returns 1234. A matching line with no number there gives 0 and no failure. No matching line
// fails the test and also gives 0.
std::uint64_t FsckNumber(const std::string& out, const std::string& before,
                         const std::string& after) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find(before);
    if (at == std::string::npos) continue;
    if (!after.empty() && line.find(after) == std::string::npos) continue;
    std::istringstream rest(line.substr(at + before.size()));
    std::uint64_t n = 0;
    rest >> n;
    return n;
  }
  ADD_FAILURE() << "no '" << before << "' in fsck output:\n" << out;
  return 0;
}

// Stdout has been captured since SetUp. The captured text is printed only when the test has failed
// and is dropped otherwise.
void QuietStdout::TearDown() {
  const std::string out = testing::internal::GetCapturedStdout();
  if (HasFailure()) std::fputs(out.c_str(), stdout);
}

// A linear congruential generator whose state starts from the mixed seed. Each byte is bits 16 to
// 23 of the next state, so the same seed and length always give the same bytes.
std::vector<std::uint8_t> PatternBytes(std::size_t length, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(length);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  testing_support::WriteBytes(path, bytes);
}

}  // namespace card_test
