#include "app/status_pane.h"

#include <QTextCursor>
#include <QTextEdit>

#include "platform/text.h"

namespace app {

void StatusPane::Append(const std::string& text) {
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
