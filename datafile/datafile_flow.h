#pragma once
// What the Info and Clean file commands share: the dialog that picks a
// recording, the messages, and how a step ended.

#include <string>

#include "platform/ui_services.h"

namespace datafile {

enum class Outcome {
  Done,       // the work was done completely
  Cancelled,  // the user cancelled a file dialog or declined a question
  Failed,     // a message said why not
};

// The open-file dialog of both commands: a recording that exists.
platform::FileDialogOptions DataFileOpenOptions();

std::string UnableToReadMessage(const std::string& path);
std::string UnableToCreateMessage(const std::string& path);
std::string NotUm2400FileMessage(const std::string& path);
std::string WriteErrorMessage(const std::string& path);

}  // namespace datafile
