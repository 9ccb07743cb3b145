/*
 * Gives the profile commands bodies that do nothing when run.
 */
#include "profile/profile_commands.h"

namespace profile {

void NewFileCommand(platform::UiServices&) {}
void EditFileCommand(platform::UiServices&) {}
void TransferFileCommand(platform::Services&, const std::string&) {}

}  // namespace profile
