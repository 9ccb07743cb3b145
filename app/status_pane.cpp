/*
 * Carries out the status pane's log and its progress box. Append and Clear repaint at once, so
 * lines show while a command still blocks the event loop. Progress creates the box only once a
 * command has been reporting for half a second, and updates it at most every 100 ms except for the
 * final report. EndProgress resets both timers and disposes of the box, so the next command waits
 * out the delay again.
 */
#include "app/status_pane.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/text.h"

namespace app {

namespace {

constexpr qint64 kShowAfterMs = 500;   // quick steps show no box
constexpr qint64 kUpdateEveryMs = 100;
constexpr int kProgressSteps = 1000;

}  // namespace

void StatusPane::Append(const std::string& text) {
  // Moving to the end first makes the insert follow the last line even after the user clicked
  // elsewhere.
  edit_->moveCursor(QTextCursor::End);
  edit_->insertPlainText(QString::fromUtf8(
      platform::EscapeControls(platform::DisplayText(text), /*keepLineBreaks=*/true).c_str()));
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
  edit_->repaint();
}

void StatusPane::Clear() {
  edit_->clear();
  edit_->repaint();
}

void StatusPane::DeleteSelection() {
  QTextCursor cursor = edit_->textCursor();
  if (cursor.hasSelection()) {
    cursor.removeSelectedText();
    edit_->setTextCursor(cursor);
  }
}

}  // namespace app

namespace app {

void StatusPane::Progress(const std::string& stage, std::uint64_t done, std::uint64_t total) {
  if (!running_.isValid()) running_.start();
  if (running_.elapsed() < kShowAfterMs) return;
  // A final report, with done equal to total, is never held back, so the box reaches its end.
  if (box_ && shown_.isValid() && shown_.elapsed() < kUpdateEveryMs && done < total) return;
  if (!box_) {
    QWidget* window = edit_->window();
    box_ = new QProgressDialog(window);
    box_->setWindowTitle(window->windowTitle());
    box_->setCancelButton(nullptr);  // a half-done step would leave the card unusable
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setRange(0, kProgressSteps);
    box_->setMinimumWidth(edit_->width());
  }
  box_->setLabelText(QString::fromUtf8(stage.c_str()));
  // Scaled to 1000 steps so that 64-bit counts fit the int range: 3 done of 8 gives 375. A total
  // of 0 shows a full bar.
  box_->setValue(total == 0 ? kProgressSteps
                            : static_cast<int>(done * kProgressSteps / total));
  box_->show();
  shown_.start();
  // Paint the window and the box; the user's clicks and keys wait until
  // the command has ended.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void StatusPane::EndProgress() {
  running_.invalidate();
  shown_.invalidate();
  if (box_) {
    box_->hide();
    // deleteLater frees the box once control returns to the event loop. box_ is a QPointer, so it
    // also reads null if the window deletes the box first.
    box_->deleteLater();
    box_ = nullptr;
  }
}

}  // namespace app
