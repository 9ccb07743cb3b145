#pragma once
// Writing a file so that a failure never costs the file it replaces.
//
// The new content goes to a temporary file beside the target (same folder, so
// same file system); Commit() flushes it to the disk and renames it over the
// target, or, with NoReplace, renames it into place only when no file of that
// name exists (renameat2 RENAME_NOREPLACE: no race can replace a file). Any
// failure, and a writer that is destroyed without Commit(), removes the
// temporary file and leaves the target as it was.
//
// A target that exists and is not a regular file (a device such as /dev/full,
// a FIFO, a terminal) is written in place: it cannot be replaced, and the
// write is still checked. A target that is a symbolic link replaces the file
// the link names, and the link stays.

#include <cstdio>
#include <string>

namespace platform {

class SafeFileWriter {
 public:
  enum class Mode { Replace, NoReplace };

  SafeFileWriter() = default;
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Opens the temporary file for target; 0 or the error number. The new file
  // gets the target's permissions when it replaces one, else 0666 less the
  // umask.
  int Open(const std::string& target, Mode mode = Mode::Replace);

  // The stream to write to (binary mode); null when Open failed.
  std::FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }
  // Writes all bytes; false (and the writer is spoiled) when they did not all land.
  bool Write(const void* data, std::size_t size);

  // Sets the modification time of the new file (nanoseconds since the epoch)
  // before it is put into place.
  void KeepModificationTime(long long seconds, long nanoseconds);

  // Flushes, syncs, closes and puts the file into place; 0 or the error
  // number (EEXIST: NoReplace found a file of that name). After a failure
  // the target is unchanged and nothing is left behind.
  int Commit();

  // The path the content goes to in the end (a symlink resolved).
  const std::string& target() const { return target_; }

 private:
  void Discard();

  std::FILE* stream_ = nullptr;
  std::string target_;
  std::string temp_;  // empty when the target is written in place
  Mode mode_ = Mode::Replace;
  int writeError_ = 0;  // the first failed write's error number
  bool keepTime_ = false;
  long long seconds_ = 0;
  long nanoseconds_ = 0;
};

// Writes data to path the safe way; 0 or the error number.
int WriteFileSafely(const std::string& path, const void* data, std::size_t size,
                    SafeFileWriter::Mode mode = SafeFileWriter::Mode::Replace);

// Copies a regular file with its modification time, the safe way (the
// target is replaced only with Mode::Replace); 0 or the error number.
int CopyFileSafely(const std::string& from, const std::string& to, SafeFileWriter::Mode mode);

}  // namespace platform
