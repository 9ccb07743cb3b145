/*
 * Turns the errno of a failed card operation into a "Probable cause:" message with advice for the
 * user. GatherFailureFacts first collects facts from the system under a root: whether the device
 * or image is gone, the kernel's read-only flag, the mount point, and, for busy errors only, the
 * programs that hold it. Holders of a device are found by scanning /proc for working folders,
 * roots and open files; holders of an image are found in the flock entries of /proc/locks.
 * ProbableCause then picks a text by error class and returns an empty string when it has no likely
 * cause to offer.
 */
#include "platform/linux/failure_causes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/linux/mount_table.h"

namespace platform::linux_sys {

namespace {

constexpr const char* kCause = "Probable cause: ";

// Gives "a", "a and b", or "a, b and c".
std::string HolderList(const std::vector<std::string>& holders) {
  std::string list;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    if (i > 0) list += i + 1 == holders.size() ? " and " : ", ";
    list += holders[i];
  }
  return list;
}

std::string NoPermission(const FailureFacts& f) {
  const std::string what = f.isImage ? "the card image " + f.devicePath : f.devicePath;
  std::string text = kCause + std::string("you have no permission to write to ") + what + ".\n";
  if (f.isImage) return text + "Make the file writable for you (chmod u+w) and try again.\n";
  return text + "The program asks the desktop's disk service (udisks2), and the desktop\n"
                "asks you; it is not available here. Install udisks2, or add your user\n"
                "to the disk group (sudo adduser $USER disk, then log in again),\n"
                "or run the program as root.\n";
}

// Without named holders, the text says "another program".
std::string Busy(const FailureFacts& f) {
  const std::string users =
      f.holders.empty() ? std::string("another program") : HolderList(f.holders);
  if (f.isImage) {
    return kCause + std::string("the card image is in use by ") + users +
           ";\nclose it there and try again.\n";
  }
  if (!f.mountPoint.empty()) {
    return kCause + std::string("the card is mounted on ") + f.mountPoint + "\nand in use by " +
           users + ";\nclose what uses it there and try again.\n";
  }
  return kCause + std::string("the card is in use by ") + users +
         ";\nclose it there and try again.\n";
}

// The comm file holds the process name followed by a newline; the result is empty when it cannot
// be read, for example after the process has exited.
std::string Comm(const std::string& procRoot, const std::string& pid) {
  std::string name;
  if (!ReadSmallFile(procRoot + "/" + pid + "/comm", name)) return {};
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

// Matches whole path components: "/media/card/x" is below "/media/card", but "/media/cards" is
// not. An empty folder matches nothing, so an unmounted device is found only through its device
// path.
bool IsBelow(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (path == folder) return true;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.rfind(prefix, 0) == 0;
}

// Only all-digit entries are process folders, so "self" is skipped; sorting makes holders appear
// in pid order.
std::vector<long> Pids(const std::string& procRoot) {
  std::vector<long> pids;
  DIR* dir = opendir(procRoot.c_str());
  if (!dir) return pids;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid > 0 && end && *end == '\0') pids.push_back(pid);
  }
  closedir(dir);
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Gives an empty string when the link cannot be read.
std::string Link(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Gives "cp (pid 1234)", or "a program (pid 1234)" when the name is unknown.
std::string Holder(const std::string& procRoot, long pid) {
  const std::string name = Comm(procRoot, std::to_string(pid));
  return (name.empty() ? std::string("a program") : name) + " (pid " + std::to_string(pid) + ")";
}

}  // namespace

std::string ProbableCause(const FailureFacts& f) {
  switch (f.error) {
    case EACCES:
    case EPERM:
      // A permission error on a write-protected device falls through to the write-protection text
      // that EROFS also uses.
      if (f.writeProtected) break;  // told below as write protection
      return NoPermission(f);
    case EBUSY:
    case EWOULDBLOCK:
      return Busy(f);
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ENOENT:
      // An image that is still there was not removed, whatever the error.
      if ((f.error == ENOENT || f.isImage) && !f.gone) return {};
      return kCause + std::string(f.isImage ? "the card image is no longer there.\n"
                                            : "the card was removed from its reader.\n") +
             (f.isImage ? "" : "Insert it again and press Refresh.\n");
    case EROFS:
      break;
    default:
      return {};
  }
  // Images get here only through EROFS, since writeProtected is set for devices only.
  if (f.isImage) {
    return kCause + std::string("the card image lies on a read-only file system.\n");
  }
  return kCause + std::string("the card is write-protected. Slide its lock switch\n"
                              "to the unlocked position, or use a reader that writes.\n");
}

std::vector<std::string> ProgramsUsing(const std::string& procRoot, const std::string& mountPoint,
                                       const std::string& devicePath) {
  std::vector<std::string> holders;
  const long self = static_cast<long>(getpid());
  for (const long pid : Pids(procRoot)) {
    if (pid == self) continue;
    const std::string base = procRoot + "/" + std::to_string(pid);
    // A process uses the card when its working folder or root lies below the mount point, when one
    // of its open files does, or when an open descriptor links to the device node itself.
    bool uses = IsBelow(Link(base + "/cwd"), mountPoint) || IsBelow(Link(base + "/root"), mountPoint);
    if (!uses) {
      if (DIR* fds = opendir((base + "/fd").c_str())) {
        while (const dirent* entry = readdir(fds)) {
          // Skips "." and "..".
          if (entry->d_name[0] == '.') continue;
          const std::string target = Link(base + "/fd/" + entry->d_name);
          if (IsBelow(target, mountPoint) || (!devicePath.empty() && target == devicePath)) {
            uses = true;
            break;
          }
        }
        closedir(fds);
      }
    }
    // A mount point at "/" would name every process: only folders below it count.
    if (uses && mountPoint != "/") holders.push_back(Holder(procRoot, pid));
  }
  return holders;
}

// Lock entries are matched by the file's device numbers and inode, taken from stat; /proc/locks
// writes major and minor in hex, hence %x, and each pid is named once.
std::vector<std::string> FlockHolders(const std::string& procRoot, const std::string& path) {
  std::vector<std::string> holders;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return holders;
  std::string locks;
  if (!ReadSmallFile(procRoot + "/locks", locks)) return holders;
  std::istringstream lines(locks);
  std::string line;
  const long self = static_cast<long>(getpid());
  std::vector<long> pids;
  while (std::getline(lines, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:56789 0 EOF"; blocked waiters
    // ("1: -> FLOCK ...") hold nothing.
    std::istringstream fields(line);
    std::string id, kind, mode, access, file;
    long pid = 0;
    if (!(fields >> id >> kind >> mode >> access >> pid >> file) || kind == "->") continue;
    unsigned maj = 0, min = 0;
    unsigned long long inode = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &maj, &min, &inode) != 3) continue;
    if (maj == major(st.st_dev) && min == minor(st.st_dev) && inode == st.st_ino && pid != self &&
        std::find(pids.begin(), pids.end(), pid) == pids.end()) {
      pids.push_back(pid);
    }
  }
  std::sort(pids.begin(), pids.end());
  for (const long pid : pids) holders.push_back(Holder(procRoot, pid));
  return holders;
}

FailureFacts GatherFailureFacts(const DriveInfo& drive, int error, const std::string& root) {
  FailureFacts f;
  f.error = error;
  f.isImage = drive.isImage;
  f.devicePath = drive.devicePath;
  struct stat st {};
  // gone is true whenever stat fails on the path, for any reason.
  f.gone = stat(drive.devicePath.c_str(), &st) != 0;
  const std::string proc = UnderRoot(root, "proc");
  if (drive.isImage) {
    // For images, holders are looked for only on busy errors, and only among flock holders.
    if (error == EWOULDBLOCK || error == EBUSY) f.holders = FlockHolders(proc, drive.devicePath);
    return f;
  }
  // For a block device node, the read-only flag is read from sysfs by its device numbers and the
  // mount point from the current mount table; otherwise the mount point recorded at scan time is
  // used.
  if (!f.gone && S_ISBLK(st.st_mode)) {
    std::string ro;
    const std::string sys = UnderRoot(root, "sys/dev/block/" + std::to_string(major(st.st_rdev)) +
                                                ":" + std::to_string(minor(st.st_rdev)) + "/ro");
    // An ro attribute that starts with '1' means the kernel treats the device as read-only.
    f.writeProtected = ReadSmallFile(sys, ro) && ro.rfind('1', 0) == 0;
    const auto mounts = MountsOfDevice(ReadMountTable(root), major(st.st_rdev), minor(st.st_rdev));
    for (const auto& m : mounts) {
      if (m.root == "/") {
        f.mountPoint = m.mountPoint;
        break;
      }
    }
  } else {
    f.mountPoint = drive.mountPoint;
  }
  if (error == EBUSY || error == EWOULDBLOCK) {
    f.holders = ProgramsUsing(proc, f.mountPoint, drive.devicePath);
  }
  return f;
}

}  // namespace platform::linux_sys
