#pragma once
// What a volume holds: its file-system type, version and label, read with
// libblkid from the device or image, or from the udev database when the
// device cannot be read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform::linux_sys {

struct FsIdentity {
  std::string type;     // Linux type name: "vfat", "exfat", "ntfs", "ext4"
  std::string version;  // "FAT32", "FAT16", "FAT12" for vfat
  std::string label;
};

enum class ProbeOutcome { kFound, kNothingFound, kCannotOpen };

// Probes the volume that starts at offsetBytes of a device or file
// (sizeBytes 0 = up to its end).
ProbeOutcome ProbeWithBlkid(const std::string& path, std::uint64_t offsetBytes,
                            std::uint64_t sizeBytes, FsIdentity& identity);

// The E: properties of a udev database record (/run/udev/data/b8:17).
std::map<std::string, std::string> ParseUdevProperties(const std::string& text);
// The file system that udev recorded; nullopt when it recorded none.
std::optional<FsIdentity> FsIdentityFromUdev(const std::map<std::string, std::string>& properties);
// Reads <root>/run/udev/data/b<major>:<minor>.
std::optional<FsIdentity> ReadUdevFsIdentity(const std::string& root, unsigned major,
                                             unsigned minor);

// The file-system name as the recorder's PC software knows it: "FAT32" for
// FAT32, "FAT" for FAT12 and FAT16, "exFAT", "NTFS", else the Linux name.
std::string FileSystemDisplayName(const FsIdentity& identity);

}  // namespace platform::linux_sys
