/*
 * Builds the open-file options and the four message texts that the Info and Clean file commands
 * share; each message puts the path it is given between quotes.
 */
#include "datafile/datafile_flow.h"

namespace datafile {

platform::FileDialogOptions DataFileOpenOptions() {
  platform::FileDialogOptions options;
  options.defaultExtension = "WAV";
  options.filter = "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||";
  // RunCleanFile copies these options and clears this flag for its save dialog, where the copy's
  // file may not exist yet.
  options.fileMustExist = true;
  return options;
}

std::string UnableToReadMessage(const std::string& path) {
  return "Unable to read file '" + path + "'!";
}

std::string UnableToCreateMessage(const std::string& path) {
  return "Unable to create file '" + path + "'!";
}

std::string NotUm2400FileMessage(const std::string& path) {
  return "File '" + path + "' has NOT the format of a UM2400 data file!";
}

std::string WriteErrorMessage(const std::string& path) {
  return "Error while writing file '" + path + "' !";
}

}  // namespace datafile
