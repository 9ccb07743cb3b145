/*
 * Wraps a real volume provider so tests can make chosen calls fail and afterwards inspect every
 * call. Open, and each wrapped volume's lock, seek, read, write, flush and close, first ask Inject
 * whether this numbered call of that op should fail, then record a VolumeCall with the outcome.
 * Call numbers are counted per op across the whole provider, not per volume. Each wrapped volume
 * tracks its own byte position from seeks and moved bytes, so a recorded read or write carries
 * where it started.
 */
#include "tests/support/fault_volume.h"

#include <algorithm>
#include <cerrno>

namespace testing_support {

namespace {

class FaultVolume : public platform::RawVolume {
 public:
  FaultVolume(std::unique_ptr<platform::RawVolume> inner, FaultVolumeProvider& faults)
      : inner_(std::move(inner)), faults_(faults) {}

  int Lock() override {
    std::uint32_t done = 0;
    int error = faults_.Inject(VolumeOp::Lock, done);
    const bool injected = error != 0;
    // An injected lock or seek never reaches the real volume.
    if (!injected) error = inner_->Lock();
    faults_.Record({VolumeOp::Lock, 0, 0, 0, error, injected});
    return error;
  }

  int Seek(std::int64_t byteOffset) override {
    std::uint32_t done = 0;
    int error = faults_.Inject(VolumeOp::Seek, done);
    const bool injected = error != 0;
    if (!injected) error = inner_->Seek(byteOffset);
    // The tracked position moves only when the seek succeeds.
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

  int Flush() override {
    std::uint32_t done = 0;
    int error = faults_.Inject(VolumeOp::Flush, done);
    const bool injected = error != 0;
    // Flush still reaches the real volume when the failure is injected; only the returned error is
    // replaced.
    const int real = inner_->Flush();
    if (!injected) error = real;
    faults_.Record({VolumeOp::Flush, 0, 0, 0, error, injected});
    return error;
  }

  int Close() override {
    // A second close returns 0 without counting or recording, so only the first close can be made
    // to fail.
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

  std::optional<std::uint64_t> CardStartSector() const override {
    return inner_->CardStartSector();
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
      // A failing call moves the bytes it reports, as far as the volume lets it.
      std::uint32_t moved = 0;
      // The real transfer is capped at the size asked for. Its achieved count is dropped, and done
      // reports the fault's number instead.
      if (reported > 0) io(std::min(reported, size), moved);
      done = reported;
    } else {
      error = io(size, done);
    }
    // The position advances by done in both branches.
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

void FaultVolumeProvider::FailAt(VolumeOp op, int nth, int error, std::uint32_t done) {
  faults_.push_back({op, nth, error, done});
}

int FaultVolumeProvider::Inject(VolumeOp op, std::uint32_t& done) {
  // counts_ numbers each call of op across all volumes. When two faults match the same call, the
  // one added first wins.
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
  // With no wrapped provider, every open fails with ENODEV.
  if (!inner_) error = ENODEV;
  auto inner = inner_ ? inner_->Open(devicePath, error) : nullptr;
  // A successful open is recorded with error 0, whatever value error holds.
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
  // The first failed call of any op, injected or real, marks the cut. Calls of op after it are
  // counted, and 0 is returned when nothing failed.
  const auto first =
      std::find_if(calls_.begin(), calls_.end(), [](const VolumeCall& c) { return c.error != 0; });
  if (first == calls_.end()) return 0;
  return static_cast<int>(
      std::count_if(first + 1, calls_.end(), [op](const VolumeCall& c) { return c.op == op; }));
}

}  // namespace testing_support
