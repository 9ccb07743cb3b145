// Safe replacement: the old file survives every failure, NoReplace never
// replaces, devices are written in place and their failures reported.

#include "platform/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

using platform::SafeFileWriter;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Names in the folder other than the ones a test made: left-over temporaries.
std::size_t EntryCount(const std::string& folder) {
  // Counts every entry, files, folders and links alike; directory_iterator skips "." and "..", so
  // an empty folder gives 0. [[maybe_unused]] is there because the loop variable is only counted.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(SafeFileWriterTest, ReplacesOnCommitAndKeepsPermissions) {
  TempDir dir;
  const std::string path = dir.File("a.kvprof");
  WriteText(path, "old");
  // The mode is set explicitly before the replacement, so the check below tells a kept mode from
  // the one a newly created file would get.
  chmod(path.c_str(), 0640);
  ASSERT_EQ(platform::WriteFileSafely(path, "new!", 4), 0);
  EXPECT_EQ(ReadText(path), "new!");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Exactly one entry: the new content went in under the same name and no temporary remains beside
  // it.
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(SafeFileWriterTest, WithoutCommitOrAfterAFailedWriteTheOldFileStays) {
  TempDir dir;
  const std::string path = dir.File("keep.txt");
  WriteText(path, "precious");
  {
    SafeFileWriter writer;
    ASSERT_EQ(writer.Open(path), 0);
    // Write's result is ignored on purpose: whether it succeeds or not, leaving the scope without
    // Commit must keep the old content and leave no temporary.
    writer.Write("half", 4);
  }  // destroyed without Commit
  EXPECT_EQ(ReadText(path), "precious");
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(SafeFileWriterTest, NoReplaceRefusesAnExistingNameAndLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir.File("REC001.WAV");
  WriteText(path, "first");
  // NoReplace on a name that exists returns EEXIST instead of 0, and the first content stays.
  EXPECT_EQ(platform::WriteFileSafely(path, "second", 6, SafeFileWriter::Mode::NoReplace), EEXIST);
  EXPECT_EQ(ReadText(path), "first");
  const std::string fresh = dir.File("REC002.WAV");
  EXPECT_EQ(platform::WriteFileSafely(fresh, "second", 6, SafeFileWriter::Mode::NoReplace), 0);
  EXPECT_EQ(ReadText(fresh), "second");
  // Two entries, the old and the new name: the refused write left no temporary behind.
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST(SafeFileWriterTest, ASymlinkReplacesTheFileItNames) {
  TempDir dir;
  const std::string real = dir.File("real.lst");
  const std::string link = dir.File("link.lst");
  WriteText(real, "old");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  // Writing through the link must change the file it points to and leave the link a link, rather
  // than put a regular file under the link's name.
  ASSERT_EQ(platform::WriteFileSafely(link, "new", 3), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(real), "new");
}

TEST(SafeFileWriterTest, AFullDeviceIsReportedAndNotReplaced) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::string data(100000, 'x');
  // A device is written in place, so the ENOSPC that /dev/full gives every write must come back as
  // the result.
  EXPECT_EQ(platform::WriteFileSafely("/dev/full", data.data(), data.size()), ENOSPC);
  struct stat st {};
  ASSERT_EQ(stat("/dev/full", &st), 0);
  // The node is still a character device, so no temporary was renamed over it.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(SafeFileWriterTest, AFolderIsNoTargetAndAFifoWithoutReaderFailsAtOnce) {
  TempDir dir;
  EXPECT_EQ(platform::WriteFileSafely(dir.path(), "x", 1), EISDIR);
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A plain write open of a FIFO with no reader blocks; this line returns only if the writer opens
  // it in a way that fails at once.
  EXPECT_NE(platform::WriteFileSafely(fifo, "x", 1), 0);  // and does not wait for a reader
}

TEST(CopyFileSafelyTest, CopiesBytesAndModificationTime) {
  TempDir dir;
  const std::string from = dir.File("REC.WAV");
  std::string content(300000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteText(from, content);
  // UTIME_OMIT leaves the access time alone; only the modification time is set, with nanoseconds,
  // so the copy can be checked to the nanosecond.
  const timespec times[2] = {{0, UTIME_OMIT}, {1273700096, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

  const std::string to = dir.File("copy.WAV");
  ASSERT_EQ(platform::CopyFileSafely(from, to, SafeFileWriter::Mode::NoReplace), 0);
  EXPECT_EQ(ReadText(to), content);
  struct stat st {};
  ASSERT_EQ(stat(to.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1273700096);
  // Seconds and nanoseconds must both match, so the copy carries the full timestamp, not one
  // rounded to whole seconds.
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  // A second copy to the same name never replaces it.
  WriteText(from, "changed");
  // The source has changed, yet EEXIST comes back and the earlier copy is untouched.
  EXPECT_EQ(platform::CopyFileSafely(from, to, SafeFileWriter::Mode::NoReplace), EEXIST);
  EXPECT_EQ(ReadText(to), content);
}

TEST(CopyFileSafelyTest, OnlyRegularFilesAreCopied) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO is refused with EINVAL and a folder with EISDIR, and neither call creates the target.
  EXPECT_EQ(platform::CopyFileSafely(fifo, dir.File("out"), SafeFileWriter::Mode::Replace), EINVAL);
  EXPECT_EQ(platform::CopyFileSafely(dir.path(), dir.File("out"), SafeFileWriter::Mode::Replace),
            EISDIR);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
}

}  // namespace
