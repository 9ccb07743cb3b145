#include "tests/support/fault_volume.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace testing_support {

namespace {

class FileVolume : public platform::RawVolume {
 public:
  FileVolume(int fd, std::uint64_t offset, std::uint64_t size) : fd_(fd), offset_(offset), size_(size) {}
  ~FileVolume() override { Close(); }

  int Lock() override { return flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

  int Seek(std::int64_t byteOffset) override {
    if (byteOffset < 0) return EINVAL;
    position_ = static_cast<std::uint64_t>(byteOffset);
    return 0;
  }

  int Read(void* buffer, std::uint32_t size, std::uint32_t& done) override {
    done = 0;
    if (position_ + size > size_) return EIO;
    return Transfer(size, done, [&](std::uint32_t at, std::uint32_t n) {
      return pread(fd_, static_cast<char*>(buffer) + at, n, static_cast<off_t>(offset_ + position_));
    });
  }

  int Write(const void* buffer, std::uint32_t size, std::uint32_t& done) override {
    done = 0;
    if (position_ + size > size_) return ENOSPC;
    return Transfer(size, done, [&](std::uint32_t at, std::uint32_t n) {
      return pwrite(fd_, static_cast<const char*>(buffer) + at, n, static_cast<off_t>(offset_ + position_));
    });
  }

  int Close() override {
    if (fd_ < 0) return 0;
    const int result = close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return result;
  }

 private:
  template <class Io>
  int Transfer(std::uint32_t size, std::uint32_t& done, Io io) {
    while (done < size) {
      const ssize_t n = io(done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      done += static_cast<std::uint32_t>(n);
      position_ += static_cast<std::uint64_t>(n);
    }
    return 0;
  }

  int fd_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

class FaultVolume : public platform::RawVolume {
 public:
  FaultVolume(std::unique_ptr<platform::RawVolume> inner, FaultVolumeProvider& faults)
      : inner_(std::move(inner)), faults_(faults) {}
  ~FaultVolume() override {
    if (!closed_) inner_->Close();
  }

  int Lock() override {
    std::uint32_t done = 0;
    int error = faults_.Inject(VolumeOp::Lock, done);
    const bool injected = error != 0;
    if (!injected) error = inner_->Lock();
    faults_.Record({VolumeOp::Lock, 0, 0, 0, error, injected});
    return error;
  }

  int Seek(std::int64_t byteOffset) override {
    std::uint32_t done = 0;
    int error = faults_.Inject(VolumeOp::Seek, done);
    const bool injected = error != 0;
    if (!injected) error = inner_->Seek(byteOffset);
    if (error == 0) position_ = byteOffset;
    faults_.Record({VolumeOp::Seek, byteOffset, 0, 0, error, injected});
    return error;
  }

  int Read(void* buffer, std::uint32_t size, std::uint32_t& done) override {
    return Move(VolumeOp::Read, size, done, [&](std::uint32_t n, std::uint32_t& moved) {
      return inner_->Read(buffer, n, moved);
    });
  }

  int Write(const void* buffer, std::uint32_t size, std::uint32_t& done) override {
    return Move(VolumeOp::Write, size, done, [&](std::uint32_t n, std::uint32_t& moved) {
      return inner_->Write(buffer, n, moved);
    });
  }

  int Close() override {
    if (closed_) return 0;
    std::uint32_t done = 0;
    int error = faults_.Inject(VolumeOp::Close, done);
    const bool injected = error != 0;
    const int real = inner_->Close();
    if (!injected) error = real;
    closed_ = true;
    faults_.Record({VolumeOp::Close, 0, 0, 0, error, injected});
    return error;
  }

 private:
  template <class Io>
  int Move(VolumeOp op, std::uint32_t size, std::uint32_t& done, Io io) {
    std::uint32_t reported = 0;
    int error = faults_.Inject(op, reported);
    const bool injected = error != 0;
    const std::int64_t start = position_;
    done = 0;
    if (injected) {
      // A failing call still moves the bytes it reports.
      std::uint32_t moved = 0;
      if (reported > 0) io(std::min(reported, size), moved);
      done = moved;
    } else {
      error = io(size, done);
    }
    position_ += done;
    faults_.Record({op, start, size, done, error, injected});
    return error;
  }

  std::unique_ptr<platform::RawVolume> inner_;
  FaultVolumeProvider& faults_;
  std::int64_t position_ = 0;
  bool closed_ = false;
};

}  // namespace

void FileVolumeProvider::Attach(char letter, const std::string& file, std::uint64_t offsetBytes,
                                std::uint64_t sizeBytes) {
  drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = {file, offsetBytes,
                                                                                 sizeBytes};
}

std::unique_ptr<platform::RawVolume> FileVolumeProvider::Open(const std::string& devicePath,
                                                              int& error) {
  // "\\.\X:"
  const std::string prefix = "\\\\.\\";
  error = ENOENT;
  if (devicePath.size() != prefix.size() + 2 || devicePath.compare(0, prefix.size(), prefix) != 0 ||
      devicePath.back() != ':') {
    return nullptr;
  }
  const auto drive = drives_.find(
      static_cast<char>(std::toupper(static_cast<unsigned char>(devicePath[prefix.size()]))));
  if (drive == drives_.end()) return nullptr;
  const Range& range = drive->second;
  const int fd = open(range.file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::uint64_t size = range.size;
  if (size == 0) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      error = errno;
      close(fd);
      return nullptr;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    size = fileSize > range.offset ? fileSize - range.offset : 0;
  }
  error = 0;
  return std::make_unique<FileVolume>(fd, range.offset, size);
}

void FaultVolumeProvider::FailAt(VolumeOp op, int nth, int error, std::uint32_t done) {
  faults_.push_back({op, nth, error, done});
}

int FaultVolumeProvider::Inject(VolumeOp op, std::uint32_t& done) {
  const int n = ++counts_[op];
  for (const auto& f : faults_) {
    if (f.op == op && f.nth == n) {
      done = f.done;
      return f.error;
    }
  }
  return 0;
}

std::unique_ptr<platform::RawVolume> FaultVolumeProvider::Open(const std::string& devicePath,
                                                               int& error) {
  lastDevicePath_ = devicePath;
  std::uint32_t done = 0;
  error = Inject(VolumeOp::Open, done);
  if (error != 0) {
    Record({VolumeOp::Open, 0, 0, 0, error, true});
    return nullptr;
  }
  auto inner = inner_.Open(devicePath, error);
  Record({VolumeOp::Open, 0, 0, 0, inner ? 0 : error, false});
  if (!inner) return nullptr;
  return std::make_unique<FaultVolume>(std::move(inner), *this);
}

int FaultVolumeProvider::Count(VolumeOp op) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [op](const VolumeCall& c) { return c.op == op; }));
}

std::vector<VolumeCall> FaultVolumeProvider::Writes() const {
  std::vector<VolumeCall> writes;
  for (const auto& c : calls_) {
    if (c.op == VolumeOp::Write) writes.push_back(c);
  }
  return writes;
}

int FaultVolumeProvider::CountAfterFirstFailure(VolumeOp op) const {
  const auto first = std::find_if(calls_.begin(), calls_.end(),
                                  [](const VolumeCall& c) { return c.error != 0; });
  if (first == calls_.end()) return 0;
  return static_cast<int>(
      std::count_if(first + 1, calls_.end(), [op](const VolumeCall& c) { return c.op == op; }));
}

}  // namespace testing_support
