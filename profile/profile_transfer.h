#pragma once
// "Transfer file": copies a profile collection file, unchanged, to
// PROFILE.INI in the root of the selected card.

#include <string>

#include "platform/services.h"

namespace profile {

inline constexpr const char* kProfileFileFilter =
    "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
inline constexpr const char* kProfileFileExtension = "kvprof";
inline constexpr const char* kCardProfileFile = "\\PROFILE.INI";
inline constexpr const char* kOverwriteQuestion =
    "Overwrite existing PROFILE.INI on the memory card.";
inline constexpr const char* kCopyFailed = "Copy failed!";

enum class TransferResult {
  Copied,
  NoDevice,    // the selection check failed
  Cancelled,   // no file was chosen
  Declined,    // PROFILE.INI exists and the user kept it
  CopyFailed,
};

// The whole command: selection check, file choice, overwrite question, copy
// and messages. The chosen file is neither opened nor tested.
TransferResult TransferProfileFile(platform::Services& services, const std::string& cardListText);

// The main window's command: TransferProfileFile without its result.
void TransferFileCommand(platform::Services& services, const std::string& cardListText);

}  // namespace profile
