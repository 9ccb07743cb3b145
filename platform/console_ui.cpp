/*
 * Answers the UI services on a terminal. Message boxes are printed to the error stream, and
 * questions are settled by the fixed answer or by a typed line. File and folder dialogs take paths
 * queued beforehand with QueueAnswer, one path per dialog, in queue order. An empty queue or a
 * missing required file sets the refused flag, and nothing here clears it again.
 */
#include "platform/console_ui.h"

#include <filesystem>
#include <istream>
#include <ostream>

#include "platform/text.h"

namespace platform {

namespace {

// Messages name files and show what cards and recordings store: their
// control characters are shown escaped, their line breaks kept.
std::string Printable(const std::string& text) {
  return EscapeControls(text, /*keepLineBreaks=*/true);
}

}  // namespace

ConsoleUi::ConsoleUi(Answer answer, std::istream& in, std::ostream& err, bool interactive)
    : answer_(answer), in_(in), err_(err), interactive_(interactive) {}

// Ask prints the question together with the answer it settled on, so the log shows both. Only
// Answer::Ask on an interactive terminal reads a line: a reply starting with y or Y accepts, and
// any other reply or end of input refuses.
bool ConsoleUi::Ask(const std::string& question) {
  err_ << Printable(question);
  if (answer_ == Answer::Yes) {
    err_ << " [y/N] y\n";
    return true;
  }
  if (answer_ == Answer::No || !interactive_) {
    err_ << " [y/N] n\n";
    return false;
  }
  err_ << " [y/N] " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return false;
  return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

// Every text is recorded before it is shown, questions included. Question buttons go through Ask,
// and its result is mapped to that button set's accept or refuse id.
int ConsoleUi::MessageBox(const std::string& text, MessageButtons buttons, MessageIcon) {
  messages_.push_back(text);
  if (IsQuestion(buttons)) return Ask(text) ? AcceptAnswer(buttons) : RefuseAnswer(buttons);
  err_ << Printable(text) << '\n';
  return kIdOk;
}

std::optional<std::string> ConsoleUi::NextAnswer() {
  if (answers_.empty()) {
    dialogRefused_ = true;
    return std::nullopt;
  }
  std::string path = std::move(answers_.front());
  answers_.pop_front();
  return path;
}

std::optional<std::string> ConsoleUi::OpenFileDialog(const FileDialogOptions& options) {
  auto path = NextAnswer();
  if (!path) return path;
  // With an error code, a path whose existence cannot be checked counts as not existing rather
  // than throwing.
  std::error_code ec;
  const bool exists = std::filesystem::exists(*path, ec);
  if (options.fileMustExist && !exists) {
    err_ << Printable(*path) << ": no such file\n";
    dialogRefused_ = true;
    return std::nullopt;
  }
  // Refusing to create the file returns nullopt without setting dialogRefused_, unlike a required
  // file that is missing.
  if (options.createPrompt && !exists &&
      !Ask(*path + "\nThis file does not exist.\nCreate the file?")) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> ConsoleUi::SaveFileDialog(const FileDialogOptions& options) {
  auto path = NextAnswer();
  if (!path) return path;
  std::error_code ec;
  if (options.overwritePrompt && std::filesystem::exists(*path, ec) &&
      !Ask(*path + " already exists.\nDo you want to replace it?")) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> ConsoleUi::PickFolder(const std::string&, const std::string&) {
  return NextAnswer();
}

std::optional<std::string> ConsoleUi::BrowseForFolder(const std::string&) { return NextAnswer(); }

int ConsoleUi::RunModal(ModalDialog&) {
  // The command line has no dialogs; commands drive the models directly.
  return kIdCancel;
}

}  // namespace platform
