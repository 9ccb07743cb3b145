#pragma once
// Raw, locked access to a card's volume: open, lock, position, read and write
// whole sectors, close. Every call returns 0 or the platform's error number
// (errno here), which the card engine prints in its status lines.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class RawVolume {
 public:
  virtual ~RawVolume() = default;  // closes the volume if Close() was not called

  // Takes the volume away from every other user until it is closed.
  virtual int Lock() = 0;
  // Shares the volume with other readers only: no one may lock it for
  // writing until it is closed. A volume that knows no shared lock takes it
  // for itself alone.
  virtual int LockShared() { return Lock(); }
  // Sets the position in bytes from the volume's first byte. A negative
  // position fails with EINVAL.
  virtual int Seek(std::int64_t byteOffset) = 0;
  // Reads or writes size bytes at the current position and advances it;
  // done receives the number of bytes moved, also when the call fails.
  // Moving past the volume's end fails (an image never grows).
  virtual int Read(void* buffer, std::uint32_t size, std::uint32_t& done) = 0;
  virtual int Write(const void* buffer, std::uint32_t size, std::uint32_t& done) = 0;
  // Makes every write so far reach the card, keeping the volume open and
  // locked; returns the error of a write that the device refused.
  virtual int Flush() = 0;
  // Releases the lock, gives a taken-away file system back and closes.
  virtual int Close() = 0;
  // The sector of the whole card (512 bytes each) where this volume begins,
  // as the card's partition table or the system tells it; nothing when that
  // is not known.
  virtual std::optional<std::uint64_t> CardStartSector() const { return std::nullopt; }
};

class VolumeProvider {
 public:
  virtual ~VolumeProvider() = default;
  // Opens the volume named by a device path such as "\\.\E:" for reading and
  // writing; on failure returns null and sets error.
  virtual std::unique_ptr<RawVolume> Open(const std::string& devicePath, int& error) = 0;
  // The "Probable cause: ..." lines (each ending in a line break) that follow
  // the message of a failed open or lock of that volume; empty when there is
  // nothing useful to say. This one knows only the error number.
  virtual std::string FailureCause(const std::string& devicePath, int error);
};

// The error numbers that mean "someone else has the card or we may not touch
// it" (EACCES, EPERM, EBUSY, EWOULDBLOCK): the "Access violation" family.
bool IsAccessDenied(int error);

}  // namespace platform
