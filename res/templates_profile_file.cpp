#include "res/dialog_template.h"

namespace res {

const DialogTemplate& ProfileFileTemplate() {
  static const DialogTemplate t{kIddProfileFile, "UM2400 recording profile file", 200, 100, 8, {}};
  return t;
}

}  // namespace res
