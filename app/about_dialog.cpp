/*
 * Builds the About box from its resource template and closes it on OK.
 */
#include "app/about_dialog.h"

namespace app {

CAboutDlg::CAboutDlg(QWidget* parent) : res::TemplateDialog(res::kIddAboutBox, parent) {
  OnCommand(platform::kIdOk, [this] { OnOK(); });
}

}  // namespace app
