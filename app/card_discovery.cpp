/*
 * Turns the drive table into the card list's entries and checks an entry before a command writes
 * to a card. Each logical drive root whose type is offered becomes an entry that reads root, label
 * and file system, and the entries are then sorted. The first two characters of an entry are its
 * drive designator, which the selection and FAT32 checks take, each showing its message when it
 * fails. CopyFileToCard asks before it overwrites a file, then reports why a copy could not
 * happen.
 */
#include "app/card_discovery.h"

#include <algorithm>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace app {

namespace {
// The upper bound on how much of an entry's text DriveDesignator reads.
constexpr std::size_t kMaxEntryText = 255;
}

bool IsOfferedDriveType(unsigned type) {
  switch (type) {
    case platform::kDriveNoRootDir:
    case platform::kDriveFixed:
    case platform::kDriveRemote:
    case platform::kDriveCdrom:
      return false;
    default:
      return true;
  }
}

std::string VolumeDescription(const platform::DriveTable& drives, const std::string& rootPath) {
  const auto info = drives.GetVolumeInformation(rootPath);
  // A label is the card's own text: shown, never obeyed by a terminal.
  return platform::OneLineText(info.label) + " " + info.fileSystem;
}

std::string VolumeFileSystemName(const platform::DriveTable& drives, const std::string& designator) {
  return drives.GetVolumeInformation(designator.substr(0, std::min<std::size_t>(designator.size(), 2)))
      .fileSystem;
}

bool IsFat32(const std::string& fileSystemName) { return fileSystemName == "FAT32"; }

std::vector<std::string> CardListEntries(const platform::DriveTable& drives) {
  std::vector<std::string> entries;
  for (const auto& root : drives.LogicalDriveStrings()) {
    // A root shorter than a drive letter and colon cannot give a designator, so it is skipped.
    if (root.size() < 2) continue;
    if (!IsOfferedDriveType(drives.GetDriveType(root))) continue;
    entries.push_back(root + " " + VolumeDescription(drives, root));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string DriveDesignator(const std::string& cardListText) {
  return cardListText.substr(0, std::min<std::size_t>({cardListText.size(), kMaxEntryText, 2}));
}

std::string CheckCardSelected(platform::UiServices& ui, const std::string& cardListText) {
  const std::string designator = DriveDesignator(cardListText);
  if (designator.empty()) ui.MessageBox(kNoDeviceSelected);
  return designator;
}

bool CheckCardIsFat32(platform::UiServices& ui, const platform::DriveTable& drives,
                      const std::string& designator) {
  if (IsFat32(VolumeFileSystemName(drives, designator))) return true;
  ui.MessageBox(kNotFat32);
  return false;
}

CardCopy CopyFileToCard(platform::UiServices& ui, const platform::Files& files,
                        const std::string& source, const std::string& destination,
                        const char* overwriteQuestion) {
  // Asks only when the destination exists; any answer but Yes leaves the card untouched.
  if (files.Exists(destination) &&
      ui.MessageBox(overwriteQuestion, platform::MessageButtons::YesNoDefaultNo) !=
          platform::kIdYes) {
    return CardCopy::Declined;
  }
  // A card whose files could not be looked at (someone else has it, its
  // file system fails the checks) is not written either; the reason comes
  // first.
  if (!files.LastProblem().empty() || !files.Copy(source, destination, /*failIfExists=*/false)) {
    // Read again here because Copy may have recorded a problem of its own.
    if (!files.LastProblem().empty()) ui.MessageBox(files.LastProblem());
    ui.MessageBox("Copy failed!");
    return CardCopy::Failed;
  }
  return CardCopy::Copied;
}

}  // namespace app
