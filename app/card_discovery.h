#pragma once
// Which drives the card list offers, how its entries read, and the FAT32 test.

#include <string>
#include <vector>

namespace platform {
class DriveTable;
class Files;
class UiServices;
}

namespace app {

inline constexpr const char* kNoDeviceSelected = "No device selected!";
inline constexpr const char* kNotFat32 = "Memory card must have a filesystem of type FAT32!";

// Fixed disks, network drives, CD-ROMs and paths without a root are never
// offered; every other type is.
bool IsOfferedDriveType(unsigned type);

// The volume label, one space and the file-system name of the volume at a
// root path such as "E:\".
std::string VolumeDescription(const platform::DriveTable& drives, const std::string& rootPath);
// The file-system name of a drive designator's volume, empty when unknown.
std::string VolumeFileSystemName(const platform::DriveTable& drives, const std::string& designator);
// Exactly "FAT32": same case, same length.
bool IsFat32(const std::string& fileSystemName);

// The card list's entries ("E:\ LABEL FAT32"), sorted as the list keeps them.
std::vector<std::string> CardListEntries(const platform::DriveTable& drives);

// The drive designator of a card list text: its first two characters, read
// from at most 255 characters.
std::string DriveDesignator(const std::string& cardListText);

// The selection check: the designator of the card list's current text, or
// empty after "No device selected!" was shown.
std::string CheckCardSelected(platform::UiServices& ui, const std::string& cardListText);
// The FAT32 check: false after the FAT32 message was shown.
bool CheckCardIsFat32(platform::UiServices& ui, const platform::DriveTable& drives,
                      const std::string& designator);

// Copies a file onto a card, asking overwriteQuestion (No by default) before
// it replaces a file there. A failed copy shows why the card could not be
// used, when the files know, and then "Copy failed!".
enum class CardCopy { Copied, Declined, Failed };
CardCopy CopyFileToCard(platform::UiServices& ui, const platform::Files& files,
                        const std::string& source, const std::string& destination,
                        const char* overwriteQuestion);

}  // namespace app
