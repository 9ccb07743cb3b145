#include "platform/linux/raw_volume.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/linux/failure_causes.h"
#include "platform/linux/read_ahead.h"
#include "platform/linux/udisks.h"

namespace platform::linux_sys {
namespace {

constexpr std::size_t kDirectIoAlignment = 4096;
constexpr std::size_t kBounceBufferLimit = 1024 * 1024;  // the largest piece moved at once
constexpr const char* kDevicePrefix = "\\\\.\\";         // \\.\E:
// Errors for moving past the volume's end: a write finds no room, a read
// finds no such address.
constexpr int kWritePastEnd = ENOSPC;
constexpr int kReadPastEnd = ENXIO;

OpenFunction g_open = nullptr;

int OpenPath(const char* path, int flags) {
  return g_open ? g_open(path, flags) : open(path, flags);
}

// The cause line for a request that the disk service failed or refused.
std::string DiskServiceCause(const DiskServiceReply& reply) {
  return std::string("Probable cause: the system's disk service ") +
         (reply.refused ? "refused access: " : "could not open the card: ") + reply.message +
         "\n";
}

template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

std::vector<std::string> SplitOptions(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

bool FlagOf(const std::string& option, unsigned long& flag) {
  static const std::pair<const char*, unsigned long> kFlags[] = {
      {"ro", MS_RDONLY},         {"nosuid", MS_NOSUID},           {"nodev", MS_NODEV},
      {"noexec", MS_NOEXEC},     {"noatime", MS_NOATIME},         {"nodiratime", MS_NODIRATIME},
      {"relatime", MS_RELATIME}, {"strictatime", MS_STRICTATIME}, {"sync", MS_SYNCHRONOUS},
      {"dirsync", MS_DIRSYNC},   {"lazytime", MS_LAZYTIME},       {"rw", 0},
  };
  for (const auto& [name, value] : kFlags) {
    if (option == name) {
      flag = value;
      return true;
    }
  }
  return false;
}

// Holds a block device's file system away from it while the volume is locked.
class MountKeeper {
 public:
  // Syncs and unmounts every mount of the device. On failure puts back what
  // it took and returns the error.
  int TakeAway(const std::string& device, unsigned major, unsigned minor);
  // Mounts back what TakeAway took, where it was.
  void GiveBack();

 private:
  int UnmountWithUdisks();

  std::unique_ptr<DiskService> udisks_;

  std::string device_;
  unsigned major_ = 0;
  unsigned minor_ = 0;
  std::vector<MountEntry> taken_;  // in mount order
  bool byUdisks_ = false;
};

int MountKeeper::TakeAway(const std::string& device, unsigned major, unsigned minor) {
  device_ = device;
  major_ = major;
  minor_ = minor;
  const auto mounts = MountsOfDevice(ReadMountTable(), major, minor);
  for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
    const int dir = RetryOnInterrupt(
        [&] { return open(it->mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir >= 0) {
      syncfs(dir);
      close(dir);
    }
    if (umount2(it->mountPoint.c_str(), 0) == 0) {
      taken_.insert(taken_.begin(), *it);
      continue;
    }
    int error = errno;
    if (error == EPERM && taken_.empty()) {
      // Desktop users may unmount their removable media through udisks
      // without being root.
      error = UnmountWithUdisks();
      if (error == 0) return 0;
    }
    GiveBack();
    return error;
  }
  return 0;
}

int MountKeeper::UnmountWithUdisks() {
  if (!udisks_) udisks_ = DiskService::ForDevice(device_);
  if (!udisks_ || udisks_->Unmount().error != 0) return EPERM;
  byUdisks_ = true;
  return MountsOfDevice(ReadMountTable(), major_, minor_).empty() ? 0 : EBUSY;
}

void MountKeeper::GiveBack() {
  if (byUdisks_) {
    if (udisks_) udisks_->Mount();
    byUdisks_ = false;
  }
  std::string firstMountPoint;
  for (const auto& m : taken_) {
    if (m.root == "/") {
      const MountArguments args = MountArgumentsOf(m);
      if (mount(device_.c_str(), m.mountPoint.c_str(), m.fsType.c_str(), args.flags,
                args.data.empty() ? nullptr : args.data.c_str()) == 0 &&
          firstMountPoint.empty()) {
        firstMountPoint = m.mountPoint;
      }
    } else if (!firstMountPoint.empty()) {
      // A folder of the file system bound elsewhere.
      const std::string source = firstMountPoint + m.root;
      mount(source.c_str(), m.mountPoint.c_str(), nullptr, MS_BIND, nullptr);
    }
  }
  taken_.clear();
}

// An aligned buffer for direct I/O.
class BounceBuffer {
 public:
  ~BounceBuffer() { std::free(data_); }
  void* Get(std::size_t size) {
    if (size > capacity_) {
      std::free(data_);
      capacity_ = (size + kDirectIoAlignment - 1) / kDirectIoAlignment * kDirectIoAlignment;
      data_ = std::aligned_alloc(kDirectIoAlignment, capacity_);
      if (!data_) capacity_ = 0;
    }
    return data_;
  }

 private:
  void* data_ = nullptr;
  std::size_t capacity_ = 0;
};

class LinuxRawVolume final : public RawVolume {
 public:
  LinuxRawVolume(const DriveInfo& drive, int fd, bool blockDevice, bool direct,
                 std::uint64_t sizeBytes, std::unique_ptr<DiskService> service = nullptr,
                 std::shared_ptr<std::string> serviceCause = nullptr)
      : service_(std::move(service)),
        serviceCause_(std::move(serviceCause)),
        path_(drive.devicePath),
        fd_(fd),
        blockDevice_(blockDevice),
        direct_(direct),
        offset_(drive.offsetBytes),
        size_(sizeBytes) {}
  ~LinuxRawVolume() override {
    if (fd_ >= 0) Close();
  }

  int Lock() override;
  int LockShared() override;
  int Seek(std::int64_t byteOffset) override;
  int Read(void* buffer, std::uint32_t size, std::uint32_t& done) override {
    return Transfer(false, buffer, size, done);
  }
  int Write(const void* buffer, std::uint32_t size, std::uint32_t& done) override {
    return Transfer(true, const_cast<void*>(buffer), size, done);
  }
  int Flush() override;
  int Close() override;
  std::optional<std::uint64_t> CardStartSector() const override { return cardStart_; }
  void SetCardStartSector(std::optional<std::uint64_t> sector) { cardStart_ = sector; }

 private:
  int Transfer(bool write, void* buffer, std::uint32_t size, std::uint32_t& done);
  // Reads a whole run for the read-ahead: 0 or the error number.
  static int ReadRun(void* self, void* buffer, std::size_t length, std::uint64_t position);
  // Lock() of a device that the disk service opened for us.
  int LockThroughService();
  int Noted(const DiskServiceReply& reply) {
    if (reply.error != 0 && serviceCause_) *serviceCause_ = DiskServiceCause(reply);
    return reply.error;
  }

  // The disk service that handed out the device, when the user may not open it.
  std::unique_ptr<DiskService> service_;
  std::shared_ptr<std::string> serviceCause_;
  bool remountByService_ = false;

  std::string path_;
  int fd_;
  bool blockDevice_;
  bool direct_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  bool locked_ = false;
  std::optional<std::uint64_t> cardStart_;
  BounceBuffer bounce_;
  ReadAhead ahead_;
  MountKeeper mounts_;
};

int LinuxRawVolume::LockThroughService() {
  if (!service_->MountPoints().empty()) {
    if (fsync(fd_) != 0 && errno != EINVAL) return errno;
    if (const int error = Noted(service_->Unmount())) return error;
    remountByService_ = true;
  }
  DiskServiceReply reply = service_->OpenDevice(true);
  if (reply.error != 0) {
    if (remountByService_) service_->Mount();
    remountByService_ = false;
    return Noted(reply);
  }
  close(fd_);
  fd_ = reply.fd;
  locked_ = true;
  return 0;
}

int LinuxRawVolume::Lock() {
  if (fd_ < 0) return EBADF;
  if (locked_) return 0;
  if (service_) return LockThroughService();
  if (!blockDevice_) {
    if (RetryOnInterrupt([&] { return flock(fd_, LOCK_EX | LOCK_NB); }) != 0) return errno;
    locked_ = true;
    return 0;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) return errno;
  if (const int error = mounts_.TakeAway(path_, major(st.st_rdev), minor(st.st_rdev))) return error;
  // With the file system gone the device can be held exclusively: no mount
  // and no other exclusive user until it is closed.
  const int exclusive =
      RetryOnInterrupt([&] { return open(path_.c_str(), O_RDWR | O_DIRECT | O_EXCL | O_CLOEXEC); });
  if (exclusive < 0) {
    const int error = errno;
    mounts_.GiveBack();
    return error;
  }
  close(fd_);
  fd_ = exclusive;
  locked_ = true;
  return 0;
}

int LinuxRawVolume::LockShared() {
  if (fd_ < 0) return EBADF;
  // A device is held exclusively (O_EXCL knows no shared form).
  if (blockDevice_ || service_) return Lock();
  if (locked_) return 0;
  if (RetryOnInterrupt([&] { return flock(fd_, LOCK_SH | LOCK_NB); }) != 0) return errno;
  locked_ = true;
  return 0;
}

int LinuxRawVolume::Seek(std::int64_t byteOffset) {
  if (fd_ < 0) return EBADF;
  if (byteOffset < 0) return EINVAL;
  position_ = static_cast<std::uint64_t>(byteOffset);
  return 0;
}

int LinuxRawVolume::Transfer(bool write, void* buffer, std::uint32_t size, std::uint32_t& done) {
  done = 0;
  if (fd_ < 0) return EBADF;
  if (size == 0) return 0;
  // Whole sectors at sector positions, as unbuffered access demands.
  if (position_ % kVolumeSectorSize != 0 || size % kVolumeSectorSize != 0) return EINVAL;
  if (position_ > size_ || size > size_ - position_) return write ? kWritePastEnd : kReadPastEnd;
  // Sequential sector reads come from the read-ahead; a write drops it.
  if (write) {
    ahead_.Drop();
  } else if (ahead_.Serve(position_, buffer, size, size_, &LinuxRawVolume::ReadRun, this)) {
    done = size;
    position_ += done;
    return 0;
  }
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  int error = 0;
  while (done < size) {
    const std::size_t piece = std::min<std::size_t>(size - done, kBounceBufferLimit);
    void* io = bytes + done;
    if (direct_) {
      io = bounce_.Get(piece);
      if (!io) {
        error = ENOMEM;
        break;
      }
      if (write) std::memcpy(io, bytes + done, piece);
    }
    const off_t at = static_cast<off_t>(offset_ + position_ + done);
    const ssize_t moved = RetryOnInterrupt(
        [&] { return write ? pwrite(fd_, io, piece, at) : pread(fd_, io, piece, at); });
    if (moved < 0) {
      error = errno;
      break;
    }
    if (moved == 0) {  // the device or file ends early
      error = write ? kWritePastEnd : kReadPastEnd;
      break;
    }
    if (direct_ && !write) std::memcpy(bytes + done, io, static_cast<std::size_t>(moved));
    done += static_cast<std::uint32_t>(moved);
  }
  position_ += done;
  if (!write) ahead_.Noted(error == 0 ? position_ : UINT64_MAX);
  return error;
}

int LinuxRawVolume::ReadRun(void* self, void* buffer, std::size_t length, std::uint64_t position) {
  auto& v = *static_cast<LinuxRawVolume*>(self);
  std::size_t got = 0;
  while (got < length) {
    const off_t at = static_cast<off_t>(v.offset_ + position + got);
    const ssize_t moved = RetryOnInterrupt(
        [&] { return pread(v.fd_, static_cast<std::uint8_t*>(buffer) + got, length - got, at); });
    if (moved < 0) return errno;
    if (moved == 0) return kReadPastEnd;
    got += static_cast<std::size_t>(moved);
  }
  return 0;
}

int LinuxRawVolume::Flush() {
  if (fd_ < 0) return EBADF;
  // Image files on file systems without fsync report EINVAL or EROFS: there
  // is nothing of ours to flush then.
  if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

int LinuxRawVolume::Close() {
  if (fd_ < 0) return EBADF;
  ahead_.Drop();
  int error = Flush();
  if (close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  // The volume's data is safe now; a file system that cannot be mounted
  // back is left for the user to mount and does not fail the close.
  mounts_.GiveBack();
  if (remountByService_) service_->Mount();
  remountByService_ = false;
  return error;
}

std::uint64_t VolumeSize(const DriveInfo& drive, int fd, bool blockDevice) {
  std::uint64_t end = 0;
  if (blockDevice) {
    if (ioctl(fd, BLKGETSIZE64, &end) != 0) return 0;
  } else {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    end = static_cast<std::uint64_t>(st.st_size);
  }
  if (drive.offsetBytes >= end) return 0;
  const std::uint64_t available = end - drive.offsetBytes;
  // An image never grows: its volume ends with the file at the latest.
  return drive.sizeBytes == 0 || !drive.isImage ? available : std::min(drive.sizeBytes, available);
}

// A whole-number value of a sysfs attribute file.
std::optional<std::uint64_t> ReadSysfsNumber(const std::string& path) {
  std::ifstream in(path);
  std::uint64_t value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

// Where a block device begins on its disk, in 512-byte sectors: a
// partition's start, a loop device's offset into its file, 0 for a whole disk.
std::optional<std::uint64_t> BlockDeviceStartSector(dev_t device) {
  const std::string sys = "/sys/dev/block/" + std::to_string(major(device)) + ":" +
                          std::to_string(minor(device));
  struct stat st {};
  if (stat(sys.c_str(), &st) != 0) return std::nullopt;
  if (stat((sys + "/partition").c_str(), &st) == 0) return ReadSysfsNumber(sys + "/start");
  if (stat((sys + "/loop").c_str(), &st) == 0) {
    const auto offset = ReadSysfsNumber(sys + "/loop/offset");
    if (!offset || *offset % kVolumeSectorSize != 0) return std::nullopt;
    return *offset / kVolumeSectorSize;
  }
  return 0;
}

}  // namespace

MountArguments MountArgumentsOf(const MountEntry& entry) {
  MountArguments args;
  for (const auto& option : SplitOptions(entry.mountOptions)) {
    unsigned long flag = 0;
    if (FlagOf(option, flag)) args.flags |= flag;
  }
  for (const auto& option : SplitOptions(entry.superOptions)) {
    unsigned long flag = 0;
    if (FlagOf(option, flag)) {
      args.flags |= flag;
    } else {
      args.data += (args.data.empty() ? "" : ",") + option;
    }
  }
  return args;
}

void SetOpenFunction(OpenFunction open) { g_open = open; }

std::unique_ptr<RawVolume> OpenDriveVolume(const DriveInfo& drive, int& error,
                                           std::shared_ptr<std::string> serviceCause) {
  error = 0;
  if (serviceCause) serviceCause->clear();
  const char* path = drive.devicePath.c_str();
  int fd =
      RetryOnInterrupt([&] { return OpenPath(path, O_RDWR | O_DIRECT | O_NOCTTY | O_CLOEXEC); });
  bool direct = true;
  if (fd < 0 && errno == EINVAL && drive.isImage) {
    // The image's file system does not offer direct I/O.
    direct = false;
    fd = RetryOnInterrupt([&] { return OpenPath(path, O_RDWR | O_NOCTTY | O_CLOEXEC); });
  }
  std::unique_ptr<DiskService> service;
  if (fd < 0) {
    error = errno;
    // A device the user may not open: the desktop's disk service may open
    // it for us once the user agrees. Images are the user's own files.
    if (drive.isImage || (error != EACCES && error != EPERM)) return nullptr;
    service = DiskService::ForDevice(drive.devicePath);
    if (!service) return nullptr;
    DiskServiceReply reply = service->OpenDevice(false);
    if (reply.error != 0) {
      if (serviceCause) *serviceCause = DiskServiceCause(reply);
      // A refusal keeps the error of the open; other failures tell their own.
      if (!reply.refused) error = reply.error;
      return nullptr;
    }
    fd = reply.fd;
    error = 0;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = errno;
    close(fd);
    return nullptr;
  }
  const bool blockDevice = S_ISBLK(st.st_mode);
  // The disk service hands out the device itself (or, standing in for one,
  // a file that holds a card).
  const bool fitting = drive.isImage ? S_ISREG(st.st_mode)
                                     : blockDevice || (service && S_ISREG(st.st_mode));
  if (!fitting) {
    close(fd);
    error = ENODEV;
    return nullptr;
  }
  auto volume = std::make_unique<LinuxRawVolume>(drive, fd, blockDevice, direct,
                                                 VolumeSize(drive, fd, blockDevice),
                                                 std::move(service), serviceCause);
  // An image's partition table says where its volume begins; for a device
  // the system knows.
  if (!blockDevice) {
    if (drive.offsetBytes % kVolumeSectorSize == 0) {
      volume->SetCardStartSector(drive.offsetBytes / kVolumeSectorSize);
    }
  } else {
    volume->SetCardStartSector(BlockDeviceStartSector(st.st_rdev));
  }
  return volume;
}

const DriveInfo* LinuxVolumeProvider::DriveOf(const std::string& devicePath) const {
  std::string designator = devicePath;
  if (designator.rfind(kDevicePrefix, 0) == 0) designator.erase(0, std::strlen(kDevicePrefix));
  return designator.size() == 2 ? drives_.Find(designator) : nullptr;
}

std::string LinuxVolumeProvider::FailureCause(const std::string& devicePath, int error) {
  const DriveInfo* drive = DriveOf(devicePath);
  if (!drive) return VolumeProvider::FailureCause(devicePath, error);
  const auto cause = serviceCauses_.find(drive->devicePath);
  if (cause != serviceCauses_.end() && !cause->second->empty()) return *cause->second;
  return ProbableCause(GatherFailureFacts(*drive, error));
}

std::unique_ptr<RawVolume> LinuxVolumeProvider::Open(const std::string& devicePath, int& error) {
  const DriveInfo* drive = DriveOf(devicePath);
  if (!drive) {
    error = ENOENT;
    return nullptr;
  }
  auto& cause = serviceCauses_[drive->devicePath];
  if (!cause) cause = std::make_shared<std::string>();
  return OpenDriveVolume(*drive, error, cause);
}

}  // namespace platform::linux_sys
