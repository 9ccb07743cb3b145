#include "playlist/playlist_transfer.h"

#include "app/card_discovery.h"
#include "platform/files.h"
#include "platform/ui_services.h"
#include "playlist/playlist_file.h"

namespace playlist {

TransferResult TransferPlayList(platform::Services& services, const std::string& cardListText) {
  platform::UiServices& ui = services.ui;
  const std::string designator = app::CheckCardSelected(ui, cardListText);
  if (designator.empty()) return TransferResult::NoDevice;
  if (!app::CheckCardIsFat32(ui, services.drives, designator)) return TransferResult::NotFat32;

  platform::FileDialogOptions options;
  options.defaultExtension = kPlayListExtension;
  options.filter = kPlayListFilter;
  options.fileMustExist = true;
  const auto source = ui.OpenFileDialog(options);
  if (!source) return TransferResult::Cancelled;

  platform::WaitCursor wait(ui);
  // The file of the same name in the card's root folder.
  const std::string destination = designator + "\\" + BareFileName(*source);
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

void TransferListCommand(platform::Services& services, const std::string& cardListText) {
  TransferPlayList(services, cardListText);
}

}  // namespace playlist
