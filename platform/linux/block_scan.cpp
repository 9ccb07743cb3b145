/*
 * Finds the block volumes that may hold a card by reading sysfs under a root, then filters them
 * against the mount table and the swap list and turns the rest into drive descriptions without
 * letters. ReadBlockVolumes walks sys/block. It skips fixed disks, CD-ROM drives and eMMC boot
 * areas, reads one BlockVolume per partition (or the whole disk when it has none), and looks up
 * the file-system type of loop volumes. SelectCardVolumes drops every volume of a disk with a
 * system mount or swap, as well as held volumes, software images and extended-partition stubs, and
 * sorts the rest with DeviceNameLess. ProbeDrive reads label and file system at call time and
 * falls back on udev data when the device cannot be opened.
 */
#include "platform/linux/block_scan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/linux/volume_probe.h"

namespace platform::linux_sys {
namespace {

namespace fs = std::filesystem;

// The "size" attribute is multiplied by this: 2048 units give 1048576 bytes.
constexpr std::uint64_t kSysfsSectorSize = 512;  // sysfs sizes count 512-byte units
// An extended partition shows as a stub of one or two sectors.
constexpr std::uint64_t kExtendedPartitionStub = 2 * kSysfsSectorSize;
// Compared with the disk's device/type text; the "sr" name prefix catches CD-ROM drives as well.
constexpr const char* kScsiTypeCdrom = "5";

// Mount points that make a disk a system disk.
constexpr std::array<const char*, 10> kSystemMountPoints = {
    "/", "/boot", "/boot/efi", "/efi", "/usr", "/var", "/home", "/opt", "/srv", "/tmp"};
// File systems that a loop device holds for software, never for a card.
constexpr std::array<const char*, 5> kSoftwareImageTypes = {"squashfs", "erofs", "iso9660", "udf",
                                                            "cramfs"};

// Only trailing whitespace is removed, so the newline that ends a sysfs attribute does not spoil
// comparisons such as == "1".
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// An unreadable or missing attribute yields an empty string, which callers treat like "not set".
std::string ReadAttribute(const fs::path& dir, const char* name) {
  std::string text;
  if (!ReadSmallFile((dir / name).string(), text)) return {};
  return Trimmed(text);
}

// "8:17" gives 8 and 17; the result is false unless both numbers were read, and the callers here
// ignore it, so the numbers keep their defaults of 0.
bool ParseDevNumbers(const std::string& text, unsigned& major, unsigned& minor) {
  return std::sscanf(text.c_str(), "%u:%u", &major, &minor) == 2;
}

// The key must be followed by '=' at the start of the line, so asking for "DEV" does not match
// "DEVNAME=sdb".
std::string UeventValue(const fs::path& dir, const std::string& key) {
  std::string text;
  if (!ReadSmallFile((dir / "uevent").string(), text)) return {};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return Trimmed(line.substr(key.size() + 1));
  }
  return {};
}

// Whether the disk's device path below sysfs runs through a USB, MMC or
// Memory Stick bus.
bool IsHotplugBus(const std::string& root, const fs::path& diskDir) {
  // Both paths are made canonical so that the disk's sysfs symlink resolves to its real place
  // under sys; any error counts as no hot-plug bus.
  std::error_code sysError, deviceError;
  const fs::path sys = fs::canonical(UnderRoot(root, "sys"), sysError);
  const fs::path device = fs::canonical(diskDir, deviceError);
  if (sysError || deviceError) return false;
  // Every component below sys is checked; a path through ".../usb2/2-1/..." matches on "usb2".
  for (const auto& part : device.lexically_relative(sys)) {
    const std::string p = part.string();
    if (p.rfind("usb", 0) == 0 || p.rfind("mmc", 0) == 0 || p.rfind("memstick", 0) == 0) {
      return true;
    }
  }
  return false;
}

// mmcblk0boot0 and mmcblk0rpmb match; mmcblk0 and mmcblk0p1 do not.
bool IsEmmcHardwarePartition(const std::string& disk) {
  return disk.rfind("mmcblk", 0) == 0 &&
         (disk.find("boot") != std::string::npos || disk.find("rpmb") != std::string::npos);
}

// True only when the folder opens and has at least one entry, so a missing holders folder means
// not held.
bool HasEntries(const fs::path& dir) {
  std::error_code ec;
  return fs::directory_iterator(dir, ec) != fs::directory_iterator() && !ec;
}

// The disk's flags are copied first; dir is either a partition folder or the disk folder itself.
BlockVolume ReadVolume(const std::string& root, const fs::path& dir, const BlockVolume& disk) {
  BlockVolume v = disk;
  v.name = dir.filename().string();
  // DEVNAME may name a node in a subfolder of dev; without it the sysfs name is used.
  std::string devName = UeventValue(dir, "DEVNAME");
  if (devName.empty()) devName = v.name;
  v.devNode = UnderRoot(root, "dev/" + devName);
  ParseDevNumbers(ReadAttribute(dir, "dev"), v.major, v.minor);
  unsigned long long sectors = 0;
  // sizeBytes stays 0 when the attribute is missing or not a number, which is how an empty reader
  // slot shows up.
  if (std::sscanf(ReadAttribute(dir, "size").c_str(), "%llu", &sectors) == 1) {
    v.sizeBytes = sectors * kSysfsSectorSize;
  }
  v.held = HasEntries(dir / "holders");
  return v;
}

// The type comes from a current mount first, then from blkid. The udev database is used only when
// the device cannot be opened, so a device that blkid reads without finding anything yields an
// empty type.
std::string LoopFsType(const std::string& root, const BlockVolume& v) {
  const auto mounts = MountsOfDevice(ReadMountTable(root), v.major, v.minor);
  if (!mounts.empty()) return mounts.front().fsType;
  FsIdentity identity;
  const auto outcome = ProbeWithBlkid(v.devNode, 0, 0, identity);
  if (outcome == ProbeOutcome::kFound) return identity.type;
  if (outcome == ProbeOutcome::kCannotOpen) {
    if (const auto udev = ReadUdevFsIdentity(root, v.major, v.minor)) return udev->type;
  }
  return {};
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Snap packages are recognised by their backing file, other software images by their file system.
bool IsSoftwareImage(const BlockVolume& v) {
  if (EndsWith(v.backingFile, ".snap")) return true;
  return std::find(kSoftwareImageTypes.begin(), kSoftwareImageTypes.end(), v.fsType) !=
         kSoftwareImageTypes.end();
}

bool IsSystemMount(const MountEntry& m) {
  return std::find(kSystemMountPoints.begin(), kSystemMountPoints.end(), m.mountPoint) !=
         kSystemMountPoints.end();
}

// Strips the root prefix: "<root>/dev/sdb1" becomes "/dev/sdb1", the form that /proc/swaps lists
// and the user reads.
std::string DisplayDevNode(const BlockVolume& v) {
  const auto slash = v.devNode.rfind("/dev/");
  return slash == std::string::npos ? v.devNode : v.devNode.substr(slash);
}

}  // namespace

// Orders names naturally: "sdb2" sorts before "sdb10". After leading zeros are skipped, "sdb02"
// and "sdb2" are equivalent, with neither less than the other.
bool DeviceNameLess(const std::string& a, const std::string& b) {
  const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Compare the two runs of digits as numbers: without leading zeros,
      // the shorter run is the smaller number.
      while (i + 1 < a.size() && a[i] == '0' && isDigit(a[i + 1])) ++i;
      while (j + 1 < b.size() && b[j] == '0' && isDigit(b[j + 1])) ++j;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      // After the zeros are stripped, a longer run of digits is the larger number: "10" has length
      // 2 and "2" has length 1.
      if (ei - i != ej - j) return ei - i < ej - j;
      const int order = a.compare(i, ei - i, b, j, ej - j);
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // When one name is a prefix of the other, the shorter one sorts first: "sdb" comes before
  // "sdb1".
  return a.size() - i < b.size() - j;
}

std::vector<BlockVolume> ReadBlockVolumes(const std::string& root) {
  std::vector<BlockVolume> volumes;
  std::error_code ec;
  const fs::path sysBlock = UnderRoot(root, "sys/block");
  // An error while iterating ends the scan quietly with the volumes read so far.
  for (fs::directory_iterator it(sysBlock, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path diskDir = it->path();
    BlockVolume disk;
    disk.diskName = diskDir.filename().string();
    disk.removable = ReadAttribute(diskDir, "removable") == "1";
    disk.hotplugBus = IsHotplugBus(root, diskDir);
    disk.cdrom = disk.diskName.rfind("sr", 0) == 0 ||
                 ReadAttribute(diskDir / "device", "type") == kScsiTypeCdrom;
    disk.isLoop = disk.diskName.rfind("loop", 0) == 0;
    // Loop devices skip the removable and bus test; they only need an attached backing file.
    if (disk.isLoop) {
      disk.backingFile = ReadAttribute(diskDir / "loop", "backing_file");
      if (disk.backingFile.empty()) continue;  // not attached
    } else if (!(disk.removable || disk.hotplugBus) || disk.cdrom ||
               IsEmmcHardwarePartition(disk.diskName)) {
      continue;  // never offered: fixed disks, CD-ROM drives, eMMC boot areas
    }
    std::vector<BlockVolume> partitions;
    std::error_code pec;
    for (fs::directory_iterator p(diskDir, pec), pend; !pec && p != pend; p.increment(pec)) {
      std::error_code tec;
      // Only a subfolder that has a "partition" file is a partition of this disk.
      if (p->is_directory(tec) && fs::exists(p->path() / "partition", tec)) {
        partitions.push_back(ReadVolume(root, p->path(), disk));
      }
    }
    // Here name equals diskName, which exempts the volume from the stub-size rule in
    // SelectCardVolumes.
    if (partitions.empty()) partitions.push_back(ReadVolume(root, diskDir, disk));
    for (auto& v : partitions) {
      // Only loop volumes get a type, because IsSoftwareImage judges them by it.
      if (v.isLoop) v.fsType = LoopFsType(root, v);
      volumes.push_back(std::move(v));
    }
  }
  return volumes;
}

std::vector<DriveInfo> SelectCardVolumes(const std::vector<BlockVolume>& volumes,
                                         const std::vector<MountEntry>& mounts,
                                         const std::vector<std::string>& swaps) {
  // A disk that carries a system mount or swap is never offered, whatever its bus.
  std::vector<std::string> systemDisks;
  // Swaps are matched by display path and mounts by device numbers; one system volume excludes all
  // volumes of its disk through diskName.
  for (const auto& v : volumes) {
    bool system = std::find(swaps.begin(), swaps.end(), DisplayDevNode(v)) != swaps.end();
    for (const auto& m : MountsOfDevice(mounts, v.major, v.minor))
      system = system || IsSystemMount(m);
    if (system) systemDisks.push_back(v.diskName);
  }
  std::vector<const BlockVolume*> offered;
  for (const auto& v : volumes) {
    if (std::find(systemDisks.begin(), systemDisks.end(), v.diskName) != systemDisks.end())
      continue;
    if (v.held || v.cdrom || IsEmmcHardwarePartition(v.diskName)) continue;
    // SelectCardVolumes accepts any list of volumes, so it repeats the removable-or-hot-plug test
    // for devices, while loop volumes are judged by their content.
    if (v.isLoop ? IsSoftwareImage(v) : !(v.removable || v.hotplugBus)) continue;
    // Extended partition stubs hold no volume; an empty reader slot (size 0) is offered.
    if (v.name != v.diskName && v.sizeBytes <= kExtendedPartitionStub) continue;
    offered.push_back(&v);
  }
  // offered points into volumes, which stays unchanged while the drives are built.
  std::sort(offered.begin(), offered.end(), [](const BlockVolume* a, const BlockVolume* b) {
    return DeviceNameLess(a->name, b->name);
  });

  std::vector<DriveInfo> drives;
  for (const BlockVolume* v : offered) {
    DriveInfo d;
    d.type = kDriveRemovable;
    d.devicePath = v->devNode;
    d.sizeBytes = v->sizeBytes;
    // Only a mount of the volume's own root gives the mount point; a bind mount of one of its
    // subfolders is passed over.
    for (const auto& m : MountsOfDevice(mounts, v->major, v->minor)) {
      if (m.root == "/") {
        d.mountPoint = m.mountPoint;
        break;
      }
    }
    d.description = DisplayDevNode(*v);
    if (v->isLoop) d.description += " (image " + v->backingFile + ")";
    // For example "/dev/sdb1 mounted on /media/card", or "/dev/loop3 (image card.img) not
    // mounted".
    d.description += d.mountPoint.empty() ? " not mounted" : " mounted on " + d.mountPoint;
    drives.push_back(std::move(d));
  }
  return drives;
}

// The header line of /proc/swaps is skipped and the first field of each remaining line, the swap's
// path, is kept; an unreadable file means no swaps.
std::vector<DriveInfo> ScanCardVolumes(const std::string& root) {
  std::vector<std::string> swaps;
  std::string swapText;
  if (ReadSmallFile(UnderRoot(root, "proc/swaps"), swapText)) {
    std::istringstream lines(swapText);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string path;
      if (fields >> path) swaps.push_back(path);
    }
  }
  return SelectCardVolumes(ReadBlockVolumes(root), ReadMountTable(root), swaps);
}

std::optional<VolumeLabel> ProbeDrive(const std::string& root, const DriveInfo& drive) {
  FsIdentity identity;
  // A device is probed whole: the card in a reader may have changed since the scan.
  const std::uint64_t size = drive.isImage ? drive.sizeBytes : 0;
  // The offset and size confine the probe of an image to its volume.
  switch (ProbeWithBlkid(drive.devicePath, drive.offsetBytes, size, identity)) {
    case ProbeOutcome::kFound:
      return VolumeLabel{identity.label, FileSystemDisplayName(identity)};
    case ProbeOutcome::kNothingFound:
      return std::nullopt;
    case ProbeOutcome::kCannotOpen:
      break;
  }
  // For an image that cannot be opened there is no udev record to fall back on.
  if (drive.isImage) return std::nullopt;
  // No right to read the device: ask what udev found on it.
  const std::string name = fs::path(drive.devicePath).filename().string();
  unsigned major = 0, minor = 0;
  // The device numbers come from sys/class/block/<name>/dev, such as "8:17"; without them udev
  // cannot be asked.
  if (!ParseDevNumbers(ReadAttribute(UnderRoot(root, "sys/class/block/" + name), "dev"), major,
                       minor)) {
    return std::nullopt;
  }
  const auto udev = ReadUdevFsIdentity(root, major, minor);
  if (!udev) return std::nullopt;
  return VolumeLabel{udev->label, FileSystemDisplayName(*udev)};
}

}  // namespace platform::linux_sys
