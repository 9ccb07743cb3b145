// Volume access and the status log of the card engine: opening and locking,
// sector reads and writes with their results and lines, clearing in pieces,
// positions beyond 4 GiB and the TRACE switch.

#include "card/card_volume.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "tests/card/card_test_support.h"

namespace {

using card::CardVolume;
using testing_support::VolumeOp;

// A card of zero bytes without file system, as drive Z:.
struct RawCard : card_test::TestCard {
  // A second name for image. It binds to the base member, which is already built when this one is.
  const std::string& file = image;
  // MakeBlank's result is not checked here, because MakeBlank and Attach add their own test
  // failures.
  explicit RawCard(std::uint64_t bytes = 1024 * 1024) { MakeBlank(bytes); }
};

// The card is an image file here: the probable causes speak of the image.
const std::string kBusyTail =
    " Access violation\nProbable cause: the card image is in use by another program;\n"
    "close it there and try again.\n";
// The message includes the image path, so cases write IMAGE in their expected text and the test
// puts the real path in its place.
std::string NoPermissionTail(const std::string& image) {
  return " Access violation\nProbable cause: you have no permission to write to the card image " +
         image + ".\nMake the file writable for you (chmod u+w) and try again.\n";
}

// Each case makes the first Open or the first Lock fail with error. expected is the whole text of
// the pane.
struct OpenCase {
  const char* name;
  VolumeOp op;
  int error;
  std::string expected;  // IMAGE stands for the image's path
};
// Lets gtest name a case by its name instead of printing its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenFailure : public testing::TestWithParam<OpenCase> {};

// open_volume must return false, keep no write handle, and write exactly the expected lines. The
// drive is handed to the provider in its backslash device path form.
TEST_P(OpenFailure, LogsTheMessageAndLeavesNoHandle) {
  const OpenCase& c = GetParam();
  RawCard card;
  card.volumes.FailAt(c.op, 1, c.error);
  CardVolume volume(card.volumes, "Z:", card.pane);
  EXPECT_FALSE(volume.open_volume());
  EXPECT_EQ(volume.write_handle(), nullptr);
  std::string expected = c.expected;
  // Only the first IMAGE is replaced, which is enough for each case.
  if (const auto at = expected.find("IMAGE"); at != std::string::npos) {
    expected.replace(at, 5, card.file);
  }
  EXPECT_EQ(card.pane.all, expected);
  EXPECT_EQ(card.volumes.LastDevicePath(), "\\\\.\\Z:");
  // A volume that opened but could not be locked is closed again.
  EXPECT_EQ(card.volumes.Count(VolumeOp::Close), c.op == VolumeOp::Lock ? 1 : 0);
  // Opening that fails never reads or writes a sector.
  EXPECT_EQ(card.volumes.Count(VolumeOp::Read) + card.volumes.Count(VolumeOp::Write), 0);
}

// The code after "failed :" is the errno in eight hex digits, so EACCES 13 is 0000000d and EBUSY
// 16 is 00000010. EACCES, EPERM, EBUSY and EWOULDBLOCK add probable-cause lines, while ENXIO and
// EIO give only the first line.
INSTANTIATE_TEST_SUITE_P(
    CardVolume, OpenFailure,
    testing::Values(
        OpenCase{"OpenDenied", VolumeOp::Open, EACCES,
                 "Open device hDisk \"Z:\" failed : 0000000d" + NoPermissionTail("IMAGE")},
        OpenCase{"OpenBusy", VolumeOp::Open, EBUSY,
                 "Open device hDisk \"Z:\" failed : 00000010" + kBusyTail},
        OpenCase{"OpenOther", VolumeOp::Open, ENXIO,
                 "Open device hDisk \"Z:\" failed : 00000006\n"},
        OpenCase{
            "LockWouldBlock", VolumeOp::Lock, EWOULDBLOCK,
            "Locking device hDisk \"Z:\" failed : 0000000b" + kBusyTail},
        OpenCase{"LockPermission", VolumeOp::Lock, EPERM,
                 "Locking device hDisk \"Z:\" failed : 00000001" + NoPermissionTail("IMAGE")},
        OpenCase{"LockOther", VolumeOp::Lock, EIO,
                 "Locking device hDisk \"Z:\" failed : 00000005\n"}),
    [](const auto& info) { return info.param.name; });

// The exclusive flock is held through a separate open of the file. The engine's lock must then
// fail with EWOULDBLOCK (0x0b) and return instead of waiting, giving the same lines as the
// LockWouldBlock case.
TEST(CardVolume, VolumeLockedByAnotherHolderGivesTheAccessViolationLines) {
  RawCard card;
  const int holder = open(card.file.c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  CardVolume volume(card.volumes, "Z:", card.pane);
  EXPECT_FALSE(volume.open_volume());
  // The holder is this test itself, which the lines do not name.
  EXPECT_EQ(card.pane.all, "Locking device hDisk \"Z:\" failed : 0000000b" + kBusyTail);
  close(holder);
  // Cleared so the check below sees only what the second open and the close write.
  card.pane.all.clear();
  EXPECT_TRUE(volume.open_volume());  // free again once the holder is gone
  EXPECT_EQ(volume.close_volume(), 0);
  EXPECT_EQ(card.pane.all, "");
}

// A drive missing from the table fails at open with code 2 (ENOENT) and no probable-cause lines.
TEST(CardVolume, UnknownDriveFailsToOpen) {
  RawCard card;
  CardVolume volume(card.volumes, "Q:", card.pane);
  EXPECT_FALSE(volume.open_volume());
  EXPECT_EQ(card.pane.all, "Open device hDisk \"Q:\" failed : 00000002\n");
}

// reportedDone is the byte count the failing call reports before its error. result is the engine's
// return code, 1 when a seek fails and 2 when a read or write fails, as the cases show.
struct SectorCase {
  const char* name;
  bool write;
  VolumeOp failing;
  std::uint32_t reportedDone;
  int result;
  std::string expected;
};
void PrintTo(const SectorCase& c, std::ostream* os) { *os << c.name; }

class SectorFailure : public testing::TestWithParam<SectorCase> {};

// Four sectors are moved starting at sector 7. The check takes the third recorded call as the seek
// and expects it at 7 × 512 = 3584.
TEST_P(SectorFailure, ReturnsItsCodeWithItsLine) {
  const SectorCase& c = GetParam();
  RawCard card;
  card.volumes.FailAt(c.failing, 1, EIO, c.reportedDone);
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  std::vector<std::uint8_t> buffer(4 * card::kSectorSize, 0x5A);
  const int result = c.write ? volume.write_sectors(7, 4, buffer.data())
                             : volume.read_sectors(volume.read_handle(), 7, 4, buffer.data());
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(card.pane.all, c.expected);
  EXPECT_EQ(card.volumes.Calls()[2].position, 7 * 512) << "the seek goes to sector × 512";
  EXPECT_EQ(volume.close_volume(), 0);
}

// The number after "at" is the reported byte count: 1536 is three of four sectors read, and 512 is
// one sector written. 0x00000005 is EIO.
INSTANTIATE_TEST_SUITE_P(CardVolume, SectorFailure,
                         testing::Values(SectorCase{"ReadSeek", false, VolumeOp::Seek, 0, 1,
                                                    "Seek failed: 0x00000005\n"},
                                         SectorCase{"ReadNothingRead", false, VolumeOp::Read, 0, 2,
                                                    "Read failed at 0: 0x00000005\n"},
                                         SectorCase{"ReadPartly", false, VolumeOp::Read, 1536, 2,
                                                    "Read failed at 1536: 0x00000005\n"},
                                         SectorCase{"WriteSeek", true, VolumeOp::Seek, 0, 1,
                                                    "Seek failed: 0x00000005\n"},
                                         SectorCase{"WritePartly", true, VolumeOp::Write, 512, 2,
                                                    "Write failed at 512: 0x00000005\n"}),
                         [](const auto& info) { return info.param.name; });

// A count of zero with a null buffer returns 0 and records no Write, so the single Write counted
// is the three-sector one. Its bytes land at 10 × 512 = 5120 in the image.
TEST(CardVolume, ReadAndWriteMoveWholeSectorsAndCountZeroWritesNothing) {
  RawCard card;
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  const auto pattern = card_test::PatternBytes(3 * card::kSectorSize, 1);
  EXPECT_EQ(volume.write_sectors(10, 3, pattern.data()), 0);
  EXPECT_EQ(volume.write_sectors(10, 0, nullptr), 0);
  std::vector<std::uint8_t> back(3 * card::kSectorSize);
  EXPECT_EQ(volume.read_sectors(volume.read_handle(), 10, 3, back.data()), 0);
  EXPECT_EQ(back, pattern);
  EXPECT_EQ(volume.close_volume(), 0);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 1);
  const auto file = testing_support::ReadBytes(card.file);
  EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), file.begin() + 10 * 512));
  EXPECT_EQ(card.pane.all, "");
}

// The image has sectors 0 to 63, so two sectors from 63 run past its end. The read fails with
// ENXIO after 0 bytes, and the engine returns 2.
TEST(CardVolume, ReadingPastTheVolumeEndFails) {
  RawCard card(64 * 512);
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  std::vector<std::uint8_t> buffer(2 * card::kSectorSize);
  EXPECT_EQ(volume.read_sectors(volume.read_handle(), 63, 2, buffer.data()), 2);
  EXPECT_EQ(card.pane.all, "Read failed at 0: 0x00000006\n");  // ENXIO: no such address
  EXPECT_EQ(volume.close_volume(), 0);
}

// 600 sectors starting at 100 go out as pieces of 256, 256 and 88 sectors, at sectors 100, 356 and
// 612, ending before sector 700. The 0xFF fill shows that the bytes just before 100 and at 700
// stay untouched.
TEST(CardVolume, ClearSectorsWritesZeroPiecesOfAtMost256) {
  RawCard card(2 * 1024 * 1024);
  {
    // The scope frees the 2 MiB buffer before the volume is opened.
    std::vector<std::uint8_t> ones(2 * 1024 * 1024, 0xFF);
    card_test::WriteFile(card.file, ones);
  }
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  EXPECT_EQ(volume.clear_sectors(100, 600), 0);
  EXPECT_EQ(volume.close_volume(), 0);

  const auto writes = card.volumes.Writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].position, 100 * 512);
  EXPECT_EQ(writes[0].size, 256u * 512);
  EXPECT_EQ(writes[1].position, 356 * 512);
  EXPECT_EQ(writes[1].size, 256u * 512);
  EXPECT_EQ(writes[2].position, 612 * 512);
  EXPECT_EQ(writes[2].size, 88u * 512);
  const auto file = testing_support::ReadBytes(card.file);
  EXPECT_EQ(file[100 * 512 - 1], 0xFF);
  EXPECT_TRUE(std::all_of(file.begin() + 100 * 512, file.begin() + 700 * 512,
                          [](auto b) { return b == 0; }));
  EXPECT_EQ(file[700 * 512], 0xFF);
}

// The second Seek or the second Write fails with ENOSPC (28, 0x1c). A failed seek makes
// clear_sectors return 1 and a failed write makes it return 2. After that failure, neither op is
// called again.
TEST(CardVolume, ClearSectorsStopsAtTheFirstFailure) {
  for (const VolumeOp op : {VolumeOp::Seek, VolumeOp::Write}) {
    RawCard card(2 * 1024 * 1024);
    card.volumes.FailAt(op, 2, ENOSPC);
    CardVolume volume(card.volumes, "Z:", card.pane);
    ASSERT_TRUE(volume.open_volume());
    EXPECT_EQ(volume.clear_sectors(0, 600), op == VolumeOp::Seek ? 1 : 2);
    EXPECT_EQ(card.pane.all, op == VolumeOp::Seek ? "Seek failed: 0x0000001c\n"
                                                  : "Write failed at 0: 0x0000001c\n");
    EXPECT_EQ(card.volumes.CountAfterFirstFailure(VolumeOp::Write), 0);
    EXPECT_EQ(card.volumes.CountAfterFirstFailure(VolumeOp::Seek), 0);
    EXPECT_EQ(volume.close_volume(), 0);
  }
}

// 8388608 × 512 = 4294967296 is the first byte past 4 GiB, and sector 8388607 is the last sector
// below it. One read spans that boundary. A raw pread confirms that the first sector above it
// landed at byte 4294967296, so the position was not cut to 32 bits.
TEST(CardVolume, PositionsAtAndBeyond4GiBWork) {
  RawCard card(std::uint64_t{5} * 1024 * 1024 * 1024);  // sparse
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  const auto below = card_test::PatternBytes(512, 7);
  const auto above = card_test::PatternBytes(2 * 512, 8);
  EXPECT_EQ(volume.write_sectors(8388607, 1, below.data()), 0);
  EXPECT_EQ(volume.write_sectors(8388608, 2, above.data()), 0);
  std::vector<std::uint8_t> back(3 * 512);
  EXPECT_EQ(volume.read_sectors(volume.read_handle(), 8388607, 3, back.data()), 0);
  EXPECT_EQ(volume.close_volume(), 0);

  EXPECT_TRUE(std::equal(below.begin(), below.end(), back.begin()));
  EXPECT_TRUE(std::equal(above.begin(), above.end(), back.begin() + 512));
  std::vector<std::uint8_t> raw(512);
  const int fd = open(card.file.c_str(), O_RDONLY);
  ASSERT_EQ(pread(fd, raw.data(), 512, off_t{4294967296}), 512);
  close(fd);
  EXPECT_TRUE(std::equal(above.begin(), above.begin() + 512, raw.begin()));
  EXPECT_EQ(card.volumes.Writes()[1].position, std::int64_t{4294967296});
  EXPECT_EQ(card.pane.all, "");
}

struct TraceCase {
  std::optional<std::string> value;
  bool on;
};

// A fresh CardVolume is made for each value. Only values that start exactly with the upper-case
// "TRACE" turn tracing on, so "trace" and " TRACE" do not. The last unsetenv keeps later tests
// from inheriting TRACE.
TEST(CardVolume, TraceIsOnWhenTheVariableBeginsWithTheUpperCaseWord) {
  const TraceCase cases[] = {{std::nullopt, false}, {"", false},      {"trace", false},
                             {"TRACE", true},       {"TRACEx", true}, {"TRACE=1", true},
                             {"TRAC", false},       {" TRACE", false}};
  RawCard card;
  for (const auto& c : cases) {
    if (c.value) {
      setenv("TRACE", c.value->c_str(), 1);
    } else {
      unsetenv("TRACE");
    }
    EXPECT_EQ(CardVolume(card.volumes, "Z:", card.pane).trace(), c.on)
        << c.value.value_or("(unset)");
  }
  unsetenv("TRACE");
}

// A 300-character device is kept as its first 255 characters, and the open-failure line quotes the
// shortened name.
TEST(CardVolume, LongDeviceTextIsCutTo255AndItsMessageIsNotCut) {
  RawCard card;
  const std::string device(300, 'D');
  CardVolume volume(card.volumes, device, card.pane);
  EXPECT_EQ(volume.device(), device.substr(0, 255));
  EXPECT_FALSE(volume.open_volume());
  EXPECT_EQ(card.pane.all,
            "Open device hDisk \"" + device.substr(0, 255) + "\" failed : 00000002\n");
  // Longer lines than the buffer's first size come out whole.
  const std::string path(3000, 'p');
  // The 3000-character path must arrive in one append.
  volume.status_printf("Transfer of %s FAILED!\n", path.c_str());
  EXPECT_EQ(card.pane.appends.back(), "Transfer of " + path + " FAILED!\n");
}

// status_clear reaches the recorder, which counts one clear and empties its collected text.
TEST(CardVolume, StatusClearEmptiesThePane) {
  RawCard card;
  CardVolume volume(card.volumes, "Z:", card.pane);
  volume.status_append("one\n");
  volume.status_clear();
  EXPECT_EQ(card.pane.clears, 1);
  EXPECT_EQ(card.pane.all, "");
}

}  // namespace
