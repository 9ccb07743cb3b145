#pragma once
// The File management dialog (template 134): the recorder data files of one
// folder with their metadata, Copy && Rename for the selected ones, Export of
// the list, Close. The window can be resized: the list grows with it and the
// buttons keep to the bottom edge.

#include <QRect>
#include <string>
#include <vector>

#include "filemgmt/file_list.h"
#include "platform/services.h"
#include "res/template_dialog.h"
#include "res/templates_filemgmt.h"

class QPushButton;
class QTreeView;

namespace filemgmt {

class FileListModel;

class CFileHandlingList : public res::TemplateDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kIdClose = 1,
    kIdList = 1026,
    kIdCopyAndRename = 1029,
    kIdExport = 1030,
  };

  // path: the folder to list, or a file whose folder is listed.
  CFileHandlingList(platform::Services& services, const std::string& path, QWidget* owner = nullptr);
  ~CFileHandlingList() override;

  const std::string& Folder() const { return folder_; }
  const std::vector<FileRow>& Rows() const;
  // Indexes of the selected rows, in list order.
  std::vector<std::size_t> SelectedRows() const;
  // The full paths of the selected rows, in list order.
  std::vector<std::string> SelectedPaths() const;
  QTreeView* List() const { return list_; }

  // How long the scan and a copy batch run before their progress shows.
  void SetProgressDelay(int ms) { progressDelayMs_ = ms; }

  // Reads the folder and fills the list (done by the initialisation).
  void ScanFolder();
  void UpdateCopyButton();

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnCopyAndRename();
  void OnExport();

  platform::Services& services_;
  std::string folder_;
  int pathColumn_ = -1;
  QTreeView* list_;
  FileListModel* model_;
  QPushButton* copyAndRename_;
  QPushButton* export_;
  QPushButton* close_;
  int progressDelayMs_;
  // The layout the template gives, which resizing moves from.
  bool layoutRecorded_ = false;
  QSize reference_;
  QRect listRect_, copyRect_, exportRect_, closeRect_;
};

}  // namespace filemgmt
