/*
 * Writes a file through a temporary file in the target's folder, which Commit() flushes, syncs and
 * renames into place. Open() settles the real target, its permissions and the temporary file;
 * Write() keeps only the first failure; Commit() reports that failure or its own, and always
 * closes and discards. Each step zeroes errno first, so a stale value is never reported.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/files.h"
#include "platform/open_stream.h"

namespace platform {

namespace {

// A call that fails without setting errno, such as a short fwrite, still yields a nonzero error
// through fallback.
int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// The folder a path lies in, for the temporary file and the folder sync.
std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  // A bare file name such as "a.wav" gives ".", so the temporary file lands in the current folder.
  return folder.empty() ? std::string(".") : folder;
}

// Puts temp at target without replacing anything. renameat2 is atomic; file
// systems without it get link + unlink, which fails on an existing name too.
int RenameNoReplace(const std::string& temp, const std::string& target) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These three errors mean the flag itself is unsupported; any other, such as EEXIST, is the
  // answer.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // link refuses an existing target with EEXIST; the temporary name is dropped only after it
  // succeeds.
  if (link(temp.c_str(), target.c_str()) != 0) return errno;
  unlink(temp.c_str());
  return 0;
}

void SyncFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: the file's own data is already on the disk
  close(fd);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { Discard(); }

void SafeFileWriter::Discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  // Unlinks the temporary file unless Commit() cleared temp_ after the rename, so only failed or
  // abandoned writes remove it.
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

int SafeFileWriter::Open(const std::string& target, Mode mode) {
  Discard();
  writeError_ = 0;
  keepTime_ = false;
  mode_ = mode;
  target_ = target;

  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (mode == Mode::NoReplace) return EEXIST;
    // Resolving makes the later rename replace the file the link names, leaving the link in place.
    if (realpath(target.c_str(), resolved)) target_ = resolved;
  }
  mode_t permissions = 0;
  if (stat(target_.c_str(), &st) == 0) {
    if (mode == Mode::NoReplace) return EEXIST;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) {
      // A device or FIFO: written where it is, opened without waiting for a
      // reader.
      errno = 0;
      stream_ = OpenStream(target_, "wb");
      return stream_ ? 0 : ErrnoOr(EIO);
    }
    permissions = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once; a mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    permissions = 0666 & ~mask;
  }

  std::string temp = FolderOf(target_) + "/.um2400-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return ErrnoOr(EIO);
  temp_ = temp;
  if (fchmod(fd, permissions) != 0) {
    const int error = ErrnoOr(EIO);
    close(fd);
    Discard();
    return error;
  }
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    const int error = ErrnoOr(EIO);
    close(fd);
    Discard();
    return error;
  }
  return 0;
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
  if (!stream_ || writeError_ != 0) return false;
  errno = 0;
  if (size > 0 && std::fwrite(data, 1, size, stream_) != size) writeError_ = ErrnoOr(EIO);
  return writeError_ == 0;
}

void SafeFileWriter::KeepModificationTime(long long seconds, long nanoseconds) {
  keepTime_ = true;
  seconds_ = seconds;
  nanoseconds_ = nanoseconds;
}

int SafeFileWriter::Commit() {
  if (!stream_) return EBADF;
  int error = writeError_;
  errno = 0;
  if (error == 0 && (std::ferror(stream_) || std::fflush(stream_) != 0)) error = ErrnoOr(EIO);
  const int fd = fileno(stream_);
  // Targets written in place (temp_ empty) skip the fsync and the time setting.
  if (error == 0 && !temp_.empty() && fsync(fd) != 0) error = ErrnoOr(EIO);
  if (error == 0 && keepTime_ && !temp_.empty()) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds_), nanoseconds_}};
    if (futimens(fd, times) != 0) error = ErrnoOr(EIO);
  }
  errno = 0;
  // The stream is closed on every path, and a close failure counts only when nothing failed
  // before.
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (error == 0 && !closed) error = ErrnoOr(EIO);
  if (error == 0 && !temp_.empty()) {
    if (mode_ == Mode::NoReplace) {
      error = RenameNoReplace(temp_, target_);
    } else if (rename(temp_.c_str(), target_.c_str()) != 0) {
      error = ErrnoOr(EIO);
    }
    if (error == 0) {
      temp_.clear();
      SyncFolder(target_);
    }
  }
  Discard();
  return error;
}

int WriteFileSafely(const std::string& path, const void* data, std::size_t size,
                    SafeFileWriter::Mode mode) {
  SafeFileWriter writer;
  if (const int error = writer.Open(path, mode)) return error;
  // The result can be ignored: a failed write is kept in the writer and returned by Commit().
  writer.Write(data, size);
  return writer.Commit();
}

int CopyFileSafely(const std::string& from, const std::string& to, SafeFileWriter::Mode mode) {
  // Never blocks on a FIFO and never takes a terminal; only regular files copy.
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return ErrnoOr(EIO);
  struct stat st {};
  int error = 0;
  if (fstat(in, &st) != 0) {
    error = ErrnoOr(EIO);
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  SafeFileWriter writer;
  if (error == 0) error = writer.Open(to, mode);
  if (error == 0) {
    const int out = fileno(writer.get());
    bool plain = false;  // copy_file_range not possible between these two
    char buffer[1 << 16];
    for (;;) {
      ssize_t moved = 0;
      if (!plain) {
        // Null offsets use and advance both files' own offsets; each call moves at most 1 GiB and
        // returns 0 at the end of the source.
        moved = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                          errno == EOPNOTSUPP || errno == EBADF)) {
          // These errors mean the kernel cannot copy between these two files, so the rest goes
          // through read and the writer's stream.
          plain = true;
          continue;
        }
      } else {
        moved = read(in, buffer, sizeof buffer);
        if (moved > 0 && !writer.Write(buffer, static_cast<std::size_t>(moved))) {
          error = ErrnoOr(EIO);
          break;
        }
      }
      if (moved < 0) {
        if (errno == EINTR) continue;
        error = ErrnoOr(EIO);
        break;
      }
      if (moved == 0) break;
    }
    if (error == 0) {
      // Only a complete copy gets the source's modification time before it is committed.
      writer.KeepModificationTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      error = writer.Commit();
    }
  }
  close(in);
  return error;
}

}  // namespace platform
