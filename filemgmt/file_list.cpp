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

// The row of a recording; the summary's texts are moved into it.
FileRow MakeRow(const std::string& name, datafile::DataFileSummary&& summary) {
  FileRow row;
  row.cells[kColumnFileName] = platform::DisplayText(name);
  row.cells[kColumnRecordedDate] = std::move(summary.recordedDate);
  row.cells[kColumnGpsLatitude] = std::move(summary.gpsLatitude);
  row.cells[kColumnGpsLongitude] = std::move(summary.gpsLongitude);
  row.cells[kColumnOriginalName] = std::move(summary.recorderFileName);
  row.cells[kColumnFirmware] = std::move(summary.firmwareVersion);
  // The path is kept once where its bytes are the text shown.
  if (platform::IsValidUtf8(summary.path)) {
    row.cells[kColumnPath] = std::move(summary.path);
  } else {
    row.cells[kColumnPath] = platform::DisplayText(summary.path);
    row.path = std::move(summary.path);
  }
  return row;
}

struct Entry {
  std::string name;
  EntryKind kind;
};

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
  // The entries first, so that the rows are made in room taken once.
  std::vector<Entry> entries;
  while (const dirent* entry = readdir(dir)) {
    const EntryKind kind = KindOf(dirFd, *entry);
    if (kind != EntryKind::Other) entries.push_back({entry->d_name, kind});
  }
  rows.reserve(entries.size());
  std::size_t filesRead = 0;
  for (const Entry& entry : entries) {
    const datafile::RecorderInfoBlock block =
        datafile::ReadLenientBlock(dirFd, entry.name.c_str(), entry.kind == EntryKind::Regular);
    ++filesRead;
    if (!block.recorderFileName().empty()) {
      rows.push_back(
          MakeRow(entry.name, datafile::SummaryOfBlock(platform::JoinPath(folder, entry.name), block)));
    }
    if (progress && !progress->Step(filesRead, entries.size())) break;
  }
  closedir(dir);
  SortRows(rows);
  return rows;
}

}  // namespace filemgmt
