// The probable causes of a failed open or lock, as this system tells them:
// the wording for each kind of failure, the programs that hold a mounted
// card or a card image (found in /proc from real processes), and the lines
// that the card engine and the command-line program show for real and
// injected failures.

#include "platform/linux/failure_causes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "card/card_volume.h"
#include "platform/linux/raw_volume.h"
#include "tests/support/card_image.h"
#include "tests/support/cli_runner.h"
#include "tests/support/fault_volume.h"
#include "tests/support/status_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::linux_sys::FailureFacts;
using platform::linux_sys::ProbableCause;
using testing_support::TempDir;

TEST(ProbableCause, TellsEachKindOfFailure) {
  struct Case {
    const char* what;
    FailureFacts facts;
    std::string lines;
  };
  const Case cases[] = {
      {"no permission",
       {.error = EACCES, .devicePath = "/dev/sdb1"},
       "Probable cause: you have no permission to write to /dev/sdb1.\n"
       "The program asks the desktop's disk service (udisks2), and the desktop\n"
       "asks you; it is not available here. Install udisks2, or add your user\n"
       "to the disk group (sudo adduser $USER disk, then log in again),\n"
       "or run the program as root.\n"},
      {"no permission to unmount",
       {.error = EPERM, .devicePath = "/dev/sdb1"},
       "Probable cause: you have no permission to write to /dev/sdb1.\n"
       "The program asks the desktop's disk service (udisks2), and the desktop\n"
       "asks you; it is not available here. Install udisks2, or add your user\n"
       "to the disk group (sudo adduser $USER disk, then log in again),\n"
       "or run the program as root.\n"},
      {"no permission on an image",
       {.error = EACCES, .isImage = true, .devicePath = "/home/u/card.img"},
       "Probable cause: you have no permission to write to the card image /home/u/card.img.\n"
       "Make the file writable for you (chmod u+w) and try again.\n"},
      {"busy, mounted, holders known",
       {.error = EBUSY,
        .devicePath = "/dev/sdb1",
        .mountPoint = "/media/u/REC",
        .holders = {"nautilus (pid 812)", "bash (pid 977)"}},
       "Probable cause: the card is mounted on /media/u/REC\n"
       "and in use by nautilus (pid 812) and bash (pid 977);\n"
       "close what uses it there and try again.\n"},
      {"busy, mounted, holder unknown",
       {.error = EBUSY, .devicePath = "/dev/sdb1", .mountPoint = "/media/u/REC"},
       "Probable cause: the card is mounted on /media/u/REC\n"
       "and in use by another program;\nclose what uses it there and try again.\n"},
      {"busy, not mounted",
       {.error = EBUSY, .devicePath = "/dev/sdb1", .holders = {"dd (pid 5)"}},
       "Probable cause: the card is in use by dd (pid 5);\nclose it there and try again.\n"},
      {"write-protected",
       {.error = EROFS, .devicePath = "/dev/sdb1"},
       "Probable cause: the card is write-protected. Slide its lock switch\n"
       "to the unlocked position, or use a reader that writes.\n"},
      {"write-protected, told as no permission",
       {.error = EACCES, .devicePath = "/dev/sdb1", .writeProtected = true},
       "Probable cause: the card is write-protected. Slide its lock switch\n"
       "to the unlocked position, or use a reader that writes.\n"},
      {"removed (ENODEV)",
       {.error = ENODEV, .devicePath = "/dev/sdb1", .gone = true},
       "Probable cause: the card was removed from its reader.\n"
       "Insert it again and press Refresh.\n"},
      {"removed (ENXIO)",
       {.error = ENXIO, .devicePath = "/dev/sdb1"},
       "Probable cause: the card was removed from its reader.\n"
       "Insert it again and press Refresh.\n"},
      {"an image that is still there", {.error = ENXIO, .isImage = true}, ""},
      {"an unknown drive", {.error = ENOENT}, ""},
      {"any other error", {.error = EIO, .devicePath = "/dev/sdb1"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbableCause(c.facts), c.lines) << c.what;
}

// A child process of this test, ended with the test.
class Child {
 public:
  // Runs sleep in folder (as its working folder), holding an exclusive
  // flock on lockFile when one is given.
  Child(const std::string& folder, const std::string& lockFile = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!lockFile.empty()) {
        const int fd = open(lockFile.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      }
      if (chdir(folder.c_str()) != 0) _exit(1);
      execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
      _exit(1);
    }
    // Ready once it runs sleep.
    for (int i = 0; i < 500 && Comm() != "sleep\n"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Child() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::string Name() const { return "sleep (pid " + std::to_string(pid_) + ")"; }

 private:
  std::string Comm() const {
    return testing_support::ReadText("/proc/" + std::to_string(pid_) + "/comm");
  }
  pid_t pid_;
};

TEST(FailureFacts, FindTheProgramsThatHoldACardOrAnImage) {
  TempDir dir;
  const std::string mount = dir.File("REC");
  ASSERT_EQ(mkdir(mount.c_str(), 0755), 0);
  const std::string image = dir.File("card.img");
  testing_support::WriteText(image, "x");

  Child inMount(mount);
  Child locker(dir.path(), image);
  EXPECT_EQ(platform::linux_sys::ProgramsUsing("/proc", mount, "/dev/none"),
            std::vector<std::string>{inMount.Name()});
  EXPECT_EQ(platform::linux_sys::FlockHolders("/proc", image),
            std::vector<std::string>{locker.Name()});
  // A folder beside the mount point is not below it.
  EXPECT_TRUE(platform::linux_sys::ProgramsUsing("/proc", mount + "X", "").empty());
}

// A drive of this machine behind the real provider, with a failure injected
// at the platform boundary: the engine's first line stays as it always was,
// the cause follows from what the system tells.
struct InjectedDrive {
  TempDir dir;
  std::vector<platform::DriveInfo> infos;
  platform::DriveTable table{[this] { return infos; }, nullptr};
  platform::linux_sys::LinuxVolumeProvider system{table};
  testing_support::FaultVolumeProvider volumes{system};
  testing_support::StatusRecorder pane;

  explicit InjectedDrive(const std::string& mountPoint) {
    platform::DriveInfo drive;
    drive.letter = 'E';
    drive.type = platform::kDriveRemovable;
    drive.devicePath = dir.File("sdz1");  // a device node that is not (or no longer) there
    drive.mountPoint = mountPoint;
    infos.push_back(drive);
    table.Rescan();
  }
  std::string Open(testing_support::VolumeOp op, int error) {
    volumes.FailAt(op, 1, error);
    card::CardVolume volume(volumes, "E:", pane);
    EXPECT_FALSE(volume.open_volume());
    return pane.all;
  }
};

TEST(FailureLines, BusyCardNamesItsMountPointAndHolder) {
  TempDir media;
  InjectedDrive drive(media.path());
  Child holder(media.path());
  EXPECT_EQ(drive.Open(testing_support::VolumeOp::Open, EBUSY),
            "Open device hDisk \"E:\" failed : 00000010 Access violation\n"
            "Probable cause: the card is mounted on " +
                media.path() + "\nand in use by " + holder.Name() +
                ";\nclose what uses it there and try again.\n");
}

TEST(FailureLines, WriteProtectedAndRemovedCards) {
  struct Case {
    int error;
    std::string lines;
  };
  const Case cases[] = {
      {EROFS,
       "Open device hDisk \"E:\" failed : 0000001e\n"
       "Probable cause: the card is write-protected. Slide its lock switch\n"
       "to the unlocked position, or use a reader that writes.\n"},
      {ENODEV,
       "Open device hDisk \"E:\" failed : 00000013\n"
       "Probable cause: the card was removed from its reader.\n"
       "Insert it again and press Refresh.\n"},
      {ENXIO,
       "Open device hDisk \"E:\" failed : 00000006\n"
       "Probable cause: the card was removed from its reader.\n"
       "Insert it again and press Refresh.\n"},
  };
  for (const auto& c : cases) {
    InjectedDrive drive("");
    EXPECT_EQ(drive.Open(testing_support::VolumeOp::Open, c.error), c.lines);
  }
  // Not injected: the device node is gone, as when the card is pulled out.
  InjectedDrive drive("");
  card::CardVolume volume(drive.volumes, "E:", drive.pane);
  EXPECT_FALSE(volume.open_volume());
  EXPECT_EQ(drive.pane.all,
            "Open device hDisk \"E:\" failed : 00000002\n"
            "Probable cause: the card was removed from its reader.\n"
            "Insert it again and press Refresh.\n");
}

// A real refusal: the image is not writable for the user who runs the
// command-line program (root runs it as nobody, for whom it is not either).
TEST(FailureLines, NoPermissionFromTheRealCommandLineProgram) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string image = dir.File("card.img");
  ASSERT_TRUE(testing_support::MakeCardImage(image, {.sizeMiB = 40, .label = "RO"}));
  const std::string firmware = dir.File("fw.UM2400");
  testing_support::WriteText(firmware, std::string(3000, 'F'));
  ASSERT_EQ(chmod(image.c_str(), 0444), 0);
  ASSERT_EQ(chmod(firmware.c_str(), 0444), 0);
  const auto before = testing_support::ReadBytes(image);

  const char* cli = std::getenv("UM2400_CLI");
  std::vector<std::string> args;
  if (geteuid() == 0) args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  args.insert(args.end(), {cli ? cli : UM2400_CLI_PATH, "--card", image, "firmware", "Z:", firmware});
  const auto r = platform::RunProcess(args);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "Open device hDisk \"Z:\" failed : 0000000d Access violation\n"
                   "Probable cause: you have no permission to write to the card image " +
                       image +
                       ".\nMake the file writable for you (chmod u+w) and try again.\n"
                       "Transfer of " +
                       firmware + " FAILED!\n");
  EXPECT_EQ(testing_support::ReadBytes(image), before) << "nothing written";
}

}  // namespace
