#include "filemgmt/filemgmt_commands.h"

#include "filemgmt/file_handling_dialog.h"
#include "platform/services.h"
#include "platform/ui_services.h"

namespace filemgmt {

namespace {
// Where the list opens when no folder was picked: the system's root.
constexpr const char* kSystemFolder = "/";
}  // namespace

void FileManagementCommand(platform::Services& services, QWidget* owner) {
  const auto picked = services.ui.PickFolder({}, {});
  const std::string folder = picked && !picked->empty() ? *picked : kSystemFolder;
  CFileHandlingList dialog(services, folder, owner);
  services.ui.RunModal(dialog);
}

}  // namespace filemgmt
