#include "platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/drives.h"
#include "platform/linux/mount_table.h"
#include "platform/process.h"
#include "platform/safe_file.h"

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
  std::string designator;          // inFat: "E:"
  std::string device;              // inFat: the image file or device node
  std::uint64_t offset = 0;        // inFat: where the volume starts in device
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
  loc.inFat = true;
  loc.designator = std::string(1, drive->letter) + ":";
  loc.device = drive->devicePath;
  loc.offset = drive->offsetBytes;
  loc.valid = true;
  return loc;
}

// One visit to the files of a card that the system has not mounted: the card
// locked and checked through the gate for as long as the session lasts, and
// a name for its volume that mtools can take whatever the real path holds
// (mtools cuts its -i argument at the first "@@"): a symbolic link in a
// private folder.
class FatSession {
 public:
  FatSession() = default;
  FatSession(const FatSession&) = delete;
  FatSession& operator=(const FatSession&) = delete;
  ~FatSession() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  bool Begin(CardGate* gate, const Location& loc, CardGate::Access access, std::string& problem) {
    if (!gate) return false;
    pass_ = gate->Enter(loc.designator, access, problem);
    if (!pass_) return false;
    std::error_code ec;
    std::string base = fs::temp_directory_path(ec).string();
    if (ec || base.find("@@") != std::string::npos) base = "/tmp";
    folder_ = JoinPath(base, "um2400-card-XXXXXX");
    if (!mkdtemp(folder_.data())) {
      folder_.clear();
      return false;
    }
    const std::string link = JoinPath(folder_, "card");
    if (symlink(loc.device.c_str(), link.c_str()) != 0) return false;
    image_ = link + "@@" + std::to_string(loc.offset);
    // A write never makes an image file longer: its volume ends where it ends.
    struct stat st {};
    if (stat(loc.device.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      device_ = loc.device;
      deviceSize_ = st.st_size;
    }
    return true;
  }

  const std::string& image() const { return image_; }
  // A private folder for files on their way to or from the card.
  std::string Scratch(const std::string& name) const { return JoinPath(folder_, name); }

  // False when the image file grew (mtools wrote beyond the volume); it is
  // cut back to its length.
  bool KeptWithinImage() const {
    struct stat st {};
    if (device_.empty() || stat(device_.c_str(), &st) != 0 || st.st_size <= deviceSize_) {
      return true;
    }
    if (truncate(device_.c_str(), deviceSize_) != 0) {
      // Nothing more can be done; the failure is reported all the same.
    }
    return false;
  }

 private:
  std::unique_ptr<CardGate::Pass> pass_;
  std::string folder_;
  std::string image_;
  std::string device_;
  off_t deviceSize_ = 0;
};

ProcessResult RunMtools(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv);
}

struct FatEntry {
  std::string name;
  bool directory = false;
};

// The entries of a folder inside the FAT; false when it cannot be listed.
bool ListFat(const FatSession& session, const Location& loc, std::size_t depth,
             std::vector<FatEntry>& entries) {
  const std::string folder = MtoolsPath(loc.parts, depth);
  const auto r = RunMtools("mdir", {"-a", "-b", "-i", session.image(), folder});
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
bool FindInFat(const FatSession& session, const Location& loc, bool& directory) {
  if (loc.parts.empty()) {
    std::vector<FatEntry> entries;
    directory = true;
    return ListFat(session, loc, 0, entries);
  }
  std::vector<FatEntry> entries;
  if (!ListFat(session, loc, loc.parts.size() - 1, entries)) return false;
  for (const auto& e : entries) {
    if (SameNameIgnoringCase(e.name, loc.parts.back())) {
      directory = e.directory;
      return true;
    }
  }
  return false;
}

// The length of a file inside the FAT as its directory entry gives it, from
// mdir's long listing ("NAME     EXT     1234 2026-01-31  12:00  long name").
bool FatFileSize(const FatSession& session, const std::string& mtoolsPath, std::uint64_t& size) {
  const auto r = RunMtools("mdir", {"-a", "-i", session.image(), mtoolsPath});
  if (r.exitCode != 0) return false;
  std::istringstream lines(r.out);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    for (std::size_t i = 1; i < w.size(); ++i) {
      const std::string& d = w[i];
      const bool date = d.size() == 10 && d[4] == '-' && d[7] == '-';
      const std::string& n = w[i - 1];
      if (!date || n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
      size = std::stoull(n);
      ++found;
      break;
    }
  }
  return found == 1;
}

// Reads a whole file inside the FAT, checked against the length its
// directory entry gives.
bool ReadFatFile(const FatSession& session, const Location& loc, std::string& bytes) {
  bool directory = false;
  if (!FindInFat(session, loc, directory) || directory) return false;
  const std::string path = MtoolsPath(loc.parts, loc.parts.size());
  std::uint64_t size = 0;
  if (!FatFileSize(session, path, size)) return false;
  const auto r = RunMtools("mtype", {"-i", session.image(), path});
  if (r.exitCode != 0 || r.out.size() != size) return false;
  bytes = r.out;
  return true;
}

// A regular native file, read whole; its modification time with it.
bool ReadNativeFile(const std::string& path, std::string& bytes, timespec& modified) {
  // Never blocks on a FIFO and never takes a terminal.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) modified = st.st_mtim;
  bytes.clear();
  char buffer[1 << 16];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return ok;
}

// A name for the new content beside the file it replaces, one that the
// folder does not hold yet: 8.3, so that it needs no long-name entries.
std::string TemporaryFatName(const std::vector<FatEntry>& entries) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const unsigned n = (static_cast<unsigned>(getpid()) * 7919u + ++counter) % 100000u;
    char name[16];
    std::snprintf(name, sizeof name, "~UM%05u.TMP", n);
    const bool taken = std::any_of(entries.begin(), entries.end(),
                                   [&](const FatEntry& e) { return SameNameIgnoringCase(e.name, name); });
    if (!taken) return name;
  }
  return {};
}

// Writes bytes to a file inside the FAT the safe way: under a temporary name
// in the same folder, read back and compared, then renamed over the old
// file. On failure the temporary file is removed and the old one stays.
bool WriteFatFile(const FatSession& session, const Location& loc, const std::string& bytes,
                  const timespec* modified, bool failIfExists) {
  if (loc.parts.empty()) return false;
  bool directory = false;
  const bool exists = FindInFat(session, loc, directory);
  if (exists && (directory || failIfExists)) return false;
  std::vector<FatEntry> entries;
  if (!ListFat(session, loc, loc.parts.size() - 1, entries)) return false;  // no such folder
  const std::string tempName = TemporaryFatName(entries);
  if (tempName.empty()) return false;

  // What mcopy reads: a private file with the content and its time.
  const std::string local = session.Scratch("content");
  if (WriteFileSafely(local, bytes.data(), bytes.size()) != 0) return false;
  if (modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, *modified};
    utimensat(AT_FDCWD, local.c_str(), times, 0);
  }
  Location temp = loc;
  temp.parts.back() = tempName;
  const std::string tempPath = MtoolsPath(temp.parts, temp.parts.size());
  const std::string finalPath = MtoolsPath(loc.parts, loc.parts.size());

  std::string back;
  bool ok = RunMtools("mcopy", {"-m", "-D", "o", "-i", session.image(), local, tempPath}).exitCode == 0;
  // mtools may report success after a failed write: what landed is read back.
  ok = ok && session.KeptWithinImage() && ReadFatFile(session, temp, back) && back == bytes;
  if (ok) {
    // -D s: should a file of that name appear after all, it is kept and the
    // check below fails.
    ok = RunMtools("mren", {"-D", exists ? "o" : "s", "-i", session.image(), tempPath, finalPath})
             .exitCode == 0;
  }
  bool tempLeft = false;
  ok = ok && session.KeptWithinImage() && ReadFatFile(session, loc, back) && back == bytes &&
       !(tempLeft = FindInFat(session, temp, directory));
  if (!ok || tempLeft) RunMtools("mdel", {"-i", session.image(), tempPath});
  return ok;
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

Files::Files(const DriveTable& drives, std::unique_ptr<CardGate> gate)
    : drives_(drives), gate_(std::move(gate)) {}

Files::~Files() = default;

bool Files::Exists(const std::string& path) const {
  problem_.clear();
  const Location loc = Resolve(drives_, path);
  if (!loc.valid) return false;
  bool directory = false;
  if (loc.inFat) {
    FatSession session;
    return session.Begin(gate_.get(), loc, CardGate::Access::Read, problem_) &&
           FindInFat(session, loc, directory);
  }
  std::error_code ec;
  return fs::exists(loc.native, ec);
}

bool Files::IsDirectory(const std::string& path) const {
  problem_.clear();
  const Location loc = Resolve(drives_, path);
  if (!loc.valid) return false;
  bool directory = false;
  if (loc.inFat) {
    FatSession session;
    return session.Begin(gate_.get(), loc, CardGate::Access::Read, problem_) &&
           FindInFat(session, loc, directory) && directory;
  }
  std::error_code ec;
  return fs::is_directory(loc.native, ec);
}

bool Files::Copy(const std::string& from, const std::string& to, bool failIfExists) const {
  problem_.clear();
  const Location source = Resolve(drives_, from);
  const Location target = Resolve(drives_, to);
  if (!source.valid || !target.valid) return false;
  const auto mode = failIfExists ? SafeFileWriter::Mode::NoReplace : SafeFileWriter::Mode::Replace;
  if (!source.inFat && !target.inFat) return CopyFileSafely(source.native, target.native, mode) == 0;

  // The whole content is taken first, under the source card's shared lock
  // (given up before the target is locked: both may be the same card).
  std::string bytes;
  timespec modified{};
  bool haveTime = false;
  if (source.inFat) {
    FatSession session;
    if (!session.Begin(gate_.get(), source, CardGate::Access::Read, problem_) ||
        !ReadFatFile(session, source, bytes)) {
      return false;
    }
  } else {
    if (!ReadNativeFile(source.native, bytes, modified)) return false;
    haveTime = true;
  }
  if (!target.inFat) return WriteFileSafely(target.native, bytes.data(), bytes.size(), mode) == 0;
  FatSession session;
  return session.Begin(gate_.get(), target, CardGate::Access::Write, problem_) &&
         WriteFatFile(session, target, bytes, haveTime ? &modified : nullptr, failIfExists);
}

std::vector<std::string> Files::ListFolder(const std::string& folder) const {
  problem_.clear();
  std::vector<std::string> names;
  const Location loc = Resolve(drives_, folder);
  if (!loc.valid) return names;
  if (loc.inFat) {
    FatSession session;
    std::vector<FatEntry> entries;
    if (session.Begin(gate_.get(), loc, CardGate::Access::Read, problem_) &&
        ListFat(session, loc, loc.parts.size(), entries)) {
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
