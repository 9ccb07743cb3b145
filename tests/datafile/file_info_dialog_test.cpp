/*
 * Drives the Info command through a ScriptedUi and inspects UM240FileInfoDlg while it is modal.
 * RunInfo queues the file for the open dialog and a callback that runs inside the modal dialog, so
 * each test acts on the live dialog by control id and reads its result afterwards. The tests cover
 * the shown texts and their read-only fields, and files refused before the dialog opens. They also
 * cover the Save button writing a CR LF report of what the fields show, failed saves that keep the
 * dialog open, the ways the dialog ends, and the layout of its labels.
 */
#include "datafile/file_info_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "datafile/datafile_commands.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace datafile {
namespace {

using datafile_testing::RecorderFileSpec;
using datafile_testing::WriteRecorderFile;
using testing_support::ScriptedUi;
using testing_support::TempDir;

std::string Shown(UM240FileInfoDlg& dialog, int id) {
  return dialog.Item<QLineEdit>(id)->text().toStdString();
}

void Click(UM240FileInfoDlg& dialog, int id) { dialog.Item<QPushButton>(id)->click(); }

// Runs the Info command on path; act runs inside the dialog when it opens.
int RunInfo(ScriptedUi& ui, const std::string& path,
            std::function<void(UM240FileInfoDlg&)> act = {}) {
  ui.QueueFile(path);
  // Stays -1 when the modal dialog never runs, becomes 0 when act leaves it open, and otherwise
  // holds the result it ended with.
  int result = -1;
  ui.QueueModal([&](platform::ModalDialog& modal) {
    // A dynamic_cast to a reference throws std::bad_cast if the modal is some other dialog, which
    // fails the test.
    auto& dialog = dynamic_cast<UM240FileInfoDlg&>(modal);
    if (act) act(dialog);
    result = dialog.IsEnded() ? dialog.ModalResult() : 0;
  });
  InfoCommand(ui);
  return result;
}

TEST(FileInfoDialogTest, ShowsTheRecordersTexts) {
  TempDir dir;
  const std::string path = dir.File("REC.WAV");
  WriteRecorderFile(path, {.date = "240315123456",
                           .recorderName = "R000042.WAV",
                           .gpsTime = "081500.00",
                           .gpsLatitude = "48\xB0"
                                          "07.038 N",
                           .gpsLongitude = "11\xB0"
                                           "31.000 E"});
  ScriptedUi ui;
  RunInfo(ui, path, [&](UM240FileInfoDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Data file information");
    // The firmware text shown is the spec's default, and every field is a read-only line edit.
    EXPECT_EQ(Shown(d, kIdcPath), path);
    EXPECT_EQ(Shown(d, kIdcRecorderFileName), "R000042.WAV");
    EXPECT_EQ(Shown(d, kIdcRecordedDate), "2024-03-15 12:34:56");
    EXPECT_EQ(Shown(d, kIdcGpsTime), "081500.00");
    EXPECT_EQ(Shown(d, kIdcGpsLatitude), "48\u00B007.038 N");
    EXPECT_EQ(Shown(d, kIdcGpsLongitude), "11\u00B031.000 E");
    EXPECT_EQ(Shown(d, kIdcFirmwareVersion), "UM2400   V1.05");
    for (int id : {kIdcPath, kIdcRecorderFileName, kIdcRecordedDate, kIdcGpsTime, kIdcGpsLatitude,
                   kIdcGpsLongitude, kIdcFirmwareVersion}) {
      EXPECT_TRUE(d.Item<QLineEdit>(id)->isReadOnly()) << id;
    }
  });
  // There is exactly one modal run and one file dialog, the open one, and no message.
  EXPECT_EQ(ui.ModalRuns(), 1);
  EXPECT_TRUE(ui.Messages().empty());
  ASSERT_EQ(ui.FileDialogs().size(), 1u);
  const auto& open = ui.FileDialogs()[0].options;
  EXPECT_EQ(open.defaultExtension, "WAV");
  EXPECT_EQ(open.initialName, "");
  EXPECT_EQ(open.filter, "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||");
  EXPECT_TRUE(open.fileMustExist);
}

TEST(FileInfoDialogTest, FieldsOfShortBlocksAndColonDates) {
  // The dialog cuts the date by position: 240315 12:34:56 gives 2024-03-15, then characters 6-7 "
  // 1", 8-9 "2:" and 10-11 "34" joined by colons, which makes 2024-03-15  1:2::34. With a 176-byte
  // block an empty firmware text also blanks the date, which the same default date shows in the
  // next case.
  const struct {
    const char* what;
    RecorderFileSpec spec;
    const char* date;
    const char* firmware;
  } cases[] = {
      {"176 without firmware text", {.blockSize = 176, .firmware = ""}, "", ""},
      {"176 of a UM2400 V1", {.blockSize = 176}, "2024-03-15 12:34:56", "UM2400   V1.05"},
      {"date with colons, cut by position",
       {.date = "240315 12:34:56"},
       "2024-03-15  1:2::34",
       "UM2400   V1.05"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecorderFile(dir.File("r.wav"), c.spec);
    ScriptedUi ui;
    RunInfo(ui, dir.File("r.wav"), [&](UM240FileInfoDlg& d) {
      EXPECT_EQ(Shown(d, kIdcRecordedDate), c.date);
      EXPECT_EQ(Shown(d, kIdcFirmwareVersion), c.firmware);
      EXPECT_EQ(Shown(d, kIdcRecorderFileName), "R001.WAV");
    });
    EXPECT_TRUE(ui.Messages().empty());
  }
}

TEST(FileInfoDialogTest, RefusedFilesEndTheDialogAtOnce) {
  TempDir dir;
  WriteRecorderFile(dir.File("um120.wav"), {.blockSize = 244, .firmware = "UM120 V3"});
  WriteRecorderFile(dir.File("bad.wav"), {.riffTag = "RIFX"});
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.File("missing.wav"), "Unable to read file '" + dir.File("missing.wav") + "'!"},
      {dir.File("um120.wav"),
       "File '" + dir.File("um120.wav") + "' has NOT the format of a UM2400 data file!"},
      {dir.File("bad.wav"),
       "File '" + dir.File("bad.wav") + "' has NOT the format of a UM2400 data file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ScriptedUi ui;
    bool acted = false;
    RunInfo(ui, c.path, [&](UM240FileInfoDlg&) { acted = true; });
    EXPECT_FALSE(acted);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, c.message);
    EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(ui.Messages()[0].icon, platform::MessageIcon::Auto);
  }

  ScriptedUi ui;
  // No file is queued, so the open dialog is cancelled and no modal runs.
  InfoCommand(ui);  // the open dialog cancelled
  EXPECT_EQ(ui.ModalRuns(), 0);
}

TEST(FileInfoDialogTest, SaveWritesTheReportOfWhatIsShown) {
  TempDir dir;
  const std::string path = dir.File("REC.WAV");
  WriteRecorderFile(path, {.gpsLatitude = "48\xB0"
                                          "07.038 N"});
  ScriptedUi ui;
  const std::string report = dir.File("report.txt");
  const int result = RunInfo(ui, path, [&](UM240FileInfoDlg& d) {
    // The report takes the texts as the fields show them.
    d.Item<QLineEdit>(kIdcGpsTime)->setText("");
    ui.QueueFile(report);
    Click(d, kIdSave);
    EXPECT_FALSE(d.IsEnded());
    Click(d, kIdClose);
  });
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_TRUE(ui.Messages().empty());
  // The seven labelled lines end in CR LF, with an empty line before and after them.
  EXPECT_EQ(testing_support::ReadText(report),
            "\r\n"
            "File name:          " +
                path +
                "\r\n"
                "UM2400 File name:   R001.WAV\r\n"
                "UM2400 Date:        2024-03-15 12:34:56\r\n"
                "GPS Time:           \r\n"
                "GPS Latitude:       48\u00B007.038 N\r\n"
                "GPS Longitude:      01131.000,E\r\n"
                "Firmware:           UM2400   V1.05\r\n"
                "\r\n");

  ASSERT_EQ(ui.FileDialogs().size(), 2u);
  const auto& save = ui.FileDialogs()[1];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.options.defaultExtension, "txt");
  // The proposed report name lies in the source's folder, so REC.WAV gives REC.txt.
  EXPECT_EQ(save.options.initialName, dir.File("REC.txt"));
  EXPECT_EQ(save.options.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
  EXPECT_TRUE(save.options.overwritePrompt);
  EXPECT_TRUE(save.options.hideReadOnly);
}

TEST(FileInfoDialogTest, ProposedReportNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/rec/REC.WAV", "REC.txt"}, {"/rec/name", "name.txt"}, {"/rec.d/name", "name.txt"},
      {"/rec/a.b.wav", "a.b.txt"}, {"REC.WAV", "REC.txt"},
  };
  // The last extension of the file name becomes .txt, or .txt is appended; a dot in a folder name
  // does not count.
  for (const auto& [path, proposed] : cases) EXPECT_EQ(ProposedReportName(path), proposed) << path;

  TempDir dir;
  WriteRecorderFile(dir.File("name"), {});
  ScriptedUi ui;
  // Save with nothing queued cancels the save dialog but still records the name it proposed.
  RunInfo(ui, dir.File("name"), [](UM240FileInfoDlg& d) { Click(d, kIdSave); });
  ASSERT_EQ(ui.FileDialogs().size(), 2u);
  EXPECT_EQ(ui.FileDialogs()[1].options.initialName, dir.File("name.txt"));
}

TEST(FileInfoDialogTest, SaveFailuresKeepTheDialogOpen) {
  TempDir dir;
  WriteRecorderFile(dir.File("REC.WAV"), {});
  ScriptedUi ui;
  RunInfo(ui, dir.File("REC.WAV"), [&](UM240FileInfoDlg& d) {
    // Three answers are queued for the three Save clicks and taken in order.
    ui.QueueFile(std::nullopt);                 // Save cancelled
    ui.QueueFile(dir.File("none/report.txt"));  // a folder that does not exist
    ui.QueueFile(std::string("/dev/full"));     // nothing can be written
    for (int i = 0; i < 3; ++i) {
      Click(d, kIdSave);
      EXPECT_FALSE(d.IsEnded());
    }
  });
  // The cancelled save shows no message, so only two texts are recorded, and no report file
  // appears beside REC.WAV.
  EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{
                                   "Unable to create file '" + dir.File("none/report.txt") + "'!",
                                   "Error while writing file '/dev/full' !"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileInfoDialogTest, EnterEscapeAndTheCloseBoxEndTheDialog) {
  TempDir dir;
  WriteRecorderFile(dir.File("REC.WAV"), {});
  const std::pair<const char*, std::function<void(UM240FileInfoDlg&)>> ways[] = {
      {"Enter", [](UM240FileInfoDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }},
      {"Escape", [](UM240FileInfoDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](UM240FileInfoDlg& d) { d.close(); }},
  };
  for (const auto& [what, act] : ways) {
    SCOPED_TRACE(what);
    ScriptedUi ui;
    const int result = RunInfo(ui, dir.File("REC.WAV"), [&](UM240FileInfoDlg& d) {
      // The dialog is shown first so that the key clicks and close reach a visible window.
      d.show();
      act(d);
    });
    // Enter ends the dialog like Close with kIdOk, while Escape and the close box give kIdCancel.
    EXPECT_EQ(result, std::string(what) == "Enter" ? platform::kIdOk : platform::kIdCancel);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ui.FileDialogs().size(), 1u);  // Escape is not Save, although Save has id 2
  }
}

TEST(FileInfoDialogTest, RendersTidily) {
  TempDir dir;
  // Long firmware, latitude and longitude texts stress the layout. Each label must be at least as
  // wide as it asks to be, the labels must read in a fixed order, and a screenshot is saved to the
  // working folder.
  WriteRecorderFile(dir.File("R000042.WAV"), {.firmware = "UM2400   V1.05 build 2024-02-01",
                                              .date = "240315123456",
                                              .recorderName = "R000042.WAV",
                                              .gpsTime = "081500.00",
                                              .gpsLatitude = "48\xB0"
                                                             "07.0382 N",
                                              .gpsLongitude = "011\xB0"
                                                              "31.0004 E"});
  ScriptedUi ui;
  RunInfo(ui, dir.File("R000042.WAV"), [](UM240FileInfoDlg& d) {
    d.show();
    // Processing events lets the layout give the labels their final sizes before they are
    // measured.
    QApplication::processEvents();
    // Every label shows its whole text.
    for (auto* label : d.findChildren<QLabel*>()) {
      EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    }
    QStringList labels;
    for (auto* label : d.findChildren<QLabel*>()) labels << label->text();
    EXPECT_EQ(labels, QStringList({"UM2400 File name", "UM2400 Date & time", "GPS Latitude",
                                   "GPS Time", "GPS Longitude", "Firmware version"}));
    const QString png = QDir::current().absoluteFilePath("file_info_dialog.png");
    EXPECT_TRUE(d.grab().save(png));
  });
}

}  // namespace
}  // namespace datafile
