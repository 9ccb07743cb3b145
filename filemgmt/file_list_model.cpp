/*
 * Serves the scanned rows to the view as a flat table: a valid parent has no rows or columns, and
 * SetRows replaces the whole vector inside a model reset. A cell is decoded from UTF-8 for both
 * the display and the tooltip role; other roles and out-of-range indexes give an empty value.
 */
#include "filemgmt/file_list_model.h"

namespace filemgmt {

void FileListModel::SetRows(std::vector<FileRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const std::string& cell = rows_[static_cast<std::size_t>(index.row())].cells[index.column()];
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return {};
  }
  return QString::fromUtf8(kColumnTitles[section]);
}

}  // namespace filemgmt
