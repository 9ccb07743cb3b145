// The main dialog's Transfer button on a card image: select the card, press
// the button with a firmware file chosen, read the status pane and the card.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "app/main_dialog.h"
#include "tests/card/card_test_support.h"
#include "tests/support/scripted_ui.h"

namespace {

using app::CUM2400Dlg;

// Each test builds its own card image and dialog; Open must run first, since SelectCard, Pane and
// Transfer all reach through dialog.
class TransferButton : public card_test::QuietStdout {
 protected:
  void Open(const testing_support::CardImageOptions& options,
            const std::vector<std::string>& mkfsArgs) {
    ASSERT_TRUE(card.Make(options, mkfsArgs));
    card_test::WriteFile(firmware, bytes);
    services = std::make_unique<platform::Services>(
        platform::Services{ui, *card.drives, card.volumes, *card.files});
    // dialog is built on services and declared after it, so it is destroyed first; services is
    // only built once Make has set up the card.
    dialog = std::make_unique<CUM2400Dlg>(*services);
    dialog->BeginModal();
  }
  // As the user picks the card in the drop-down list.
  void SelectCard() {
    auto* list = dialog->Item<QComboBox>(app::kIdCardList);
    const int index = list->findText("Z:\\", Qt::MatchStartsWith);
    ASSERT_GE(index, 0);
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so the
    // signal is emitted by hand to run the dialog's handler.
    emit list->activated(index);
  }
  QTextEdit* Pane() { return dialog->Item<QTextEdit>(app::kIdStatusPane); }
  QPushButton* Transfer() { return dialog->Item<QPushButton>(app::kIdTransfer); }
  // 2097152 is 4096 × 512, the byte where card sector 4096 begins.
  bool FirmwareOnCard() const { return card.ReadAt(2097152, bytes.size()) == bytes; }

  card_test::TestCard card;
  std::string firmware = card.dir.File("fw.UM2400");
  // 70000 bytes fill 69 blocks of 1024, or 138 sectors: card sectors 4096 to 4233, the range the
  // overlap question names.
  std::vector<std::uint8_t> bytes = card_test::PatternBytes(70000, 5);
  testing_support::ScriptedUi ui;
  std::unique_ptr<platform::Services> services;
  std::unique_ptr<CUM2400Dlg> dialog;
};

TEST_F(TransferButton, WritesTheFirmwareAndShowsTheLinesInThePane) {
  // 4700 reserved sectors hold sectors 4096 to 4233, so nothing is asked; the mount prints the
  // reserved count and the label padded to 11 characters.
  Open({64, 0, 32, 1, 2, "KALVIRON"}, {"-R", "4700"});
  SelectCard();
  ASSERT_TRUE(Transfer()->isEnabled());
  // Text already in the pane, with the cursor at its end, must stay ahead of the transfer's lines.
  Pane()->setPlainText("Earlier line\n");
  Pane()->moveCursor(QTextCursor::End);

  ui.QueueFile(firmware);
  Transfer()->click();

  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(ui.WaitCursorUses(), 1);
  EXPECT_EQ(ui.WaitCursorDepth(), 0);
  const QString path = QString::fromStdString(firmware);
  EXPECT_EQ(Pane()->toPlainText(),
            "Earlier line\nReserved sectors 4700\nVolume id:      KALVIRON   \nTransfer of " +
                path + " started.\nTransfer of " + path + " performed without errors.\n");
  EXPECT_TRUE(FirmwareOnCard());
  // The last line stays in view.
  EXPECT_EQ(Pane()->textCursor().position(), Pane()->toPlainText().size());

  QDir().mkpath(UM2400_SCREENSHOTS);
  EXPECT_TRUE(dialog->grab().save(UM2400_SCREENSHOTS "/main-dialog-transfer.png"));
}

TEST_F(TransferButton, AsksBeforeWritingOverTheFileSystemAndDeletesTheSelection) {
  // Partition start 63 with the default reserved area puts the firmware place inside the file
  // system, so the transfer asks first.
  Open({64, 63, 32, 1, 2, ""}, {});
  SelectCard();
  Pane()->setPlainText("keep this, drop this");
  QTextCursor selection = Pane()->textCursor();
  // Positions 10 to 20 select " drop this"; the pane deletes it before the cancel line is written,
  // leaving "keep this," followed by that line.
  selection.setPosition(10);
  selection.setPosition(20, QTextCursor::KeepAnchor);
  Pane()->setTextCursor(selection);

  ui.QueueFile(firmware);  // no answer queued: the question is answered No
  Transfer()->click();

  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNoDefaultNo);
  EXPECT_NE(ui.Messages()[0].text.find("card sectors 4096 to 4233 of the card in Z:"),
            std::string::npos);
  EXPECT_EQ(Pane()->toPlainText(),
            "keep this,"
            "Transfer of " +
                QString::fromStdString(firmware) + " cancelled: nothing was written.\n");
  EXPECT_FALSE(FirmwareOnCard());

  ui.QueueFile(firmware);
  ui.QueueAnswer(platform::kIdYes);
  Transfer()->click();
  EXPECT_TRUE(FirmwareOnCard());
  EXPECT_TRUE(Pane()->toPlainText().endsWith(" performed without errors.\n"));
}

}  // namespace
