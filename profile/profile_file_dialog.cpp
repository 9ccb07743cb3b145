/*
 * Edits a profile collection through a list whose row i shows slot i of collection_, with buttons
 * to add, edit, delete, export one profile and save the whole file. LoadCollection must run before
 * the dialog; OnInitDialog then packs the named slots and lists them. Editing goes through
 * UM240ProfileCls working on the slot itself. Each change to the rows is paired with the same
 * change to collection_.count, which keeps rows and slots aligned. SaveCollection chooses between
 * asking for a name, confirming a replacement and writing.
 */
#include "profile/profile_file_dialog.h"

#include <QAbstractButton>
#include <QListWidget>

#include "platform/text.h"
#include "platform/ui_services.h"
#include "profile/profile_editor_dialog.h"
#include "profile/profile_transfer.h"

namespace profile {

namespace {

QString ListText(const RecordingProfile& profile) {
  return QString::fromUtf8(platform::DisplayText(ProfileName(profile)).c_str());
}

platform::FileDialogOptions SingleProfileOptions() {
  platform::FileDialogOptions options;
  options.defaultExtension = kSingleProfileExtension;
  options.filter = kSingleProfileFilter;
  return options;
}

}  // namespace

UM240ProfFileCls::UM240ProfFileCls(platform::UiServices& ui)
    : res::TemplateDialog(res::kIddProfileFile), ui_(ui), list_(Item<QListWidget>(kIdList)) {
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  addNew_.Attach(Item<QAbstractButton>(kIdAddNew));
  addSaved_.Attach(Item<QAbstractButton>(kIdAddSaved));
  edit_.Attach(Item<QAbstractButton>(kIdEdit));
  delete_.Attach(Item<QAbstractButton>(kIdDelete));
  save_.Attach(Item<QAbstractButton>(kIdSave));
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  OnCommand(kIdAddNew, [this] { OnAddNew(); });
  OnCommand(kIdAddSaved, [this] { OnAddSaved(); });
  OnCommand(kIdEdit, [this] { OnEdit(); });
  OnCommand(kIdDelete, [this] { OnDelete(); });
  OnCommand(kIdSave, [this] { OnSave(); });
  OnCommand(kIdSaveFile, [this] { OnOK(); });
  OnCommand(kIdCancel, [this] { OnCancel(); });
}

std::string UM240ProfFileCls::LoadCollection(const std::string& path) {
  return profile::LoadCollection(collection_, path);
}

void UM240ProfFileCls::OnInitDialog() {
  list_->clear();
  // LoadCollection leaves count at 0, so this packing is what lists the loaded profiles.
  PackNamedProfiles(collection_);
  for (int i = 0; i < collection_.count; ++i) list_->addItem(ListText(collection_.profiles[i]));
  UpdateButtons();
}

int UM240ProfFileCls::SelectedIndex() const {
  const auto selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void UM240ProfFileCls::UpdateButtons() {
  const bool selection = SelectionButtonsEnabled(SelectedIndex() >= 0);
  edit_.widget()->setEnabled(selection);
  delete_.widget()->setEnabled(selection);
  save_.widget()->setEnabled(selection);
  const bool room = AddButtonsEnabled(list_->count());
  addNew_.widget()->setEnabled(room);
  addSaved_.widget()->setEnabled(room);
}

// The editor writes into the slot only when the user saves, so a cancelled edit leaves the slot as
// it was; the result tells which happened.
bool UM240ProfFileCls::EditSlot(int slot) {
  UM240ProfileCls editor(ui_);
  editor.SetProfile(&collection_.profiles[slot]);
  return ui_.RunModal(editor) == platform::kIdOk;
}

// The slot at count must be filled before this is called; the row is added first and count is
// raised after.
void UM240ProfFileCls::AppendListed() {
  list_->addItem(ListText(collection_.profiles[collection_.count]));
  ++collection_.count;
  UpdateButtons();
}

void UM240ProfFileCls::OnAddNew() {
  if (collection_.count >= kMaxProfiles) return;
  // The free slot is set to a default profile and edited in place. If the editor is cancelled,
  // count is not raised, so the slot stays outside the list.
  collection_.profiles[collection_.count] = MakeDefaultProfile();
  if (EditSlot(collection_.count)) AppendListed();
}

void UM240ProfFileCls::OnAddSaved() {
  if (collection_.count >= kMaxProfiles) return;
  platform::FileDialogOptions options = SingleProfileOptions();
  options.fileMustExist = true;
  const auto path = ui_.OpenFileDialog(options);
  if (!path) return;
  // The profile is read into a local copy, so a failed read leaves the collection's slots
  // untouched.
  RecordingProfile profile = MakeDefaultProfile();
  const std::string message = ReadSingleProfileFile(*path, profile);
  if (message.empty()) {
    collection_.profiles[collection_.count] = profile;
    AppendListed();
  } else {
    ui_.MessageBox(message);
  }
}

void UM240ProfFileCls::OnEdit() {
  const int index = SelectedIndex();
  if (index < 0 || !EditSlot(index)) return;
  // The entry is replaced, which leaves it unselected; the buttons keep
  // their state until the selection changes.
  const QSignalBlocker block(list_);
  delete list_->takeItem(index);
  list_->insertItem(index, ListText(collection_.profiles[index]));
  list_->clearSelection();
  list_->setCurrentRow(-1);
}

void UM240ProfFileCls::OnDelete() {
  const int index = SelectedIndex();
  if (index < 0) return;
  {
    // Signals are blocked during the removal, so UpdateButtons is called explicitly once
    // RemoveProfile has made the slots match the rows again.
    const QSignalBlocker block(list_);
    delete list_->takeItem(index);
    list_->clearSelection();
    list_->setCurrentRow(-1);
  }
  RemoveProfile(collection_, index);
  UpdateButtons();
}

void UM240ProfFileCls::OnSave() {
  const int index = SelectedIndex();
  if (index < 0) return;
  platform::FileDialogOptions options = SingleProfileOptions();
  options.overwritePrompt = true;
  const auto path = ui_.SaveFileDialog(options);
  if (!path) return;
  const std::string message = WriteSingleProfileFile(*path, collection_.profiles[index]);
  // The dialog stays open after one profile is exported, whether or not a message is shown.
  if (!message.empty()) ui_.MessageBox(message);
}

void UM240ProfFileCls::OnOK() { SaveCollection(); }

void UM240ProfFileCls::SaveCollection() {
  if (collection_.needsFileName) {
    platform::FileDialogOptions options;
    options.defaultExtension = kProfileFileExtension;
    options.initialName = collection_.path;
    options.filter = kProfileFileFilter;
    const auto path = ui_.SaveFileDialog(options);
    // Cancelling the file name ends the dialog as OK without writing anything.
    if (!path) {
      EndDialog(platform::kIdOk);
      return;
    }
    collection_.path = *path;
  }
  // A file that could not be read as a collection is not lost without a word.
  if (collection_.unreadable &&
      ui_.MessageBox(ReplaceUnreadableQuestion(collection_.path),
                     platform::MessageButtons::YesNoDefaultNo) != platform::kIdYes) {
    // Answering No, or a write error below, keeps the dialog open with the collection unchanged.
    return;
  }
  const std::string message = WriteCollectionFile(collection_);
  if (!message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  EndDialog(platform::kIdOk);
}

}  // namespace profile
