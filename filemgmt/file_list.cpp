#include "filemgmt/file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "datafile/data_file_summary.h"
#include "platform/files.h"
#include "platform/text.h"

namespace filemgmt {

const char* const kColumnTitles[kColumnCount + 1] = {
    "File name",          "Recorded date", "GPS Latitude", "GPS Longitude",
    "Original file name", "Firmware",      "Path",         nullptr,
};
const int kColumnWidths[kColumnCount] = {100, 120, 100, 100, 90, 90, 400};

namespace {

unsigned char Fold(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

enum class EntryKind { Regular, Other, Unknown };

// Whether an entry may be opened to look into it: regular files only. The
// entry's type from the folder saves a stat per file; links and file systems
// that do not report types are asked (the link followed, as opening would).
EntryKind KindOf(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return EntryKind::Regular;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      const bool regular = fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
      // Checked again once it is open: a link can change.
      return regular ? EntryKind::Unknown : EntryKind::Other;
    }
    default: return EntryKind::Other;  // folders, FIFOs, devices, sockets
  }
}

FileRow MakeRow(const std::string& name, const datafile::DataFileSummary& summary) {
  FileRow row;
  row.path = summary.path;
  row.cells[kColumnFileName] = platform::DisplayText(name);
  row.cells[kColumnRecordedDate] = summary.recordedDate;
  row.cells[kColumnGpsLatitude] = summary.gpsLatitude;
  row.cells[kColumnGpsLongitude] = summary.gpsLongitude;
  row.cells[kColumnOriginalName] = summary.recorderFileName;
  row.cells[kColumnFirmware] = summary.firmwareVersion;
  row.cells[kColumnPath] = platform::DisplayText(summary.path);
  return row;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return path;
  std::string tidy = absolute.lexically_normal().string();
  while (tidy.size() > 1 && tidy.back() == platform::kPathSeparator) tidy.pop_back();
  return tidy;
}

std::string FolderToList(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string folder = AbsolutePath(path);
  // A path that names a file lists the file's folder.
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    const std::string parent = platform::FolderPart(folder);
    if (!parent.empty()) folder = parent;
  }
  return folder;
}

bool FileNameLess(const std::string& a, const std::string& b) {
  int byCase = 0;  // the first byte difference, for names equal but for case
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
    if (byCase == 0 && a[i] != b[i]) {
      byCase = static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return byCase < 0;
}

void SortRows(std::vector<FileRow>& rows) {
  std::sort(rows.begin(), rows.end(),
            [](const FileRow& a, const FileRow& b) { return FileNameLess(a.FileName(), b.FileName()); });
}

std::vector<FileRow> ScanFolder(const std::string& folder, Progress* progress) {
  std::vector<FileRow> rows;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return rows;
  const int dirFd = dirfd(dir);
  std::size_t filesRead = 0;
  while (const dirent* entry = readdir(dir)) {
    const EntryKind kind = KindOf(dirFd, *entry);
    if (kind == EntryKind::Other) continue;
    const datafile::RecorderInfoBlock block =
        datafile::ReadLenientBlock(dirFd, entry->d_name, kind == EntryKind::Regular);
    ++filesRead;
    if (!block.recorderFileName().empty()) {
      const std::string name = entry->d_name;
      rows.push_back(MakeRow(name, datafile::SummaryOfBlock(platform::JoinPath(folder, name), block)));
    }
    if (progress && !progress->Step(filesRead, 0)) break;
  }
  closedir(dir);
  SortRows(rows);
  return rows;
}

}  // namespace filemgmt
