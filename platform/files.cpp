#include "platform/files.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/drives.h"
#include "platform/linux/mount_table.h"
#include "platform/process.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Separators inside a drive-letter path ("E:\DIR\NAME").
bool IsDriveSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDrivePath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A drive-letter path, resolved: either a native path (a mounted card, or a
// path that is not a drive-letter path at all), or a place inside the FAT file
// system of an image or unmounted device, reached through mtools.
struct Location {
  bool valid = false;
  bool inFat = false;
  std::string native;              // !inFat
  std::string image;               // inFat: mtools' -i argument, "file@@offset"
  std::vector<std::string> parts;  // inFat: folders and name below the root
};

// mtools' name for a place inside the image: "::/DIR/NAME". It begins with
// "::", so it can never be taken for an option.
std::string MtoolsPath(const std::vector<std::string>& parts, std::size_t count) {
  std::string path = "::";
  for (std::size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return count == 0 ? "::/" : path;
}

Location Resolve(const DriveTable& drives, const std::string& path) {
  Location loc;
  if (!IsDrivePath(path)) {
    loc.valid = true;
    loc.native = path;
    return loc;
  }
  const DriveInfo* drive = drives.Find(path);
  if (!drive) return loc;
  std::string part;
  for (std::size_t i = 2; i <= path.size(); ++i) {
    if (i == path.size() || IsDriveSeparator(path[i])) {
      if (!part.empty()) loc.parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  for (const auto& p : loc.parts) {
    // Names stay on the card: no way up and out of it, and none of the
    // characters that mtools expands as wildcards.
    if (p == "." || p == ".." || p.find_first_of("*?[]") != std::string::npos) return loc;
  }
  std::string mountPoint;
  if (!drive->isImage) {
    if (!linux_sys::CurrentMountPoint(drive->devicePath, mountPoint)) return loc;  // gone
    if (!mountPoint.empty()) {
      loc.native = mountPoint;
      for (const auto& p : loc.parts) loc.native = JoinPath(loc.native, p);
      loc.valid = true;
      return loc;
    }
  }
  // mtools cuts its -i argument at the first "@@".
  if (drive->devicePath.find("@@") != std::string::npos) return loc;
  loc.inFat = true;
  loc.image = drive->devicePath + "@@" + std::to_string(drive->offsetBytes);
  loc.valid = true;
  return loc;
}

ProcessResult RunMtools(const std::string& tool, const std::vector<std::string>& args) {
  // The card engine writes FAT volumes whose geometry fields mtools' sanity
  // check may not expect.
  std::vector<std::string> argv = {"env", "MTOOLS_SKIP_CHECK=1", tool};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv);
}

struct FatEntry {
  std::string name;
  bool directory = false;
};

// The entries of a folder inside the FAT; false when it cannot be listed.
bool ListFat(const Location& loc, std::size_t depth, std::vector<FatEntry>& entries) {
  const std::string folder = MtoolsPath(loc.parts, depth);
  const auto r = RunMtools("mdir", {"-a", "-b", "-i", loc.image, folder});
  if (r.exitCode != 0) return false;
  std::size_t start = 0;
  while (start < r.out.size()) {
    std::size_t end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    std::string line = r.out.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // mdir lists a file by its own path: then there is no such folder.
    if (SameNameIgnoringCase(line, folder)) return false;
    FatEntry e;
    if (!line.empty() && line.back() == '/') {
      e.directory = true;
      line.pop_back();
    }
    const auto slash = line.rfind('/');
    e.name = slash == std::string::npos ? line : line.substr(slash + 1);
    if (!e.name.empty()) entries.push_back(std::move(e));
  }
  return true;
}

// What the FAT holds at a location: nothing (false), a file or a folder.
bool FindInFat(const Location& loc, bool& directory) {
  if (loc.parts.empty()) {
    std::vector<FatEntry> entries;
    directory = true;
    return ListFat(loc, 0, entries);
  }
  std::vector<FatEntry> entries;
  if (!ListFat(loc, loc.parts.size() - 1, entries)) return false;
  for (const auto& e : entries) {
    if (SameNameIgnoringCase(e.name, loc.parts.back())) {
      directory = e.directory;
      return true;
    }
  }
  return false;
}

bool NativeCopy(const std::string& from, const std::string& to, bool failIfExists) {
  std::error_code ec;
  const auto option = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  return fs::copy_file(from, to, option, ec) && !ec;
}

// Copies between a native file and a file inside a FAT (toFat tells the
// direction). Native paths are made absolute so that none can look like an
// option.
bool MtoolsCopy(const std::string& native, const Location& fat, bool toFat, bool failIfExists) {
  std::error_code ec;
  const std::string local = fs::absolute(native, ec).string();
  if (ec || fat.parts.empty()) return false;
  bool directory = false;
  if (toFat) {
    if (!fs::is_regular_file(local, ec)) return false;
    if (FindInFat(fat, directory) && (directory || failIfExists)) return false;
    // -D s: should a file appear after all, it is kept and the copy fails.
    const auto r = RunMtools("mcopy", {"-m", "-D", failIfExists ? "s" : "o", "-i", fat.image, local,
                                       MtoolsPath(fat.parts, fat.parts.size())});
    return r.exitCode == 0;
  }
  if (!FindInFat(fat, directory) || directory) return false;
  if (fs::is_directory(local, ec) || (failIfExists && fs::exists(local, ec))) return false;
  const auto r = RunMtools(
      "mcopy", {"-m", "-n", "-i", fat.image, MtoolsPath(fat.parts, fat.parts.size()), local});
  return r.exitCode == 0;
}

// The XDG documents folder named in user-dirs.dirs, empty when none is named.
std::string XdgDocumentsFolder(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = config && config[0] == '/' ? config : JoinPath(home, ".config");
  std::ifstream in(JoinPath(folder, "user-dirs.dirs"));
  const std::string key = "XDG_DOCUMENTS_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // A documents folder equal to home means "none" in user-dirs.dirs.
    if (value.empty() || value[0] != '/' || fs::path(value) == fs::path(home)) return {};
    return value;
  }
  return {};
}

}  // namespace

std::string FileNamePart(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  if (slash != std::string::npos) return path.substr(slash + 1);
  const auto colon = path.find(':');
  if (colon != std::string::npos) return path.substr(colon + 1);
  return path;
}

std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return {};
  if (slash == 0) return std::string(1, kPathSeparator);
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

bool Files::Exists(const std::string& path) const {
  const Location loc = Resolve(drives_, path);
  if (!loc.valid) return false;
  bool directory = false;
  if (loc.inFat) return FindInFat(loc, directory);
  std::error_code ec;
  return fs::exists(loc.native, ec);
}

bool Files::IsDirectory(const std::string& path) const {
  const Location loc = Resolve(drives_, path);
  if (!loc.valid) return false;
  bool directory = false;
  if (loc.inFat) return FindInFat(loc, directory) && directory;
  std::error_code ec;
  return fs::is_directory(loc.native, ec);
}

bool Files::Copy(const std::string& from, const std::string& to, bool failIfExists) const {
  const Location source = Resolve(drives_, from);
  const Location target = Resolve(drives_, to);
  if (!source.valid || !target.valid) return false;
  if (!source.inFat && !target.inFat) return NativeCopy(source.native, target.native, failIfExists);
  if (!source.inFat) return MtoolsCopy(source.native, target, true, failIfExists);
  if (!target.inFat) return MtoolsCopy(target.native, source, false, failIfExists);
  // From one FAT to another: through a private temporary folder.
  std::error_code ec;
  std::string folder = (fs::temp_directory_path(ec) / "um2400-copy-XXXXXX").string();
  if (ec || !mkdtemp(folder.data())) return false;
  const std::string between = JoinPath(folder, "file");
  const bool ok =
      MtoolsCopy(between, source, false, false) && MtoolsCopy(between, target, true, failIfExists);
  fs::remove_all(folder, ec);
  return ok;
}

std::vector<std::string> Files::ListFolder(const std::string& folder) const {
  std::vector<std::string> names;
  const Location loc = Resolve(drives_, folder);
  if (!loc.valid) return names;
  if (loc.inFat) {
    std::vector<FatEntry> entries;
    if (ListFat(loc, loc.parts.size(), entries)) {
      for (const auto& e : entries) {
        if (!e.directory) names.push_back(e.name);
      }
    }
  } else {
    std::error_code ec;
    for (fs::directory_iterator it(loc.native, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Files::DocumentsFolder() const {
  const char* home = std::getenv("HOME");
  const std::string base = home && home[0] != '\0' ? home : "/";
  const std::string xdg = XdgDocumentsFolder(base);
  if (!xdg.empty() && IsDirectory(xdg)) return xdg;
  const std::string docs = JoinPath(base, "Documents");
  return IsDirectory(docs) ? docs : base;
}

}  // namespace platform
