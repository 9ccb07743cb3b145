#pragma once
// The drive table: gives drive letters to the card volumes of this machine
// (removable real volumes and card images attached with --card), and answers
// the drive queries that card discovery relies on, in the form the recorder's
// PC software has always used: root paths such as "E:\", drive types and
// volume label / file-system name.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Drive types, numbered as the card list's type filter expects them.
enum DriveType : unsigned {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdrom = 5,
  kDriveRamdisk = 6,
};

struct VolumeLabel {
  std::string label;       // volume label, empty when there is none
  std::string fileSystem;  // "FAT32", "FAT", "exFAT", "NTFS", else the Linux type name
};

struct DriveInfo {
  char letter = 0;              // 'D' .. 'Z'
  unsigned type = kDriveUnknown;
  std::string devicePath;       // block device node, or the image file of a virtual card
  std::uint64_t offsetBytes = 0;  // where the volume starts inside devicePath
  std::uint64_t sizeBytes = 0;    // the volume's length; 0 = up to the end of devicePath
  std::string mountPoint;       // where the volume is mounted, empty when it is not
  bool isImage = false;         // a card image attached with --card
  std::string description;      // for the user: "/dev/sdb1 on /media/x", "card.img"
};

class DriveTable {
 public:
  // Scans the system for drives; called by Rescan().
  using Scanner = std::function<std::vector<DriveInfo>()>;
  // Reads a volume's label and file-system name live; nullopt when the
  // volume cannot be queried (no medium, no access).
  using Prober = std::function<std::optional<VolumeLabel>(const DriveInfo&)>;

  DriveTable(Scanner scanner, Prober prober);

  // Scans again; letters of drives that are still there do not change.
  void Rescan();

  const std::vector<DriveInfo>& Drives() const { return drives_; }
  // The drive of a designator or path that starts with a letter and a colon.
  const DriveInfo* Find(const std::string& designatorOrPath) const;

  // Root paths of all drives ("E:\"), in letter order.
  std::vector<std::string> LogicalDriveStrings() const;
  // Type of the drive at a root path; kDriveNoRootDir for an unknown letter.
  unsigned GetDriveType(const std::string& rootPath) const;
  // Label and file-system name of the volume at a path such as "E:\" or
  // "E:"; both empty when it cannot be queried.
  VolumeLabel GetVolumeInformation(const std::string& path) const;

 private:
  Scanner scanner_;
  Prober prober_;
  std::vector<DriveInfo> drives_;
};

}  // namespace platform
