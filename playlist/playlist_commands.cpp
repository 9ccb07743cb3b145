/*
 * Runs the play list dialog, either empty for a new list or loaded from a file the user picks.
 */
#include "playlist/playlist_commands.h"

#include "platform/ui_services.h"
#include "playlist/playlist_dialog.h"

namespace playlist {

void NewListCommand(platform::UiServices& ui) {
  UM240PlayListDlg dialog(ui);
  ui.RunModal(dialog);
}

void EditListCommand(platform::UiServices& ui) {
  platform::FileDialogOptions options;
  options.defaultExtension = kPlayListExtension;
  options.filter = kPlayListFilter;
  options.createPrompt = true;
  options.hideReadOnly = true;
  const auto path = ui.OpenFileDialog(options);
  if (!path) return;
  UM240PlayListDlg dialog(ui);
  const std::string message = dialog.LoadPlayList(*path);
  // A load message is shown, yet the dialog still opens with whatever the document holds.
  if (!message.empty()) ui.MessageBox(message);
  ui.RunModal(dialog);
}

}  // namespace playlist
