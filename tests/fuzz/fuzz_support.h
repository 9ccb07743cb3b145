#pragma once
// What the fuzz targets share: the input as a file (the parsers under test
// take paths and streams, as the program gives them), UI services that answer
// nothing, and a check that stops the run when a property does not hold.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui_services.h"

namespace fuzz {

// An in-memory file holding the bytes, reachable by a path.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) {
    fd_ = memfd_create("um2400-fuzz", MFD_CLOEXEC);
    if (fd_ < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd_, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& path() const { return path_; }
  long long Size() const { return lseek(fd_, 0, SEEK_END); }

 private:
  int fd_ = -1;
  std::string path_;
};

// Message boxes are answered No, dialogs are cancelled.
class QuietUi : public platform::UiServices {
 public:
  int MessageBox(const std::string&, platform::MessageButtons buttons,
                 platform::MessageIcon) override {
    return platform::IsQuestion(buttons) ? platform::RefuseAnswer(buttons) : platform::kIdOk;
  }
  std::optional<std::string> OpenFileDialog(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileDialog(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> PickFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> BrowseForFolder(const std::string&) override { return std::nullopt; }
  int RunModal(platform::ModalDialog&) override { return platform::kIdCancel; }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
};

// A property of the code under test that must hold for every input.
inline void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// No C0, DEL or C1 control character: text that stays on its line.
inline bool IsOneLine(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return false;
    }
  }
  return true;
}

}  // namespace fuzz
