#pragma once
// A fault-injecting volume provider for the card engine's tests: it wraps a
// real provider, fails the n-th open, lock, seek, read, write, flush or close with a
// chosen error number, and records every call so that a test can prove what
// was written, and that nothing was written after a failure.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/volume.h"

namespace testing_support {

enum class VolumeOp { Open, Lock, Seek, Read, Write, Close, Flush };

struct VolumeCall {
  VolumeOp op;
  std::int64_t position = 0;  // seek: the position asked for; read/write: where it started
  std::uint32_t size = 0;     // read/write: bytes asked for
  std::uint32_t done = 0;     // read/write: bytes reported as moved
  int error = 0;              // what the call returned
  bool injected = false;      // the failure was made by the double
};

class FaultVolumeProvider : public platform::VolumeProvider {
 public:
  FaultVolumeProvider() = default;
  explicit FaultVolumeProvider(platform::VolumeProvider& inner) : inner_(&inner) {}
  // The provider whose volumes are wrapped; without one every open fails
  // with ENODEV.
  void Wrap(platform::VolumeProvider& inner) { inner_ = &inner; }

  // The nth call of op (1 = the first, counted over every volume opened
  // through this provider) fails with error. A failing read or write reports
  // done bytes as moved and really moves them (the real volume moves whole
  // sectors only).
  // A failing close still closes (and unlocks) the volume underneath.
  void FailAt(VolumeOp op, int nth, int error, std::uint32_t done = 0);

  std::unique_ptr<platform::RawVolume> Open(const std::string& devicePath, int& error) override;
  // The wrapped provider's words for a failure, injected or not.
  std::string FailureCause(const std::string& devicePath, int error) override {
    return inner_ ? inner_->FailureCause(devicePath, error)
                  : VolumeProvider::FailureCause(devicePath, error);
  }

  const std::vector<VolumeCall>& Calls() const { return calls_; }
  int Count(VolumeOp op) const;
  // The write calls, in order (failed ones included).
  std::vector<VolumeCall> Writes() const;
  // Calls of op made after the first call that failed.
  int CountAfterFirstFailure(VolumeOp op) const;
  const std::string& LastDevicePath() const { return lastDevicePath_; }

  // Used by the wrapped volumes: the injected error of this call of op (0 =
  // none), with the bytes a failing read or write reports in done.
  int Inject(VolumeOp op, std::uint32_t& done);
  void Record(const VolumeCall& call) { calls_.push_back(call); }

 private:
  struct Fault {
    VolumeOp op;
    int nth;
    int error;
    std::uint32_t done;
  };

  platform::VolumeProvider* inner_ = nullptr;
  std::vector<Fault> faults_;
  std::map<VolumeOp, int> counts_;
  std::vector<VolumeCall> calls_;
  std::string lastDevicePath_;
};

}  // namespace testing_support
