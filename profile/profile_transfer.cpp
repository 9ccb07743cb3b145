/*
 * Runs the "Transfer file" command as a fixed chain: card check, file choice, then a copy to the
 * card. It stops at the first step that yields nothing and maps each outcome to a TransferResult.
 */
#include "profile/profile_transfer.h"

#include "app/card_discovery.h"
#include "platform/files.h"
#include "platform/ui_services.h"

namespace profile {

TransferResult TransferProfileFile(platform::Services& services, const std::string& cardListText) {
  platform::UiServices& ui = services.ui;
  const std::string designator = app::CheckCardSelected(ui, cardListText);
  // An empty designator ends the command before any file dialog opens.
  if (designator.empty()) return TransferResult::NoDevice;

  platform::FileDialogOptions options;
  options.defaultExtension = kProfileFileExtension;
  options.filter = kProfileFileFilter;
  options.fileMustExist = true;
  const auto source = ui.OpenFileDialog(options);
  if (!source) return TransferResult::Cancelled;

  // The wait cursor lasts until the function returns, so it covers both the overwrite question and
  // the copy.
  platform::WaitCursor wait(ui);
  const std::string destination = designator + kCardProfileFile;
  switch (app::CopyFileToCard(ui, services.files, *source, destination, kOverwriteQuestion)) {
    case app::CardCopy::Copied: return TransferResult::Copied;
    case app::CardCopy::Declined: return TransferResult::Declined;
    case app::CardCopy::Failed: break;
  }
  return TransferResult::CopyFailed;
}

void TransferFileCommand(platform::Services& services, const std::string& cardListText) {
  TransferProfileFile(services, cardListText);
}

}  // namespace profile
