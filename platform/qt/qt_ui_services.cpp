/*
 * Serves the program's message boxes, open, save and folder dialogs and its wait cursor with Qt
 * widgets, each dialog parented to the active window. Every dialog method holds a CursorLift for
 * as long as the dialog is shown. The open and save dialogs loop, showing the dialog again
 * whenever a check or prompt turns down the chosen file. Strings cross into Qt and back in the
 * local 8-bit encoding.
 */
#include "platform/qt/qt_ui_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <vector>

#include "platform/file_filter.h"

namespace platform {
namespace {

QString ToQt(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string FromQt(const QString& s) { return s.toLocal8Bit().toStdString(); }

// Null when no window is active, and the dialog then has no parent.
QWidget* Owner() { return QApplication::activeWindow(); }

// Takes the wait cursor (every override cursor) away while a message box or a
// file dialog waits for the user, and puts it back afterwards: commands show
// their questions from under the wait cursor.
class CursorLift {
 public:
  CursorLift() {
    // Qt keeps override cursors on a stack, and each restore pops one; the loop saves them from
    // the top down until none is left.
    while (const QCursor* cursor = QApplication::overrideCursor()) {
      saved_.push_back(*cursor);
      QApplication::restoreOverrideCursor();
    }
  }
  ~CursorLift() {
    // Pushing in reverse rebuilds the stack in its old order. For example, [Arrow, Wait] is saved
    // as Wait, Arrow; the restore pushes Arrow and then Wait.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) QApplication::setOverrideCursor(*it);
  }
  CursorLift(const CursorLift&) = delete;
  CursorLift& operator=(const CursorLift&) = delete;

 private:
  std::vector<QCursor> saved_;
};

QStringList NameFilters(const std::string& filter) {
  QStringList list;
  for (const auto& f : ToQtNameFilters(filter)) list << ToQt(f);
  return list;
}

void Configure(QFileDialog& dialog, const FileDialogOptions& options) {
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(NameFilters(options.filter));
  // Qt appends this suffix when the user types a name without one.
  dialog.setDefaultSuffix(ToQt(options.defaultExtension));
  if (!options.initialName.empty()) dialog.selectFile(ToQt(options.initialName));
}

}  // namespace

int QtUiServices::MessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon) {
  const CursorLift lift;
  const bool question = IsQuestion(buttons);
  if (icon == MessageIcon::Auto) icon = question ? MessageIcon::Question : MessageIcon::Warning;
  QMessageBox::Icon qicon = QMessageBox::Warning;
  switch (icon) {
    case MessageIcon::Question: qicon = QMessageBox::Question; break;
    case MessageIcon::Information: qicon = QMessageBox::Information; break;
    case MessageIcon::Error: qicon = QMessageBox::Critical; break;
    default: break;
  }
  QMessageBox::StandardButtons shown = QMessageBox::Ok;
  QMessageBox::StandardButton accept = QMessageBox::Ok;
  // OkCancel accepts on Ok. Any other question set shows Yes and No, accepting on Yes. A
  // non-question shows only Ok.
  if (buttons == MessageButtons::OkCancel) {
    shown = QMessageBox::Ok | QMessageBox::Cancel;
  } else if (question) {
    shown = QMessageBox::Yes | QMessageBox::No;
    accept = QMessageBox::Yes;
  }
  QMessageBox box(qicon, QCoreApplication::applicationName(), ToQt(text), shown, Owner());
  // With this default, pressing Enter answers No.
  if (buttons == MessageButtons::YesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
  const int answer = box.exec();
  if (!question) return kIdOk;
  // Closing the box or pressing Escape does not match accept, so it counts as a refusal.
  return answer == accept ? AcceptAnswer(buttons) : RefuseAnswer(buttons);
}

std::optional<std::string> QtUiServices::OpenFileDialog(const FileDialogOptions& options) {
  const CursorLift lift;
  QFileDialog dialog(Owner(), QObject::tr("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFile makes the dialog itself reject names that do not exist.
  dialog.setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  Configure(dialog, options);
  for (;;) {
    // Cancelling, or accepting with nothing selected, gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    if (options.createPrompt && !QFileInfo::exists(path)) {
      const auto answer = QMessageBox::question(
          Owner(), QCoreApplication::applicationName(),
          QObject::tr("%1\nThis file does not exist.\nCreate the file?").arg(path));
      // Answering No shows the same dialog again instead of returning.
      if (answer != QMessageBox::Yes) continue;
    }
    return FromQt(path);
  }
}

std::optional<std::string> QtUiServices::SaveFileDialog(const FileDialogOptions& options) {
  const CursorLift lift;
  QFileDialog dialog(Owner(), QObject::tr("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's own overwrite question stays on unless overwritePrompt is false.
  if (!options.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  Configure(dialog, options);
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    // A save-style dialog may still ask for a file that exists (the play
    // list's Add), or confirm a new name, as the open dialog does.
    if (!QFileInfo::exists(path)) {
      // The warning is followed by the dialog again, so a missing file is never returned.
      if (options.fileMustExist) {
        QMessageBox::warning(Owner(), QCoreApplication::applicationName(),
                             QObject::tr("%1\nFile not found.\nCheck the file name and try again.")
                                 .arg(path));
        continue;
      }
      if (options.createPrompt &&
          QMessageBox::question(Owner(), QCoreApplication::applicationName(),
                                QObject::tr("%1\nThis file does not exist.\nCreate the file?")
                                    .arg(path)) != QMessageBox::Yes) {
        continue;
      }
    }
    return FromQt(path);
  }
}

std::optional<std::string> QtUiServices::PickFolder(const std::string& title,
                                                    const std::string& initialFolder) {
  const CursorLift lift;
  const QString folder =
      QFileDialog::getExistingDirectory(Owner(), ToQt(title), ToQt(initialFolder));
  // Cancelling makes Qt return an empty string.
  if (folder.isEmpty()) return std::nullopt;
  return FromQt(folder);
}

std::optional<std::string> QtUiServices::BrowseForFolder(const std::string& title) {
  // An empty initial folder leaves the starting folder to Qt.
  return PickFolder(title, {});
}

// Each call pushes one cursor and EndWaitCursor pops one, so the two must come in pairs.
void QtUiServices::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtUiServices::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace platform
