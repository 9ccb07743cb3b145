#pragma once
// The templates of the file management dialogs.

#include "res/dialog_template.h"

namespace res {

inline constexpr int kIddFileHandling = 134;
inline constexpr int kIddCopyAndRename = 136;

const DialogTemplate& FileHandlingTemplate();
const DialogTemplate& CopyAndRenameTemplate();

}  // namespace res
