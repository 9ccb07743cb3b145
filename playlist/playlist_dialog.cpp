/*
 * Edits a play list in a Qt list widget, where each row shows a file name for display and keeps
 * its stored bytes. LoadPlayList fills document_ before the dialog runs, and OnInitDialog copies
 * it into the list. The buttons add, delete and move rows, each ending with UpdatePlayListButtons.
 * SaveFile reads the names back from the rows, checks them, asks for a path when the file is new,
 * then writes and closes.
 */
#include "playlist/playlist_dialog.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/text.h"
#include "platform/ui_services.h"

namespace playlist {

namespace {

// Each entry shows its name as text and keeps the name's own bytes, which
// are what the file gets back.
constexpr int kNameRole = Qt::UserRole;

QListWidgetItem* MakeItem(const std::string& name) {
  // DisplayText may alter the shown text, so Names() reads the role data, not the text.
  auto* item = new QListWidgetItem(QString::fromUtf8(platform::DisplayText(name).c_str()));
  item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
  return item;
}

}  // namespace

UM240PlayListDlg::UM240PlayListDlg(platform::UiServices& ui)
    : res::TemplateDialog(res::kIddPlayList),
      ui_(ui),
      list_(Item<QListWidget>(kIdList)),
      add_(Item<QPushButton>(kIdAdd)),
      delete_(Item<QPushButton>(kIdDelete)),
      moveUp_(Item<QPushButton>(kIdMoveUp)),
      moveDown_(Item<QPushButton>(kIdMoveDown)) {
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every selection change refreshes the buttons, except where a QSignalBlocker silences it; the
  // code then calls UpdatePlayListButtons itself.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdatePlayListButtons(); });
  OnCommand(kIdAdd, [this] { OnAdd(); });
  OnCommand(kIdDelete, [this] { OnDelete(); });
  OnCommand(kIdMoveUp, [this] { OnMove(-1); });
  OnCommand(kIdMoveDown, [this] { OnMove(+1); });
  OnCommand(kIdSaveFile, [this] { OnOK(); });
  OnCommand(kIdCancel, [this] { OnCancel(); });
}

std::string UM240PlayListDlg::LoadPlayList(const std::string& path) {
  return playlist::LoadPlayList(document_, path);
}

void UM240PlayListDlg::OnInitDialog() {
  // Blocking avoids a button update for each added row; one call follows the loop.
  const QSignalBlocker block(list_);
  list_->clear();
  for (const auto& name : document_.names) list_->addItem(MakeItem(name));
  UpdatePlayListButtons();
}

std::vector<std::string> UM240PlayListDlg::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < list_->count(); ++i) {
    names.push_back(list_->item(i)->data(kNameRole).toByteArray().toStdString());
  }
  return names;
}

int UM240PlayListDlg::SelectedIndex() const {
  const auto selected = list_->selectedItems();
  // -1 means no selection; with single selection the first selected item is the only one.
  return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void UM240PlayListDlg::UpdatePlayListButtons() {
  const PlayListButtons b = playlist::UpdatePlayListButtons(SelectedIndex(), list_->count());
  add_->setEnabled(b.add);
  delete_->setEnabled(b.remove);
  moveUp_->setEnabled(b.moveUp);
  moveDown_->setEnabled(b.moveDown);
}

void UM240PlayListDlg::AppendName(const std::string& name) { list_->addItem(MakeItem(name)); }

void UM240PlayListDlg::OnAdd() {
  // A full list ignores the click, and the buttons are still refreshed.
  if (list_->count() < kMaxEntries) {
    platform::FileDialogOptions options;
    options.defaultExtension = kRecordingExtension;
    options.filter = kRecordingFilter;
    options.fileMustExist = true;
    if (const auto path = ui_.SaveFileDialog(options)) {
      const std::string name = BareFileName(*path);
      // A name without room for its terminator would run on into the next
      // record, and the recorder would look for another file.
      if (NameFits(name)) {
        AppendName(name);
      } else {
        ui_.MessageBox(NameTooLongMessage(name));
      }
    }
  }
  UpdatePlayListButtons();
}

void UM240PlayListDlg::OnDelete() {
  const int index = SelectedIndex();
  if (index >= 0) {
    const QSignalBlocker block(list_);
    delete list_->takeItem(index);
    list_->clearSelection();
    // No row is left current or selected after a delete, so the next delete or move needs the user
    // to pick a row.
    list_->setCurrentRow(-1);
  }
  UpdatePlayListButtons();
}

void UM240PlayListDlg::OnMove(int step) {
  const int index = SelectedIndex();
  // Step -1 moves up and +1 down; at an end the target falls outside 0..count-1 and nothing moves,
  // as index 2 of 3 moving down gives 3.
  const int target = index + step;
  if (index >= 0 && target >= 0 && target < list_->count()) {
    const QSignalBlocker block(list_);
    QListWidgetItem* item = list_->takeItem(index);
    list_->insertItem(target, item);
    // The moved item stays selected, so repeated clicks keep moving it.
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
  UpdatePlayListButtons();
}

void UM240PlayListDlg::OnOK() { SaveFile(); }

void UM240PlayListDlg::SaveFile() {
  const std::vector<std::string> names = Names();
  // Checked before a file name is asked for, so that nothing is chosen in vain.
  if (const std::string message = CheckNamesFit(names); !message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  // Only an explicit Yes saves a list longer than kMaxReadableRecords; Enter and Escape both
  // answer No.
  if (names.size() > static_cast<std::size_t>(kMaxReadableRecords) &&
      ui_.MessageBox(TooLongListQuestion(names.size()), platform::MessageButtons::YesNoDefaultNo) !=
          platform::kIdYes) {
    return;
  }
  if (document_.newFile) {
    platform::FileDialogOptions options;
    options.defaultExtension = kPlayListExtension;
    options.initialName = document_.path;
    options.filter = kSaveFilter;
    options.createPrompt = true;
    options.hideReadOnly = true;
    const auto chosen = ui_.SaveFileDialog(options);
    if (!chosen) {
      EndDialog(platform::kIdOk);  // nothing written, closed as after a save
      return;
    }
    if (*chosen != document_.path) document_.unreadable = false;  // another file now
    document_.path = *chosen;
  }
  // A file that could not be read as a play list is not lost without a word.
  if (document_.unreadable &&
      ui_.MessageBox(ReplaceUnreadableQuestion(document_.path),
                     platform::MessageButtons::YesNoDefaultNo) != platform::kIdYes) {
    return;
  }
  const std::string message = WritePlayListFile(document_.path, names);
  // A failed write keeps the dialog open with its rows, so the user can try again.
  if (!message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  EndDialog(platform::kIdOk);
}

}  // namespace playlist
