/*
 * Maps template ids to the templates defined in the templates_*.cpp files and holds the one string
 * resource. Each template is a function-local static, so the returned address stays valid, and an
 * id not listed here yields null.
 */
#include "res/dialog_template.h"
#include "res/templates_filemgmt.h"

namespace res {

const DialogTemplate* GetDialogTemplate(int id) {
  switch (id) {
    case kIddAboutBox: return &AboutBoxTemplate();
    case kIddMainDialog: return &MainDialogTemplate();
    case kIddProfileEditor: return &ProfileEditorTemplate();
    case kIddProfileFile: return &ProfileFileTemplate();
    case kIddPlayList: return &PlayListTemplate();
    case kIddFileInfo: return &FileInfoTemplate();
    case kIddFileHandling: return &FileHandlingTemplate();
    case kIddCopyAndRename: return &CopyAndRenameTemplate();
    default: return nullptr;
  }
}

const char* GetString(int id) {
  switch (id) {
    case kIdsAboutBox: return "&About UM2400...";
    // Any other string id gives an empty text, never null.
    default: return "";
  }
}

}  // namespace res
