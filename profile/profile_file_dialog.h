#pragma once
// The profile collection dialog (template 131): builds, edits and saves a
// collection of up to ten recording profiles.

#include <string>

#include "kit/controls.h"
#include "profile/profile_collection.h"
#include "res/template_dialog.h"

class QListWidget;

namespace profile {

inline constexpr const char* kSingleProfileFilter =
    "Single Profile Files (*.kvspro)|*.kvspro|All Files (*.*)|*.*||";
inline constexpr const char* kSingleProfileExtension = "kvspro";

class UM240ProfFileCls : public res::TemplateDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kIdSaveFile = 1,
    kIdCancel = 2,
    kIdAddNew = 3,
    kIdAddSaved = 4,
    kIdDelete = 5,
    kIdSave = 6,
    kIdEdit = 7,
    kIdList = 1008,
  };

  explicit UM240ProfFileCls(platform::UiServices& ui);

  // Fills the collection before the dialog runs; returns the message to show.
  std::string LoadCollection(const std::string& path);
  const ProfileCollection& Collection() const { return collection_; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;  // "Save file"

 private:
  int SelectedIndex() const;
  void UpdateButtons();
  // Runs the profile editor on a slot; true when it ended with OK.
  bool EditSlot(int slot);
  void AppendListed();  // lists slot count and counts it
  void OnAddNew();
  void OnAddSaved();
  void OnEdit();
  void OnDelete();
  void OnSave();
  void SaveCollection();

  platform::UiServices& ui_;
  ProfileCollection collection_;
  QListWidget* list_;
  ozkt::CtButtonCls addNew_, addSaved_, edit_, delete_, save_;
};

}  // namespace profile
