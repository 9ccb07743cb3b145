#pragma once
// The list of the recorder data files of one folder: the folder scan, the
// seven columns and the order of the rows. The File management dialog shows
// it, the export writes it, and the command line prints it.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace filemgmt {

enum Column : int {
  kColumnFileName,
  kColumnRecordedDate,
  kColumnGpsLatitude,
  kColumnGpsLongitude,
  kColumnOriginalName,
  kColumnFirmware,
  kColumnPath,
  kColumnCount,
};

// The column titles, ended by a null entry, and their widths in pixels.
extern const char* const kColumnTitles[kColumnCount + 1];
extern const int kColumnWidths[kColumnCount];

// One listed recording. The cells are the texts shown (UTF-8).
struct FileRow {
  std::array<std::string, kColumnCount> cells;
  std::string path;  // the path's bytes where they differ from the Path cell

  const std::string& FileName() const { return cells[kColumnFileName]; }
  // The file's own path, byte for byte, which a copy reads from.
  const std::string& Path() const { return path.empty() ? cells[kColumnPath] : path; }
};

// Told about every file read; returns false to stop the scan (or a copy
// batch) where it is.
class Progress {
 public:
  virtual ~Progress() = default;
  // done of total items (total 0: not known in advance).
  virtual bool Step(std::size_t done, std::size_t total) = 0;
};

// The path made absolute (against the working folder) and tidied: no "."
// or ".." parts, no separator at its end (unless it is the root).
std::string AbsolutePath(const std::string& path);

// The folder that a chosen path stands for: a path that names a file gives
// that file's folder; anything else stays as it is. A relative path is made
// absolute, so that the Path column holds full paths.
std::string FolderToList(const std::string& path);

// The rows of the recorder data files in folder (not in its subfolders), in
// list order. Every regular file is examined, whatever its name; folders,
// FIFOs, devices and sockets are not opened. A folder that cannot be read
// gives no rows. When progress stops the scan, the rows found so far come
// back, in order.
std::vector<FileRow> ScanFolder(const std::string& folder, Progress* progress = nullptr);

// The list order: ascending file names, letters compared without regard to
// case (A-Z as a-z), names equal that way ordered by their bytes.
bool FileNameLess(const std::string& a, const std::string& b);
void SortRows(std::vector<FileRow>& rows);

}  // namespace filemgmt
