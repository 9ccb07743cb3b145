// The Format command in the main window: command 3 sent to the dialog (no
// control issues it), the question as the GUI shows it (No is its default:
// Enter erases nothing), the pane after a Format, and the progress box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/main_dialog.h"
#include "platform/qt/qt_ui_services.h"
#include "tests/card/card_test_support.h"
#include "tests/support/scripted_ui.h"

namespace {

using app::CUM2400Dlg;

class FormatButton : public card_test::QuietStdout {
 protected:
  // Open fails only itself on a fatal assertion, so a test goes on with whatever was built before
  // the failure. It picks the Z: entry so that later commands act on that card.
  void Open(platform::UiServices& ui) {
    ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
    services = std::make_unique<platform::Services>(
        platform::Services{ui, *card.drives, card.volumes, *card.files});
    dialog = std::make_unique<CUM2400Dlg>(*services);
    dialog->BeginModal();
    auto* list = dialog->Item<QComboBox>(app::kIdCardList);
    // MatchStartsWith finds the entry whatever follows the drive in its text, such as the label
    // and the file system.
    const int index = list->findText("Z:\\", Qt::MatchStartsWith);
    ASSERT_GE(index, 0);
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to run the dialog's
    // selection handler.
    emit list->activated(index);
  }
  QTextEdit* Pane() { return dialog->Item<QTextEdit>(app::kIdStatusPane); }

  card_test::TestCard card;
  std::unique_ptr<platform::Services> services;
  // Members are destroyed in reverse order: the dialog goes first, then the services it was built
  // over, then the card image.
  std::unique_ptr<CUM2400Dlg> dialog;
};

TEST_F(FormatButton, CommandThreeFormatsAndPreparesTheSelectedCard) {
  testing_support::ScriptedUi ui;
  Open(ui);
  // No child carries the command's id, and no push button is labelled Format, so command 3 is
  // reached only through SendCommand.
  EXPECT_EQ(dialog->findChild<QWidget*>("3"), nullptr);
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    EXPECT_EQ(button->text().contains("Format", Qt::CaseInsensitive), false);
  }
  // Earlier text is put in the pane so that the check below, which expects the output to start
  // with the format lines, proves the pane was cleared.
  Pane()->setPlainText("Earlier line\n");
  // The scripted UI answers the single question with this queued Yes.
  ui.QueueAnswer(platform::kIdYes);
  dialog->SendCommand(app::kIdFormat);

  ASSERT_EQ(ui.Messages().size(), 1u);
  const std::string entry = dialog->CardListText();
  EXPECT_EQ(ui.Messages()[0].text,
            "Format of " + entry + " will erase all data on it!\r\n Start format?");
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNoDefaultNo);
  EXPECT_EQ(ui.WaitCursorUses(), 1);
  // A depth of zero after one use means the wait cursor was restored before the command returned.
  EXPECT_EQ(ui.WaitCursorDepth(), 0);
  const QString text = Pane()->toPlainText();
  EXPECT_TRUE(text.startsWith("\nFormating Z: \nVolume id:      KALVIRON\n"
                              "Formating Z: performed without errors.\n"
                              "\nPreparing device: Z:\n"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("Preparing Z: performed without errors.\n")) << text.toStdString();
  EXPECT_EQ(dialog->Pane().ProgressBox(), nullptr);

  QDir().mkpath(UM2400_SCREENSHOTS);
  EXPECT_TRUE(dialog->grab().save(UM2400_SCREENSHOTS "/main-dialog-format.png"));
}

// The real message box: its text, No as the default button, and Enter
// answering No, so that nothing is written.
TEST_F(FormatButton, EnterOnTheQuestionAnswersNo) {
  platform::QtUiServices ui;
  Open(ui);
  dialog->show();
  QString shown;
  bool defaultIsNo = false;
  // A zero timer fires inside the modal box's own event loop, while SendCommand is still blocked
  // on the question. An assertion here ends only the lambda.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    QDir().mkpath(UM2400_SCREENSHOTS);
    EXPECT_TRUE(box->grab().save(UM2400_SCREENSHOTS "/format-question.png"));
    QTest::keyClick(box, Qt::Key_Return);
  });
  dialog->SendCommand(app::kIdFormat);
  EXPECT_EQ(shown.toStdString(), "Format of " + dialog->CardListText() +
                                     " will erase all data on it!\r\n Start format?");
  EXPECT_TRUE(defaultIsNo);
  // No call to the volumes at all: the card was neither opened nor written.
  EXPECT_EQ(card.volumes.Calls().size(), 0u);
  EXPECT_EQ(Pane()->toPlainText(), "");
}

// A long step shows a progress box once it has run for a moment, and the
// box goes when the command ends.
TEST_F(FormatButton, LongStepsShowTheirProgress) {
  testing_support::ScriptedUi ui;
  Open(ui);
  dialog->show();
  app::StatusPane& pane = dialog->Pane();
  // A step reported at once shows no box. The 600 ms wait pushes the second report past the delay
  // before the box appears.
  pane.Progress("Clearing the first FAT", 0, 100);
  EXPECT_EQ(pane.ProgressBox(), nullptr) << "quick steps show nothing";
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  pane.Progress("Clearing the first FAT", 40, 100);
  ASSERT_NE(pane.ProgressBox(), nullptr);
  EXPECT_TRUE(pane.ProgressBox()->isVisible());
  EXPECT_EQ(pane.ProgressBox()->labelText(), "Clearing the first FAT");
  // For 40 of 100 the test expects the box's value to read 400.
  EXPECT_EQ(pane.ProgressBox()->value(), 400);
  QDir().mkpath(UM2400_SCREENSHOTS);
  EXPECT_TRUE(pane.ProgressBox()->grab().save(UM2400_SCREENSHOTS "/format-progress.png"));
  pane.EndProgress();
  EXPECT_EQ(pane.ProgressBox(), nullptr);
}

}  // namespace
