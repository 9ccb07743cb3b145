#pragma once
// Dialog templates: each dialog's controls as data (id, kind, text, position
// and size in dialog units, style). The Qt builder makes widgets from them.

#include <vector>

namespace res {

enum class ControlKind {
  GroupBox,
  Static,        // a text label
  Icon,          // the application icon
  PushButton,
  DefPushButton,
  CheckBox,
  Edit,
  DropList,      // drop-down list (combo box without an edit field)
  ListBox,
  ListView,      // list view in report mode
  RichEdit,
};

// Style bits of a control.
enum Style : unsigned {
  kNone = 0,
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kReadOnly = 1u << 2,
  kCentered = 1u << 3,  // text centred (edits, statics)
  kSorted = 1u << 4,    // lists keep their entries sorted
  kVScroll = 1u << 5,
  kNoScrollBars = 1u << 6,
  kMultiline = 1u << 7,
  kBorder = 1u << 8,
  kRightAligned = 1u << 9,  // statics
};

inline constexpr int kNoId = -1;

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, cx, cy;  // dialog units
  unsigned style = kNone;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int cx, cy;  // dialog units
  int pointSize;
  std::vector<ControlTemplate> controls;
};

// The template with that id, or null for an unknown id.
const DialogTemplate* GetDialogTemplate(int id);

// String resources.
inline constexpr int kIdsAboutBox = 101;
const char* GetString(int id);

// Template ids.
inline constexpr int kIddAboutBox = 100;
inline constexpr int kIddMainDialog = 102;
inline constexpr int kIddProfileEditor = 129;
inline constexpr int kIddProfileFile = 131;
inline constexpr int kIddPlayList = 132;
inline constexpr int kIddFileInfo = 133;

// Each template is defined next to the others in res/templates_*.cpp.
const DialogTemplate& AboutBoxTemplate();
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& ProfileEditorTemplate();
const DialogTemplate& ProfileFileTemplate();
const DialogTemplate& PlayListTemplate();
const DialogTemplate& FileInfoTemplate();

}  // namespace res
