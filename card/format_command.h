#pragma once
// The Format command (command 3 of the main window, issued by no control):
// formats the selected card's FAT32 volume and prepares the recorder's layout.

#include <string>

#include "platform/services.h"
#include "platform/status_sink.h"

namespace card {

// The question asked before a card is formatted, for a card list text.
std::string FormatQuestion(const std::string& cardListText);

// True when both flows ended without errors.
bool FormatCommand(platform::Services& services, platform::StatusSink& pane,
                   const std::string& cardListText);

}  // namespace card
