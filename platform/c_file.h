#pragma once
// A stream of the C library (binary mode), closed when it goes out of scope
// unless its owner closed it first to learn whether the last writes landed.

#include <cstdio>
#include <string>

#include "platform/open_stream.h"

namespace platform {

class CFile {
 public:
  CFile() = default;
  CFile(const std::string& path, const char* mode) { Open(path, mode); }
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Closes what was open and opens path (see OpenStream: never waits for a
  // FIFO, refuses a folder); false when it cannot be opened.
  bool Open(const std::string& path, const char* mode) {
    Close();
    file_ = OpenStream(path, mode);
    return file_ != nullptr;
  }
  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Returns false when buffered data could not be written. Closing a stream
  // that is not open does nothing and succeeds.
  bool Close() {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace platform
