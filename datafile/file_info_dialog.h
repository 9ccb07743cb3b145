#pragma once
// The "Data file information" dialog: the recorder metadata of one recording
// of the UM2400, which it can save as a text report.

#include <string>

#include "datafile/file_info.h"
#include "kit/controls.h"
#include "platform/ui_services.h"
#include "res/template_dialog.h"

namespace datafile {

// Control ids of dialog template 133.
inline constexpr int kIdClose = 1;
inline constexpr int kIdSave = 2;
inline constexpr int kIdcPath = 1025;
inline constexpr int kIdcGpsTime = 1026;
inline constexpr int kIdcGpsLatitude = 1028;
inline constexpr int kIdcGpsLongitude = 1029;
inline constexpr int kIdcFirmwareVersion = 1030;
inline constexpr int kIdcRecordedDate = 1031;
inline constexpr int kIdcRecorderFileName = 1032;

class UM240FileInfoDlg : public res::TemplateDialog {
  Q_OBJECT

 public:
  UM240FileInfoDlg(platform::UiServices& ui, std::string path, QWidget* parent = nullptr);

 protected:
  // Reads the recording; ends the dialog at once when it is refused.
  void OnInitDialog() override;

 private:
  void OnSave();
  // The texts the fields show now.
  FileInfoFields ShownFields() const;

  platform::UiServices& ui_;
  std::string path_;
  ozkt::CtEditCls pathEdit_;
  ozkt::CtEditCls recorderFileNameEdit_;
  ozkt::CtEditCls recordedDateEdit_;
  ozkt::CtEditCls gpsTimeEdit_;
  ozkt::CtEditCls gpsLatitudeEdit_;
  ozkt::CtEditCls gpsLongitudeEdit_;
  ozkt::CtEditCls firmwareVersionEdit_;
};

}  // namespace datafile
