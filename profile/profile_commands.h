#pragma once
// The recording profile commands of the main window.

#include <string>

#include "platform/services.h"
#include "profile/profile_transfer.h"  // "Transfer file": TransferFileCommand

namespace platform {
class UiServices;
}

namespace profile {

// "New file": edits a new, empty profile collection.
void NewFileCommand(platform::UiServices& ui);
// "Edit file": opens a profile collection file and edits it.
void EditFileCommand(platform::UiServices& ui);

}  // namespace profile
