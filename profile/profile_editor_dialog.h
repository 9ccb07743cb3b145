#pragma once
// The profile editor (template 129): the name and the fourteen settings of
// one recording profile. It works on the caller's record and writes it only
// when the user saves a profile that passes ValidateProfile.

#include <array>
#include <string>

#include "kit/controls.h"
#include "profile/profile_settings.h"
#include "profile/recording_profile.h"
#include "res/template_dialog.h"

namespace profile {

class UM240ProfileCls : public res::TemplateDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kIdSave = 1,
    kIdCancel = 2,
    kIdName = 1006,
    kIdRecordingMode = 1008,
    kIdTimeExpansion = 1009,
    kIdPreTriggerTime = 1010,
    kIdPostTriggerTime = 1011,
    kIdReplayMode = 1012,
    kIdTriggerCount = 1013,
    kIdPulseTime = 1014,
    kIdWindowTime = 1015,
    kIdFileSpacingTime = 1016,
    kIdSamplingFrequency = 1017,
    kIdSaveMode = 1018,
    kIdTriggerSource = 1019,
    kIdHpFilter = 1020,
    kIdLedIntensity = 1021,
    kIdHpFilterLabel = 1022,
  };

  // The control that shows a setting.
  static int ControlIdOf(Setting setting);

  explicit UM240ProfileCls(platform::UiServices& ui);

  // The record to edit; it belongs to the caller and must outlive the run.
  void SetProfile(RecordingProfile* profile) { profile_ = profile; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;  // Save

 private:
  ozkt::CtComboCls& List(Setting setting) { return lists_[static_cast<int>(setting)]; }
  void FillList(Setting setting, const ChoiceList& choices);
  void FillTriggerLists(std::uint8_t samplingFrequency);
  void EnableAutoRecording();
  void OnRecordingModeChange();
  void OnSamplingFrequencyChange();

  platform::UiServices& ui_;
  RecordingProfile* profile_ = nullptr;
  ozkt::CtEditCls name_;
  std::array<ozkt::CtComboCls, kSettingCount> lists_;
  std::string shownName_;  // the name as the field showed it at the start
};

}  // namespace profile
