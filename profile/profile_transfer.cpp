#include "profile/profile_transfer.h"

#include "app/card_discovery.h"
#include "platform/files.h"
#include "platform/ui_services.h"

namespace profile {

TransferResult TransferProfileFile(platform::Services& services, const std::string& cardListText) {
  platform::UiServices& ui = services.ui;
  const std::string designator = app::CheckCardSelected(ui, cardListText);
  if (designator.empty()) return TransferResult::NoDevice;

  platform::FileDialogOptions options;
  options.defaultExtension = kProfileFileExtension;
  options.filter = kProfileFileFilter;
  options.fileMustExist = true;
  const auto source = ui.OpenFileDialog(options);
  if (!source) return TransferResult::Cancelled;

  platform::WaitCursor wait(ui);
  const std::string destination = designator + kCardProfileFile;
  if (services.files.Exists(destination) &&
      ui.MessageBox(kOverwriteQuestion, platform::MessageButtons::YesNoDefaultNo) !=
          platform::kIdYes) {
    return TransferResult::Declined;
  }
  // A card whose files could not be looked at (someone else has it, its
  // file system fails the checks) is not written either; the reason comes
  // first.
  if (!services.files.LastProblem().empty() ||
      !services.files.Copy(*source, destination, /*failIfExists=*/false)) {
    if (!services.files.LastProblem().empty()) ui.MessageBox(services.files.LastProblem());
    ui.MessageBox(kCopyFailed);
    return TransferResult::CopyFailed;
  }
  return TransferResult::Copied;
}

void TransferFileCommand(platform::Services& services, const std::string& cardListText) {
  TransferProfileFile(services, cardListText);
}

}  // namespace profile
