#pragma once
// A stream of the C library (binary mode), closed when it goes out of scope
// unless its owner closed it first to learn whether the last writes landed.

#include <cstdio>
#include <string>

namespace datafile {

class CFile {
 public:
  CFile(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}
  ~CFile() {
    if (file_) std::fclose(file_);
  }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Returns false when buffered data could not be written.
  bool Close() {
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
};

}  // namespace datafile
