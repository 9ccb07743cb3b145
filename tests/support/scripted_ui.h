#pragma once
// UI services for tests: file dialogs and questions are answered from
// queues, every message box is recorded, and a test can act inside a modal
// run (fill in a dialog, press its buttons) before it returns.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_services.h"

namespace testing_support {

struct ShownMessage {
  std::string text;
  platform::MessageButtons buttons;
  platform::MessageIcon icon;
};

struct FileDialogCall {
  bool save = false;
  platform::FileDialogOptions options;
};

class ScriptedUi : public platform::UiServices {
 public:
  using ModalHandler = std::function<void(platform::ModalDialog&)>;

  // Answers, used in order. A file dialog with no queued answer is cancelled;
  // a Yes/No question with no queued answer is answered No.
  void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // Acts inside the next modal run; a dialog the handler leaves open is
  // cancelled. Without a handler a dialog is cancelled at once.
  void QueueModal(ModalHandler handler) { modals_.push_back(std::move(handler)); }

  const std::vector<ShownMessage>& Messages() const { return messages_; }
  std::vector<std::string> MessageTexts() const;
  const std::vector<FileDialogCall>& FileDialogs() const { return fileDialogs_; }
  int WaitCursorDepth() const { return waitDepth_; }
  int WaitCursorUses() const { return waitUses_; }
  int ModalRuns() const { return modalRuns_; }

  int MessageBox(const std::string& text, platform::MessageButtons buttons,
                 platform::MessageIcon icon) override;
  std::optional<std::string> OpenFileDialog(const platform::FileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const platform::FileDialogOptions& options) override;
  std::optional<std::string> PickFolder(const std::string& title,
                                        const std::string& initialFolder) override;
  std::optional<std::string> BrowseForFolder(const std::string& title) override;
  int RunModal(platform::ModalDialog& dialog) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

 private:
  std::optional<std::string> NextFile();

  std::deque<std::optional<std::string>> files_;
  std::deque<int> answers_;
  std::deque<ModalHandler> modals_;
  std::vector<ShownMessage> messages_;
  std::vector<FileDialogCall> fileDialogs_;
  int waitDepth_ = 0;
  int waitUses_ = 0;
  int modalRuns_ = 0;
};

}  // namespace testing_support
