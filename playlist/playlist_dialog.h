#pragma once
// The play list editor (template 132): the names of the recordings to play,
// in order, with Add, Delete, Move Up, Move Down, "Save file" and Cancel.

#include <string>
#include <vector>

#include "playlist/playlist_file.h"
#include "res/template_dialog.h"

class QListWidget;
class QPushButton;

namespace playlist {

class UM240PlayListDlg : public res::TemplateDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kIdSaveFile = 1,
    kIdCancel = 2,
    kIdAdd = 3,
    kIdDelete = 5,
    kIdMoveUp = 6,
    kIdMoveDown = 7,
    kIdList = 1008,
  };

  // An empty, new list.
  explicit UM240PlayListDlg(platform::UiServices& ui);

  // Prepares the editor for a file before the dialog runs; returns the message to show.
  std::string LoadPlayList(const std::string& path);
  const PlayListDocument& Document() const { return document_; }
  // The entries of the list, as the file will hold them.
  std::vector<std::string> Names() const;

  void UpdatePlayListButtons();

 protected:
  void OnInitDialog() override;
  void OnOK() override;  // "Save file"

 private:
  int SelectedIndex() const;
  void AppendName(const std::string& name);
  void OnAdd();
  void OnDelete();
  void OnMove(int step);
  void SaveFile();

  platform::UiServices& ui_;
  PlayListDocument document_;
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* delete_;
  QPushButton* moveUp_;
  QPushButton* moveDown_;
};

}  // namespace playlist
