#include "platform/linux/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace platform::linux_sys {

namespace {

constexpr std::size_t kRunAlignment = 4096;  // direct I/O buffers

}  // namespace

bool ReadAhead::Holds(std::uint64_t position, std::uint32_t size) const {
  return runLength_ != 0 && position >= runStart_ && position - runStart_ <= runLength_ &&
         size <= runLength_ - (position - runStart_);
}

bool ReadAhead::Serve(std::uint64_t position, void* buffer, std::uint32_t size,
                      std::uint64_t volumeSize, ReadRun readRun, void* context) {
  if (size == 0 || size >= kRunBytes) return false;
  if (!Holds(position, size)) {
    // Only a read that continues the previous one starts a run: single
    // reads here and there (boot sector, FSInfo) stay single reads.
    if (position != lastReadEnd_) return false;
    const std::uint64_t start = position / kRunBytes * kRunBytes;
    if (start >= volumeSize) return false;
    const std::uint64_t length = std::min<std::uint64_t>(kRunBytes, volumeSize - start);
    if (!run_) run_.reset(std::aligned_alloc(kRunAlignment, kRunBytes));
    if (!run_) return false;
    runLength_ = 0;
    if (readRun(context, run_.get(), static_cast<std::size_t>(length), start) != 0) {
      // The caller's own read reports the failure at the sector it asked for.
      return false;
    }
    runStart_ = start;
    runLength_ = length;
    if (!Holds(position, size)) return false;
  }
  std::memcpy(buffer, static_cast<const std::uint8_t*>(run_.get()) + (position - runStart_), size);
  lastReadEnd_ = position + size;
  return true;
}

void ReadAhead::Drop() {
  runLength_ = 0;
  lastReadEnd_ = UINT64_MAX;
}

}  // namespace platform::linux_sys
