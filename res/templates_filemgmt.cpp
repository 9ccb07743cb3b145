// File management: the list of a folder's recordings with Copy && Rename,
// Export and Close below it; and the Copy And Rename dialog.
#include "res/templates_filemgmt.h"

namespace res {

// The list view fills the dialog above the buttons, 7 + 183 = 190 units, and the buttons start at
// y 199. Its kSorted bit asks for sorted entries. Close sits at x 354, so it ends at 354 + 50 =
// 404, matching the list's right edge at 7 + 397.
const DialogTemplate& FileHandlingTemplate() {
  using K = ControlKind;
  static const DialogTemplate t{
      kIddFileHandling, "File management", 411, 221, 8,
      {
          {1026, K::ListView, "", 7, 7, 397, 183, kSorted | kBorder},
          {1029, K::PushButton, "Copy && Rename", 7, 199, 66, 15},
          {1030, K::PushButton, "Export", 87, 199, 66, 15},
          {1, K::DefPushButton, "Close", 354, 200, 50, 14},
      }};
  return t;
}

const DialogTemplate& CopyAndRenameTemplate() {
  using K = ControlKind;
  // Edit 1029 is read-only, unlike the prefix and suffix edits 1032 and 1033. Browse sits at x
  // 276, just right of that edit's end at 7 + 262 = 269. OK (id 1) and Cancel (id 2) end at 259 +
  // 50 = 309, which is 7 units inside the 316-unit width.
  static const DialogTemplate t{
      kIddCopyAndRename, "Copy And Rename", 316, 183, 8,
      {
          {kNoId, K::Static, "Copy to directory", 9, 24, 57, 8},
          {1029, K::Edit, "", 7, 34, 262, 14, kReadOnly | kBorder},
          {1030, K::PushButton, "Browse", 276, 33, 33, 14},
          {1031, K::CheckBox, "Add date and time before the orignal name.", 10, 57, 190, 10},
          {kNoId, K::Static, "Add this as a prefix to all file names", 9, 74, 112, 8},
          {1032, K::Edit, "", 7, 83, 261, 14, kBorder},
          {kNoId, K::Static, "Add this as a suffix to all file names", 9, 107, 112, 8},
          {1033, K::Edit, "", 8, 117, 261, 14, kBorder},
          {1, K::DefPushButton, "OK", 205, 162, 50, 14},
          {2, K::PushButton, "Cancel", 259, 162, 50, 14},
      }};
  return t;
}

}  // namespace res
