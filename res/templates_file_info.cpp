// The data file information dialog.
#include "res/dialog_template.h"

namespace res {

// The top edit spans the full width between the margins: 7 + 286 + 7 = 300 units, the dialog
// width. The firmware field does the same. The other edits sit in two 140-unit columns at x 7 and
// x 153, with 6 units between them.
const DialogTemplate& FileInfoTemplate() {
  using K = ControlKind;
  // In the labels, && shows a literal ampersand, because a single & marks a mnemonic. Every value
  // field is a bordered, read-only edit, so the dialog only displays values.
  static const DialogTemplate t{
      kIddFileInfo, "Data file information", 300, 170, 8,
      {
          {1025, K::Edit, "", 7, 7, 286, 14, kReadOnly | kCentered | kBorder},
          {kNoId, K::Static, "UM2400 File name", 7, 28, 140, 9},
          {1032, K::Edit, "", 7, 38, 140, 14, kReadOnly | kBorder},
          {kNoId, K::Static, "UM2400 Date && time", 153, 28, 140, 9},
          {1031, K::Edit, "", 153, 38, 140, 14, kReadOnly | kBorder},
          {kNoId, K::Static, "GPS Latitude", 7, 58, 140, 9},
          {1028, K::Edit, "", 7, 68, 140, 14, kReadOnly | kBorder},
          {kNoId, K::Static, "GPS Time", 153, 58, 140, 9},
          {1026, K::Edit, "", 153, 68, 140, 14, kReadOnly | kBorder},
          {kNoId, K::Static, "GPS Longitude", 7, 88, 140, 9},
          {1029, K::Edit, "", 7, 98, 140, 14, kReadOnly | kBorder},
          {kNoId, K::Static, "Firmware version", 7, 118, 140, 9},
          {1030, K::Edit, "", 7, 128, 286, 14, kReadOnly | kBorder},
          {2, K::PushButton, "Save", 189, 150, 50, 14},
          {1, K::DefPushButton, "Close", 243, 150, 50, 14},
      }};
  return t;
}

}  // namespace res
