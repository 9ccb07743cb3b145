#pragma once
// "Transfer list": copies a play list file, unchanged, to the root folder of
// the selected card under its own name.

#include <string>

#include "platform/services.h"

namespace playlist {

inline constexpr const char* kOverwriteQuestion = "Overwrite existing file on the memory card.";
inline constexpr const char* kCopyFailed = "Copy failed!";

enum class TransferResult {
  Copied,
  NoDevice,   // the selection check failed
  NotFat32,   // the FAT32 check failed
  Cancelled,  // no file was chosen
  Declined,   // a file of that name is on the card and the user kept it
  CopyFailed,
};

// The whole command: both card checks, file choice, overwrite question, copy
// and messages. The chosen file is neither opened nor tested.
TransferResult TransferPlayList(platform::Services& services, const std::string& cardListText);

// The main window's command: TransferPlayList without its result.
void TransferListCommand(platform::Services& services, const std::string& cardListText);

}  // namespace playlist
