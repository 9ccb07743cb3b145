#include "filemgmt/copy_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace filemgmt {

namespace {

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Moves the bytes of in to out; 0 or the error number.
int CopyBytes(int in, int out) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  for (;;) {
    const ssize_t moved = copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
    if (moved == 0) return 0;
    if (moved > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF) {
      break;  // not between these two: read and write
    }
    return ErrnoOr(EIO);
  }
  std::vector<char> buffer(std::size_t{1} << 17);
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return ErrnoOr(EIO);
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return ErrnoOr(EIO);
      done += put;
    }
  }
}

// Puts temp at target without replacing anything. File systems without
// renameat2's flag get link + unlink, which fails on an existing name too.
int RenameNoReplace(const std::string& temp, const std::string& target) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (link(temp.c_str(), target.c_str()) != 0) return errno;
  unlink(temp.c_str());
  return 0;
}

mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

// The bytes, the size check and the modification time, on an open target.
int FillCopy(int in, int out, const struct stat& source) {
  int error = CopyBytes(in, out);
  struct stat copied {};
  if (error == 0 && fstat(out, &copied) == 0 && copied.st_size != source.st_size) {
    error = EIO;  // the source changed under the copy, or bytes went missing
  }
  if (error == 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (futimens(out, times) != 0) error = ErrnoOr(EIO);
  }
  return error;
}

// Through an unnamed file in the folder that is given its name at the end
// (linkat fails on a name that exists): nothing to clean up after a failure.
// ENOTSUP and the like when the file system has no unnamed files.
int CopyThroughUnnamedFile(int in, const struct stat& source, const std::string& folder,
                           const std::string& to) {
  Fd out{open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
  if (out.fd < 0) return ErrnoOr(EIO);
  if (const int error = FillCopy(in, out.fd, source)) return error;
  const std::string self = "/proc/self/fd/" + std::to_string(out.fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return ErrnoOr(EIO);
  }
  const int fd = out.fd;
  out.fd = -1;
  return close(fd) == 0 ? 0 : ErrnoOr(EIO);
}

// Through a temporary name that is renamed without replacing.
int CopyThroughTemporaryName(int in, const struct stat& source, const std::string& folder,
                             const std::string& to) {
  std::string temp = platform::JoinPath(folder, ".um2400-XXXXXX");
  Fd out{mkostemp(temp.data(), O_CLOEXEC)};
  if (out.fd < 0) return ErrnoOr(EIO);
  errno = 0;
  int error = fchmod(out.fd, NewFileMode()) == 0 ? 0 : ErrnoOr(EIO);
  if (error == 0) error = FillCopy(in, out.fd, source);
  const int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0 && error == 0) error = ErrnoOr(EIO);
  if (error == 0) error = RenameNoReplace(temp, to);
  if (error != 0) unlink(temp.c_str());
  return error;
}

bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL ||
         error == ENOENT || error == EXDEV;
}

}  // namespace

int CopyToNewFile(const std::string& from, const std::string& to) {
  Fd in{open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (in.fd < 0) return ErrnoOr(EIO);
  struct stat source {};
  if (fstat(in.fd, &source) != 0) return ErrnoOr(EIO);
  if (!S_ISREG(source.st_mode)) return S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
  const std::string parent = platform::FolderPart(to);
  const std::string folder = parent.empty() ? std::string(".") : parent;
  const int error = CopyThroughUnnamedFile(in.fd, source, folder, to);
  if (!NoUnnamedFiles(error)) return error;
  // A file system without unnamed files (FAT), or no /proc to name it by.
  if (lseek(in.fd, 0, SEEK_SET) != 0) return ErrnoOr(EIO);
  return CopyThroughTemporaryName(in.fd, source, folder, to);
}

}  // namespace filemgmt
