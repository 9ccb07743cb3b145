// CardVolume: construction, opening and locking the volume, sector access and
// the status log.

#include "card/card_volume.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "card/aligned_buffer.h"

namespace card {

namespace {

constexpr std::size_t kMaxDeviceText = 255;
constexpr const char* kTraceWord = "TRACE";
constexpr std::size_t kTraceWordLen = 5;
constexpr const char* kDevicePrefix = "\\\\.\\";  // \\.\E:

// The process-wide line buffer every engine message is formatted into. It
// grows when a message (a long path) does not fit, so nothing is cut.
std::vector<char> log_line(1024);

}  // namespace

CardVolume::CardVolume(platform::VolumeProvider& volumes, const std::string& device,
                       platform::StatusSink& status_pane)
    : status_pane_(status_pane), volumes_(volumes) {
  const char* trace = std::getenv("TRACE");
  trace_ = trace != nullptr && std::strncmp(trace, kTraceWord, kTraceWordLen) == 0;
  device_ = device.substr(0, kMaxDeviceText);
}

// Every flow closes its own volume; one left open is closed (and unlocked) by
// its RawVolume.
CardVolume::~CardVolume() = default;

// "Open device ..." or "Locking device ...", followed by the probable cause
// as the platform sees it (who holds the card, missing rights, write
// protection, a removed card).
void CardVolume::log_device_failure(const char* step, const std::string& device_text, int error) {
  status_printf("%s device hDisk \"%s\" failed : %08x%s\n", step, device_text.c_str(),
                static_cast<unsigned>(error),
                platform::IsAccessDenied(error) ? " Access violation" : "");
  const std::string cause = volumes_.FailureCause(kDevicePrefix + device_text, error);
  if (!cause.empty()) status_append(cause);
}

std::unique_ptr<platform::RawVolume> CardVolume::open_device(const std::string& device_text,
                                                             bool shared) {
  const std::string path = kDevicePrefix + device_text;
  int error = 0;
  auto volume = volumes_.Open(path, error);
  if (!volume) {
    if (error == 0) error = EIO;  // a provider that gives no reason still failed
    log_device_failure("Open", device_text, error);
    return nullptr;
  }
  error = shared ? volume->LockShared() : volume->Lock();
  if (error != 0) {
    log_device_failure("Locking", device_text, error);
    volume->Close();
    return nullptr;
  }
  return volume;
}

bool CardVolume::open_volume(bool shared) {
  if (volume_ && keep_locked_) {
    // Still open and locked from the previous flow of this command.
    read_handle_ = write_handle_ = volume_.get();
    mount_id_ = 0;
    return true;
  }
  close_volume();
  volume_ = open_device(device_, shared);
  read_handle_ = write_handle_ = volume_.get();
  mount_id_ = 0;
  return volume_ != nullptr;
}

int CardVolume::close_volume() {
  if (!volume_) return 0;
  const int error = write_handle_->Close();
  volume_.reset();
  read_handle_ = write_handle_ = nullptr;
  mount_id_ = 0;
  return error;
}

// Positions the volume at a sector through write_handle; false after the
// failure was logged. Positions are 64-bit: sector 8,388,608 is byte 4 GiB.
bool CardVolume::seek_sector(std::uint32_t sector) {
  const int seekError =
      write_handle_ ? write_handle_->Seek(std::int64_t{sector} * kSectorSize) : EBADF;
  if (seekError != 0) {
    status_printf("Seek failed: 0x%08x\n", static_cast<unsigned>(seekError));
    return false;
  }
  return true;
}

int CardVolume::read_sectors(platform::RawVolume* handle, std::uint32_t sector, std::int16_t count,
                             void* buffer) {
  if (!seek_sector(sector)) return 1;
  std::uint32_t done = 0;
  int error = EINVAL;
  if (handle && count >= 0 && count <= kMaxSectorsPerTransfer) {
    error = handle->Read(buffer, static_cast<std::uint32_t>(count) * kSectorSize, done);
  }
  if (error != 0) {
    status_printf("Read failed at %lu: 0x%08x\n", static_cast<unsigned long>(done),
                  static_cast<unsigned>(error));
    return 2;
  }
  return 0;
}

int CardVolume::write_sectors(std::uint32_t sector, std::int16_t count, const void* buffer) {
  if (count == 0) return 0;
  if (!seek_sector(sector)) return 1;
  std::uint32_t done = 0;
  int error = EINVAL;
  if (count > 0 && count <= kMaxSectorsPerTransfer) {
    error = write_handle_->Write(buffer, static_cast<std::uint32_t>(count) * kSectorSize, done);
  }
  if (error != 0) {
    status_printf("Write failed at %lu: 0x%08x\n", static_cast<unsigned long>(done),
                  static_cast<unsigned>(error));
    return 2;
  }
  return 0;
}

int CardVolume::clear_sectors(std::uint32_t sector, std::uint32_t count) {
  return clear_sectors(sector, count, nullptr);
}

int CardVolume::clear_sectors(std::uint32_t sector, std::uint32_t count, const char* stage) {
  const std::uint32_t total = count;
  AlignedBuffer zeros(std::size_t{kMaxSectorsPerTransfer} * kSectorSize);
  if (!zeros.ok()) {
    status_printf("Cannot allocate the buffer to clear %lu sectors: 0x%08x\n",
                  static_cast<unsigned long>(count), static_cast<unsigned>(ENOMEM));
    return 2;
  }
  while (count > 0) {
    const auto piece = static_cast<std::int16_t>(
        count < std::uint32_t{kMaxSectorsPerTransfer} ? count : kMaxSectorsPerTransfer);
    const int result = write_sectors(sector, piece, zeros.data());
    if (result != 0) return result;
    sector += static_cast<std::uint32_t>(piece);
    count -= static_cast<std::uint32_t>(piece);
    if (stage) progress(stage, total - count, total);
  }
  return 0;
}

void CardVolume::status_append(const std::string& text) { status_pane_.Append(text); }

void CardVolume::status_clear() { status_pane_.Clear(); }

void CardVolume::progress(const char* stage, std::uint64_t done, std::uint64_t total) {
  status_pane_.Progress(stage, done, total);
}

void CardVolume::status_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(log_line.data(), log_line.size(), format, args);
  va_end(args);
  if (length >= 0 && static_cast<std::size_t>(length) >= log_line.size()) {
    log_line.resize(static_cast<std::size_t>(length) + 1);
    length = std::vsnprintf(log_line.data(), log_line.size(), format, again);
  }
  va_end(again);
  if (length < 0) return;
  status_append(std::string(log_line.data(), static_cast<std::size_t>(length)));
}

}  // namespace card
