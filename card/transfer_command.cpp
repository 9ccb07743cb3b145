/*
 * Runs the Transfer command for the card named in the card list text. It clears the pane's
 * selection, checks that a card is selected and is FAT32, asks for an image file, and then has
 * CardVolume write the file to the card under a wait cursor. Questions the volume raises during
 * the write are answered through a Yes/No warning box.
 */
#include "card/transfer_command.h"

#include "app/card_discovery.h"
#include "card/card_volume.h"
#include "platform/drives.h"
#include "platform/ui_services.h"

namespace card {

namespace {

constexpr const char* kImageExtension = "UM2400";
constexpr const char* kImageFilter =
    "UM2400 Program Files (*.UM2400)|*.UM2400|All Files (*.*)|*.*||";

}  // namespace

void TransferCommand(platform::Services& services, platform::StatusSink& pane,
                     const std::string& cardListText) {
  pane.DeleteSelection();
  const std::string device = app::CheckCardSelected(services.ui, cardListText);
  // An empty device means no card is selected, and the FAT32 check is made only once a device is
  // known.
  if (device.empty() || !app::CheckCardIsFat32(services.ui, services.drives, device)) return;

  platform::FileDialogOptions options;
  options.defaultExtension = kImageExtension;
  options.filter = kImageFilter;
  options.fileMustExist = true;
  const auto path = services.ui.OpenFileDialog(options);
  if (!path) return;

  platform::WaitCursor wait(services.ui);
  CardVolume volume(services.volumes, device, pane);
  volume.transfer_firmware(*path, [&services](const std::string& question) {
    // The wait cursor is paused while the user answers; the callback returns true only for Yes.
    platform::WaitCursorPause pause(services.ui);
    return services.ui.MessageBox(question, platform::MessageButtons::YesNo,
                                  platform::MessageIcon::Warning) == platform::kIdYes;
  });
}

}  // namespace card
