// The profile collection dialog and the New file / Edit file commands on real
// widgets and real files, run through the scripted UI services.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "profile/profile_commands.h"
#include "profile/profile_editor_dialog.h"
#include "profile/profile_file_dialog.h"
#include "tests/profile/profile_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace profile {
namespace {

using fixtures::Named;
using fixtures::Records;
using Dialog = UM240ProfFileCls;
using Editor = UM240ProfileCls;
using testing_support::ReadBytes;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteBytes;

QListWidget* List(Dialog& d) { return d.Item<QListWidget>(Dialog::kIdList); }
QPushButton* Button(Dialog& d, int id) { return d.Item<QPushButton>(id); }
void Press(Dialog& d, int id) { Button(d, id)->click(); }

// Row texts from top to bottom.
QStringList Entries(Dialog& d) {
  QStringList names;
  for (int i = 0; i < List(d)->count(); ++i) names << List(d)->item(i)->text();
  return names;
}

// Selecting the item changes the list's selection the same way a click does, so the dialog's
// selection handling runs and the button states update.
void SelectRow(Dialog& d, int row) { List(d)->item(row)->setSelected(true); }

// Which of the five group buttons are enabled, in the order
// Add new, Add saved, Edit, Delete, Save.
std::string Enabled(Dialog& d) {
  // For example, "11000" means Add new and Add saved are on, and Edit, Delete and Save are off.
  std::string s;
  for (const int id : {Dialog::kIdAddNew, Dialog::kIdAddSaved, Dialog::kIdEdit, Dialog::kIdDelete,
                       Dialog::kIdSave}) {
    s += Button(d, id)->isEnabled() ? '1' : '0';
  }
  return s;
}

// Runs "Edit file" on path; act works inside the collection dialog.
void EditFile(ScriptedUi& ui, const std::string& path, std::function<void(Dialog&)> act) {
  // The path must be queued before the command runs, because the command asks for the file before
  // it opens the collection dialog.
  ui.QueueFile(path);
  ui.QueueModal([act = std::move(act)](platform::ModalDialog& d) { act(dynamic_cast<Dialog&>(d)); });
  EditFileCommand(ui);
}

// Queues the editor's run: set a name and save, or cancel.
void QueueEditor(ScriptedUi& ui, std::optional<std::string> name) {
  ui.QueueModal([name](platform::ModalDialog& d) {
    auto& editor = dynamic_cast<Editor&>(d);
    if (!name) return;  // left open: cancelled
    editor.Item<QLineEdit>(Editor::kIdName)->setText(QString::fromStdString(*name));
    editor.Item<QPushButton>(Editor::kIdSave)->click();
  });
}

// With no file queued, the open dialog is cancelled and the command stops before any modal dialog
// runs.
TEST(ProfileFileDialogTest, EditFileAsksForACollectionFile) {
  TempDir dir;
  ScriptedUi ui;
  EditFileCommand(ui);  // cancelled: nothing else happens
  ASSERT_EQ(ui.FileDialogs().size(), 1u);
  const auto& call = ui.FileDialogs()[0];
  EXPECT_FALSE(call.save);
  EXPECT_EQ(call.options.defaultExtension, "kvprof");
  EXPECT_EQ(call.options.initialName, "");
  // Pairs of description and pattern separated by bars, ending with a double bar.
  EXPECT_EQ(call.options.filter, "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||");
  EXPECT_TRUE(call.options.createPrompt);
  EXPECT_TRUE(call.options.hideReadOnly);
  EXPECT_EQ(ui.ModalRuns(), 0);
}

// Ten records fill the collection, so both Add buttons are off, and with nothing selected the row
// buttons are off too. Selecting a row turns on Edit, Delete and Save. Deleting frees a slot and
// clears the selection, which leaves only the Add buttons on.
TEST(ProfileFileDialogTest, TenProfilesLeaveNoRoomToAdd) {
  TempDir dir;
  std::vector<RecordingProfile> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(Named("P" + std::to_string(i)));
  const std::string path = dir.File("ten.kvprof");
  WriteBytes(path, Records(ten));
  ScriptedUi ui;
  EditFile(ui, path, [](Dialog& d) {
    EXPECT_EQ(d.windowTitle(), "UM2400 recording profile file");
    EXPECT_EQ(Entries(d).size(), 10);
    EXPECT_EQ(Enabled(d), "00000");
    SelectRow(d, 3);
    EXPECT_EQ(Enabled(d), "00111");
    Press(d, Dialog::kIdDelete);
    EXPECT_EQ(Entries(d).size(), 9);
    EXPECT_EQ(Enabled(d), "11000");
    d.grab().save(UM2400_TEST_OUTPUT_DIR "/profile_file.png");
    Press(d, Dialog::kIdCancel);
  });
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(ReadBytes(path), Records(ten));  // Cancel writes nothing
}

// Both an eleven-record file and a 33-byte file fail to load, so the dialog opens empty. Save file
// asks before replacing the file. On No the dialog stays open and the file keeps its bytes; on Yes
// the empty collection is written as a zero-length file. Only one file dialog appears, the one
// from Edit file, because Save file reuses the loaded path.
TEST(ProfileFileDialogTest, AFileOfTheWrongLengthIsReplacedOnlyAfterAsking) {
  for (const std::size_t length : {352, 33}) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(testing::Message() << length << (yes ? " yes" : " no"));
      TempDir dir;
      const std::string path = dir.File("bad.kvprof");
      const std::vector<std::uint8_t> original(length, 0x41);
      WriteBytes(path, original);
      ScriptedUi ui;
      // Nothing is queued for the No case; the question without a Yes answer counts as No here.
      if (yes) ui.QueueAnswer(platform::kIdYes);
      EditFile(ui, path, [&](Dialog& d) {
        EXPECT_TRUE(Entries(d).isEmpty());
        Press(d, Dialog::kIdSaveFile);
        EXPECT_EQ(d.IsEnded(), yes);  // No keeps the dialog open
        if (!yes) Press(d, Dialog::kIdCancel);
      });
      ASSERT_EQ(ui.Messages().size(), 2u);
      EXPECT_EQ(ui.Messages()[0].text, "Unable to read file " + path + " - wrong format!");
      EXPECT_EQ(ui.Messages()[1].text, "The file " + path +
                                           " could not be read as a profile collection.\n"
                                           "Do you want to replace it with this collection?");
      // Enter and Escape answer No.
      EXPECT_EQ(ui.Messages()[1].buttons, platform::MessageButtons::YesNoDefaultNo);
      EXPECT_EQ(ui.FileDialogs().size(), 1u);
      EXPECT_EQ(ReadBytes(path), yes ? std::vector<std::uint8_t>{} : original);
    }
  }
}

// The middle record has an empty name, so loading packs it out, and Save file writes only the two
// that remain.
TEST(ProfileFileDialogTest, EmptyNamedRecordsAreDroppedOnLoad) {
  TempDir dir;
  const std::string path = dir.File("gap.kvprof");
  WriteBytes(path, Records({Named("one", 1), Named("", 2), Named("three", 4)}));
  ScriptedUi ui;
  EditFile(ui, path, [](Dialog& d) {
    EXPECT_EQ(Entries(d), (QStringList{"one", "three"}));
    Press(d, Dialog::kIdSaveFile);
  });
  EXPECT_EQ(ReadBytes(path), Records({Named("one", 1), Named("three", 4)}));
}

// After row 0 is deleted the others move up and nothing stays selected. Save file ends the dialog
// with kIdOk and writes the two remaining records in order.
TEST(ProfileFileDialogTest, DeletingTheFirstOfThreeMovesTheOthersDown) {
  TempDir dir;
  const std::string path = dir.File("three.kvprof");
  WriteBytes(path, Records({Named("one", 1), Named("two", 2), Named("three", 4)}));
  ScriptedUi ui;
  EditFile(ui, path, [](Dialog& d) {
    SelectRow(d, 0);
    Press(d, Dialog::kIdDelete);
    EXPECT_EQ(Entries(d), (QStringList{"two", "three"}));
    EXPECT_EQ(Enabled(d), "11000");
    Press(d, Dialog::kIdSaveFile);
    EXPECT_EQ(d.ModalResult(), platform::kIdOk);
  });
  EXPECT_EQ(ReadBytes(path), Records({Named("two", 2), Named("three", 4)}));
}

// New file starts with no records and no path, so only the Add buttons are on. The first Add new
// stores a profile named "first", and the second is cancelled and adds nothing. Add saved reads a
// 64-byte single file and takes its first record only. The empty single file gets a wrong-format
// message and adds nothing. Save file must then ask for a name.
TEST(ProfileFileDialogTest, NewFileBuildsACollectionAndAsksForItsName) {
  TempDir dir;
  const std::string single = dir.File("saved.kvspro");
  WriteBytes(single, Records({Named("saved", 6), Named("ignored")}));  // 64 bytes
  const std::string bad = dir.File("bad.kvspro");
  WriteBytes(bad, {});
  const std::string target = dir.File("new.kvprof");
  ScriptedUi ui;
  ui.QueueModal([&](platform::ModalDialog& modal) {
    auto& d = dynamic_cast<Dialog&>(modal);
    EXPECT_EQ(Enabled(d), "11000");
    QueueEditor(ui, "first");
    Press(d, Dialog::kIdAddNew);
    QueueEditor(ui, std::nullopt);  // cancelled: nothing added
    Press(d, Dialog::kIdAddNew);
    ui.QueueFile(single);
    Press(d, Dialog::kIdAddSaved);
    ui.QueueFile(bad);
    Press(d, Dialog::kIdAddSaved);
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Unable to read file " + bad + " - wrong format!"});
    EXPECT_EQ(Entries(d), (QStringList{"first", "saved"}));
    ui.QueueFile(target);
    Press(d, Dialog::kIdSaveFile);
  });
  NewFileCommand(ui);
  // The editor's record is the default profile with only the name stored, so it is built the same
  // way here rather than with Named, which also sets the LED intensity.
  RecordingProfile first = MakeDefaultProfile();
  StoreProfileName(first, "first");
  EXPECT_EQ(ReadBytes(target), Records({first, Named("saved", 6)}));

  // Add saved: an existing single profile file; Save file: a name, no
  // overwrite question, no initial name for a collection without a file.
  ASSERT_EQ(ui.FileDialogs().size(), 3u);
  // Index 0 is the first Add saved and index 1 the second; index 2 is Save file.
  const auto& addSaved = ui.FileDialogs()[0];
  EXPECT_FALSE(addSaved.save);
  EXPECT_EQ(addSaved.options.defaultExtension, "kvspro");
  EXPECT_EQ(addSaved.options.filter,
            "Single Profile Files (*.kvspro)|*.kvspro|All Files (*.*)|*.*||");
  EXPECT_TRUE(addSaved.options.fileMustExist);
  const auto& saveFile = ui.FileDialogs()[2];
  EXPECT_TRUE(saveFile.save);
  EXPECT_EQ(saveFile.options.defaultExtension, "kvprof");
  EXPECT_EQ(saveFile.options.initialName, "");
  EXPECT_EQ(saveFile.options.filter, "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||");
  EXPECT_FALSE(saveFile.options.overwritePrompt);
}

// With no file queued, the Save file dialog is cancelled. The collection dialog still ends with
// kIdOk, and nothing is written or reported, so the only file dialog recorded is Save file's.
TEST(ProfileFileDialogTest, CancellingTheSaveFileDialogEndsWithoutWriting) {
  ScriptedUi ui;
  ui.QueueModal([&](platform::ModalDialog& modal) {
    auto& d = dynamic_cast<Dialog&>(modal);
    QueueEditor(ui, "first");
    Press(d, Dialog::kIdAddNew);
    Press(d, Dialog::kIdSaveFile);  // no file queued: cancelled
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.ModalResult(), platform::kIdOk);
  });
  NewFileCommand(ui);
  EXPECT_EQ(ui.FileDialogs().size(), 1u);
  EXPECT_TRUE(ui.Messages().empty());
}

// A double-click on row 1 opens the editor as Edit does. The saved name replaces that row, and the
// selection is cleared afterwards.
TEST(ProfileFileDialogTest, EditReplacesTheEntryAndLeavesItUnselected) {
  TempDir dir;
  const std::string path = dir.File("edit.kvprof");
  WriteBytes(path, Records({Named("one"), Named("two")}));
  ScriptedUi ui;
  EditFile(ui, path, [&](Dialog& d) {
    SelectRow(d, 1);
    QueueEditor(ui, "deux");
    emit List(d)->itemDoubleClicked(List(d)->item(1));
    EXPECT_EQ(Entries(d), (QStringList{"one", "deux"}));
    EXPECT_TRUE(List(d)->selectedItems().isEmpty());
    EXPECT_EQ(Enabled(d), "11111");  // not updated after Edit
    const int runs = ui.ModalRuns();
    Press(d, Dialog::kIdEdit);  // nothing selected: does nothing
    EXPECT_EQ(ui.ModalRuns(), runs);
    Press(d, Dialog::kIdSaveFile);
  });
  EXPECT_EQ(ReadBytes(path), Records({Named("one"), Named("deux")}));
}

// Save writes the selected profile alone to a file picked in a save dialog that asks before
// overwriting, and the collection dialog stays open. A failed Save reports the write error and
// does not close the dialog either.
TEST(ProfileFileDialogTest, SaveWritesTheSelectedProfileAlone) {
  TempDir dir;
  const std::string path = dir.File("c.kvprof");
  WriteBytes(path, Records({Named("one", 1), Named("two", 2)}));
  const std::string single = dir.File("two.kvspro");
  ScriptedUi ui;
  EditFile(ui, path, [&](Dialog& d) {
    SelectRow(d, 1);
    ui.QueueFile(single);
    Press(d, Dialog::kIdSave);
    EXPECT_FALSE(d.IsEnded());
    ui.QueueFile(dir.path());  // a folder cannot be written
    Press(d, Dialog::kIdSave);
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Can not write to file " + dir.path() + " !"});
    Press(d, Dialog::kIdSaveFile);  // still to the collection's own file
  });
  EXPECT_EQ(ReadBytes(single), Records({Named("two", 2)}));
  EXPECT_EQ(ReadBytes(path), Records({Named("one", 1), Named("two", 2)}));
  const auto& save = ui.FileDialogs()[1];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.options.defaultExtension, "kvspro");
  EXPECT_TRUE(save.options.overwritePrompt);
  EXPECT_EQ(ui.FileDialogs().size(), 3u);  // Edit file, Save, Save; none for Save file
}

// A failed Save file reports the error and leaves the dialog open for another try.
TEST(ProfileFileDialogTest, AFailedSaveFileKeepsTheDialogOpen) {
  TempDir dir;
  ScriptedUi ui;
  ui.QueueModal([&](platform::ModalDialog& modal) {
    auto& d = dynamic_cast<Dialog&>(modal);
    QueueEditor(ui, "first");
    Press(d, Dialog::kIdAddNew);
    ui.QueueFile("/dev/full");  // takes no bytes
    Press(d, Dialog::kIdSaveFile);
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Can not write to file /dev/full !"});
    ui.QueueFile(dir.File("ok.kvprof"));
    Press(d, Dialog::kIdSaveFile);  // asks again, offering the last name
    EXPECT_TRUE(d.IsEnded());
  });
  NewFileCommand(ui);
  EXPECT_EQ(ui.FileDialogs().back().options.initialName, "/dev/full");
  // 32 bytes is the single record made by Add new.
  EXPECT_EQ(ReadBytes(dir.File("ok.kvprof")).size(), 32u);
}

}  // namespace
}  // namespace profile
