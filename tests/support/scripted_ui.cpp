/*
 * Each call records what was asked, then replies from a queue. File, save and folder dialogs all
 * draw from one shared path queue through NextFile, so QueueFile calls must follow the order in
 * which the code under test opens any of them. Folder pickers are not recorded in FileDialogs.
 * Ok-only message boxes return kIdOk without using a queued answer; other boxes use the answer
 * queue.
 */
#include "tests/support/scripted_ui.h"

namespace testing_support {

using platform::MessageButtons;

std::vector<std::string> ScriptedUi::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& m : messages_) texts.push_back(m.text);
  return texts;
}

int ScriptedUi::MessageBox(const std::string& text, MessageButtons buttons,
                           platform::MessageIcon icon) {
  messages_.push_back({text, buttons, icon});
  if (buttons == MessageButtons::Ok) return platform::kIdOk;
  if (answers_.empty()) return platform::RefuseAnswer(buttons);
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedUi::NextFile() {
  if (files_.empty()) return std::nullopt;
  auto path = std::move(files_.front());
  files_.pop_front();
  return path;
}

std::optional<std::string> ScriptedUi::OpenFileDialog(const platform::FileDialogOptions& options) {
  fileDialogs_.push_back({false, options});
  return NextFile();
}

std::optional<std::string> ScriptedUi::SaveFileDialog(const platform::FileDialogOptions& options) {
  fileDialogs_.push_back({true, options});
  return NextFile();
}

std::optional<std::string> ScriptedUi::PickFolder(const std::string&, const std::string&) {
  return NextFile();
}

std::optional<std::string> ScriptedUi::BrowseForFolder(const std::string&) { return NextFile(); }

// The run is counted and the next handler is dequeued before BeginModal, so a dialog that fails to
// start still uses up its queued handler without calling it.
int ScriptedUi::RunModal(platform::ModalDialog& dialog) {
  ++modalRuns_;
  ModalHandler handler;
  if (!modals_.empty()) {
    handler = std::move(modals_.front());
    modals_.pop_front();
  }
  if (!dialog.BeginModal()) return dialog.ModalResult();
  if (handler) handler(dialog);
  // Only a dialog still open is cancelled, so a result the handler set with EndDialog is what
  // RunModal returns.
  if (!dialog.IsEnded()) dialog.EndDialog(platform::kIdCancel);
  return dialog.ModalResult();
}

// waitDepth_ is back to 0 when Begin and End calls balance, while waitUses_ counts every Begin.
void ScriptedUi::BeginWaitCursor() {
  ++waitDepth_;
  ++waitUses_;
}

void ScriptedUi::EndWaitCursor() { --waitDepth_; }

}  // namespace testing_support
