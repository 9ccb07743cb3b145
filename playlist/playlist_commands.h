#pragma once
// The play list commands of the main window.

#include "playlist/playlist_transfer.h"  // "Transfer list": TransferListCommand

namespace platform {
class UiServices;
}

namespace playlist {

// "New list": edits a new, empty play list.
void NewListCommand(platform::UiServices& ui);
// "Edit list": opens a play list file (or names a new one) and edits it.
void EditListCommand(platform::UiServices& ui);

}  // namespace playlist
