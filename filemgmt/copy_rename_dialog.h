#pragma once
// The Copy And Rename dialog (template 136): the destination folder with
// Browse, the date-and-time check box, prefix and suffix, OK and Cancel.

#include <string>
#include <vector>

#include "kit/controls.h"
#include "platform/services.h"
#include "res/template_dialog.h"
#include "res/templates_filemgmt.h"

namespace filemgmt {

class FileCopyAndRename : public res::TemplateDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdDestination = 1029,
    kIdBrowse = 1030,
    kIdAddDate = 1031,
    kIdPrefix = 1032,
    kIdSuffix = 1033,
  };

  FileCopyAndRename(platform::Services& services, std::vector<std::string> paths,
                    std::string sourceFolder, QWidget* parent = nullptr);

  // How long a copy batch runs before its progress shows.
  void SetProgressDelay(int ms) { progressDelayMs_ = ms; }
  // Files copied by the last OK.
  int Copied() const { return copied_; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void OnBrowse();

  platform::Services& services_;
  ozkt::CtEditCls destination_;
  ozkt::CtButtonCls browse_;
  ozkt::CtButtonCls addDate_;
  ozkt::CtEditCls prefix_;
  ozkt::CtEditCls suffix_;
  std::vector<std::string> paths_;
  std::string sourceFolder_;
  int progressDelayMs_;
  int copied_ = 0;
};

}  // namespace filemgmt
