// File services on drive-letter paths: card images reached through mtools,
// a mounted volume through its mount point, and the documents folder.

#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/linux/system_drives.h"
#include "platform/system.h"
#include "tests/support/card_image.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::MtoolsImage;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Files is checked against mtools, which reads the image on its own: what Files writes must be
// what mtype and mdir see in the FAT file system.
class CardFilesTest : public ::testing::Test {
 protected:
  // Attaches a card image as Z: (and an unpartitioned one as Y: when asked).
  void Attach(const std::vector<std::string>& images) {
    std::string error;
    // The drive table is built from the image paths in the temp folder, and error must stay empty.
    drives_ = platform::linux_sys::MakeDriveTable(dir_.path(), images, error);
    ASSERT_EQ(error, "");
    // files_ is declared after drives_, so it is destroyed first, while the table it was made from
    // still exists.
    files_ = platform::MakeSystemFiles(*drives_);
  }
  std::string Mtype(const std::string& image, std::uint32_t start, const std::string& name) {
    // MtoolsImage gives the image as mtools addresses it for a file system that begins at sector
    // start. The test fails if mtype exits non-zero.
    const auto r = testing_support::Run({"mtype", "-i", MtoolsImage(image, start), "::/" + name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  std::string Mdir(const std::string& image, std::uint32_t start) {
    // mdir -b prints a bare listing, one "::/NAME" line for each entry in the root.
    return testing_support::Run({"mdir", "-b", "-i", MtoolsImage(image, start), "::/"}).out;
  }

  TempDir dir_;
  std::unique_ptr<platform::DriveTable> drives_;
  std::unique_ptr<platform::Files> files_;
};

TEST_F(CardFilesTest, CopiesLandInTheImagesFatRootDirectory) {
  // Two layouts are tried: a file system at sector 0 of an unpartitioned image, and one inside a
  // partition at sector 2048.
  for (const std::uint32_t start : {0u, 2048u}) {
    SCOPED_TRACE(start);
    TempDir work;
    const std::string image = work.File("card.img");
    ASSERT_TRUE(testing_support::MakeCardImage(
        image, {.sizeMiB = 64, .partitionStart = start, .label = ""}));
    Attach({image});
    WriteText(work.File("collection.kvprof"), "first");
    WriteText(work.File("second.kvprof"), "second");

    EXPECT_FALSE(files_->Exists("Z:\\PROFILE.INI"));
    // Copy's third argument, when true, refuses to replace an existing target. Here it is false,
    // so the copy also works if a file is already there.
    ASSERT_TRUE(files_->Copy(work.File("collection.kvprof"), "Z:\\PROFILE.INI", false));
    EXPECT_EQ(Mdir(image, start), "::/PROFILE.INI\n");
    EXPECT_EQ(Mtype(image, start, "PROFILE.INI"), "first");
    EXPECT_TRUE(files_->Exists("Z:\\PROFILE.INI"));
    EXPECT_TRUE(files_->Exists("z:\\profile.ini"));  // FAT names ignore case
    EXPECT_FALSE(files_->IsDirectory("Z:\\PROFILE.INI"));
    EXPECT_TRUE(files_->IsDirectory("Z:\\"));

    // An existing file is replaced only when asked.
    EXPECT_FALSE(files_->Copy(work.File("second.kvprof"), "Z:\\PROFILE.INI", true));
    EXPECT_EQ(Mtype(image, start, "PROFILE.INI"), "first");
    ASSERT_TRUE(files_->Copy(work.File("second.kvprof"), "Z:\\PROFILE.INI", false));
    EXPECT_EQ(Mtype(image, start, "PROFILE.INI"), "second");

    // And back from the card to a local file.
    ASSERT_TRUE(files_->Copy("Z:\\PROFILE.INI", work.File("back.kvprof"), true));
    EXPECT_EQ(ReadText(work.File("back.kvprof")), "second");
    // Copying from the card to a local file keeps the same rule about replacing.
    EXPECT_FALSE(files_->Copy("Z:\\PROFILE.INI", work.File("collection.kvprof"), true));
    EXPECT_EQ(ReadText(work.File("collection.kvprof")), "first");
    // A missing source fails, and no empty local file is left behind.
    EXPECT_FALSE(files_->Copy("Z:\\MISSING.INI", work.File("missing.kvprof"), false));
    EXPECT_FALSE(std::filesystem::exists(work.File("missing.kvprof")));

    // fsck.fat -n only checks and changes nothing. It is run on the unpartitioned image only,
    // because given the whole file it reads the file system at its start.
    if (start == 0) {
      const auto fsck = testing_support::Run({"fsck.fat", "-n", image});
      EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
    }
  }
}

TEST_F(CardFilesTest, FoldersAndListingsInsideTheImage) {
  const std::string image = dir_.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .label = ""}));
  ASSERT_EQ(testing_support::Run({"mmd", "-i", image, "::/REC"}).exitCode, 0);
  WriteText(dir_.File("a.lst"), "a");
  ASSERT_EQ(
      testing_support::Run({"mcopy", "-i", image, dir_.File("a.lst"), "::/REC/B.LST"}).exitCode, 0);
  ASSERT_EQ(testing_support::Run({"mcopy", "-i", image, dir_.File("a.lst"), "::/A.LST"}).exitCode,
            0);
  Attach({image});

  EXPECT_TRUE(files_->IsDirectory("Z:\\REC"));
  EXPECT_TRUE(files_->Exists("Z:\\REC\\B.LST"));
  // A path that goes through a file as if it were a folder is not found.
  EXPECT_FALSE(files_->Exists("Z:\\A.LST\\B.LST"));  // a file is no folder
  // The root listing holds A.LST but not the folder REC. Listing a file gives nothing.
  EXPECT_EQ(files_->ListFolder("Z:\\"), std::vector<std::string>{"A.LST"});
  EXPECT_EQ(files_->ListFolder("Z:\\REC"), std::vector<std::string>{"B.LST"});
  EXPECT_TRUE(files_->ListFolder("Z:\\A.LST").empty());
  // A folder is never overwritten by a file.
  EXPECT_FALSE(files_->Copy(dir_.File("a.lst"), "Z:\\REC", false));
  EXPECT_TRUE(files_->IsDirectory("Z:\\REC"));
}

// Names come from the user (play list names): they must neither act as
// options of mtools nor reach outside the card.
TEST_F(CardFilesTest, NamesCannotActAsOptionsOrLeaveTheCard) {
  const std::string image = dir_.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .label = ""}));
  Attach({image});
  // The local names "-D" and "-i" are relative, so the working folder is switched to dir_ for the
  // two copies and then restored.
  const std::string local = "-D";  // a file whose name looks like an option
  WriteText(dir_.File(local), "list");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const bool copied = files_->Copy(local, "Z:\\-O.LST", false);
  const bool back = files_->Copy("Z:\\-O.LST", "-i", false);
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(copied);
  EXPECT_TRUE(back);
  EXPECT_EQ(Mtype(image, 0, "-O.LST"), "list");
  EXPECT_EQ(ReadText(dir_.File("-i")), "list");

  // Rejected targets are: a ".." step out of the card, wildcard names, and Y:, which is not
  // attached because only one image was given.
  for (const char* bad : {"Z:\\..\\ESCAPE.LST", "Z:\\*.LST", "Z:\\A?.LST", "Y:\\PROFILE.INI"}) {
    EXPECT_FALSE(files_->Copy(dir_.File(local), bad, false)) << bad;
    EXPECT_FALSE(files_->Exists(bad)) << bad;
  }
  // The root still holds only -O.LST, so none of the rejected targets wrote anything.
  EXPECT_EQ(Mdir(image, 0), "::/-O.LST\n");
}

TEST_F(CardFilesTest, CopiesBetweenTwoCardImages) {
  const std::string a = dir_.File("a.img"), b = dir_.File("b.img");
  ASSERT_TRUE(testing_support::MakeCardImage(a, {.sizeMiB = 40, .label = ""}));
  ASSERT_TRUE(testing_support::MakeCardImage(b, {.sizeMiB = 40, .label = ""}));
  // The first image is attached as Z: and the second as Y:.
  Attach({a, b});  // Z: and Y:
  WriteText(dir_.File("x.lst"), "x");
  ASSERT_TRUE(files_->Copy(dir_.File("x.lst"), "Z:\\X.LST", false));
  ASSERT_TRUE(files_->Copy("Z:\\X.LST", "Y:\\Y.LST", true));
  EXPECT_EQ(Mtype(b, 0, "Y.LST"), "x");
  // The second copy fails because Y.LST now exists and replacing was refused.
  EXPECT_FALSE(files_->Copy("Z:\\X.LST", "Y:\\Y.LST", true));
}

// A real volume that is mounted is reached through its mount point, found
// anew at each access. The root file system's device stands in for a card.
TEST(MountedCardFiles, PathsResolveBelowTheLiveMountPoint) {
  struct stat st {};
  ASSERT_EQ(stat("/", &st), 0);
  // The block device of the root file system is named on the DEVNAME= line of its sysfs uevent.
  // The 8 is the length of "DEVNAME=".
  const std::string uevent = ReadText("/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                                      std::to_string(minor(st.st_dev)) + "/uevent");
  const auto name = uevent.find("DEVNAME=");
  const std::string device =
      name == std::string::npos
          ? ""
          : "/dev/" + uevent.substr(name + 8, uevent.find('\n', name) - name - 8);
  struct stat dev {};
  // The test is skipped when no block device node can be found for the root file system.
  if (device.empty() || stat(device.c_str(), &dev) != 0 || !S_ISBLK(dev.st_mode)) {
    GTEST_SKIP() << "the root file system is not on a block device here";
  }
  TempDir dir;
  platform::DriveInfo card;
  card.letter = 'M';
  card.type = platform::kDriveRemovable;
  card.devicePath = device;
  // The copy below only lands in dir if Files looks up the live mount point of the device ("/")
  // rather than this stale path. For example, "M:\tmp\x" resolves to /tmp/x.
  card.mountPoint = "/stale/mount/point";  // what an old scan saw
  platform::DriveTable table([card] { return std::vector<platform::DriveInfo>{card}; }, nullptr);
  platform::Files files(table);

  std::string drivePath = "M:" + dir.path();
  // The temp folder's path becomes a drive path by prefixing "M:" and turning each '/' into '\'.
  std::replace(drivePath.begin(), drivePath.end(), '/', '\\');
  WriteText(dir.File("a.lst"), "a");
  ASSERT_TRUE(files.Copy(dir.File("a.lst"), drivePath + "\\B.LST", false));
  EXPECT_EQ(ReadText(dir.File("B.LST")), "a");
  EXPECT_TRUE(files.Exists(drivePath + "\\B.LST"));
  // The expected order puts B.LST before a.lst, which is byte order, where capitals come first.
  EXPECT_EQ(files.ListFolder(drivePath), (std::vector<std::string>{"B.LST", "a.lst"}));
}

// The folder is chosen in this order: HOME alone, then HOME/Documents once it exists, then the
// XDG_DOCUMENTS_DIR entry of user-dirs.dirs with $HOME expanded.
TEST(DocumentsFolder, XdgFolderThenDocumentsThenHome) {
  TempDir home;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("HOME", home.path().c_str(), 1);
  // With XDG_CONFIG_HOME unset, user-dirs.dirs is looked for under $HOME/.config.
  unsetenv("XDG_CONFIG_HOME");
  platform::DriveTable none(nullptr, nullptr);
  platform::Files files(none);

  EXPECT_EQ(files.DocumentsFolder(), home.path());
  std::filesystem::create_directories(home.File("Documents"));
  EXPECT_EQ(files.DocumentsFolder(), home.File("Documents"));
  std::filesystem::create_directories(home.File(".config"));
  std::filesystem::create_directories(home.File("Dokumente"));
  WriteText(home.File(".config/user-dirs.dirs"),
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(files.DocumentsFolder(), home.File("Dokumente"));

  // HOME is restored, or removed again if it was unset before the test.
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
  // XDG_CONFIG_HOME is set back only if it had a value before. Otherwise it stays unset, as it
  // was.
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// Plain paths without a drive letter follow the same rule about replacing. A target folder that
// does not exist, or a missing source, fails the copy.
TEST(NativeFiles, CopyReplacesOnlyWhenAsked) {
  TempDir dir;
  platform::DriveTable none(nullptr, nullptr);
  platform::Files files(none);
  WriteText(dir.File("a"), "a");
  WriteText(dir.File("b"), "b");
  EXPECT_FALSE(files.Copy(dir.File("a"), dir.File("b"), true));
  EXPECT_EQ(ReadText(dir.File("b")), "b");
  EXPECT_TRUE(files.Copy(dir.File("a"), dir.File("b"), false));
  EXPECT_EQ(ReadText(dir.File("b")), "a");
  EXPECT_FALSE(files.Copy(dir.File("a"), dir.File("missing/c"), false));
  EXPECT_FALSE(files.Copy(dir.File("none"), dir.File("c"), false));
}

}  // namespace
