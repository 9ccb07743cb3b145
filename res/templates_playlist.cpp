// The play list editor: the list at the left, the "Play file" buttons to its
// right, "Save file" and "Cancel" below them.
#include "res/dialog_template.h"

namespace res {

const DialogTemplate& PlayListTemplate() {
  using K = ControlKind;
  constexpr int kButtonX = 176, kButtonW = 50, kButtonH = 14, kPitch = 18, kFirstButton = 20;
  auto button = [](int n) { return kFirstButton + n * kPitch; };
  static const DialogTemplate t{
      kIddPlayList, "UM2400 Play list file", 241, 172, 8,
      {
          {1008, K::ListBox, "", 7, 7, 155, 126, kVScroll | kBorder},
          {kNoId, K::GroupBox, "Play file", 170, 7, 64, 92},
          {3, K::PushButton, "Add", kButtonX, button(0), kButtonW, kButtonH},
          {5, K::PushButton, "Delete", kButtonX, button(1), kButtonW, kButtonH},
          {6, K::PushButton, "Move Up", kButtonX, button(2), kButtonW, kButtonH},
          {7, K::PushButton, "Move Down", kButtonX, button(3), kButtonW, kButtonH},
          {1, K::DefPushButton, "Save file", 123, 151, kButtonW, kButtonH},
          {2, K::PushButton, "Cancel", 184, 151, kButtonW, kButtonH},
      }};
  return t;
}

}  // namespace res
