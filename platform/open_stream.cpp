#include "platform/open_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr mode_t kNewFilePermissions = 0666;  // less the umask

int OpenNoWait(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFilePermissions);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Why a file of this type is not opened this way; 0 when it is.
int TypeError(const struct stat& st, bool forWriting) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return 0;
  if (forWriting && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return 0;
  return EINVAL;
}

}  // namespace

std::FILE* OpenStream(const std::string& path, const char* mode) {
  const bool reading = std::strcmp(mode, "rb") == 0;
  const bool writing = std::strcmp(mode, "wb") == 0;
  if (!reading && !writing) return std::fopen(path.c_str(), mode);

  const int fd = OpenNoWait(path, reading ? O_RDONLY : O_WRONLY | O_CREAT);
  if (fd < 0) return nullptr;
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : TypeError(st, writing);
  // Emptied only now that it is known to be a regular file.
  if (error == 0 && writing && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) error = errno;
  // Reads and writes from here on wait as usual.
  if (error == 0) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  std::FILE* stream = error == 0 ? fdopen(fd, mode) : nullptr;
  if (!stream) {
    if (error == 0) error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace platform
