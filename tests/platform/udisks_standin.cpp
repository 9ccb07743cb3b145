// A stand-in for the desktop's disk service (udisks2) on a private bus: one
// block device, whose OpenDevice hands out a descriptor of a card image and
// whose file system's Unmount and Mount only change what MountPoints says.
// Every call is recorded, one line each, in a file.
//
// udisks_standin NODE IMAGE RECORD READY [--mounted POINT] [--refuse]
// Connects to DBUS_SYSTEM_BUS_ADDRESS, owns org.freedesktop.UDisks2 and
// creates READY once it serves. --refuse answers OpenDevice as udisks2 does
// when the user dismisses the authentication dialog.

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// The one object path served: ResolveDevice returns it, and both the Block and the Filesystem
// interface are registered on it.
constexpr const char* kBlockPath = "/org/freedesktop/UDisks2/block_devices/sdz1";

// Set once from the command line; afterwards mounted is flipped only by Unmount and Mount, and
// read by OpenDevice and MountPoints.
struct State {
  std::string node, image, record, mountPoint;
  bool mounted = false;
  bool refuse = false;
} g;

// Opens the record in append mode for each line and closes it at once, so every call is on disk
// before its reply goes out and a test reading the file sees it.
void Record(const std::string& line) { std::ofstream(g.record, std::ios::app) << line << "\n"; }

// An a{sv} of strings, numbers and booleans as text.
int ReadOptions(sd_bus_message* m, std::map<std::string, std::string>& options) {
  int r = sd_bus_message_enter_container(m, 'a', "{sv}");
  if (r < 0) return r;
  // enter_container returns 0 when the array has no entries left, which ends the loop; each entry
  // holds a string key and a variant.
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
    char type = 0;
    const char* contents = nullptr;
    // The variant's signature is peeked so the matching read can be chosen, e.g. contents "s" for
    // a string.
    if ((r = sd_bus_message_peek_type(m, &type, &contents)) < 0) return r;
    if ((r = sd_bus_message_enter_container(m, 'v', contents)) < 0) return r;
    std::string value = "?";
    if (std::strcmp(contents, "s") == 0) {
      const char* s = nullptr;
      r = sd_bus_message_read(m, "s", &s);
      value = s ? s : "";
    } else if (std::strcmp(contents, "i") == 0) {
      int i = 0;
      r = sd_bus_message_read(m, "i", &i);
      value = std::to_string(i);
    } else if (std::strcmp(contents, "b") == 0) {
      int b = 0;
      r = sd_bus_message_read(m, "b", &b);
      value = b ? "true" : "false";
    } else {
      // Any other type is skipped and kept as "?", so options of unknown types still parse.
      r = sd_bus_message_skip(m, contents);
    }
    if (r < 0) return r;
    // Two exits: first the variant, then the dict entry around it.
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    // A repeated key keeps the last value read.
    options[key] = value;
  }
  // A negative r from entering an entry is an error; only 0 means the array ended.
  if (r < 0) return r;
  return sd_bus_message_exit_container(m);
}

// One " key=value" per option in key order, e.g. auth.no_user_interaction false becomes "
// auth.no_user_interaction=false"; an empty map gives an empty string.
std::string Describe(const std::map<std::string, std::string>& options) {
  std::string text;
  for (const auto& [key, value] : options) text += " " + key + "=" + value;
  return text;
}

// Reads the spec dict, then the options dict, in that order; the reply holds kBlockPath only when
// spec's path equals NODE, else an empty array.
int ResolveDevice(sd_bus_message* m, void*, sd_bus_error*) {
  std::map<std::string, std::string> spec, options;
  int r = ReadOptions(m, spec);
  if (r >= 0) r = ReadOptions(m, options);
  if (r < 0) return r;
  Record("ResolveDevice" + Describe(spec));
  sd_bus_message* reply = nullptr;
  if ((r = sd_bus_message_new_method_return(m, &reply)) < 0) return r;
  // Only an exact string match counts; another spelling of the same node gets no device.
  if (spec["path"] == g.node) {
    // For "ao" the count comes first, then that many object paths.
    r = sd_bus_message_append(reply, "ao", 1, kBlockPath);
  } else {
    r = sd_bus_message_append(reply, "ao", 0);
  }
  // A nullptr bus sends on the bus the message came in on; the reply is unreferenced whether
  // sending worked or not.
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int OpenDevice(sd_bus_message* m, void*, sd_bus_error* error) {
  const char* mode = nullptr;
  std::map<std::string, std::string> options;
  int r = sd_bus_message_read(m, "s", &mode);
  if (r >= 0) r = ReadOptions(m, options);
  if (r < 0) return r;
  // flags arrives as an integer option, turned to text by ReadOptions and back to a number here;
  // absent means 0.
  const int flags = std::stoi(options.count("flags") ? options["flags"] : "0");
  // O_EXCL and O_DIRECT are added as words so tests can search for them; flags with both end the
  // line with " O_EXCL O_DIRECT".
  Record(std::string("OpenDevice ") + mode + Describe(options) +
         ((flags & O_EXCL) ? " O_EXCL" : "") + ((flags & O_DIRECT) ? " O_DIRECT" : ""));
  // With --refuse every OpenDevice gets the dismissed-authentication error before any other check,
  // so the image is never opened.
  if (g.refuse) {
    return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
                            "Not authorized to perform operation");
  }
  // udisks2 refuses an exclusive open of a mounted device, as the kernel does.
  if ((flags & O_EXCL) && g.mounted) {
    return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.Failed",
                            "Error opening device: Device or resource busy");
  }
  // Only mode "rw" opens the image read/write; any other mode opens it read-only.
  const int fd = open(g.image.c_str(), std::strcmp(mode, "rw") == 0 ? O_RDWR : O_RDONLY);
  if (fd < 0) return sd_bus_error_set_errno(error, errno);
  // sd-bus duplicates the descriptor into the reply, so the local one is closed right after.
  r = sd_bus_reply_method_return(m, "h", fd);
  close(fd);
  return r;
}

int Unmount(sd_bus_message* m, void*, sd_bus_error* error) {
  std::map<std::string, std::string> options;
  if (const int r = ReadOptions(m, options); r < 0) return r;
  Record("Unmount" + Describe(options));
  // Unmounting while not mounted fails with NotMounted and leaves the state as it was.
  if (!g.mounted) {
    return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.NotMounted", "Not mounted");
  }
  g.mounted = false;
  return sd_bus_reply_method_return(m, "");
}

int Mount(sd_bus_message* m, void*, sd_bus_error* error) {
  std::map<std::string, std::string> options;
  if (const int r = ReadOptions(m, options); r < 0) return r;
  Record("Mount" + Describe(options));
  if (g.mounted) {
    return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.AlreadyMounted", "Mounted");
  }
  g.mounted = true;
  // The reply names the mount point given with --mounted.
  return sd_bus_reply_method_return(m, "s", g.mountPoint.c_str());
}

int Device(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
           sd_bus_error*) {
  // The node path with its terminating NUL, the byte-array form udisks2 uses for paths.
  return sd_bus_message_append_array(reply, 'y', g.node.c_str(), g.node.size() + 1);
}

int MountPoints(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
  // An array of byte arrays: empty while unmounted, else one entry, the mount point with its NUL.
  int r = sd_bus_message_open_container(reply, 'a', "ay");
  if (r >= 0 && g.mounted) {
    r = sd_bus_message_append_array(reply, 'y', g.mountPoint.c_str(), g.mountPoint.size() + 1);
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

// UNPRIVILEGED lets any client on the bus call the method.
const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ResolveDevice", "a{sv}a{sv}", "ao", ResolveDevice, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};
const sd_bus_vtable kBlock[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Device", "ay", Device, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("OpenDevice", "sa{sv}", "h", OpenDevice, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};
// MountPoints is not marked const, unlike Device, because Mount and Unmount change its value.
const sd_bus_vtable kFilesystem[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_PROPERTY("MountPoints", "aay", MountPoints, 0, 0),
    SD_BUS_METHOD("Unmount", "a{sv}", "", Unmount, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Mount", "a{sv}", "s", Mount, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: udisks_standin NODE IMAGE RECORD READY [--mounted POINT] [--refuse]\n");
    return 2;
  }
  // Arguments are positional: NODE, IMAGE, RECORD, READY; options follow from index 5.
  g.node = argv[1];
  g.image = argv[2];
  g.record = argv[3];
  const std::string ready = argv[4];
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--refuse") == 0) g.refuse = true;
    // --mounted takes the next argument as the mount point; as the last argument it is ignored.
    if (std::strcmp(argv[i], "--mounted") == 0 && i + 1 < argc) {
      g.mounted = true;
      g.mountPoint = argv[++i];
    }
  }
  sd_bus* bus = nullptr;
  // sd_bus_open_system connects to DBUS_SYSTEM_BUS_ADDRESS when it is set, which is how the tests'
  // private bus is joined.
  int r = sd_bus_open_system(&bus);
  if (r >= 0) {
    r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/UDisks2/Manager",
                                 "org.freedesktop.UDisks2.Manager", kManager, nullptr);
  }
  if (r >= 0) {
    r = sd_bus_add_object_vtable(bus, nullptr, kBlockPath, "org.freedesktop.UDisks2.Block", kBlock,
                                 nullptr);
  }
  if (r >= 0) {
    r = sd_bus_add_object_vtable(bus, nullptr, kBlockPath, "org.freedesktop.UDisks2.Filesystem",
                                 kFilesystem, nullptr);
  }
  // The name is requested only after all objects are registered, so a client that sees the name
  // finds them.
  if (r >= 0) r = sd_bus_request_name(bus, "org.freedesktop.UDisks2", 0);
  if (r < 0) {
    std::fprintf(stderr, "udisks_standin: %s\n", std::strerror(-r));
    return 1;
  }
  // READY is written only once the name is owned; tests wait for this file before making calls.
  std::ofstream(ready) << "ready\n";
  // sd_bus_process handles one message per call; r > 0 means more may be queued, so the loop waits
  // only when it returns 0, and ends on an error.
  for (;;) {
    r = sd_bus_process(bus, nullptr);
    if (r < 0) break;
    if (r > 0) continue;
    if (sd_bus_wait(bus, UINT64_MAX) < 0) break;
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
