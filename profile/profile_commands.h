#pragma once
// The recording profile commands of the main window.

#include <string>

#include "platform/services.h"

namespace platform {
class UiServices;
}

namespace profile {

// "New file": edits a new, empty profile collection.
void NewFileCommand(platform::UiServices& ui);
// "Edit file": opens a profile collection file and edits it.
void EditFileCommand(platform::UiServices& ui);
// "Transfer file": copies a profile collection to the card as PROFILE.INI.
void TransferFileCommand(platform::Services& services, const std::string& cardListText);

}  // namespace profile
