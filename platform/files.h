#pragma once
// File services. Paths are native paths; a drive-letter path such as
// "E:\PROFILE.INI" is resolved through the drive table: to the mount point of
// a mounted card, or into the FAT file system of a card image (through mtools).

#include <memory>
#include <string>
#include <vector>

namespace platform {

class DriveTable;
class VolumeProvider;

// What the file services go through before they touch the files of a card
// that the system has not mounted (a card image, an unmounted device): the
// card's volume is locked as the card engine locks it (exclusively for a
// write, shared with other readers for a read) and its file system must pass
// the engine's mount checks. The lock lasts as long as the pass.
class CardGate {
 public:
  enum class Access { Read, Write };
  class Pass {
   public:
    virtual ~Pass() = default;
  };
  virtual ~CardGate() = default;
  // designator: "E:". Null, with what the user should read in problem, when
  // the card cannot be locked or its file system fails the checks.
  virtual std::unique_ptr<Pass> Enter(const std::string& designator, Access access,
                                      std::string& problem) = 0;
};

// The card engine's gate, on the volumes of provider (card/card_file_gate.cpp).
std::unique_ptr<CardGate> MakeCardGate(std::unique_ptr<VolumeProvider> provider);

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
  // Without a gate the files of unmounted cards are out of reach.
  explicit Files(const DriveTable& drives, std::unique_ptr<CardGate> gate = nullptr);
  virtual ~Files();

  virtual bool Exists(const std::string& path) const;
  virtual bool IsDirectory(const std::string& path) const;
  // Copies a file; with failIfExists an existing destination is left alone
  // and the copy fails. Returns false on failure. An existing destination is
  // replaced the safe way, on disk and on cards: the new content is written
  // under a temporary name in the same folder, checked, and renamed over the
  // old file; after a failure the old file is still there.
  virtual bool Copy(const std::string& from, const std::string& to, bool failIfExists) const;
  // Why the last operation on a card could not even begin (the card is
  // locked by someone else, its file system fails the checks); empty when
  // there was no such reason. The caller shows it before its own message.
  const std::string& LastProblem() const { return problem_; }
  // Names (not paths) of the regular files in a folder, sorted.
  virtual std::vector<std::string> ListFolder(const std::string& folder) const;
  // The user's documents folder.
  virtual std::string DocumentsFolder() const;

 private:
  const DriveTable& drives_;
  std::unique_ptr<CardGate> gate_;
  mutable std::string problem_;
};

}  // namespace platform
