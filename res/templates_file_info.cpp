#include "res/dialog_template.h"

namespace res {

const DialogTemplate& FileInfoTemplate() {
  static const DialogTemplate t{kIddFileInfo, "Data file information", 200, 100, 8, {}};
  return t;
}

}  // namespace res
