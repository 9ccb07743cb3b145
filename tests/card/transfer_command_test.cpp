// The Transfer command as the main window and the CLI run it: the card
// checks, the file dialog, the wait cursor, the overlap question and the CLI's
// exit status.

#include "card/transfer_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_context.h"
#include "platform/console_ui.h"
#include "tests/card/card_test_support.h"
#include "tests/support/scripted_ui.h"

namespace {

using testing_support::CardImageOptions;
using testing_support::VolumeOp;

// Records the wait cursor's state whenever a message box shows, and the order
// of the pane's calls.
class WatchingUi : public testing_support::ScriptedUi {
 public:
  // Records the wait cursor's depth at the moment each message box opens, then answers as
  // ScriptedUi does.
  int MessageBox(const std::string& text, platform::MessageButtons buttons,
                 platform::MessageIcon icon) override {
    waitDepthAtMessages.push_back(WaitCursorDepth());
    return ScriptedUi::MessageBox(text, buttons, icon);
  }
  std::vector<int> waitDepthAtMessages;
};

class Pane : public testing_support::StatusRecorder {
 public:
  // Notes how many lines were appended before the selection was deleted, and counts the deletions.
  void DeleteSelection() override {
    deletedBefore = appends.size();
    ++deletions;
  }
  int deletions = 0;
  // Starts at 99 so that a test expecting 0 fails when DeleteSelection is never called.
  std::size_t deletedBefore = 99;
};

// Drive Z: holds the card image, attached as --card attaches it.
struct Machine {
  card_test::TestCard card;
  std::string firmware = card.dir.File("fw.UM2400");
  std::vector<std::uint8_t> bytes = card_test::PatternBytes(3000, 9);

  // Builds the card image with the given mkfs arguments and writes the firmware file into the
  // card's directory.
  explicit Machine(const CardImageOptions& options, const std::vector<std::string>& mkfsArgs = {}) {
    EXPECT_TRUE(card.Make(options, mkfsArgs));
    card_test::WriteFile(firmware, bytes);
  }
  platform::Services Services(platform::UiServices& ui) {
    return {ui, *card.drives, card.volumes, *card.files};
  }
  // 3000 bytes take three 1024-byte blocks; only the first 3000 bytes from card sector 4096 are
  // compared.
  bool FirmwareOnCard() const { return card.ReadAt(2097152, 3000) == bytes; }
};

// Partition at 63 and default reserved area: three blocks cover card sectors 4096 to 4101, inside
// the FAT32 file system, so the transfer asks first.
const CardImageOptions kOverlapping{64, 63, 32, 1, 2, ""};
// No partition offset; with kRoomForFirmware the card gets 4700 reserved sectors, the firmware
// place lies in the reserved area and no question is asked.
const CardImageOptions kRoomy{64, 0, 32, 1, 2, "KALVIRON"};
const std::vector<std::string> kRoomForFirmware = {"-R", "4700"};

class TransferCommand : public card_test::QuietStdout {};

TEST_F(TransferCommand, WritesTheChosenImageUnderTheWaitCursor) {
  Machine m(kRoomy, kRoomForFirmware);
  WatchingUi ui;
  Pane pane;
  platform::Services services = m.Services(ui);
  ui.QueueFile(m.firmware);
  // The last argument is the card list's text: the drive root, the volume label and the
  // file-system type.
  card::TransferCommand(services, pane, "Z:\\ KALVIRON FAT32");

  ASSERT_EQ(ui.FileDialogs().size(), 1u);
  const auto& dialog = ui.FileDialogs()[0];
  EXPECT_FALSE(dialog.save);
  EXPECT_EQ(dialog.options.defaultExtension, "UM2400");
  EXPECT_EQ(dialog.options.initialName, "");
  EXPECT_EQ(dialog.options.filter,
            "UM2400 Program Files (*.UM2400)|*.UM2400|All Files (*.*)|*.*||");
  EXPECT_TRUE(dialog.options.fileMustExist);
  EXPECT_EQ(ui.WaitCursorUses(), 1);
  EXPECT_EQ(ui.WaitCursorDepth(), 0);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(pane.deletions, 1);
  EXPECT_EQ(pane.deletedBefore, 0u) << "the selection goes before anything is appended";
  // The volume is opened by its Windows device path for drive Z, \\.\Z:.
  EXPECT_EQ(m.card.volumes.LastDevicePath(), "\\\\.\\Z:");
  EXPECT_EQ(pane.all, "Reserved sectors 4700\nVolume id:      KALVIRON   \nTransfer of " +
                          m.firmware + " started.\nTransfer of " + m.firmware +
                          " performed without errors.\n");
  EXPECT_TRUE(m.FirmwareOnCard());
}

TEST_F(TransferCommand, CardChecksAndCancelLeaveCardAndPaneAlone) {
  // FAT field 16 makes a FAT16 volume, which the command refuses.
  const CardImageOptions fat16{64, 0, 16, 4, 2, ""};
  struct Case {
    const char* cardListText;
    CardImageOptions options;
    bool queueFile;
    std::vector<std::string> messages;
    std::size_t dialogs;
  } cases[] = {
      {"", kRoomy, true, {"No device selected!"}, 0},
      {"Z:\\  FAT", fat16, true, {"Memory card must have a filesystem of type FAT32!"}, 0},
      {"Q:\\  FAT32", kRoomy, true, {"Memory card must have a filesystem of type FAT32!"}, 0},
      {"Z:\\ KALVIRON FAT32", kRoomy, false, {}, 1},  // the file dialog is cancelled
  };
  // Each case gets its own machine and UI, so counts and calls never carry over between cases.
  for (const auto& c : cases) {
    Machine m(c.options);
    WatchingUi ui;
    Pane pane;
    platform::Services services = m.Services(ui);
    if (c.queueFile) ui.QueueFile(m.firmware);
    card::TransferCommand(services, pane, c.cardListText);
    EXPECT_EQ(ui.MessageTexts(), c.messages) << c.cardListText;
    EXPECT_EQ(ui.FileDialogs().size(), c.dialogs);
    EXPECT_EQ(pane.all, "");
    // No volume call means each refusal and the cancelled dialog stop before the card is opened.
    EXPECT_TRUE(m.card.volumes.Calls().empty());
    EXPECT_EQ(ui.WaitCursorUses(), 0);
    EXPECT_FALSE(m.FirmwareOnCard());
  }
}

TEST_F(TransferCommand, AsksBeforeOverwritingTheFileSystem) {
  // Both answers start from a fresh card whose firmware place lies inside the file system.
  for (const bool yes : {true, false}) {
    Machine m(kOverlapping);
    WatchingUi ui;
    Pane pane;
    platform::Services services = m.Services(ui);
    ui.QueueFile(m.firmware);
    if (yes) ui.QueueAnswer(platform::kIdYes);  // no answer counts as No
    card::TransferCommand(services, pane, "Z:\\  FAT32");

    ASSERT_EQ(ui.Messages().size(), 1u);
    // Yes writes over the file system: Enter and Escape answer No.
    EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(ui.Messages()[0].icon, platform::MessageIcon::Warning);
    EXPECT_NE(ui.Messages()[0].text.find("card sectors 4096 to 4101 of the card in Z:"),
              std::string::npos);
    // Asked from under the wait cursor; the UI services lift it while the
    // question shows (see the Qt UI services' test).
    EXPECT_EQ(ui.waitDepthAtMessages, std::vector<int>{1});
    // The wait cursor is back to depth 0 whichever answer was given.
    EXPECT_EQ(ui.WaitCursorDepth(), 0);
    EXPECT_EQ(m.FirmwareOnCard(), yes);
    // The last line tells which answer was given: the write report after Yes, the cancel line
    // after No.
    EXPECT_EQ(pane.appends.back(),
              yes ? "Transfer of " + m.firmware + " performed without errors.\n"
                  : "Transfer of " + m.firmware + " cancelled: nothing was written.\n");
  }
}

// The firmware command of the CLI, run in-process on the same machine.
struct CliRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs cli::CmdFirmware in-process with a console UI that answers the question as answer says, and
// returns its exit code with everything written to out and err.
CliRun RunCli(Machine& m, const std::vector<std::string>& args,
              platform::ConsoleUi::Answer answer = platform::ConsoleUi::Answer::Ask) {
  std::istringstream in;
  std::ostringstream out, err;
  platform::ConsoleUi ui(answer, in, err, false);
  platform::Services services = m.Services(ui);
  cli::StdoutStatus status(out);
  cli::Context ctx{services, ui, status, out, err};
  const int code = cli::CmdFirmware(ctx, args);
  return {code, out.str(), err.str()};
}

TEST_F(TransferCommand, CliExitStatus) {
  using Answer = platform::ConsoleUi::Answer;
  struct Case {
    const char* name;
    CardImageOptions options;
    bool roomForFirmware;
    std::vector<std::string> args;  // FW stands for the firmware file
    Answer answer;
    int exitCode;
    bool written;
  } cases[] = {
      {"written", kRoomy, true, {"Z:", "FW"}, Answer::Ask, 0, true},
      {"root path", kRoomy, true, {"z:\\", "FW"}, Answer::Ask, 0, true},
      {"overlap, --yes", kOverlapping, false, {"Z:", "FW"}, Answer::Yes, 0, true},
      {"overlap, --no", kOverlapping, false, {"Z:", "FW"}, Answer::No, 1, false},
      {"overlap, not asked", kOverlapping, false, {"Z:", "FW"}, Answer::Ask, 1, false},
      {"no such image", kRoomy, true, {"Z:", "missing.UM2400"}, Answer::Ask, 1, false},
      {"unknown drive", kRoomy, true, {"Q:", "FW"}, Answer::Ask, 1, false},
      {"no drive", kRoomy, true, {"FW"}, Answer::Ask, 2, false},
      {"not a drive", kRoomy, true, {"ZZ", "FW"}, Answer::Ask, 2, false},
      {"too many", kRoomy, true, {"Z:", "FW", "FW"}, Answer::Ask, 2, false},
  };
  // Exit codes: 0 written, 1 refused, cancelled or failed, 2 a usage error; the drive also accepts
  // a lower-case root path.
  for (const auto& c : cases) {
    Machine m(c.options, c.roomForFirmware ? kRoomForFirmware : std::vector<std::string>{});
    std::vector<std::string> args = c.args;
    for (auto& a : args) {
      // FW becomes this machine's firmware path, known only once the card directory exists.
      if (a == "FW") a = m.firmware;
    }
    const CliRun run = RunCli(m, args, c.answer);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
    EXPECT_EQ(m.FirmwareOnCard(), c.written) << c.name;
    if (c.exitCode == 0) {
      EXPECT_NE(run.out.find("Transfer of " + m.firmware + " performed without errors.\n"),
                std::string::npos);
    }
    // Usage errors print the usage text on stderr.
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("usage:"), std::string::npos) << c.name;
    }
  }
}

TEST_F(TransferCommand, CliFailureLinesGoToStdout) {
  Machine m(kRoomy, kRoomForFirmware);
  // The second write fails with EIO before any byte of it is done.
  m.card.volumes.FailAt(VolumeOp::Write, 2, EIO);
  const CliRun run = RunCli(m, {"Z:", m.firmware});
  EXPECT_EQ(run.exitCode, 1);
  // The failed block starts at 1024, the second block's offset, shown again in hex as 400; the
  // failure report goes to stdout, not stderr.
  EXPECT_NE(run.out.find("Write failed at 1024, (400): 0x00000005\nTransfer of " + m.firmware +
                         " FAILED!\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
