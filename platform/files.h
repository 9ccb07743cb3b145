#pragma once
// File services. Paths are native paths; a drive-letter path such as
// "E:\PROFILE.INI" is resolved through the drive table: to the mount point of
// a mounted card, or into the FAT file system of a card image (through mtools).

#include <string>
#include <vector>

namespace platform {

class DriveTable;

// The one place where a path is split into folder and file name.
inline constexpr char kPathSeparator = '/';

// The file name part of a path: what follows the last separator, or if there
// is none what follows the first ':', or the whole path.
std::string FileNamePart(const std::string& path);
// The folder part (without the trailing separator); empty when there is none.
std::string FolderPart(const std::string& path);
// folder + separator + name.
std::string JoinPath(const std::string& folder, const std::string& name);

class Files {
 public:
  explicit Files(const DriveTable& drives) : drives_(drives) {}
  virtual ~Files() = default;

  virtual bool Exists(const std::string& path) const;
  virtual bool IsDirectory(const std::string& path) const;
  // Copies a file; with failIfExists an existing destination is left alone
  // and the copy fails. Returns false on failure.
  virtual bool Copy(const std::string& from, const std::string& to, bool failIfExists) const;
  // Names (not paths) of the regular files in a folder, sorted.
  virtual std::vector<std::string> ListFolder(const std::string& folder) const;
  // The user's documents folder.
  virtual std::string DocumentsFolder() const;

 private:
  const DriveTable& drives_;
};

}  // namespace platform
