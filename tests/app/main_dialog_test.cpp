/*
 * Tests the main dialog built from its template, driving it through Qt signals and simulated
 * clicks and keys. The fixture builds fake drives, a ScriptedUi that records messages and runs
 * queued modal handlers, and a volume provider that opens nothing. It also builds the Services
 * that bundle these, then calls BeginModal so the card list is filled before each test runs.
 * Several tests save pictures of the window into a screenshots folder.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "app/main_dialog.h"
#include "platform/files.h"
#include "platform/volume.h"
#include "res/dialog_template.h"
#include "tests/support/fixture_drives.h"
#include "tests/support/scripted_ui.h"

namespace {

using app::CUM2400Dlg;
using platform::VolumeLabel;
using testing_support::FixtureDrives;
using testing_support::ScriptedUi;

// Every open fails with ENOENT, so these tests never read a card's contents.
class NoVolumes : public platform::VolumeProvider {
 public:
  std::unique_ptr<platform::RawVolume> Open(const std::string&, int& error) override {
    error = ENOENT;
    return nullptr;
  }
};

// These buttons need a selected card, and CardButtonsEnabled checks them together.
constexpr int kCardButtons[] = {app::kIdTransfer, app::kIdTransferFile, app::kIdTransferList};
constexpr const char* kFat32Message = "Memory card must have a filesystem of type FAT32!";

class MainDialogTest : public ::testing::Test {
 protected:
  // BeginModal runs OnInitDialog, which fills the controls without entering an event loop.
  MainDialogTest() { dialog.BeginModal(); }

  QComboBox* CardList() { return dialog.Item<QComboBox>(app::kIdCardList); }
  QPushButton* Button(int id) { return dialog.Item<QPushButton>(id); }
  // Returns true only when each of the three buttons matches expected, so a mix of states fails.
  bool CardButtonsEnabled(bool expected) {
    bool all = true;
    for (int id : kCardButtons) all = all && Button(id)->isEnabled() == expected;
    return all;
  }
  // As the user picks an entry in the drop-down list.
  void Select(int index) {
    CardList()->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, the signal Qt sends for a user's pick, so
    // both steps are needed to imitate the user.
    emit CardList()->activated(index);
  }

  // Members are built in declaration order. The drives, ui, volumes and files must therefore come
  // before services, and services before the dialog that keeps a reference to them.
  FixtureDrives drives{{
      {'E', platform::kDriveRemovable, VolumeLabel{"REC", "FAT32"}},
      {'F', platform::kDriveRemovable, VolumeLabel{"OLD", "FAT"}},
      {'G', platform::kDriveRemovable, VolumeLabel{"", "FAT32"}},
      {'C', platform::kDriveFixed, VolumeLabel{"SYSTEM", "NTFS"}},
  }};
  ScriptedUi ui;
  NoVolumes volumes;
  platform::Files files{drives.table};
  platform::Services services{ui, drives.table, volumes, files};
  CUM2400Dlg dialog{services};
};

TEST_F(MainDialogTest, StartsWithNothingSelectedAndTheCardButtonsDisabled) {
  EXPECT_EQ(dialog.windowTitle(), "Orvanta UM2400 Utility");
  // Three entries appear because the fixed drive C: is left out of the list.
  ASSERT_EQ(CardList()->count(), 3);
  EXPECT_EQ(CardList()->itemText(0), "E:\\ REC FAT32");
  EXPECT_EQ(CardList()->itemText(2), "G:\\  FAT32");
  // An index of -1 means nothing is current, so no FAT32 check has run yet and no message appears.
  EXPECT_EQ(CardList()->currentIndex(), -1);
  EXPECT_TRUE(CardButtonsEnabled(false));
  for (int id : {app::kIdInfo, app::kIdCleanFile, app::kIdEditFile, app::kIdNewFile,
                 app::kIdEditList, app::kIdNewList, app::kIdFileManagement, app::kIdExit,
                 app::kIdRefresh}) {
    EXPECT_TRUE(Button(id)->isEnabled()) << id;
  }
  EXPECT_FALSE(Button(app::kIdHiddenNewFile)->isEnabled());
  EXPECT_TRUE(Button(app::kIdHiddenNewFile)->isHidden());
  EXPECT_EQ(dialog.findChildren<QAbstractButton*>(res::ControlName(3)).size(), 0)
      << "the format command has no control";
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainDialogTest, SelectingCardsTestsEachForFat32) {
  // Picking the FAT32 card E: passes the check and enables the card buttons without any message.
  Select(0);  // E: FAT32
  EXPECT_TRUE(CardButtonsEnabled(true));
  EXPECT_EQ(dialog.SelectedCardDrive(), "E:");
  EXPECT_TRUE(ui.Messages().empty());

  Select(1);  // F: FAT
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kFat32Message});
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::Ok);
  // The rejected FAT card clears the selection and disables the buttons that the first pick had
  // enabled.
  EXPECT_EQ(CardList()->currentIndex(), -1);
  EXPECT_EQ(dialog.SelectedCardDrive(), "");
  EXPECT_TRUE(CardButtonsEnabled(false)) << "rejecting a second card disables the buttons";

  Select(2);  // G: FAT32 without a label
  EXPECT_TRUE(CardButtonsEnabled(true));
  // The count stays at one, because picking G: adds no message.
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(MainDialogTest, RefreshKeepsTheButtonsButClearsTheSelection) {
  Select(0);
  // Refresh clears the selection but leaves the buttons enabled. A later click therefore reaches
  // the selection check, which finds an empty entry and reports that no device is selected.
  Button(app::kIdRefresh)->click();
  EXPECT_EQ(CardList()->currentIndex(), -1);
  EXPECT_TRUE(CardButtonsEnabled(true));
  Button(app::kIdTransferList)->click();
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"No device selected!"});
}

TEST_F(MainDialogTest, RefreshShowsCardsThatCameAndWent) {
  drives.Add({'H', platform::kDriveRemovable, VolumeLabel{"NEW", "FAT32"}});
  // The first element of infos is E:, the first drive in the fixture list.
  drives.infos.erase(drives.infos.begin());  // E: was pulled out
  Button(app::kIdRefresh)->click();
  ASSERT_EQ(CardList()->count(), 3);
  // After Refresh the list is F, G, H, so index 0 is the old F: card and index 2 the new H: card.
  EXPECT_EQ(CardList()->itemText(0), "F:\\ OLD FAT");
  EXPECT_EQ(CardList()->itemText(2), "H:\\ NEW FAT32");
}

TEST_F(MainDialogTest, ACardRemovedAfterSelectionFailsTheFat32Check) {
  Select(0);
  // Clearing the volume after the pick makes the transfer's FAT32 check fail, because that check
  // reads the volume again.
  drives.volumes['E'] = std::nullopt;
  Button(app::kIdTransferList)->click();
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kFat32Message});
}

TEST_F(MainDialogTest, SystemMenuEndsWithASeparatorAndTheAboutItem) {
  const auto actions = dialog.SystemMenu()->actions();
  ASSERT_GE(actions.size(), 2);
  // The About item must come last, with the separator directly before it.
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.last()->text(), "&About UM2400...");

  QString aboutTitle;
  // The queued handler receives the About box when the dialog runs it modally. It saves a picture
  // of the box, then clicks the id 1 button to end it.
  ui.QueueModal([&](platform::ModalDialog& about) {
    auto& box = dynamic_cast<QWidget&>(about);
    aboutTitle = box.windowTitle();
    box.show();
    QDir().mkpath(UM2400_SCREENSHOTS);
    EXPECT_TRUE(box.grab().save(UM2400_SCREENSHOTS "/about-box.png"));
    dynamic_cast<QWidget&>(about).findChild<QPushButton*>(res::ControlName(1))->click();
  });
  actions.last()->trigger();
  EXPECT_EQ(ui.ModalRuns(), 1);
  EXPECT_EQ(aboutTitle, "About UM2400");
}

// Desktops keep Alt+Space for their own window menu: F1 opens the About box.
TEST_F(MainDialogTest, F1OpensTheAboutBox) {
  dialog.show();
  dialog.activateWindow();
  // Key shortcuts act only in the active window, so the test waits for activation before pressing
  // F1.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QString title;
  ui.QueueModal([&](platform::ModalDialog& about) {
    title = dynamic_cast<QWidget&>(about).windowTitle();
    // Calling EndDialog from the handler ends the About box without showing it.
    about.EndDialog(platform::kIdOk);
  });
  QTest::keyClick(&dialog, Qt::Key_F1);
  EXPECT_EQ(ui.ModalRuns(), 1);
  EXPECT_EQ(title, "About UM2400");
}

// An empty card list says why, as a hint that is no entry of the list.
TEST(MainDialogNoCard, TheEmptyListSaysSo) {
  // With no drives at all, the list stays empty and shows only the placeholder hint.
  FixtureDrives drives({});
  ScriptedUi ui;
  NoVolumes volumes;
  platform::Files files(drives.table);
  platform::Services services{ui, drives.table, volumes, files};
  CUM2400Dlg dialog(services);
  dialog.BeginModal();
  auto* list = dialog.Item<QComboBox>(app::kIdCardList);
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->placeholderText(), "No card found: insert a card and press Refresh");
  EXPECT_EQ(list->toolTip(), list->placeholderText()) << "the whole hint, where the list is narrow";
  // CardListText is empty because a placeholder is not a current entry.
  EXPECT_EQ(dialog.CardListText(), "");
  dialog.show();
  QDir().mkpath(UM2400_SCREENSHOTS);
  EXPECT_TRUE(dialog.grab().save(UM2400_SCREENSHOTS "/main-dialog-no-card.png"));

  // A card that arrives takes the hint's place.
  drives.Add({'E', platform::kDriveRemovable, VolumeLabel{"REC", "FAT32"}});
  // Refresh fills the list, and the placeholder text is cleared as soon as an entry exists.
  dialog.Item<QPushButton>(app::kIdRefresh)->click();
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->placeholderText(), "");
}

// Exit, Escape and the close box all end the program without a question.
TEST(MainDialogClosing, ExitEscapeAndCloseBoxEndTheDialog) {
  // Each way gets a fresh dialog and fresh services, so state from one way cannot carry into the
  // next.
  const std::function<void(CUM2400Dlg&)> ways[] = {
      [](CUM2400Dlg& d) { d.Item<QPushButton>(app::kIdExit)->click(); },
      [](CUM2400Dlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](CUM2400Dlg& d) { d.close(); },
  };
  for (const auto& way : ways) {
    FixtureDrives drives({});
    ScriptedUi ui;
    NoVolumes volumes;
    platform::Files files(drives.table);
    platform::Services services{ui, drives.table, volumes, files};
    CUM2400Dlg dialog(services);
    bool endedByHandler = false;
    // The handler stands in for the modal loop. It shows the dialog, ends it one way, and records
    // whether the dialog's own handler ended it.
    ui.QueueModal([&](platform::ModalDialog& d) {
      auto& main = dynamic_cast<CUM2400Dlg&>(d);
      main.show();
      way(main);
      endedByHandler = d.IsEnded();
    });
    // Every way must yield kIdCancel without asking anything, which the empty message list
    // confirms.
    EXPECT_EQ(ui.RunModal(dialog), platform::kIdCancel);
    EXPECT_TRUE(endedByHandler);
    EXPECT_TRUE(ui.Messages().empty());
  }
}

// Every control of the template is on the dialog, inside it, and wide enough
// for its text; the picture is kept in the build folder for a look.
TEST_F(MainDialogTest, EveryControlIsVisibleWithItsTextUncut) {
  dialog.show();
  const res::DialogTemplate& t = *res::GetDialogTemplate(res::kIddMainDialog);
  for (const auto& c : t.controls) {
    // Labels and group boxes have kNoId, and the hidden button is meant to stay invisible, so both
    // are skipped.
    if (c.id == res::kNoId || c.id == app::kIdHiddenNewFile) continue;
    QWidget* w = dialog.findChild<QWidget*>(res::ControlName(c.id));
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_TRUE(w->isVisible()) << c.id;
    // Both rectangles are in the dialog's coordinates, so containment means that no part of the
    // control is clipped.
    EXPECT_TRUE(dialog.rect().contains(w->geometry())) << c.id;
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
      // The button must be at least 6 pixels wider than its text, leaving room for the frame.
      EXPECT_LE(textWidth + 6, button->width()) << button->text().toStdString();
    }
  }
  for (auto* group : dialog.findChildren<QGroupBox*>()) {
    const int textWidth = group->fontMetrics().horizontalAdvance(group->title());
    // Group titles need 12 extra pixels for their inset from the left edge and the gaps on either
    // side.
    EXPECT_LE(textWidth + 12, group->width()) << group->title().toStdString();
  }
  Select(0);
  // The appended line puts text into the status pane so that the saved picture shows it.
  dialog.Pane().Append("Transfer of /home/user/firmware.UM2400 started.\n");
  QDir().mkpath(UM2400_SCREENSHOTS);
  EXPECT_TRUE(dialog.grab().save(UM2400_SCREENSHOTS "/main-dialog.png"));
}

}  // namespace
