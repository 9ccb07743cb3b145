/*
 * Drives udisks2 over the system D-Bus through sd-bus. ForDevice turns a device node into the
 * service's object path with the Manager's ResolveDevice and keeps that path together with the bus
 * connection. OpenDevice, Unmount and Mount all go through Call, which builds a method call on
 * that object, sends it and turns any failure into a DiskServiceReply through ReplyOfError.
 * MountPoints reads a property of the same object instead of calling a method. The Bus holder
 * closes the connection when the DiskService goes away.
 */
#include "platform/linux/udisks.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::linux_sys {

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kManager = "/org/freedesktop/UDisks2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.UDisks2.Manager";
constexpr const char* kBlock = "org.freedesktop.UDisks2.Block";
constexpr const char* kFilesystem = "org.freedesktop.UDisks2.Filesystem";
// The user may take a while to answer the authentication dialog.
constexpr std::uint64_t kCallTimeoutUsec = 300ull * 1000 * 1000;

// Errors by which the service or the user denies a request.
bool IsRefusal(const char* name) {
  // Only these names set refused; every other failure keeps refused false and gets an error number
  // from the other branches of ReplyOfError.
  static const char* const kRefusals[] = {
      "org.freedesktop.UDisks2.Error.NotAuthorized",
      "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain",
      "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
      "org.freedesktop.UDisks2.Error.Cancelled",
      "org.freedesktop.DBus.Error.AccessDenied",
  };
  for (const char* refusal : kRefusals) {
    // An error with no name never counts as a refusal.
    if (name && std::strcmp(name, refusal) == 0) return true;
  }
  return false;
}

// The message prefers the service's text and falls back to the text of the negated sd-bus return.
// Refusals become EACCES and DeviceBusy becomes EBUSY. Anything else takes the number sd-bus maps
// from the error name; if that is not positive, it takes -result, and EIO when result is not
// negative. For example, a mapped 0 with result -5 gives 5.
DiskServiceReply ReplyOfError(const sd_bus_error& error, int result) {
  DiskServiceReply reply;
  reply.message = error.message ? error.message : std::strerror(-result);
  if (IsRefusal(error.name)) {
    reply.refused = true;
    reply.error = EACCES;
  } else if (error.name &&
             std::strcmp(error.name, "org.freedesktop.UDisks2.Error.DeviceBusy") == 0) {
    reply.error = EBUSY;
  } else {
    const int known = sd_bus_error_get_errno(&error);
    reply.error = known > 0 ? known : (result < 0 ? -result : EIO);
  }
  return reply;
}

}  // namespace

// The connection is flushed and closed when its owner, a DiskService or a failed ForDevice, is
// destroyed.
struct DiskService::Bus {
  sd_bus* bus = nullptr;
  ~Bus() { sd_bus_flush_close_unref(bus); }
};

DiskService::DiskService(std::unique_ptr<Bus> bus, std::string object)
    : bus_(std::move(bus)), object_(std::move(object)) {}

DiskService::~DiskService() = default;

// Sends one options dictionary holding "path" with the node as a string, followed by an empty
// dictionary. Every failure returns nullptr, and the Bus holder closes the connection on the way
// out.
std::unique_ptr<DiskService> DiskService::ForDevice(const std::string& node) {
  auto bus = std::make_unique<Bus>();
  if (sd_bus_open_system(&bus->bus) < 0) return nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // No service on the bus, an old one without ResolveDevice or a node it
  // does not know: the caller goes on as without udisks2.
  int r = sd_bus_call_method(bus->bus, kService, kManager, kManagerInterface, "ResolveDevice",
                             &error, &reply, "a{sv}a{sv}", 1, "path", "s", node.c_str(), 0);
  // The failure reason is not reported, so it is released right away.
  sd_bus_error_free(&error);
  std::string object;
  // The reply is an array of object paths, and only the first is kept. An empty array leaves
  // object empty.
  if (r >= 0 && sd_bus_message_enter_container(reply, 'a', "o") > 0) {
    const char* path = nullptr;
    if (sd_bus_message_read(reply, "o", &path) > 0 && path) object = path;
  }
  sd_bus_message_unref(reply);
  if (object.empty()) return nullptr;
  // The constructor is private, so make_unique cannot be used here.
  return std::unique_ptr<DiskService>(new DiskService(std::move(bus), std::move(object)));
}

DiskServiceReply DiskService::Call(const char* interface, const char* method, const char* mode,
                                   int openFlags) {
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  DiskServiceReply result;
  int r = sd_bus_message_new_method_call(bus_->bus, &call, kService, object_.c_str(), interface,
                                         method);
  // Only OpenDevice passes a mode: its call carries the mode string and then options that include
  // "flags" with the open flags. Unmount and Mount send only the options dictionary.
  if (r >= 0 && mode) r = sd_bus_message_append(call, "s", mode);
  // The desktop's polkit agent may ask the user.
  if (r >= 0 && mode) {
    r = sd_bus_message_append(call, "a{sv}", 2, "flags", "i", openFlags, "auth.no_user_interaction",
                              "b", 0);
  } else if (r >= 0) {
    r = sd_bus_message_append(call, "a{sv}", 1, "auth.no_user_interaction", "b", 0);
  }
  // 300 s is 300,000,000 µs.
  if (r >= 0) r = sd_bus_call(bus_->bus, call, kCallTimeoutUsec, &error, &reply);
  if (r < 0) {
    result = ReplyOfError(error, r);
  } else if (mode) {
    int fd = -1;
    // Duplicating with F_DUPFD_CLOEXEC from 3 upward keeps the copy off the standard descriptor
    // numbers. The copy also stays out of programs started later, and it outlives the unref of the
    // reply below.
    r = sd_bus_message_read(reply, "h", &fd);
    // The message owns its descriptor.
    result.fd = r > 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
    // A failed read gives -r. If no handle was read, or the duplication failed, errno is used, or
    // EIO when errno is 0.
    if (result.fd < 0) result.error = r < 0 ? -r : (errno ? errno : EIO);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return result;
}

DiskServiceReply DiskService::OpenDevice(bool exclusive) {
  return Call(kBlock, "OpenDevice", "rw", O_DIRECT | O_CLOEXEC | (exclusive ? O_EXCL : 0));
}

DiskServiceReply DiskService::Unmount() { return Call(kFilesystem, "Unmount", nullptr, 0); }

DiskServiceReply DiskService::Mount() { return Call(kFilesystem, "Mount", nullptr, 0); }

// The property is an array of byte arrays, one path each. Trailing NULs are stripped and empty
// entries dropped, so any bus failure reads as "not mounted".
std::vector<std::string> DiskService::MountPoints() {
  std::vector<std::string> points;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // A device without a file system has no Filesystem interface: not mounted.
  if (sd_bus_get_property(bus_->bus, kService, object_.c_str(), kFilesystem, "MountPoints", &error,
                          &reply, "aay") >= 0 &&
      sd_bus_message_enter_container(reply, 'a', "ay") > 0) {
    // at_end returns 0 while items remain in the entered array.
    while (sd_bus_message_at_end(reply, 0) == 0) {
      const void* bytes = nullptr;
      std::size_t size = 0;
      if (sd_bus_message_read_array(reply, 'y', &bytes, &size) < 0) break;
      std::string point(static_cast<const char*>(bytes), size);
      while (!point.empty() && point.back() == '\0') point.pop_back();
      if (!point.empty()) points.push_back(point);
    }
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return points;
}

}  // namespace platform::linux_sys
