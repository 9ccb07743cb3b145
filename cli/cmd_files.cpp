// files list FOLDER [--export FILE]: the recordings of a folder as the File
//   management dialog lists them, tab-separated, header first.
// files export FOLDER FILE: the list written as the Export button writes it.
// files copy FOLDER DEST [--prefix P] [--suffix S] [--date] [FILE...]: Copy
//   && Rename of the named recordings of FOLDER (all of them when none is named).
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>

#include "cli/cli_context.h"
#include "filemgmt/copy_rename.h"
#include "filemgmt/file_export.h"
#include "filemgmt/file_list.h"

namespace cli {

namespace {

constexpr const char* kListUsage = "um2400-cli [--yes|--no] files list FOLDER [--export FILE]";
constexpr const char* kExportUsage = "um2400-cli [--yes|--no] files export FOLDER FILE";
constexpr const char* kCopyUsage =
    "um2400-cli [--yes|--no] files copy FOLDER DEST [--prefix P] [--suffix S] [--date] [FILE...]";
constexpr const char* kUsage =
    "um2400-cli [--yes|--no] files list FOLDER [--export FILE]\n"
    "       um2400-cli [--yes|--no] files export FOLDER FILE\n"
    "       um2400-cli [--yes|--no] files copy FOLDER DEST [--prefix P] [--suffix S] [--date] "
    "[FILE...]";

void Say(Context& ctx, const std::string& message) {
  ctx.ui.MessageBox(message, platform::MessageButtons::Ok, platform::MessageIcon::Auto);
}

// The folder's rows; false (and the reason told) when it cannot be read. The
// dialog shows such a folder as an empty list; here the user learns why.
bool ReadFolder(Context& ctx, const std::string& path, std::string& folder,
                std::vector<filemgmt::FileRow>& rows) {
  folder = filemgmt::FolderToList(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    Say(ctx, "Cannot read the folder '" + folder + "': " + std::strerror(errno));
    return false;
  }
  closedir(dir);
  rows = filemgmt::ScanFolder(folder);
  return true;
}

int Export(Context& ctx, const std::vector<filemgmt::FileRow>& rows, const std::string& file) {
  // Answers the save dialog; replacing a file is asked as the dialog asks.
  ctx.ui.QueueAnswer(file);
  return filemgmt::ExportCommand(ctx.ui, rows, {}) ? kExitOk : kExitFailed;
}

int List(Context& ctx, const Args& args) {
  std::string folderArg, exportFile;
  bool exportGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--export") {
      if (i + 1 >= args.size()) return UsageError(ctx, "--export needs a file", kListUsage);
      exportFile = args[++i];
      exportGiven = true;
    } else if (folderArg.empty()) {
      folderArg = args[i];
    } else {
      return UsageError(ctx, "files list takes one folder", kListUsage);
    }
  }
  if (folderArg.empty()) return UsageError(ctx, "files list needs a folder", kListUsage);
  std::string folder;
  std::vector<filemgmt::FileRow> rows;
  if (!ReadFolder(ctx, folderArg, folder, rows)) return kExitFailed;
  // Lines as the export writes them, but ended the terminal's way.
  const std::vector<std::string> titles(filemgmt::kColumnTitles,
                                        filemgmt::kColumnTitles + filemgmt::kColumnCount);
  auto print = [&](const std::vector<std::string>& cells) {
    std::string line = filemgmt::FormatExportLine(cells, filemgmt::kTextSeparator);
    line.resize(line.size() - 2);  // the CR LF
    ctx.out << line << '\n';
  };
  print(titles);
  for (const auto& row : rows) print({row.cells.begin(), row.cells.end()});
  ctx.out << std::flush;
  return exportGiven ? Export(ctx, rows, exportFile) : kExitOk;
}

int ExportCmd(Context& ctx, const Args& args) {
  if (args.size() != 2) return UsageError(ctx, "files export takes a folder and a file", kExportUsage);
  std::string folder;
  std::vector<filemgmt::FileRow> rows;
  if (!ReadFolder(ctx, args[0], folder, rows)) return kExitFailed;
  return Export(ctx, rows, args[1]);
}

int Copy(Context& ctx, const Args& args) {
  std::vector<std::string> positional;
  filemgmt::CopySettings settings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prefix" || args[i] == "--suffix") {
      if (i + 1 >= args.size()) return UsageError(ctx, args[i] + " needs a text", kCopyUsage);
      (args[i] == "--prefix" ? settings.prefix : settings.suffix) = args[i + 1];
      ++i;
    } else if (args[i] == "--date") {
      settings.addDate = true;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() < 2) {
    return UsageError(ctx, "files copy needs a folder and a destination", kCopyUsage);
  }
  std::string folder;
  std::vector<filemgmt::FileRow> rows;
  if (!ReadFolder(ctx, positional[0], folder, rows)) return kExitFailed;
  settings.destination = filemgmt::AbsolutePath(positional[1]);

  // The named recordings, by their names in the folder (a path to one of
  // them is taken too), in list order as the dialog's selection would be.
  std::set<std::string> wanted;
  for (auto it = positional.begin() + 2; it != positional.end(); ++it) {
    const auto slash = it->rfind('/');
    wanted.insert(slash == std::string::npos ? *it : it->substr(slash + 1));
  }
  std::vector<std::string> paths;
  for (const auto& row : rows) {
    const std::string& path = row.Path();
    const std::string name = path.substr(path.rfind('/') + 1);
    if (wanted.empty() || wanted.erase(name) > 0) paths.push_back(path);
  }
  if (!wanted.empty()) {
    Say(ctx, "'" + *wanted.begin() + "' is not a recorder data file of the folder '" + folder +
                 "'.\nNothing was copied.");
    return kExitFailed;
  }
  if (paths.empty()) {
    Say(ctx, filemgmt::kNoFilesSelected);
    return kExitFailed;
  }
  int copied = 0;
  if (!filemgmt::CopyAndRename(ctx.ui, paths, folder, settings, nullptr, &copied)) {
    return kExitFailed;
  }
  return copied == static_cast<int>(paths.size()) ? kExitOk : kExitFailed;
}

}  // namespace

int CmdFiles(Context& ctx, const Args& args) {
  if (args.empty()) return UsageError(ctx, "files needs list, export or copy", kUsage);
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "list") return List(ctx, rest);
  if (args[0] == "export") return ExportCmd(ctx, rest);
  if (args[0] == "copy") return Copy(ctx, rest);
  return UsageError(ctx, "unknown files command '" + args[0] + "'", kUsage);
}

}  // namespace cli
