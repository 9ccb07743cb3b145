#include "datafile/file_info.h"

#include "platform/c_file.h"
#include "datafile/recorder_info_block.h"
#include "platform/files.h"
#include "platform/safe_file.h"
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
  using platform::DisplayText;
  const RecorderInfoBlock& block = info.block;
  FileInfoFields fields;
  fields.path = path;
  fields.recorderFileName = DisplayText(block.recorderFileName());
  // Characters are taken by position in the stored bytes.
  fields.recordedDate =
      DisplayText(FormatRecordedDate(block.recordedDateTime(), RecordedDateForm::Dialog));
  fields.gpsTime = DisplayText(block.gpsTime());
  fields.gpsLatitude = DisplayText(block.gpsLatitude());
  fields.gpsLongitude = DisplayText(block.gpsLongitude());
  fields.firmwareVersion = DisplayText(block.firmwareVersion());
  return fields;
}

std::array<std::string, kInfoReportLines> InfoReportLines(const FileInfoFields& fields) {
  // Every label is 20 characters wide, so the values start in column 21.
  return {
      "",
      "File name:          " + fields.path,
      "UM2400 File name:   " + fields.recorderFileName,
      "UM2400 Date:        " + fields.recordedDate,
      "GPS Time:           " + fields.gpsTime,
      "GPS Latitude:       " + fields.gpsLatitude,
      "GPS Longitude:      " + fields.gpsLongitude,
      "Firmware:           " + fields.firmwareVersion,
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
