#pragma once
// The mounts of this machine as /proc/self/mountinfo lists them.

#include <string>
#include <vector>

namespace platform::linux_sys {

struct MountEntry {
  unsigned major = 0;  // device of the mounted file system
  unsigned minor = 0;
  std::string root;  // folder of the file system that is mounted ("/" = all of it)
  std::string mountPoint;
  std::string mountOptions;  // per-mount options: "rw,nosuid,relatime"
  std::string fsType;        // "vfat"
  std::string source;        // "/dev/sdb1"
  std::string superOptions;  // file-system options: "rw,uid=1000,codepage=437"
};

// Parses the text of a mountinfo file; malformed lines are skipped and
// octal escapes (\040 for a space) are decoded.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// Reads <root>/proc/self/mountinfo; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable(const std::string& root = "/");

// The mounts of one device, in mount order.
std::vector<MountEntry> MountsOfDevice(const std::vector<MountEntry>& table, unsigned major,
                                       unsigned minor);

// Where the block device at devicePath is mounted now (its whole file
// system, not a bind mount of a folder); empty when it is not mounted.
// False when devicePath is not a block device that is present.
bool CurrentMountPoint(const std::string& devicePath, std::string& mountPoint);

// Reads a whole small file (sysfs, procfs); false when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string& text);

// <root>/<relative>, without doubling the separator.
std::string UnderRoot(const std::string& root, const std::string& relative);

}  // namespace platform::linux_sys
