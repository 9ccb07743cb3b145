#pragma once
// Everything the program takes from the window system besides the dialogs
// themselves: message boxes, file and folder dialogs, the documents folder,
// modal runs and the wait cursor. The GUI, the CLI and the tests each bring
// their own implementation; command flows only ever see this interface.

#include <optional>
#include <string>

namespace platform {

// Dialog and message box results, with the values the recorder's
// documentation and our dialog templates use as control ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// YesNoDefaultNo: for questions whose Yes destroys data (writes over a file,
// a file system or a card): Enter and Escape both answer No.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoDefaultNo };

// Every box but a plain OK asks the user to choose.
inline bool IsQuestion(MessageButtons buttons) { return buttons != MessageButtons::Ok; }
// The answers of a question's two buttons: go on (OK, Yes) or not.
inline int AcceptAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::OkCancel ? kIdOk : kIdYes;
}
inline int RefuseAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::OkCancel ? kIdCancel : kIdNo;
}

// Auto: warning icon on OK-only boxes, question icon on Yes/No boxes.
enum class MessageIcon { Auto, Warning, Question, Information, Error };

struct FileDialogOptions {
  std::string defaultExtension;  // without the dot, such as "WAV"
  std::string initialName;       // proposed file name (or path), may be empty
  std::string filter;            // "Desc|*.x|Desc 2|*.*||"
  bool fileMustExist = false;
  bool createPrompt = false;     // ask before a file that does not exist is created
  bool overwritePrompt = false;  // save dialogs: ask before an existing file is replaced
  bool hideReadOnly = false;
};

// A dialog that can be run modally. Dialog classes implement it; UI services
// run it, so that tests can act inside the modal run.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;

  // Initialises the dialog (its OnInitDialog). Returns false when the dialog
  // ended during initialisation; ModalResult() then tells how.
  virtual bool BeginModal() = 0;
  // Runs the dialog's own event loop after BeginModal() and returns its result.
  virtual int ExecModal() = 0;
  virtual bool IsEnded() const = 0;
  virtual void EndDialog(int result) = 0;
  virtual int ModalResult() const = 0;
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  // Modal message box, captioned with the program's name. Returns kIdOk,
  // kIdYes or kIdNo.
  virtual int MessageBox(const std::string& text,
                         MessageButtons buttons = MessageButtons::Ok,
                         MessageIcon icon = MessageIcon::Auto) = 0;

  // Empty when the user cancelled. Paths are native paths.
  virtual std::optional<std::string> OpenFileDialog(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFileDialog(const FileDialogOptions& options) = 0;
  // The modern folder picker, starting in initialFolder when it is not empty.
  virtual std::optional<std::string> PickFolder(const std::string& title,
                                                const std::string& initialFolder) = 0;
  // The classic folder browser.
  virtual std::optional<std::string> BrowseForFolder(const std::string& title) = 0;

  // Runs a dialog modally and returns its result (kIdOk, kIdCancel, ...).
  virtual int RunModal(ModalDialog& dialog) = 0;

  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
};

// Shows the wait cursor for the lifetime of the guard.
class WaitCursor {
 public:
  explicit WaitCursor(UiServices& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
  ~WaitCursor() { ui_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  UiServices& ui_;
};

// Runs a dialog with the default modal loop: initialise, then run it unless it
// ended during initialisation. Real UI services use this.
inline int RunDialogModally(ModalDialog& dialog) {
  if (!dialog.BeginModal()) return dialog.ModalResult();
  return dialog.ExecModal();
}

}  // namespace platform
