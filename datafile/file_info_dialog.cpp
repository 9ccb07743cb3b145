/*
 * Shows the UM2400 metadata of one recording in a template dialog and can save it as a text
 * report. The constructor ties the seven edit fields to their template controls and the Save and
 * Close buttons to handlers. OnInitDialog then loads the texts through LoadFileInfo and fills the
 * fields, or ends the dialog when the file is refused. Save writes what the fields show at that
 * moment, read back by ShownFields, and does not read the file again. InfoCommand asks for the
 * recording and runs the dialog modally.
 */
#include "datafile/file_info_dialog.h"

#include <QApplication>
#include <QLineEdit>

#include "datafile/datafile_commands.h"
#include "res/dialog_template.h"

namespace datafile {

UM240FileInfoDlg::UM240FileInfoDlg(platform::UiServices& ui, std::string path, QWidget* parent)
    : res::TemplateDialog(res::kIddFileInfo, parent), ui_(ui), path_(std::move(path)) {
  pathEdit_.Attach(Item<QLineEdit>(kIdcPath));
  recorderFileNameEdit_.Attach(Item<QLineEdit>(kIdcRecorderFileName));
  recordedDateEdit_.Attach(Item<QLineEdit>(kIdcRecordedDate));
  gpsTimeEdit_.Attach(Item<QLineEdit>(kIdcGpsTime));
  gpsLatitudeEdit_.Attach(Item<QLineEdit>(kIdcGpsLatitude));
  gpsLongitudeEdit_.Attach(Item<QLineEdit>(kIdcGpsLongitude));
  firmwareVersionEdit_.Attach(Item<QLineEdit>(kIdcFirmwareVersion));
  OnCommand(kIdSave, [this] { OnSave(); });
  OnCommand(kIdClose, [this] { OnOK(); });
}

void UM240FileInfoDlg::OnInitDialog() {
  const auto fields = LoadFileInfo(ui_, path_);
  if (!fields) {
    // LoadFileInfo has already shown the message, so the dialog closes with the cancel result
    // before any field is filled.
    EndDialog(platform::kIdCancel);
    return;
  }
  pathEdit_.SetText(fields->path);
  recorderFileNameEdit_.SetText(fields->recorderFileName);
  recordedDateEdit_.SetText(fields->recordedDate);
  gpsTimeEdit_.SetText(fields->gpsTime);
  gpsLatitudeEdit_.SetText(fields->gpsLatitude);
  gpsLongitudeEdit_.SetText(fields->gpsLongitude);
  firmwareVersionEdit_.SetText(fields->firmwareVersion);
  // Long texts show from their start.
  for (auto* edit : findChildren<QLineEdit*>()) edit->setCursorPosition(0);
}

FileInfoFields UM240FileInfoDlg::ShownFields() const {
  FileInfoFields fields;
  fields.path = pathEdit_.GetText();
  fields.recorderFileName = recorderFileNameEdit_.GetText();
  fields.recordedDate = recordedDateEdit_.GetText();
  fields.gpsTime = gpsTimeEdit_.GetText();
  fields.gpsLatitude = gpsLatitudeEdit_.GetText();
  fields.gpsLongitude = gpsLongitudeEdit_.GetText();
  fields.firmwareVersion = firmwareVersionEdit_.GetText();
  return fields;
}

// The report gets the data file's own path, so its name is proposed next to the recording.
void UM240FileInfoDlg::OnSave() { SaveInfoReport(ui_, path_, ShownFields()); }

void InfoCommand(platform::UiServices& ui) {
  const auto path = ui.OpenFileDialog(DataFileOpenOptions());
  if (!path) return;
  UM240FileInfoDlg dialog(ui, *path, QApplication::activeWindow());
  ui.RunModal(dialog);
}

}  // namespace datafile
