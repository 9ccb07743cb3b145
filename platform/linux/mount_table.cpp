/*
 * Turns the text of /proc/self/mountinfo into MountEntry records, picks out the mounts of one
 * device number, and finds where a block device's whole file system is mounted. ReadMountTable
 * reads the file via UnderRoot and ReadSmallFile, then hands the text to ParseMountInfo.
 * CurrentMountPoint stats the device and searches the live table by its major:minor.
 */
#include "platform/linux/mount_table.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::linux_sys {
namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string DecodeOctalEscapes(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto isOctal = [&](std::size_t at) {
      return at < field.size() && field[at] >= '0' && field[at] <= '7';
    };
    // Only a backslash followed by three octal digits is decoded, so "\040" gives 4*8+0 = 32, a
    // space; any other backslash is copied as it is.
    if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

bool ParseDeviceNumbers(const std::string& text, unsigned& major, unsigned& minor) {
  char tail = 0;
  // The trailing %c makes text with extra characters, such as "8:17x", return 3 and fail; only an
  // exact "major:minor" returns 2.
  return std::sscanf(text.c_str(), "%u:%u%c", &major, &minor, &tail) == 2;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                               std::istream_iterator<std::string>()};
    // id parent major:minor root mountpoint options [optional...] - type source superoptions
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    // When no "-" is found, dash equals f.size() and the line is skipped. The search starts at 6
    // because the optional fields begin after the six fixed ones.
    if (dash + 2 >= f.size()) continue;  // no type and source
    MountEntry e;
    if (!ParseDeviceNumbers(f[2], e.major, e.minor)) continue;
    e.root = DecodeOctalEscapes(f[3]);
    e.mountPoint = DecodeOctalEscapes(f[4]);
    e.mountOptions = f[5];
    e.fsType = DecodeOctalEscapes(f[dash + 1]);
    e.source = DecodeOctalEscapes(f[dash + 2]);
    if (dash + 3 < f.size()) e.superOptions = f[dash + 3];
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<MountEntry> ReadMountTable(const std::string& root) {
  std::string text;
  if (!ReadSmallFile(UnderRoot(root, "proc/self/mountinfo"), text)) return {};
  return ParseMountInfo(text);
}

std::vector<MountEntry> MountsOfDevice(const std::vector<MountEntry>& table, unsigned major,
                                       unsigned minor) {
  std::vector<MountEntry> mounts;
  for (const auto& e : table) {
    if (e.major == major && e.minor == minor) mounts.push_back(e);
  }
  return mounts;
}

bool CurrentMountPoint(const std::string& devicePath, std::string& mountPoint) {
  struct stat st {};
  // On failure mountPoint is left untouched; on success it is cleared, so "not mounted" reads as
  // an empty string.
  if (stat(devicePath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  mountPoint.clear();
  for (const auto& m : MountsOfDevice(ReadMountTable(), major(st.st_rdev), minor(st.st_rdev))) {
    // Bind mounts of a folder have a root other than "/" and are passed over; the first whole
    // mount in table order wins.
    if (m.root == "/") {
      mountPoint = m.mountPoint;
      break;
    }
  }
  return true;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file sets only failbit, so only a real read error fails here.
  return !in.bad();
}

std::string UnderRoot(const std::string& root, const std::string& relative) {
  std::string base = root.empty() ? std::string("/") : root;
  if (base.back() != '/') base += '/';
  std::size_t skip = 0;
  while (skip < relative.size() && relative[skip] == '/') ++skip;
  // For example, UnderRoot("/tmp/r", "/proc/x") gives "/tmp/r/proc/x".
  return base + relative.substr(skip);
}

}  // namespace platform::linux_sys
