#pragma once
// The Transfer command: writes a firmware image to the selected card.

#include <string>

#include "platform/services.h"
#include "platform/status_sink.h"

namespace card {

void TransferCommand(platform::Services& services, platform::StatusSink& pane,
                     const std::string& cardListText);

}  // namespace card
