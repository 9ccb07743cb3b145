#pragma once
// The information on one recording that the data file information dialog
// shows, and its text report. The dialog and the command line share these.

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "datafile/datafile_flow.h"
#include "platform/ui_services.h"

namespace datafile {

// The seven texts of the dialog, as shown (UTF-8).
struct FileInfoFields {
  std::string path;              // the data file's full path
  std::string recorderFileName;  // the name the recorder gave the recording
  std::string recordedDate;      // the recorder's date text in the dialog form
  std::string gpsTime;
  std::string gpsLatitude;
  std::string gpsLongitude;
  std::string firmwareVersion;
};

// Reads a recording of the UM2400 (Strict check). When it cannot be read or
// is refused, shows the message and returns nothing.
std::optional<FileInfoFields> LoadFileInfo(platform::UiServices& ui, const std::string& path);

// The report's nine lines, without their line ends: an empty line, the seven
// fields behind their labels, an empty line.
inline constexpr std::size_t kInfoReportLines = 9;
std::array<std::string, kInfoReportLines> InfoReportLines(const FileInfoFields& fields);

// Writes the report, each line ending in CR LF. Returns false when not all of
// it could be written.
bool WriteInfoReport(std::FILE* file, const FileInfoFields& fields);

// REC.WAV gives REC.txt; a name without a dot gets ".txt" appended.
std::string ProposedReportName(const std::string& dataFilePath);

// Asks for the report's name (proposed next to the data file) and writes the
// report of the texts shown. Shows a message when that fails.
Outcome SaveInfoReport(platform::UiServices& ui, const std::string& dataFilePath,
                       const FileInfoFields& shown);

}  // namespace datafile
