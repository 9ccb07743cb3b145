#pragma once
// The File management command of the main window.

namespace platform {
struct Services;
}
class QWidget;

namespace filemgmt {

// Asks for a folder (the system's root folder when none is chosen) and lists
// its recordings in the File management dialog.
void FileManagementCommand(platform::Services& services, QWidget* owner = nullptr);

}  // namespace filemgmt
