#pragma once
// The rows of the file list as a Qt table model: the list view asks only for
// the cells it shows, so a folder of a hundred thousand recordings fills as
// fast as it is read.

#include <QAbstractTableModel>
#include <vector>

#include "filemgmt/file_list.h"

namespace filemgmt {

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Takes the rows, already in list order.
  void SetRows(std::vector<FileRow> rows);
  const std::vector<FileRow>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<FileRow> rows_;
};

}  // namespace filemgmt
