/*
 * Edits one recording profile in a dialog with a name field and one drop-down list per setting.
 * The constructor binds each setting to its control through ControlIdOf and hooks the two lists
 * whose choice affects others. OnInitDialog fills and selects every list from the caller's
 * profile. OnOK gathers a working copy and writes it back only when ValidateProfile returns no
 * message. SetProfile must be called before the dialog runs.
 */
#include "profile/profile_editor_dialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/text.h"
#include "platform/ui_services.h"

namespace profile {

namespace {

// These lists are enabled only while the recording mode's selected value equals kAutomatic.
constexpr Setting kAutoRecordingSettings[] = {Setting::TriggerCount, Setting::PulseTime,
                                              Setting::WindowTime, Setting::FileSpacingTime};
constexpr std::uint8_t kAutomatic = 1;

bool IsTriggerSetting(Setting s) {
  return s == Setting::PreTriggerTime || s == Setting::PostTriggerTime;
}

}  // namespace

int UM240ProfileCls::ControlIdOf(Setting setting) {
  switch (setting) {
    case Setting::RecordingMode: return kIdRecordingMode;
    case Setting::PreTriggerTime: return kIdPreTriggerTime;
    case Setting::PostTriggerTime: return kIdPostTriggerTime;
    case Setting::TimeExpansion: return kIdTimeExpansion;
    case Setting::ReplayMode: return kIdReplayMode;
    case Setting::SamplingFrequency: return kIdSamplingFrequency;
    case Setting::SaveMode: return kIdSaveMode;
    case Setting::TriggerSource: return kIdTriggerSource;
    case Setting::HpFilter: return kIdHpFilter;
    case Setting::LedIntensity: return kIdLedIntensity;
    case Setting::TriggerCount: return kIdTriggerCount;
    case Setting::PulseTime: return kIdPulseTime;
    case Setting::WindowTime: return kIdWindowTime;
    case Setting::FileSpacingTime: return kIdFileSpacingTime;
  }
  // Reached only for a value outside the enumeration.
  return res::kNoId;
}

UM240ProfileCls::UM240ProfileCls(platform::UiServices& ui)
    : res::TemplateDialog(res::kIddProfileEditor), ui_(ui) {
  name_.Attach(Item<QLineEdit>(kIdName));
  for (const SettingInfo& info : Settings()) {
    List(info.setting).Attach(Item<QComboBox>(ControlIdOf(info.setting)));
  }
  // Only selections the user makes count as changes, not the ones made here.
  connect(List(Setting::RecordingMode).widget(), &QComboBox::activated, this,
          [this] { OnRecordingModeChange(); });
  connect(List(Setting::SamplingFrequency).widget(), &QComboBox::activated, this,
          [this] { OnSamplingFrequencyChange(); });
  OnCommand(kIdSave, [this] { OnOK(); });
  OnCommand(kIdCancel, [this] { OnCancel(); });
}

// Each choice's value is kept as item data, which is what selecting by data and OnOK read back.
void UM240ProfileCls::FillList(Setting setting, const ChoiceList& choices) {
  ozkt::CtComboCls& list = List(setting);
  list.Clear();
  for (const Choice& choice : choices) list.AddItem(choice.text, choice.value);
  // A freshly filled list has no selection until one is made.
  list.widget()->setCurrentIndex(-1);
}

// The pre- and post-trigger choices depend on the sampling frequency, so both are refilled
// together whenever it changes.
void UM240ProfileCls::FillTriggerLists(std::uint8_t samplingFrequency) {
  FillList(Setting::PreTriggerTime, ChoicesOf(Setting::PreTriggerTime, samplingFrequency));
  FillList(Setting::PostTriggerTime, ChoicesOf(Setting::PostTriggerTime, samplingFrequency));
}

void UM240ProfileCls::EnableAutoRecording() {
  const bool automatic = List(Setting::RecordingMode).GetCurSelData() == kAutomatic;
  for (const Setting s : kAutoRecordingSettings) List(s).widget()->setEnabled(automatic);
}

void UM240ProfileCls::OnInitDialog() {
  // With no profile set, the dialog ends at once as cancelled.
  if (!profile_) {
    EndDialog(platform::kIdCancel);
    return;
  }
  const RecordingProfile& p = *profile_;
  for (const SettingInfo& info : Settings()) {
    // The trigger lists are skipped here because their choices need the profile's sampling
    // frequency; they are filled further down.
    if (!IsTriggerSetting(info.setting)) FillList(info.setting, ChoicesOf(info.setting, 0));
  }
  // The name is kept as shown so that OnOK can tell an untouched field from an edited one.
  shownName_ = platform::DisplayText(ProfileName(p));
  name_.SetText(shownName_);
  for (const SettingInfo& info : Settings()) {
    // Each setting names a RecordingProfile member, read here through p.*info.field.
    if (!IsTriggerSetting(info.setting)) List(info.setting).SelectItemByData(p.*info.field);
  }
  // Filling comes before selecting, because SelectItemByData can only find a value that is already
  // in the list.
  FillTriggerLists(p.samplingFrequency);
  List(Setting::PreTriggerTime).SelectItemByData(p.preTriggerTime);
  List(Setting::PostTriggerTime).SelectItemByData(p.postTriggerTime);
  EnableAutoRecording();
}

void UM240ProfileCls::OnRecordingModeChange() { EnableAutoRecording(); }

void UM240ProfileCls::OnSamplingFrequencyChange() {
  // The earlier trigger choices are not carried over to the new lists.
  FillTriggerLists(List(Setting::SamplingFrequency).GetCurSelDataByte());
}

void UM240ProfileCls::OnOK() {
  if (!profile_) return;
  RecordingProfile working = *profile_;
  // An untouched name keeps its own bytes, also where they are not UTF-8.
  const std::string text = name_.GetText();
  StoreProfileName(working, text == shownName_ ? ProfileName(*profile_) : text);
  for (const SettingInfo& info : Settings()) {
    working.*info.field = List(info.setting).GetCurSelDataByte();
  }
  working.reserved30 = 0;
  // On a validation message the dialog stays open and the caller's record is left as it was.
  const std::string message = ValidateProfile(working);
  if (!message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  *profile_ = working;
  EndDialog(platform::kIdOk);
}

}  // namespace profile
