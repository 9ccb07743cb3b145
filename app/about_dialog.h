#pragma once

#include "res/template_dialog.h"

namespace app {

// The About box (template 100); its OK button closes it.
class CAboutDlg : public res::TemplateDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace app
