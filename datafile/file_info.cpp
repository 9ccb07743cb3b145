#include "datafile/file_info.h"

#include "platform/c_file.h"
#include "datafile/recorder_info_block.h"
#include "platform/files.h"
#include "platform/safe_file.h"
#include "platform/same_file.h"
#include "platform/text.h"

namespace datafile {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kReportExtension = ".txt";

}  // namespace

std::optional<FileInfoFields> LoadFileInfo(platform::UiServices& ui, const std::string& path) {
  platform::CFile file(path, "rb");
  if (!file) {
    ui.MessageBox(UnableToReadMessage(path));
    return std::nullopt;
  }
  const RecorderInfo info = ReadRecorderInfoBlock(file.get(), InfoBlockCheck::Strict);
  file.Close();
  if (!info.accepted) {
    ui.MessageBox(NotUm2400FileMessage(path));
    return std::nullopt;
  }
  // Every field is one line: control characters in the stored texts (or in
  // the path) are shown as \xNN, in the dialog, on the terminal and in the report.
  using platform::OneLineText;
  const RecorderInfoBlock& block = info.block;
  FileInfoFields fields;
  fields.path = platform::EscapeControls(path);
  fields.recorderFileName = OneLineText(block.recorderFileName());
  // Characters are taken by position in the stored bytes.
  fields.recordedDate =
      OneLineText(FormatRecordedDate(block.recordedDateTime(), RecordedDateForm::Dialog));
  fields.gpsTime = OneLineText(block.gpsTime());
  fields.gpsLatitude = OneLineText(block.gpsLatitude());
  fields.gpsLongitude = OneLineText(block.gpsLongitude());
  fields.firmwareVersion = OneLineText(block.firmwareVersion());
  return fields;
}

std::array<std::string, kInfoReportLines> InfoReportLines(const FileInfoFields& fields) {
  // Every label is 20 characters wide, so the values start in column 21. A
  // value keeps to its line whatever it holds, so the report has nine lines.
  using platform::EscapeControls;
  return {
      "",
      "File name:          " + EscapeControls(fields.path),
      "UM2400 File name:   " + EscapeControls(fields.recorderFileName),
      "UM2400 Date:        " + EscapeControls(fields.recordedDate),
      "GPS Time:           " + EscapeControls(fields.gpsTime),
      "GPS Latitude:       " + EscapeControls(fields.gpsLatitude),
      "GPS Longitude:      " + EscapeControls(fields.gpsLongitude),
      "Firmware:           " + EscapeControls(fields.firmwareVersion),
      "",
  };
}

bool WriteInfoReport(std::FILE* file, const FileInfoFields& fields) {
  std::string report;
  for (const auto& line : InfoReportLines(fields)) report.append(line).append(kLineEnd);
  return std::fwrite(report.data(), 1, report.size(), file) == report.size() &&
         std::fflush(file) == 0;
}

std::string ProposedReportName(const std::string& dataFilePath) {
  std::string name = platform::FileNamePart(dataFilePath);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + kReportExtension;
}

Outcome SaveInfoReport(platform::UiServices& ui, const std::string& dataFilePath,
                       const FileInfoFields& shown) {
  platform::FileDialogOptions options;
  options.defaultExtension = "txt";
  // Proposed in the data file's folder, where the file dialog just was.
  options.initialName =
      platform::JoinPath(platform::FolderPart(dataFilePath), ProposedReportName(dataFilePath));
  options.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
  options.overwritePrompt = true;
  options.hideReadOnly = true;
  const auto reportPath = ui.SaveFileDialog(options);
  if (!reportPath) return Outcome::Cancelled;
  // Creating the report would empty the recording before anything is written.
  if (platform::IsSameFile(dataFilePath, *reportPath)) {
    ui.MessageBox(UnableToCreateMessage(*reportPath) +
                  "\nThe report cannot replace its data file '" + dataFilePath + "'.");
    return Outcome::Failed;
  }

  // Written beside a file it replaces and put in its place once complete.
  platform::SafeFileWriter file;
  if (file.Open(*reportPath) != 0) {
    ui.MessageBox(UnableToCreateMessage(*reportPath));
    return Outcome::Failed;
  }
  const bool written = WriteInfoReport(file.get(), shown);
  if (file.Commit() != 0 || !written) {
    ui.MessageBox(WriteErrorMessage(*reportPath));
    return Outcome::Failed;
  }
  return Outcome::Done;
}

}  // namespace datafile
