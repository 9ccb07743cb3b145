#pragma once
// Why a card's volume could not be opened or locked, told as this system
// sees it: no permission (and what to do about it), a busy card (its mount
// point and, where the system tells, the programs that hold it), a
// write-protected card, a card that was removed.
//
// As elsewhere in the platform layer, asking the system (GatherFailureFacts,
// ProgramsUsing, FlockHolders) is kept apart from wording the answer
// (ProbableCause), which tests feed with facts of their own.

#include <string>
#include <vector>

#include "platform/drives.h"

namespace platform::linux_sys {

struct FailureFacts {
  int error = 0;
  bool isImage = false;
  std::string devicePath{};              // the device node or image file
  std::string mountPoint{};              // where the volume is mounted now; empty when it is not
  std::vector<std::string> holders{};    // programs holding it: "nautilus (pid 1234)"
  bool writeProtected = false;           // the system marks the device read-only
  bool gone = false;                     // the device node or image is no longer there
};

// The "Probable cause" lines (each ending in a line break) for the facts;
// empty when there is nothing useful to add.
std::string ProbableCause(const FailureFacts& facts);

// What the system can tell now about a failed open or lock of a drive.
FailureFacts GatherFailureFacts(const DriveInfo& drive, int error, const std::string& root = "/");

// Processes (other than this one) that have a file open below mountPoint,
// their working folder there, or the device itself open, as
// "name (pid N)", in pid order. procRoot is normally "/proc".
std::vector<std::string> ProgramsUsing(const std::string& procRoot, const std::string& mountPoint,
                                       const std::string& devicePath);

// Processes (other than this one) that hold a flock on the file at path
// (from <procRoot>/locks), as "name (pid N)".
std::vector<std::string> FlockHolders(const std::string& procRoot, const std::string& path);

}  // namespace platform::linux_sys
