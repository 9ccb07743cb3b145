// The main dialog and the About box.
#include "res/dialog_template.h"

namespace res {

const DialogTemplate& MainDialogTemplate() {
  using K = ControlKind;
  // Group boxes have kNoId, so no ControlName is given to them. Refresh at y 8 lies inside the top
  // of the first box, which starts at y 3. The title-on-frame drawing of TemplateGroupBox keeps
  // such a button inside the frame. The left boxes end at 7 + 153 = 160, while the right ones
  // start at 158. That two-unit overlap is what JoinAdjacentGroupBoxes merges into one edge.
  // Button 14 is both hidden and disabled. The status rich edit runs from 173 to 283, the bottom
  // of the Status box at 163 + 120.
  static const DialogTemplate t{
      kIddMainDialog, "Orvanta UM2400 Utility", 320, 287, 8,
      {
          {kNoId, K::GroupBox, "Select CF card", 6, 3, 154, 39},
          {1000, K::DropList, "", 17, 20, 117, 50, kSorted | kVScroll},
          {1004, K::PushButton, "Refresh", 130, 8, 29, 10},
          {1003, K::PushButton, "Exit", 253, 21, 50, 16},
          {kNoId, K::GroupBox, "Transfer UM2400 firmware to CF card", 7, 50, 153, 35},
          {5, K::DefPushButton, "Transfer", 16, 62, 50, 16},
          {kNoId, K::GroupBox, "Recording profiles handling", 158, 50, 153, 35},
          {6, K::DefPushButton, "Edit file", 165, 62, 37, 16},
          {10, K::DefPushButton, "New file", 209, 62, 37, 16},
          {7, K::DefPushButton, "Transfer file", 253, 62, 50, 16},
          {kNoId, K::GroupBox, "Play list handling", 158, 85, 153, 35},
          {8, K::DefPushButton, "Edit list", 166, 98, 37, 16},
          {11, K::DefPushButton, "New list", 209, 98, 37, 16},
          {9, K::DefPushButton, "Transfer list", 252, 98, 50, 16},
          {kNoId, K::GroupBox, "Recorded data files", 6, 85, 153, 71},
          {12, K::DefPushButton, "Info", 14, 98, 51, 16},
          {14, K::DefPushButton, "New file", 70, 98, 27, 16, kHidden | kDisabled},
          {13, K::DefPushButton, "Clean file", 105, 98, 50, 16},
          {15, K::DefPushButton, "File management", 14, 126, 85, 16},
          {kNoId, K::GroupBox, "Status", 6, 163, 305, 120},
          {1001, K::RichEdit, "", 6, 173, 305, 110, kMultiline | kReadOnly | kBorder | kNoScrollBars},
      }};
  return t;
}

const DialogTemplate& AboutBoxTemplate() {
  using K = ControlKind;
  // The OK button has id 1, which is the control the tests click by ControlName(1) to close the
  // box.
  static const DialogTemplate t{kIddAboutBox, "About UM2400", 235, 55, 8,
                                {
                                    {kNoId, K::Icon, "", 11, 17, 20, 20},
                                    {kNoId, K::Static, "UM2400 Utility Version 1.5", 40, 12, 130, 8},
                                    {kNoId, K::Static, "Orvanta Kalviron", 40, 28, 130, 8},
                                    {1, K::DefPushButton, "OK", 178, 7, 50, 16},
                                }};
  return t;
}

}  // namespace res
