#pragma once
// The cleaned copy of a UM2400 recording: the same WAVE file without the
// recorder's metadata block, so that its data chunk holds only samples.

#include <string>

#include "datafile/datafile_flow.h"
#include "platform/ui_services.h"

namespace datafile {

// R001.WAV gives R001_c.WAV; a name without a dot gets "_c" appended.
std::string ProposedCleanName(const std::string& sourcePath);

// Writes the copy and shows its own messages. Returns true when the copy was
// written completely. A destination that is the source itself is refused
// before either file is opened.
bool MakeCleanCopy(platform::UiServices& ui, const std::string& source,
                   const std::string& destination);

// The Clean file command: asks for the recording and the copy's name, then
// makes the copy.
Outcome RunCleanFile(platform::UiServices& ui);

}  // namespace datafile
