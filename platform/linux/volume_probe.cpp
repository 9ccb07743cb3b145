/*
 * Finds a volume's file-system type, version and label in two ways. ProbeWithBlkid opens the
 * device or image itself and has libblkid read the superblock within a byte window.
 * ReadUdevFsIdentity instead reads udev's record for a block device under a root folder, parses
 * its E: lines and decodes the escaped label. FileSystemDisplayName turns either result into the
 * name the recorder software uses.
 */
#include "platform/linux/volume_probe.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/linux/mount_table.h"

namespace platform::linux_sys {
namespace {

// The length libblkid gives may include trailing NULs; they are stripped. A missing name gives an
// empty string.
std::string LookupValue(blkid_probe probe, const char* name) {
  const char* data = nullptr;
  std::size_t length = 0;
  if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data) return {};
  std::string value(data, length);
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// udev writes unsafe bytes of ID_FS_LABEL_ENC as \xHH.
std::string DecodeUdevEncoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs four characters in all. For "\x2f", the byte 0x2f is appended and i skips
    // the three characters after the backslash. A backslash without "x" and two hex digits is
    // copied unchanged.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

ProbeOutcome ProbeWithBlkid(const std::string& path, std::uint64_t offsetBytes,
                            std::uint64_t sizeBytes, FsIdentity& identity) {
  int fd;
  do {
    // O_NONBLOCK keeps the open from hanging on a FIFO until the type check below can reject it;
    // EINTR retries.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ProbeOutcome::kCannotOpen;
  // Only a file or a disk holds a volume; a FIFO put in an image's place is
  // not read.
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
    close(fd);
    return ProbeOutcome::kCannotOpen;
  }
  blkid_probe probe = blkid_new_probe();
  ProbeOutcome outcome = ProbeOutcome::kNothingFound;
  // The offset and size limit probing to the partition inside an image; a size of 0 reaches to the
  // end.
  if (probe && blkid_probe_set_device(probe, fd, static_cast<blkid_loff_t>(offsetBytes),
                                      static_cast<blkid_loff_t>(sizeBytes)) == 0) {
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(
        probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
    // blkid_do_safeprobe returns 0 only for one unambiguous result. Ambiguous or empty probes
    // leave identity untouched and kNothingFound.
    if (blkid_do_safeprobe(probe) == 0) {
      identity.type = LookupValue(probe, "TYPE");
      identity.version = LookupValue(probe, "VERSION");
      identity.label = LookupValue(probe, "LABEL");
      // A probe that succeeds without a TYPE still counts as nothing found.
      if (!identity.type.empty()) outcome = ProbeOutcome::kFound;
    }
  }
  if (probe) blkid_free_probe(probe);
  close(fd);
  return outcome;
}

// A line "E:ID_FS_TYPE=vfat" gives the key ID_FS_TYPE and the value vfat. The value may contain
// further '=', and a repeated key keeps its last value.
std::map<std::string, std::string> ParseUdevProperties(const std::string& text) {
  std::map<std::string, std::string> properties;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("E:", 0) != 0) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    properties[line.substr(2, equals - 2)] = line.substr(equals + 1);
  }
  return properties;
}

std::optional<FsIdentity> FsIdentityFromUdev(const std::map<std::string, std::string>& properties) {
  const auto value = [&](const char* key) {
    const auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
  };
  FsIdentity identity{value("ID_FS_TYPE"), value("ID_FS_VERSION"), value("ID_FS_LABEL")};
  // A record with a label but no type yields nullopt.
  if (identity.type.empty()) return std::nullopt;
  // ID_FS_LABEL has unsafe characters replaced; the encoded form keeps them.
  if (properties.count("ID_FS_LABEL_ENC"))
    identity.label = DecodeUdevEncoded(value("ID_FS_LABEL_ENC"));
  return identity;
}

std::optional<FsIdentity> ReadUdevFsIdentity(const std::string& root, unsigned major,
                                             unsigned minor) {
  std::string text;
  const std::string name = "run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor);
  if (!ReadSmallFile(UnderRoot(root, name), text)) return std::nullopt;
  return FsIdentityFromUdev(ParseUdevProperties(text));
}

std::string FileSystemDisplayName(const FsIdentity& identity) {
  // Only version "FAT32" gives "FAT32"; FAT12, FAT16 or a missing version all give "FAT".
  if (identity.type == "vfat" || identity.type == "msdos") {
    return identity.version == "FAT32" ? "FAT32" : "FAT";
  }
  if (identity.type == "exfat") return "exFAT";
  if (identity.type == "ntfs" || identity.type == "ntfs3") return "NTFS";
  return identity.type;
}

}  // namespace platform::linux_sys
