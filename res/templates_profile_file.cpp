// The profile collection dialog: the list of profiles at the left, the
// "Profile handling" buttons to its right, "Save file" and "Cancel" below them.
#include "res/dialog_template.h"

namespace res {

const DialogTemplate& ProfileFileTemplate() {
  using K = ControlKind;
  constexpr int kButtonX = 146, kButtonW = 60, kButtonH = 15, kPitch = 19;
  constexpr int kGroupTop = 3, kFirstButton = kGroupTop + 14;
  auto button = [](int n) { return kFirstButton + n * kPitch; };
  static const DialogTemplate t{
      kIddProfileFile, "UM2400 recording profile file", 220, 166, 8,
      {
          {1008, K::ListBox, "", 7, 7, 126, 152, kVScroll | kBorder},
          {kNoId, K::GroupBox, "Profile handling", kButtonX - 8, kGroupTop, kButtonW + 16,
           5 * kPitch + 16},
          {3, K::PushButton, "Add new", kButtonX, button(0), kButtonW, kButtonH},
          {4, K::PushButton, "Add saved", kButtonX, button(1), kButtonW, kButtonH},
          {7, K::PushButton, "Edit", kButtonX, button(2), kButtonW, kButtonH},
          {5, K::PushButton, "Delete", kButtonX, button(3), kButtonW, kButtonH},
          {6, K::PushButton, "Save", kButtonX, button(4), kButtonW, kButtonH},
          {1, K::DefPushButton, "Save file", kButtonX, 125, kButtonW, kButtonH},
          {2, K::PushButton, "Cancel", kButtonX, 144, kButtonW, kButtonH},
      }};
  return t;
}

}  // namespace res
