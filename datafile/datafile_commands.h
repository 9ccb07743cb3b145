#pragma once
// The Info and Clean file commands of the main window.

namespace platform {
class UiServices;
}

namespace datafile {

// Shows the recorder metadata of a recording in the information dialog.
void InfoCommand(platform::UiServices& ui);
// Writes a copy of a recording without its metadata block.
void CleanFileCommand(platform::UiServices& ui);

}  // namespace datafile
