/*
 * Shows the GUI's message boxes, file and folder dialogs and wait cursor through Qt Widgets,
 * behind the UiServices interface that command flows call.
 */
#pragma once
// UI services of the GUI, on Qt Widgets.

#include "platform/ui_services.h"

namespace platform {

class QtUiServices : public UiServices {
 public:
  int MessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const FileDialogOptions& options) override;
  std::optional<std::string> PickFolder(const std::string& title,
                                        const std::string& initialFolder) override;
  std::optional<std::string> BrowseForFolder(const std::string& title) override;
  // Uses the shared default loop, so a dialog that ends during initialisation is never executed.
  int RunModal(ModalDialog& dialog) override { return RunDialogModally(dialog); }
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
};

}  // namespace platform
