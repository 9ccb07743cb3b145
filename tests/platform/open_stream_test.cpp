// Opening files as streams without waiting: what each kind of file gives for
// reading and for writing, and that nothing is emptied that is not a file.

#include "platform/open_stream.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/c_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(OpenStream, TakesFilesAndDevicesRefusesFoldersAndFifos) {
  TempDir dir;
  testing_support::WriteText(dir.File("file"), "content");
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);

  struct Case {
    std::string path;
    const char* mode;
    int error;  // 0 = opens
  } cases[] = {
      {dir.File("file"), "rb", 0},        {dir.File("folder"), "rb", EISDIR},
      {dir.File("fifo"), "rb", EINVAL},   {dir.File("missing"), "rb", ENOENT},
      {"/dev/null", "rb", EINVAL},        {dir.File("folder"), "wb", EISDIR},
      {dir.File("fifo"), "wb", ENXIO},  // no reader: refused at once, not waited for
      {"/dev/null", "wb", 0},             {dir.File("new"), "wb", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.mode);
    errno = 0;
    std::FILE* f = platform::OpenStream(c.path, c.mode);
    if (c.error == 0) {
      ASSERT_NE(f, nullptr) << std::strerror(errno);
      std::fclose(f);
    } else {
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(errno, c.error);
    }
  }
  EXPECT_EQ(testing_support::ReadText(dir.File("file")), "content");
  EXPECT_TRUE(std::filesystem::exists(dir.File("new")));
}

TEST(OpenStream, WritingEmptiesARegularFileAndWritesThrough) {
  TempDir dir;
  const std::string path = dir.File("report.txt");
  testing_support::WriteText(path, "a much longer old content");
  platform::CFile f(path, "wb");
  ASSERT_TRUE(f);
  ASSERT_GE(std::fputs("new", f.get()), 0);
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(testing_support::ReadText(path), "new");

  // A device is written where it is, and a full one says so.
  platform::CFile full("/dev/full", "wb");
  ASSERT_TRUE(full);
  std::fputs("x", full.get());
  EXPECT_FALSE(full.Close());
}

}  // namespace
