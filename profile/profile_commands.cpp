/*
 * Starts the collection editor, either empty or on a file the user chooses.
 */
#include "profile/profile_commands.h"

#include "platform/ui_services.h"
#include "profile/profile_file_dialog.h"

namespace profile {

void NewFileCommand(platform::UiServices& ui) {
  UM240ProfFileCls dialog(ui);
  // An empty path gives an empty collection that asks for a file name when saved.
  dialog.LoadCollection({});
  ui.RunModal(dialog);
}

void EditFileCommand(platform::UiServices& ui) {
  platform::FileDialogOptions options;
  options.defaultExtension = kProfileFileExtension;
  options.filter = kProfileFileFilter;
  options.createPrompt = true;
  options.hideReadOnly = true;
  const auto path = ui.OpenFileDialog(options);
  if (!path) return;
  UM240ProfFileCls dialog(ui);
  const std::string message = dialog.LoadCollection(*path);
  // A load message is shown, yet the editor still runs, on an empty collection.
  if (!message.empty()) ui.MessageBox(message);
  ui.RunModal(dialog);
}

}  // namespace profile
