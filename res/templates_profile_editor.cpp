#include "res/dialog_template.h"

namespace res {

const DialogTemplate& ProfileEditorTemplate() {
  static const DialogTemplate t{kIddProfileEditor, "UM2400 recording profile", 200, 100, 8, {}};
  return t;
}

}  // namespace res
