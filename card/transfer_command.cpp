#include "card/transfer_command.h"

namespace card {

void TransferCommand(platform::Services&, platform::StatusSink&, const std::string&) {}

}  // namespace card
