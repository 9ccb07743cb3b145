#pragma once
// Work buffers for unbuffered volume access: aligned for direct I/O and
// zero-filled. Allocation failure leaves the buffer empty; nothing throws.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace card {

class AlignedBuffer {
 public:
  static constexpr std::size_t kAlignment = 4096;

  explicit AlignedBuffer(std::size_t size) {
    const std::size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
    data_.reset(
        static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, rounded ? rounded : kAlignment)));
    if (data_) {
      std::memset(data_.get(), 0, rounded ? rounded : kAlignment);
      size_ = size;
    }
  }

  bool ok() const { return data_ != nullptr; }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, Free> data_;
  std::size_t size_ = 0;
};

}  // namespace card
