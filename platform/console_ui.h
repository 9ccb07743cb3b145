#pragma once
// UI services for the command line: message boxes go to stderr, questions are
// answered by --yes / --no or on the terminal, and file dialogs are answered
// from the command's arguments.

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ui_services.h"

namespace platform {

class ConsoleUi : public UiServices {
 public:
  enum class Answer { Ask, Yes, No };

  ConsoleUi(Answer answer, std::istream& in, std::ostream& err, bool interactive);

  // The next file or folder dialog returns this path.
  void QueueAnswer(std::string path) { answers_.push_back(std::move(path)); }

  // Every message box text shown so far.
  const std::vector<std::string>& Messages() const { return messages_; }
  // True when a file dialog was refused (no answer, or a file that must
  // exist does not).
  bool DialogRefused() const { return dialogRefused_; }

  int MessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const FileDialogOptions& options) override;
  std::optional<std::string> PickFolder(const std::string& title,
                                        const std::string& initialFolder) override;
  std::optional<std::string> BrowseForFolder(const std::string& title) override;
  int RunModal(ModalDialog& dialog) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}

 private:
  std::optional<std::string> NextAnswer();
  bool Ask(const std::string& question);

  Answer answer_;
  std::istream& in_;
  std::ostream& err_;
  bool interactive_;
  std::deque<std::string> answers_;
  std::vector<std::string> messages_;
  bool dialogRefused_ = false;
};

}  // namespace platform
