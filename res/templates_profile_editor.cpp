// The profile editor: the name and the general settings in the left column,
// the "Auto recording" group at the right, Save and Cancel below it.
#include "res/dialog_template.h"

namespace res {

// Each label shares its row with its field. Rows are 13 units tall on a 16-unit pitch, which
// leaves 3 units between rows.
const DialogTemplate& ProfileEditorTemplate() {
  using K = ControlKind;
  // Left column: label, then its control, one row every 16 units.
  constexpr int kLabelX = 7, kLabelW = 72, kFieldX = 82, kFieldW = 64, kRowH = 13;
  constexpr int kRow = 16, kTop = 8;
  // row(n) gives a row's top. For example, row(0) = 8 and row(10) = 8 + 10 * 16 = 168, the LED
  // intensity row. Save and Cancel use row(10) - 2 = 166 with a height of 15, so they line up with
  // that row and end at 181, within the 190-unit height.
  auto row = [](int n) { return kTop + n * kRow; };
  // The "Auto recording" group.
  constexpr int kGroupX = 156, kGroupY = 3, kGroupW = 138;
  // The auto group's labels and fields are offset from the group's left edge. Labels start at 156
  // + 8 = 164 and fields at 156 + 80 = 236. The fields end at 286, inside the group's right edge
  // at 156 + 138 = 294.
  constexpr int kAutoLabelX = kGroupX + 8, kAutoLabelW = 68, kAutoFieldX = kGroupX + 80;
  // autoRow(0) = 3 + 14 = 17, which starts the first row below the group's title. The fourth row
  // ends at 17 + 3 * 16 + 13 = 78, inside the group's height of 4 * 16 + 20 = 84, so its bottom is
  // at 87.
  constexpr int kAutoFieldW = 50, kAutoTop = kGroupY + 14;
  auto autoRow = [](int n) { return kAutoTop + n * kRow; };
  // Only the HP filter label carries an id, 1022, so code can find that label by ControlName.
  // Cancel ends at 244 + 50 = 294, the same edge as the auto group.
  static const DialogTemplate t{
      kIddProfileEditor, "UM2400 recording profile", 302, 190, 8,
      {
          {kNoId, K::Static, "Name", kLabelX, row(0), kLabelW, kRowH},
          {1006, K::Edit, "", kFieldX, row(0), kFieldW, kRowH},
          {kNoId, K::Static, "Recording mode", kLabelX, row(1), kLabelW, kRowH},
          {1008, K::DropList, "", kFieldX, row(1), kFieldW, 60, kVScroll},
          {kNoId, K::Static, "Pre-trigger time", kLabelX, row(2), kLabelW, kRowH},
          {1010, K::DropList, "", kFieldX, row(2), kFieldW, 120, kVScroll},
          {kNoId, K::Static, "Post-trigger time", kLabelX, row(3), kLabelW, kRowH},
          {1011, K::DropList, "", kFieldX, row(3), kFieldW, 120, kVScroll},
          {kNoId, K::Static, "Time expansion ", kLabelX, row(4), kLabelW, kRowH},
          {1009, K::DropList, "", kFieldX, row(4), kFieldW, 90, kVScroll},
          {kNoId, K::Static, "Replay mode", kLabelX, row(5), kLabelW, kRowH},
          {1012, K::DropList, "", kFieldX, row(5), kFieldW, 60, kVScroll},
          {kNoId, K::Static, "Sampling frequency", kLabelX, row(6), kLabelW, kRowH},
          {1017, K::DropList, "", kFieldX, row(6), kFieldW, 120, kVScroll},
          {kNoId, K::Static, "Save mode", kLabelX, row(7), kLabelW, kRowH},
          {1018, K::DropList, "", kFieldX, row(7), kFieldW, 60, kVScroll},
          {kNoId, K::Static, "Trigger source", kLabelX, row(8), kLabelW, kRowH},
          {1019, K::DropList, "", kFieldX, row(8), kFieldW, 60, kVScroll},
          {1022, K::Static, "HP filter", kLabelX, row(9), kLabelW, kRowH},
          {1020, K::DropList, "", kFieldX, row(9), kFieldW, 60, kVScroll},
          {kNoId, K::Static, "LED intensity", kLabelX, row(10), kLabelW, kRowH},
          {1021, K::DropList, "", kFieldX, row(10), kFieldW, 100, kVScroll},

          {kNoId, K::GroupBox, "Auto recording", kGroupX, kGroupY, kGroupW, 4 * kRow + 20},
          {kNoId, K::Static, "Trigger count - T", kAutoLabelX, autoRow(0), kAutoLabelW, kRowH},
          {1013, K::DropList, "", kAutoFieldX, autoRow(0), kAutoFieldW, 100, kVScroll},
          {kNoId, K::Static, "Pulse time - P", kAutoLabelX, autoRow(1), kAutoLabelW, kRowH},
          {1014, K::DropList, "", kAutoFieldX, autoRow(1), kAutoFieldW, 100, kVScroll},
          {kNoId, K::Static, "Window time W", kAutoLabelX, autoRow(2), kAutoLabelW, kRowH},
          {1015, K::DropList, "", kAutoFieldX, autoRow(2), kAutoFieldW, 100, kVScroll},
          {kNoId, K::Static, "File spacing time", kAutoLabelX, autoRow(3), kAutoLabelW, kRowH},
          {1016, K::DropList, "", kAutoFieldX, autoRow(3), kAutoFieldW, 100, kVScroll},

          {1, K::DefPushButton, "Save", 186, row(10) - 2, 50, 15},
          {2, K::PushButton, "Cancel", 244, row(10) - 2, 50, 15},
      }};
  return t;
}

}  // namespace res
