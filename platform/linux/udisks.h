#pragma once
// The desktop's disk service (udisks2) on the system D-Bus, for card devices
// that the user may not open directly: udisks2 asks polkit, the desktop's
// authentication agent asks the user, and the service hands back an open
// descriptor of the device. Mounting and unmounting go the same way.
//
// The bus is the system bus, or DBUS_SYSTEM_BUS_ADDRESS when it is set.

#include <memory>
#include <string>
#include <vector>

namespace platform::linux_sys {

struct DiskServiceReply {
  int error = 0;         // 0, or an error number for the volume layer
  bool refused = false;  // the service (or the user) denied the request
  std::string message;   // the service's own words when it failed or refused
  int fd = -1;           // OpenDevice: the descriptor, owned by the caller
};

class DiskService {
 public:
  ~DiskService();
  DiskService(const DiskService&) = delete;
  DiskService& operator=(const DiskService&) = delete;

  // The service's block object of a device node; nullptr when there is no
  // system bus, no udisks2 on it, or udisks2 does not know the node.
  static std::unique_ptr<DiskService> ForDevice(const std::string& node);

  // Opens the device for reading and writing with O_DIRECT, and O_EXCL when
  // exclusive.
  DiskServiceReply OpenDevice(bool exclusive);
  // Where the device's file system is mounted now (empty: not mounted).
  std::vector<std::string> MountPoints();
  DiskServiceReply Unmount();
  DiskServiceReply Mount();

 private:
  struct Bus;
  DiskService(std::unique_ptr<Bus> bus, std::string object);
  DiskServiceReply Call(const char* interface, const char* method, const char* mode, int openFlags);

  std::unique_ptr<Bus> bus_;
  std::string object_;
};

}  // namespace platform::linux_sys
