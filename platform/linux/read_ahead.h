#pragma once
// Read-ahead for a raw volume: the card engine reads the FAT one 512-byte
// sector at a time, and each request to a card reader costs far more than the
// sector. When a small read continues the previous one, the volume reads the
// whole aligned run around it at once and serves the following reads from
// memory. Any write to the volume drops what was read ahead, so that a read
// never returns older bytes than the card holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform::linux_sys {

class ReadAhead {
 public:
  // Size and alignment of a run, in bytes from the volume's first byte.
  static constexpr std::uint64_t kRunBytes = 1024 * 1024;

  // Reads length bytes at a volume position into buffer (aligned for direct
  // I/O); returns 0 or the error number.
  using ReadRun = int (*)(void* context, void* buffer, std::size_t length, std::uint64_t position);

  // Tries to serve a read of size bytes at position, reading a run ahead when
  // the read continues the previous one. volumeSize bounds the run. Returns
  // true when buffer has been filled; false when the caller must read itself
  // (then it reports the read with Noted()).
  bool Serve(std::uint64_t position, void* buffer, std::uint32_t size, std::uint64_t volumeSize,
             ReadRun readRun, void* context);
  // A read that the caller made itself ended at end.
  void Noted(std::uint64_t end) { lastReadEnd_ = end; }
  // Forgets the run (a write, a close).
  void Drop();

 private:
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  bool Holds(std::uint64_t position, std::uint32_t size) const;

  std::unique_ptr<void, Free> run_;
  std::uint64_t runStart_ = 0;
  std::uint64_t runLength_ = 0;  // 0 = nothing held
  std::uint64_t lastReadEnd_ = UINT64_MAX;
};

}  // namespace platform::linux_sys
