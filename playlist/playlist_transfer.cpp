/*
 * Runs "Transfer list". It checks that a card is selected and formatted FAT32, lets the user pick
 * a play list file, and copies it under its bare name to the card's root. The overwrite question
 * is left to app::CopyFileToCard.
 */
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
  switch (app::CopyFileToCard(ui, services.files, *source, destination, kOverwriteQuestion)) {
    case app::CardCopy::Copied: return TransferResult::Copied;
    case app::CardCopy::Declined: return TransferResult::Declined;
    case app::CardCopy::Failed: break;
  }
  // Reached only through the Failed case of the copy.
  return TransferResult::CopyFailed;
}

void TransferListCommand(platform::Services& services, const std::string& cardListText) {
  TransferPlayList(services, cardListText);
}

}  // namespace playlist
