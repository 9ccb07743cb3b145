// The File management and Copy And Rename dialogs on real widgets and real
// folders, run through the scripted UI services.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>

#include "app/main_dialog.h"
#include "filemgmt/copy_rename.h"
#include "filemgmt/copy_rename_dialog.h"
#include "filemgmt/file_handling_dialog.h"
#include "filemgmt/progress_dialog.h"
#include "platform/files.h"
#include "platform/volume.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/fixture_drives.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace filemgmt {
namespace {

namespace fs = std::filesystem;
using datafile_testing::WriteRecorderFile;
using testing_support::ReadText;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using List = CFileHandlingList;
using Copy = FileCopyAndRename;

// Every Open fails with ENOENT and returns no volume, so no test here can reach a raw card volume.
struct NoVolumes : platform::VolumeProvider {
  std::unique_ptr<platform::RawVolume> Open(const std::string&, int& error) override {
    error = ENOENT;
    return nullptr;
  }
};

// The members are declared in dependency order: files takes drives.table, and services takes ui,
// drives.table, volumes and files, so moving a field above the ones it uses would pass members
// that are not yet constructed.
class FileManagementDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The remembered destination outlives a dialog (the copy test reads it after the dialog has
    // ended), so it is cleared to keep one test's destination from becoming the next test's
    // starting folder.
    RememberedDestination().clear();
    fs::create_directory(dir.File("rec"));
    fs::create_directory(dir.File("out"));
    // The dates come in two layouts, packed and with a space and colons, and the listing shows
    // both as one form: "100513 08:00:00" becomes "2010-05-13 08:00:00". Index i pairs a date, a
    // latitude and a name, so rec001.wav gets the second date and "4810.500 N", which the export
    // test looks for.
    const char* dates[] = {"100512213456", "100513 08:00:00", "110101120000"};
    const char* gps[] = {"4807.038 N", "4810.500 N", "5130.000 N"};
    const char* names[] = {"REC003.WAV", "rec001.wav", "Rec002.WAV"};
    for (int i = 0; i < 3; ++i) {
      WriteRecorderFile(dir.File(std::string("rec/") + names[i]),
                        {.date = dates[i], .recorderName = "R00" + std::to_string(i) + ".WAV",
                         .gpsLatitude = gps[i]});
    }
    // notes.txt is not a recording, so the listing is expected to hold three rows, not four.
    testing_support::WriteText(dir.File("rec/notes.txt"), "not listed");
  }

  // Runs the File management command with the picker answered by folder
  // (nullopt: cancelled) and acts inside the dialog.
  void RunCommand(std::optional<std::string> folder, std::function<void(List&)> act) {
    // The main dialog is built on the same services, so its folder picker and its modal run are
    // both answered by the scripted ui.
    app::CUM2400Dlg main(services);
    main.BeginModal();
    // The answers are queued before the click because the click runs the whole command
    // synchronously; they are used in order, the picker answer first and then the list dialog's
    // modal run.
    ui.QueueFile(std::move(folder));
    // A dynamic_cast to a reference throws std::bad_cast if the modal dialog is not the list, so
    // the test fails instead of acting on the wrong dialog.
    ui.QueueModal([act = std::move(act)](platform::ModalDialog& d) { act(dynamic_cast<List&>(d)); });
    main.Item<QPushButton>(app::kIdFileManagement)->click();
  }

  // The action must be queued before the click that opens Copy And Rename, since that click runs
  // the dialog at once.
  void QueueCopy(std::function<void(Copy&)> act) {
    ui.QueueModal([act = std::move(act)](platform::ModalDialog& d) { act(dynamic_cast<Copy&>(d)); });
  }

  TempDir dir;
  ScriptedUi ui;
  testing_support::FixtureDrives drives{{}};
  NoVolumes volumes;
  platform::Files files{drives.table};
  platform::Services services{ui, drives.table, volumes, files};
};

// Reads the display text of one column for every model row from top to bottom, so a comparison
// checks the row order as well as the content.
QStringList Column(List& d, int column) {
  QStringList texts;
  const auto* model = d.List()->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

// The selection is cleared first, so afterwards exactly the given rows are selected; the Rows flag
// widens each column-0 index to its whole row.
void SelectRows(List& d, std::initializer_list<int> rows) {
  d.List()->clearSelection();
  for (const int row : rows) {
    d.List()->selectionModel()->select(d.List()->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Looks the button up by the object name that res::ControlName gives the control id; the result is
// null when no such child exists.
QPushButton* Button(QWidget& d, int id) { return d.findChild<QPushButton*>(res::ControlName(id)); }

TEST_F(FileManagementDialog, ListsThePickedFolderInNameOrder) {
  bool ran = false;
  // A picked file stands for its folder.
  RunCommand(dir.File("rec/notes.txt"), [&](List& d) {
    ran = true;
    EXPECT_EQ(d.windowTitle(), "File management");
    EXPECT_EQ(d.Folder(), dir.File("rec"));
    // Names are ordered without regard to case: byte order would put REC003.WAV and Rec002.WAV
    // before rec001.wav, and the files were written as REC003, rec001, Rec002.
    EXPECT_EQ(Column(d, kColumnFileName), (QStringList{"rec001.wav", "Rec002.WAV", "REC003.WAV"}));
    // The dates follow their rows, so REC003's packed date comes last.
    EXPECT_EQ(Column(d, kColumnRecordedDate),
              (QStringList{"2010-05-13 08:00:00", "2011-01-01 12:00:00", "2010-05-12 21:34:56"}));
    EXPECT_EQ(Column(d, kColumnPath)[0], QString::fromStdString(dir.File("rec/rec001.wav")));
    const auto* header = d.List()->header();
    QStringList titles;
    for (int c = 0; c < header->count(); ++c) {
      titles << d.List()->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, (QStringList{"File name", "Recorded date", "GPS Latitude", "GPS Longitude",
                                   "Original file name", "Firmware", "Path"}));
    // The template's widths, grown with the font, and never narrower than a title.
    EXPECT_GE(header->sectionSize(kColumnPath), 400);
    for (int c = 0; c < header->count(); ++c) {
      EXPECT_GT(header->sectionSize(c), header->fontMetrics().horizontalAdvance(titles[c]));
    }
    EXPECT_FALSE(header->sectionsClickable());  // a header click changes nothing

    // Copy && Rename follows the selection.
    QPushButton* copy = Button(d, List::kIdCopyAndRename);
    EXPECT_FALSE(copy->isEnabled());
    SelectRows(d, {1});
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_EQ(d.SelectedPaths(), std::vector<std::string>{dir.File("rec/Rec002.WAV")});
    d.List()->clearSelection();
    EXPECT_FALSE(copy->isEnabled());

    // A row is selected so the screenshot shows a highlight, and events are processed after show
    // so the layout is done before grab renders it.
    SelectRows(d, {0});
    d.resize(900, 420);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(UM2400_TEST_OUTPUT_DIR "/file_management.png"));
    d.hide();
  });
  // ran shows that the queued action really ran; otherwise none of the expectations inside it
  // would have been checked.
  EXPECT_TRUE(ran);
  // Reading the folder uses exactly one wait cursor, and the depth back at 0 means each Begin was
  // matched by an End.
  EXPECT_EQ(ui.WaitCursorUses(), 1);
  EXPECT_EQ(ui.WaitCursorDepth(), 0);
}

TEST_F(FileManagementDialog, CancelledPickerListsTheRootFolder) {
  std::string folder;
  // A cancelled picker gives nullopt, and the list then falls back to the root folder.
  RunCommand(std::nullopt, [&](List& d) { folder = d.Folder(); });
  EXPECT_EQ(folder, "/");
}

TEST_F(FileManagementDialog, ResizingGrowsTheListAndKeepsTheButtonsAtTheEdges) {
  // The dialog is built directly, without the main dialog or a scripted modal run; BeginModal and
  // show give it real geometry to measure.
  List d(services, dir.File("rec"));
  d.BeginModal();
  d.show();
  const QSize size = d.size();
  auto rect = [&](int id) { return d.findChild<QWidget*>(res::ControlName(id))->geometry(); };
  const QRect list = rect(List::kIdList), copy = rect(List::kIdCopyAndRename),
              exportButton = rect(List::kIdExport), close = rect(List::kIdClose);
  // Each resize is taken from the starting size, not from the one before: grown by 120 by 80, then
  // shrunk by 50 by 30. The list stretches both ways, Copy And Rename and Export move down only,
  // and Close moves right and down.
  for (const QPoint delta : {QPoint(120, 80), QPoint(-50, -30)}) {
    d.resize(size.width() + delta.x(), size.height() + delta.y());
    EXPECT_EQ(rect(List::kIdList), list.adjusted(0, 0, delta.x(), delta.y()));
    EXPECT_EQ(rect(List::kIdCopyAndRename), copy.translated(0, delta.y()));
    EXPECT_EQ(rect(List::kIdExport), exportButton.translated(0, delta.y()));
    EXPECT_EQ(rect(List::kIdClose), close.translated(delta.x(), delta.y()));
  }
  d.hide();
}

TEST_F(FileManagementDialog, ExportWritesTheSelectedRows) {
  RunCommand(dir.File("rec"), [&](List& d) {
    // In name order, rows 0 and 2 are rec001.wav and REC003.WAV.
    SelectRows(d, {0, 2});
    ui.QueueFile(dir.File("list.txt"));
    Button(d, List::kIdExport)->click();
    // Exporting leaves the dialog open, so the second export in this action still works.
    EXPECT_FALSE(d.IsEnded());
    // With nothing selected, the second export writes every row.
    d.List()->clearSelection();
    ui.QueueFile(dir.File("all.cvs"));
    Button(d, List::kIdExport)->click();
  });
  const std::string txt = ReadText(dir.File("list.txt"));
  // Three lines are the header plus the two selected rows. The first data row starts just after
  // the first CRLF, so rec001.wav comes first, with tabs between the date and the latitude.
  EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 3);
  EXPECT_EQ(txt.find("rec001.wav\t2010-05-13 08:00:00\t4810.500 N"), txt.find("\r\n") + 2);
  EXPECT_NE(txt.find("REC003.WAV\t"), std::string::npos);
  const std::string cvs = ReadText(dir.File("all.cvs"));
  // The header and all three rows.
  EXPECT_EQ(std::count(cvs.begin(), cvs.end(), '\n'), 4);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(FileManagementDialog, CopyAndRenameCopiesTheSelectedRecordings) {
  RunCommand(dir.File("rec"), [&](List& d) {
    // Rows 0 and 2 are rec001.wav and REC003.WAV.
    SelectRows(d, {0, 2});
    QueueCopy([&](Copy& c) {
      EXPECT_EQ(c.windowTitle(), "Copy And Rename");
      // The field is read-only, so a user can change the destination only with Browse.
      auto* destination = c.Item<QLineEdit>(Copy::kIdDestination);
      EXPECT_TRUE(destination->isReadOnly());
      // It starts on the source folder: OK refuses that and stays open.
      EXPECT_EQ(destination->text().toStdString(), dir.File("rec"));
      Button(c, Copy::kIdOk)->click();
      EXPECT_FALSE(c.IsEnded());
      EXPECT_EQ(ui.MessageTexts().back(), "Destination and source the same!");

      ui.QueueFile(dir.File("out"));
      Button(c, Copy::kIdBrowse)->click();
      EXPECT_EQ(destination->text().toStdString(), dir.File("out"));
      // With the date, "A_" and "_B", rec001.wav recorded 2010-05-13 08:00:00 becomes
      // A_2010-05-13_08_00_00_rec001_B.wav: the space and colons become underscores, the suffix
      // goes before the extension, and the extension keeps its case.
      c.Item<QCheckBox>(Copy::kIdAddDate)->setChecked(true);
      c.Item<QLineEdit>(Copy::kIdPrefix)->setText("A_");
      c.Item<QLineEdit>(Copy::kIdSuffix)->setText("_B");
      c.show();
      QApplication::processEvents();
      // Each label must be at least as wide as its size hint, so no label text is clipped once the
      // dialog is shown.
      for (const QLabel* label : c.findChildren<QLabel*>()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
      }
      EXPECT_TRUE(c.grab().save(UM2400_TEST_OUTPUT_DIR "/copy_and_rename.png"));
      Button(c, Copy::kIdOk)->click();
      EXPECT_TRUE(c.IsEnded());
      EXPECT_EQ(c.Copied(), 2);
    });
    Button(d, List::kIdCopyAndRename)->click();
    // The rows stay; the button follows the selection that remains.
    EXPECT_EQ(d.Rows().size(), 3u);
    EXPECT_TRUE(Button(d, List::kIdCopyAndRename)->isEnabled());
  });
  EXPECT_TRUE(fs::exists(dir.File("out/A_2010-05-13_08_00_00_rec001_B.wav")));
  EXPECT_TRUE(fs::exists(dir.File("out/A_2010-05-12_21_34_56_REC003_B.WAV")));
  // The summary message comes after the dialog closes, with the count and the destination.
  EXPECT_EQ(ui.MessageTexts().back(), "2 files copied to " + dir.File("out"));
  EXPECT_EQ(RememberedDestination(), dir.File("out"));

  // The next dialog of this run starts on the remembered folder; a Browse
  // that is cancelled keeps what is shown as the remembered one.
  Copy next(services, {dir.File("rec/rec001.wav")}, dir.File("rec"));
  next.BeginModal();
  EXPECT_EQ(next.Item<QLineEdit>(Copy::kIdDestination)->text().toStdString(), dir.File("out"));
  // The shown text is changed to the source folder and Browse is cancelled; the shown text, not
  // the earlier remembered folder, becomes the remembered one.
  next.Item<QLineEdit>(Copy::kIdDestination)->setText(QString::fromStdString(dir.File("rec")));
  ui.QueueFile(std::nullopt);
  Button(next, Copy::kIdBrowse)->click();
  EXPECT_EQ(RememberedDestination(), dir.File("rec"));
  // Ended with Cancel, so no copy runs.
  next.EndDialog(platform::kIdCancel);
}

TEST_F(FileManagementDialog, CopyAndRenameWithoutSelectionSaysSo) {
  RunCommand(dir.File("rec"), [&](List& d) {
    // The button is forced on with no selection so that the click handler's own check is reached.
    Button(d, List::kIdCopyAndRename)->setEnabled(true);
    Button(d, List::kIdCopyAndRename)->click();
  });
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"No files selected!"});
  // Only the list dialog ran modally.
  EXPECT_EQ(ui.ModalRuns(), 1);  // no Copy And Rename dialog
}

TEST(ProgressDialog, ShowsAfterTheDelayAndCancels) {
  // With a 60 000 ms delay the first step comes too soon, so no window exists yet, and Step still
  // returns true to go on.
  ProgressDialog late(nullptr, "Files read: %1", 60'000);
  EXPECT_TRUE(late.Step(1, 0));
  EXPECT_EQ(late.Window(), nullptr);

  // With no delay the window shows on the first step, with %1 and %2 filled as 3 and 10.
  ProgressDialog progress(nullptr, "Files copied: %1 of %2", 0);
  EXPECT_TRUE(progress.Step(3, 10));
  ASSERT_NE(progress.Window(), nullptr);
  EXPECT_TRUE(progress.Window()->isVisible());
  EXPECT_EQ(progress.Window()->labelText(), "Files copied: 3 of 10");
  // After a cancel, the next Step returns false, which tells the caller to stop.
  progress.Window()->cancel();
  EXPECT_FALSE(progress.Step(4, 10));
}

}  // namespace
}  // namespace filemgmt
