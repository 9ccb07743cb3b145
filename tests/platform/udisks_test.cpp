// Card devices that the user may not open go through the desktop's disk
// service (udisks2): a stand-in service on a private bus hands out a card
// image and records the calls; the raw open of the device node is refused
// at the platform boundary, as the system refuses a device to a user who is
// not in the disk group.

#include "platform/linux/udisks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "card/transfer_command.h"
#include "platform/files.h"
#include "platform/linux/raw_volume.h"
#include "platform/services.h"
#include "tests/support/card_image.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/status_recorder.h"
#include "tests/support/temp_dir.h"

// Passed to posix_spawnp, so children inherit this process's environment, DBUS_SYSTEM_BUS_ADDRESS
// included once it is set.
extern char** environ;

namespace {

using testing_support::TempDir;

// Byte 2097152, the start of sector 4096 (4096 × 512), inside the 4700 reserved sectors given to
// mkfs.fat, where the firmware bytes are checked.
constexpr std::uint64_t kFirmwareByte = 4096ull * 512;

// The node whose open RefusingOpen denies; each PrivateBusMachine sets it.
std::string g_refusedNode;

// Fails with EACCES only for that exact path and opens every other path normally, so the card
// image and other files still open.
int RefusingOpen(const char* path, int flags) {
  if (g_refusedNode == path) {
    errno = EACCES;
    return -1;
  }
  return open(path, flags);
}

// Polls every 10 ms, at most 500 times, about 5 seconds, for a file a child creates once ready;
// false on timeout.
bool WaitFor(const std::string& path) {
  struct stat st {};
  for (int i = 0; i < 500; ++i) {
    if (stat(path.c_str(), &st) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Process {
 public:
  explicit Process(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // argv points into args, which outlives the call; posix_spawnp searches PATH for argv[0].
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A failed spawn leaves pid_ at -1, which Started reports and the destructor skips.
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~Process() {
    if (pid_ <= 0) return;
    // SIGTERM, then waitpid, so the child has ended and been reaped before teardown goes on.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A private bus, the system bus for this process while the test runs, with
// or without the stand-in service on it, and drive E: whose device node the
// system refuses to open.
struct PrivateBusMachine {
  TempDir dir;
  std::string node = dir.File("sdz1");
  std::string image = dir.File("card.img");
  std::string record = dir.File("calls");
  std::string firmware = dir.File("fw.UM2400");
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<Process> bus, service;
  std::vector<platform::DriveInfo> infos;
  // Rescan reads infos through the first function; the second gives every drive the label KALVIRON
  // FAT32, which the transfer command text names.
  platform::DriveTable table{
      [this] { return infos; },
      [](const platform::DriveInfo&) {
        return std::optional<platform::VolumeLabel>(platform::VolumeLabel{"KALVIRON", "FAT32"});
      }};
  // Built after table, as member declaration order requires, since table is passed to both.
  platform::linux_sys::LinuxVolumeProvider volumes{table};
  platform::Files files{table};
  testing_support::ScriptedUi ui;
  testing_support::StatusRecorder pane;

  PrivateBusMachine() {
    // A recorder card: the firmware place lies in the reserved sectors.
    EXPECT_EQ(testing_support::Run(
                  {"mkfs.fat", "-C", "-F", "32", "-R", "4700", "-n", "KALVIRON", image, "65536"})
                  .exitCode,
              0);
    // 3000 bytes, five sectors and 440 bytes, so the firmware does not end on a sector boundary.
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 13 + 5));
    std::ofstream(firmware, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string config = dir.File("bus.conf");
    // The bus listens on a socket in the temporary folder and allows every user to own names, send
    // and receive, so the unprivileged service may take the UDisks2 name.
    testing_support::WriteText(
        config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><listen>unix:path=" +
            dir.File("bus") +
            "</listen><auth>EXTERNAL</auth>\n"
            "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
    bus = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork"});
    // EXPECT rather than ASSERT, as gtest's fatal assertions cannot be used in a constructor; the
    // socket file appears once the daemon listens.
    EXPECT_TRUE(bus->Started() && WaitFor(dir.File("bus"))) << "dbus-daemon did not start";
    // Replaces any real address for this process until the destructor removes it.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.File("bus")).c_str(), 1);

    platform::DriveInfo drive;
    drive.letter = 'E';
    drive.type = platform::kDriveRemovable;
    drive.devicePath = node;
    drive.description = node;
    infos.push_back(drive);
    table.Rescan();
    g_refusedNode = node;
    // From here the node's raw open fails with EACCES, so any access to E: has to go through the
    // disk service.
    platform::linux_sys::SetOpenFunction(RefusingOpen);
  }
  ~PrivateBusMachine() {
    // The default open is restored first, then the service is stopped before the bus it is
    // connected to.
    platform::linux_sys::SetOpenFunction(nullptr);
    service.reset();
    bus.reset();
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  void StartService(const std::vector<std::string>& options) {
    std::vector<std::string> args = {UDISKS_STANDIN_PATH, node, image, record, dir.File("ready")};
    args.insert(args.end(), options.begin(), options.end());
    service = std::make_unique<Process>(args);
    // A failing ASSERT here returns only from StartService; the calling test goes on.
    ASSERT_TRUE(service->Started() && WaitFor(dir.File("ready"))) << "the stand-in did not start";
  }
  std::vector<std::uint8_t> FirmwarePlace() const {
    std::vector<std::uint8_t> place(bytes.size());
    // Reads the image directly, not through the platform, as many bytes as the firmware has, from
    // kFirmwareByte.
    const int fd = open(image.c_str(), O_RDONLY);
    EXPECT_EQ(pread(fd, place.data(), place.size(), kFirmwareByte),
              static_cast<ssize_t>(place.size()));
    close(fd);
    return place;
  }
  void Transfer() {
    platform::Services services{ui, table, volumes, files};
    // The scripted UI answers the file prompt with the firmware path; the command names drive E:
    // with the label the table gives.
    ui.QueueFile(firmware);
    card::TransferCommand(services, pane, "E:\\ KALVIRON FAT32");
  }
};

TEST(DiskService, WritesTheFirmwareThroughTheServiceAndMountsTheCardBack) {
  PrivateBusMachine m;
  // The card starts mounted, so the transfer has to unmount it before its exclusive open.
  m.StartService({"--mounted", "/media/user/KALVIRON"});
  m.Transfer();
  EXPECT_TRUE(m.pane.all.ends_with("Transfer of " + m.firmware + " performed without errors.\n"))
      << m.pane.all;
  EXPECT_EQ(m.FirmwarePlace(), m.bytes);
  // fsck.fat -n only checks; exit 0 shows the write into the reserved sectors left the file system
  // intact.
  EXPECT_EQ(testing_support::Run({"fsck.fat", "-n", m.image}).exitCode, 0);
  // The user is asked (no "no user interaction"), the card unmounted before
  // the exclusive open and mounted back at the end.
  const std::string calls = testing_support::ReadText(m.record);
  const std::string path = "ResolveDevice path=" + m.node + "\n";
  const std::string open = "OpenDevice rw auth.no_user_interaction=false flags=";
  // ResolveDevice for the node must be followed directly by a read/write OpenDevice that may ask
  // the user.
  EXPECT_NE(calls.find(path + open), std::string::npos) << calls;
  const auto unmount = calls.find("Unmount auth.no_user_interaction=false\n");
  // The first OpenDevice recorded with both O_EXCL and O_DIRECT.
  const auto exclusive = calls.find(" O_EXCL O_DIRECT\n");
  // The search starts past the Unmount line's start, so only a Mount recorded after it counts.
  const auto mount = calls.find("Mount auth.no_user_interaction=false\n", unmount + 2);
  ASSERT_NE(unmount, std::string::npos) << calls;
  // Order by position in the record: Unmount, then the exclusive open, then Mount.
  EXPECT_LT(unmount, exclusive) << calls;
  EXPECT_LT(exclusive, mount) << calls;
  EXPECT_NE(mount, std::string::npos) << calls;
}

TEST(DiskService, ARefusalIsToldAndNothingIsWritten) {
  PrivateBusMachine m;
  m.StartService({"--refuse"});
  // The reserved sectors are read before the transfer so afterwards they can be shown unchanged.
  const auto before = m.FirmwarePlace();
  m.Transfer();
  // The whole pane must match: the service's own message follows "refused access:", and nothing
  // else is reported.
  EXPECT_EQ(m.pane.all,
            "Open device hDisk \"E:\" failed : 0000000d Access violation\n"
            "Probable cause: the system's disk service refused access: Not authorized to "
            "perform operation\n"
            "Transfer of " +
                m.firmware + " FAILED!\n");
  EXPECT_EQ(m.FirmwarePlace(), before);
}

// Without udisks2 on the bus, or without a bus, the refusal of the device
// node stands as it always has.
TEST(DiskService, WithoutTheServiceTheSystemsRefusalStands) {
  for (const bool withBus : {true, false}) {
    PrivateBusMachine m;
    // For the no-bus case the address names a socket that was never created, so connecting fails.
    if (!withBus) setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + m.dir.File("none")).c_str(), 1);
    // ForDevice gives nullptr both for a bus without the UDisks2 name and for no bus at all.
    EXPECT_EQ(platform::linux_sys::DiskService::ForDevice(m.node), nullptr);
    const auto before = m.FirmwarePlace();
    m.Transfer();
    // Unlike a refusal by the service, this message names the node and the ways to get access.
    EXPECT_EQ(m.pane.all,
              "Open device hDisk \"E:\" failed : 0000000d Access violation\n"
              "Probable cause: you have no permission to write to " +
                  m.node +
                  ".\n"
                  "The program asks the desktop's disk service (udisks2), and the desktop\n"
                  "asks you; it is not available here. Install udisks2, or add your user\n"
                  "to the disk group (sudo adduser $USER disk, then log in again),\n"
                  "or run the program as root.\n"
                  "Transfer of " +
                  m.firmware + " FAILED!\n")
        << (withBus ? "a bus without udisks2" : "no bus");
    EXPECT_EQ(m.FirmwarePlace(), before);
  }
}

}  // namespace
