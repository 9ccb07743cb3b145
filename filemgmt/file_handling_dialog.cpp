/*
 * Shows one folder's recordings in a tree view fed by FileListModel, with Copy && Rename for the
 * selected files and Export of the list, in a layout that follows the window's size. The
 * constructor records the template's geometry for the list and the three buttons, and resizeEvent
 * stretches or moves each one by how far the window's size differs from it. Every selection change
 * or model reset sets the Copy && Rename button to whether any row is selected. Copy and export
 * both work on the selected row indexes, sorted into list order.
 */
#include "filemgmt/file_handling_dialog.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeView>
#include <algorithm>

#include "filemgmt/copy_rename.h"
#include "filemgmt/copy_rename_dialog.h"
#include "filemgmt/file_export.h"
#include "filemgmt/file_list_model.h"
#include "filemgmt/progress_dialog.h"
#include "platform/ui_services.h"

namespace filemgmt {

namespace {
// Pixels per horizontal dialog unit of the font the templates were drawn for.
constexpr double kTemplateUnitWidth = 1.5;
// Room around a column title in its header section.
constexpr int kTitlePadding = 16;
}  // namespace

CFileHandlingList::CFileHandlingList(platform::Services& services, const std::string& path,
                                     QWidget* owner)
    : res::TemplateDialog(res::kIddFileHandling, owner),
      services_(services),
      folder_(FolderToList(path)),
      list_(Item<QTreeView>(kIdList)),
      model_(new FileListModel(this)),
      copyAndRename_(Item<QPushButton>(kIdCopyAndRename)),
      export_(Item<QPushButton>(kIdExport)),
      close_(Item<QPushButton>(kIdClose)),
      progressDelayMs_(ProgressDialog::kDefaultDelayMs) {
  // A resizable window with minimize and maximize boxes, and no minimum size.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // The template's size is taken before the size limits are lifted and set again afterwards, then
  // kept as the reference that resizeEvent measures from.
  const QSize size = this->size();
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(size);
  reference_ = size;
  listRect_ = list_->geometry();
  copyRect_ = copyAndRename_->geometry();
  exportRect_ = export_->geometry();
  closeRect_ = close_->geometry();
  // Set only once all four rectangles are taken, so a resize event that arrives earlier, such as
  // the one from the resize above, leaves the controls alone.
  layoutRecorded_ = true;

  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSortingEnabled(false);  // the rows stay in file name order
  list_->header()->setSectionsClickable(false);
  list_->header()->setStretchLastSection(false);
  list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The widths were drawn for the templates' 8 point font: they grow with
  // the font used here, and every title fits.
  const double scale = Units().x / kTemplateUnitWidth;
  const QFontMetrics titles(list_->header()->font());
  for (int column = 0; column < kColumnCount; ++column) {
    const int title = titles.horizontalAdvance(QString::fromUtf8(kColumnTitles[column])) +
                      kTitlePadding;
    // Each width is the template width scaled and rounded, or the title's width plus padding if
    // that is wider: with a scale of 1.5, the 100-pixel column becomes 150, unless its title needs
    // more.
    list_->setColumnWidth(column,
                          std::max(static_cast<int>(kColumnWidths[column] * scale + 0.5), title));
  }
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateCopyButton(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { UpdateCopyButton(); });

  OnCommand(kIdCopyAndRename, [this] { OnCopyAndRename(); });
  OnCommand(kIdExport, [this] { OnExport(); });
  OnCommand(kIdClose, [this] { OnOK(); });
}

CFileHandlingList::~CFileHandlingList() = default;

const std::vector<FileRow>& CFileHandlingList::Rows() const { return model_->Rows(); }

void CFileHandlingList::OnInitDialog() {
  {
    const platform::WaitCursor wait(services_.ui);
    ScanFolder();
    copyAndRename_->setEnabled(false);
  }
}

void CFileHandlingList::ScanFolder() {
  ProgressDialog progress(parentWidget(), tr("Reading the folder...\nFiles read: %1 of %2"),
                          progressDelayMs_);
  std::vector<FileRow> rows = filemgmt::ScanFolder(folder_, &progress);
  if (!rows.empty()) pathColumn_ = kColumnPath;
  model_->SetRows(std::move(rows));
}

std::vector<std::size_t> CFileHandlingList::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  // Sorting puts the indexes in list order, whatever order the selection model reports them in.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> CFileHandlingList::SelectedPaths() const {
  std::vector<std::string> paths;
  // Path() gives the file's own bytes, which can differ from the Path cell shown.
  for (const std::size_t row : SelectedRows()) paths.push_back(Rows()[row].Path());
  return paths;
}

void CFileHandlingList::UpdateCopyButton() {
  copyAndRename_->setEnabled(list_->selectionModel()->hasSelection());
}

void CFileHandlingList::OnCopyAndRename() {
  const std::vector<std::string> paths = SelectedPaths();
  // With no selection the user gets kNoFilesSelected and no copy dialog opens.
  if (paths.empty()) {
    services_.ui.MessageBox(kNoFilesSelected);
    return;
  }
  FileCopyAndRename dialog(services_, paths, folder_, this);
  dialog.SetProgressDelay(progressDelayMs_);
  services_.ui.RunModal(dialog);
  // The folder is not read again: the rows stay as they were.
  UpdateCopyButton();
}

void CFileHandlingList::OnExport() { ExportCommand(services_.ui, Rows(), SelectedRows()); }

void CFileHandlingList::resizeEvent(QResizeEvent* event) {
  res::TemplateDialog::resizeEvent(event);
  if (!layoutRecorded_) return;
  // The change from the template size is negative when the window is smaller. For a window 40
  // pixels wider and 30 taller, the list grows by 40 by 30, Copy && Rename and Export move down
  // 30, and Close moves 40 right and 30 down, keeping it in the bottom right corner.
  const int dx = event->size().width() - reference_.width();
  const int dy = event->size().height() - reference_.height();
  list_->setGeometry(listRect_.adjusted(0, 0, dx, dy));
  copyAndRename_->setGeometry(copyRect_.translated(0, dy));
  export_->setGeometry(exportRect_.translated(0, dy));
  close_->setGeometry(closeRect_.translated(dx, dy));
}

}  // namespace filemgmt
