/*
 * Both file commands with empty bodies: they ask nothing and change nothing.
 */
#include "datafile/datafile_commands.h"

namespace datafile {

void InfoCommand(platform::UiServices&) {}
void CleanFileCommand(platform::UiServices&) {}

}  // namespace datafile
