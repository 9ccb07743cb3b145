// The play list editor and the New list / Edit list commands on real widgets
// and real files, run through the scripted UI services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <filesystem>
#include <QPushButton>

#include "app/main_dialog.h"
#include "platform/files.h"
#include "platform/volume.h"
#include "playlist/playlist_commands.h"
#include "playlist/playlist_dialog.h"
#include "tests/playlist/playlist_fixtures.h"
#include "tests/support/fixture_drives.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace playlist {
namespace {

using Dialog = UM240PlayListDlg;
using fixtures::Numbered;
using fixtures::Records;
using testing_support::ReadBytes;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Looks up the editor's list widget by its control id.
QListWidget* List(Dialog& d) { return d.Item<QListWidget>(Dialog::kIdList); }
QPushButton* Button(Dialog& d, int id) { return d.Item<QPushButton>(id); }
void Press(Dialog& d, int id) { Button(d, id)->click(); }
// Selecting a row is what enables Delete and the move buttons, as the tests below check.
void SelectRow(Dialog& d, int row) { List(d)->item(row)->setSelected(true); }

// The list's texts in display order, the order they are saved in.
QStringList Entries(Dialog& d) {
  QStringList names;
  for (int i = 0; i < List(d)->count(); ++i) names << List(d)->item(i)->text();
  return names;
}

// Which of Add, Delete, Move Up, Move Down are enabled.
std::string Enabled(Dialog& d) {
  // One character per button, in the order Add, Delete, Move Up, Move Down. For example "1110"
  // means everything but Move Down is enabled.
  std::string s;
  for (const int id : {Dialog::kIdAdd, Dialog::kIdDelete, Dialog::kIdMoveUp, Dialog::kIdMoveDown}) {
    s += Button(d, id)->isEnabled() ? '1' : '0';
  }
  return s;
}

// Presses Add with the Add dialog answered by path.
void Add(ScriptedUi& ui, Dialog& d, const std::string& path) {
  // The answer must be queued before the press, because the Add button runs its file dialog at
  // once and takes the next queued file.
  ui.QueueFile(path);
  Press(d, Dialog::kIdAdd);
}

void QueueEditor(ScriptedUi& ui, std::function<void(Dialog&)> act) {
  // Runs act on the next modal dialog shown. The reference dynamic_cast throws std::bad_cast if
  // that dialog is not the play list editor.
  ui.QueueModal([act = std::move(act)](platform::ModalDialog& d) { act(dynamic_cast<Dialog&>(d)); });
}

void NewList(ScriptedUi& ui, std::function<void(Dialog&)> act) {
  // The editor is queued before the command runs, because the command shows it modally straight
  // away.
  QueueEditor(ui, std::move(act));
  NewListCommand(ui);
}

void EditList(ScriptedUi& ui, const std::string& path, std::function<void(Dialog&)> act) {
  // Edit list first asks for a file, which takes the queued path, and then shows the editor that
  // was queued after it.
  ui.QueueFile(path);
  QueueEditor(ui, std::move(act));
  EditListCommand(ui);
}

TEST(PlayListDialog, NewListAddMoveUpAndSave) {
  TempDir dir;
  const std::string path = dir.File("night.LST");
  ScriptedUi ui;
  NewList(ui, [&](Dialog& d) {
    EXPECT_EQ(d.windowTitle(), "UM2400 Play list file");
    EXPECT_EQ(Enabled(d), "1000");
    // Each Add opens its own file dialog. Together with the save dialog that makes the four
    // dialogs counted below.
    for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) Add(ui, d, "/data/rec/" + std::string(name));
    EXPECT_EQ(Entries(d), (QStringList{"A.WAV", "B.WAV", "C.WAV"}));
    EXPECT_EQ(Enabled(d), "1000");  // nothing selected
    SelectRow(d, 2);
    // Row 2 is the last of three, so Move Down stays off.
    EXPECT_EQ(Enabled(d), "1110");
    Press(d, Dialog::kIdMoveUp);
    EXPECT_EQ(Entries(d), (QStringList{"A.WAV", "C.WAV", "B.WAV"}));
    EXPECT_EQ(List(d)->selectedItems().value(0)->text(), "C.WAV");  // still selected
    // C.WAV is now on row 1 of 3, so all four buttons are on.
    EXPECT_EQ(Enabled(d), "1111");
    Press(d, Dialog::kIdMoveUp);
    EXPECT_EQ(Enabled(d), "1101");  // first entry: no Move Up
    // Trace: A,B,C becomes A,C,B after the first Move Up, then C,A,B after the second. Move Down
    // gives A,C,B again, which is what gets saved.
    Press(d, Dialog::kIdMoveDown);
    // The dialog is shown so the buttons get their real layout. Each label must fit its button
    // with 6 pixels to spare, and each button must lie inside the dialog.
    d.show();
    for (auto* button : d.findChildren<QPushButton*>()) {
      const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
      EXPECT_LE(textWidth + 6, button->width()) << button->text().toStdString();
      EXPECT_TRUE(d.rect().contains(button->geometry())) << button->text().toStdString();
    }
    // Saves a screenshot of the editor to the test output folder.
    EXPECT_TRUE(d.grab().save(UM2400_TEST_OUTPUT_DIR "/playlist_editor.png"));
    ui.QueueFile(path);
    // The queued path answers the save dialog. Saving then ends the editor with OK and shows no
    // message.
    Press(d, Dialog::kIdSaveFile);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.ModalResult(), platform::kIdOk);
  });
  EXPECT_EQ(ReadBytes(path), Records({"A.WAV", "C.WAV", "B.WAV"}));
  EXPECT_TRUE(ui.Messages().empty());

  ASSERT_EQ(ui.FileDialogs().size(), 4u);
  const auto& add = ui.FileDialogs()[0];
  EXPECT_TRUE(add.save);  // the save-style dialog, as the recorder's software has it
  EXPECT_EQ(add.options.defaultExtension, "WAV");
  EXPECT_EQ(add.options.filter, "Profile Files (*.WAV)|*.WAV|All Files (*.*)|*.*||");
  EXPECT_TRUE(add.options.fileMustExist);
  const auto& save = ui.FileDialogs()[3];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.options.defaultExtension, "LST");
  // A new list proposes no file name.
  EXPECT_EQ(save.options.initialName, "");
  EXPECT_EQ(save.options.filter, "Play list (*.LST)|*.LST|All Files (*.*)|*.*||");
  EXPECT_TRUE(save.options.createPrompt);
  EXPECT_TRUE(save.options.hideReadOnly);
  // The save dialog itself is set not to warn about replacing a file.
  EXPECT_FALSE(save.options.overwritePrompt);
}

TEST(PlayListDialog, EmptyNewListGivesAnEmptyFileAndCancellingTheSaveDialogWritesNothing) {
  TempDir dir;
  const std::string path = dir.File("empty.LST");
  ScriptedUi ui;
  NewList(ui, [&](Dialog& d) {
    // Nothing was added, so saving writes a file of zero bytes that still exists.
    ui.QueueFile(path);
    Press(d, Dialog::kIdSaveFile);
  });
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(ReadBytes(path).empty());

  const std::string never = dir.File("never.LST");
  NewList(ui, [&](Dialog& d) {
    Add(ui, d, "/rec/A.WAV");
    // No file is queued, so the save dialog is cancelled. The editor still ends with OK, yet
    // nothing is written.
    Press(d, Dialog::kIdSaveFile);  // save dialog cancelled
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.ModalResult(), platform::kIdOk);
  });
  NewList(ui, [&](Dialog& d) {
    Add(ui, d, "/rec/A.WAV");
    // Cancel ends the editor with kIdCancel and writes nothing.
    Press(d, Dialog::kIdCancel);
    EXPECT_EQ(d.ModalResult(), platform::kIdCancel);
  });
  // Neither run created the file, and neither showed a message.
  EXPECT_FALSE(std::filesystem::exists(never));
  EXPECT_TRUE(ui.Messages().empty());
}

TEST(PlayListDialog, EditListDeletesAndSavesWithoutAskingForAName) {
  TempDir dir;
  const std::string path = dir.File("three.LST");
  // The all-zero second record is skipped when reading, so the editor shows three entries.
  WriteBytes(path, Records({"A.WAV", "", "B.WAV", "C.WAV"}));
  ScriptedUi ui;
  EditList(ui, path, [&](Dialog& d) {
    EXPECT_EQ(Entries(d), (QStringList{"A.WAV", "B.WAV", "C.WAV"}));
    SelectRow(d, 1);
    // Deleting also clears the selection, so only Add stays enabled.
    Press(d, Dialog::kIdDelete);
    EXPECT_EQ(Entries(d), (QStringList{"A.WAV", "C.WAV"}));
    EXPECT_TRUE(List(d)->selectedItems().isEmpty());
    EXPECT_EQ(Enabled(d), "1000");
    // A list opened from a file is saved back to its own path, with no save dialog.
    Press(d, Dialog::kIdSaveFile);
  });
  EXPECT_EQ(ReadBytes(path), Records({"A.WAV", "C.WAV"}));  // 32 bytes
  ASSERT_EQ(ui.FileDialogs().size(), 1u);                    // only Edit list's own
  const auto& open = ui.FileDialogs()[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.options.defaultExtension, "LST");
  EXPECT_EQ(open.options.filter, "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||");
  EXPECT_TRUE(open.options.createPrompt);
  EXPECT_TRUE(open.options.hideReadOnly);
}

TEST(PlayListDialog, EditListOfAMissingFileProposesItsName) {
  TempDir dir;
  const std::string path = dir.File("fresh.LST");
  ScriptedUi ui;
  // The file does not exist, so Edit list opens an empty new list that remembers the chosen path.
  EditList(ui, path, [&](Dialog& d) {
    Add(ui, d, "/rec/A.WAV");
    ui.QueueFile(path);
    Press(d, Dialog::kIdSaveFile);
  });
  ASSERT_EQ(ui.FileDialogs().size(), 3u);
  // Dialog 0 is Edit list's open dialog, 1 is the Add, and 2 is the save dialog, which proposes
  // the missing file's path.
  EXPECT_EQ(ui.FileDialogs()[2].options.initialName, path);
  EXPECT_EQ(ReadBytes(path), Records({"A.WAV"}));

  ScriptedUi cancelled;
  // No file is queued, so the open dialog is cancelled and the editor is never shown.
  EditListCommand(cancelled);
  EXPECT_EQ(cancelled.ModalRuns(), 0);
}

TEST(PlayListDialog, NamesThatDoNotFitARecordAreRefused) {
  TempDir dir;
  const std::string path = dir.File("long.LST");
  // A record of 16 bytes read back as its own 16 characters, nothing more.
  WriteBytes(path, Records({"ABCDEFGHIJKL.WAV", "B.WAV"}));
  ScriptedUi ui;
  EditList(ui, path, [&](Dialog& d) {
    // A 16-byte name already in the file is loaded as it is, even though Add refuses such names.
    EXPECT_EQ(Entries(d), (QStringList{"ABCDEFGHIJKL.WAV", "B.WAV"}));
    // The first name is 16 ASCII bytes. The second has 15 characters but 16 bytes, because its
    // first letter takes two bytes in UTF-8. Both are refused.
    for (const char* name : {"/rec/MNOPQRSTUVWX.WAV", "/rec/\xC3\xBC" "BCDEFGHIJK.WAV"}) {
      Add(ui, d, name);
    }
    EXPECT_EQ(Entries(d).size(), 2);  // unchanged
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[1].text,
              "The file name \xC3\xBC" "BCDEFGHIJK.WAV is too long for a play list.\n"
              "A play list keeps names of at most 15 characters (a letter such as \xC3\xBC counts "
              "as two); the name was not added.");
    // Each refusal is a message with a single OK button, and the list is left as it was.
    EXPECT_EQ(ui.Messages()[1].buttons, platform::MessageButtons::Ok);

    // Never written without its terminator: saving asks to delete it first.
    Press(d, Dialog::kIdSaveFile);
    // Saving is refused while the 16-byte loaded name is in the list. The file on disk stays as it
    // was.
    EXPECT_FALSE(d.IsEnded());
    ASSERT_EQ(ui.Messages().size(), 3u);
    EXPECT_NE(ui.Messages()[2].text.find("ABCDEFGHIJKL.WAV is too long"), std::string::npos);
    EXPECT_EQ(ReadBytes(path), Records({"ABCDEFGHIJKL.WAV", "B.WAV"}));
    SelectRow(d, 0);
    Press(d, Dialog::kIdDelete);
    // With the long name deleted, saving goes ahead and writes only B.WAV.
    Press(d, Dialog::kIdSaveFile);
    EXPECT_TRUE(d.IsEnded());
  });
  EXPECT_EQ(ReadBytes(path), Records({"B.WAV"}));
}

TEST(PlayListDialog, TheAddLimitAndTheWarningBeforeAListTooLongToReopen) {
  TempDir dir;
  const std::string path = dir.File("long.LST");
  ScriptedUi ui;
  NewList(ui, [&](Dialog& d) {
    // 999 entries reach the Add limit. With no row selected, all four buttons are then off.
    for (const auto& name : Numbered(999)) Add(ui, d, "/rec/" + name);
    EXPECT_EQ(Entries(d).size(), 999);
    EXPECT_EQ(Enabled(d), "0000");
    SelectRow(d, 998);
    // Deleting row 998 leaves 998 entries and clears the selection, so Add comes back.
    Press(d, Dialog::kIdDelete);
    EXPECT_EQ(Enabled(d), "1000");
    Add(ui, d, "/rec/LAST.WAV");

    // Only one name is queued, yet there are two presses. After No the save dialog is not shown,
    // so the queued name is still there for the press after Yes.
    ui.QueueFile(path);  // asked for after the warning
    ui.QueueAnswer(platform::kIdNo);
    Press(d, Dialog::kIdSaveFile);
    EXPECT_FALSE(d.IsEnded());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              "The play list has 999 entries.\nThis program opens play lists of at most 250 "
              "entries, so it will not be able to open this file again.\nSave it all the same?");
    // The warning offers Yes and No with No as the default, because 999 is over the 250 entries
    // the program can reopen.
    EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNoDefaultNo);

    ui.QueueAnswer(platform::kIdYes);
    Press(d, Dialog::kIdSaveFile);
    EXPECT_TRUE(d.IsEnded());
  });
  // 999 records of 16 bytes, 15984 bytes in all.
  EXPECT_EQ(ReadBytes(path).size(), 999u * 16);
}

TEST(PlayListDialog, AFileOfTheWrongLengthIsReplacedOnlyAfterAsking) {
  // 4016 bytes are 251 records, over the 250 limit, and 17 bytes are not a whole number of
  // records. Both are refused when read.
  for (const std::size_t length : {4016, 17}) {
    TempDir dir;
    const std::string path = dir.File("odd.LST");
    const std::vector<std::uint8_t> original(length, 'x');
    WriteBytes(path, original);
    ScriptedUi ui;
    EditList(ui, path, [&](Dialog& d) {
      ASSERT_EQ(ui.Messages().size(), 1u);
      // The editor still opens, with an empty list, after reporting the wrong format.
      EXPECT_EQ(ui.Messages()[0].text, "Unable to read file " + path + " - wrong format!");
      EXPECT_TRUE(Entries(d).isEmpty());
      Add(ui, d, "/rec/A.WAV");
      ui.QueueAnswer(platform::kIdNo);
      Press(d, Dialog::kIdSaveFile);
      EXPECT_FALSE(d.IsEnded());  // No keeps the file and the editor
      EXPECT_EQ(ReadBytes(path), original);
      ASSERT_EQ(ui.Messages().size(), 2u);
      EXPECT_EQ(ui.Messages()[1].text, "The file " + path +
                                           " could not be read as a play list.\n"
                                           "Do you want to replace it with this play list?");
      EXPECT_EQ(ui.Messages()[1].buttons, platform::MessageButtons::YesNoDefaultNo);
      ui.QueueAnswer(platform::kIdYes);
      Press(d, Dialog::kIdSaveFile);
      EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(ReadBytes(path), Records({"A.WAV"})) << length;
    // Only the open dialog and the Add dialog appear. The refused file's path is kept, so saving
    // does not ask for a name.
    EXPECT_EQ(ui.FileDialogs().size(), 2u);  // no name asked for
  }
}

// A name that is there but cannot be opened (here a link to nowhere; also a
// file without read rights) opens as a new list, and is not replaced unasked.
TEST(PlayListDialog, AFileThatCannotBeOpenedIsReplacedOnlyAfterAsking) {
  TempDir dir;
  const std::string path = dir.File("link.LST");
  // A symlink whose target does not exist, so opening the name fails even though the name is
  // there.
  ASSERT_EQ(symlink("nowhere.LST", path.c_str()), 0);
  ScriptedUi ui;
  EditList(ui, path, [&](Dialog& d) {
    EXPECT_TRUE(ui.Messages().empty());
    // The unopenable file shows no message and is treated as a new list.
    EXPECT_TRUE(d.Document().newFile);
    Add(ui, d, "/rec/A.WAV");
    ui.QueueFile(path);  // the proposed name, taken
    // Picking the proposed name, which is taken, brings up a Yes/No question instead of a write.
    // The editor stays open.
    Press(d, Dialog::kIdSaveFile);
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(ui.FileDialogs().back().options.initialName, path);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNoDefaultNo);
  });
  // The link is still a symlink afterwards; nothing replaced it.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

TEST(PlayListDialog, AFailedWriteKeepsTheEditorAndItsList) {
  TempDir dir;
  // The folder "gone" does not exist, so the write must fail.
  const std::string path = dir.File("gone/list.LST");
  ScriptedUi ui;
  EditList(ui, path, [&](Dialog& d) {
    Add(ui, d, "/rec/A.WAV");
    ui.QueueFile(path);
    Press(d, Dialog::kIdSaveFile);
    EXPECT_FALSE(d.IsEnded());
    // The failure is reported once. The entries and the new-file state are kept, so the user can
    // save again under another name.
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Can not write to file " + path + " !"});
    EXPECT_EQ(Entries(d), QStringList{"A.WAV"});
    EXPECT_TRUE(d.Document().newFile);
  });
}

// The main window's buttons open the editor.
TEST(PlayListDialog, MainWindowCommands) {
  // An empty drive table, and a volume provider that fails every open with ENOENT, so the main
  // window finds no card.
  testing_support::FixtureDrives drives({});
  ScriptedUi ui;
  struct NoVolumes : platform::VolumeProvider {
    std::unique_ptr<platform::RawVolume> Open(const std::string&, int& error) override {
      error = ENOENT;
      return nullptr;
    }
  } volumes;
  platform::Files files(drives.table);
  platform::Services services{ui, drives.table, volumes, files};
  app::CUM2400Dlg main(services);
  main.BeginModal();
  int editors = 0;
  // editors counts only the editor runs whose contents match, because the bool is added as 0 or 1.
  QueueEditor(ui, [&](Dialog& d) { editors += Entries(d).isEmpty(); });
  main.Item<QPushButton>(app::kIdNewList)->click();
  EXPECT_EQ(editors, 1);
  // New list opens the editor with an empty list and shows no file dialog.
  EXPECT_TRUE(ui.FileDialogs().empty());  // New list asks for no file

  TempDir dir;
  const std::string path = dir.File("one.LST");
  WriteBytes(path, Records({"A.WAV"}));
  ui.QueueFile(path);
  QueueEditor(ui, [&](Dialog& d) { editors += Entries(d) == QStringList{"A.WAV"}; });
  // Edit list takes the queued path first and then opens the editor with that file's one entry.
  main.Item<QPushButton>(app::kIdEditList)->click();
  EXPECT_EQ(editors, 2);
}

}  // namespace
}  // namespace playlist
