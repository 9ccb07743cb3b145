/*
 * Implements the setting table and its lookups. A static array pairs each Setting with its editor
 * label and a member pointer to its byte in RecordingProfile, and InfoOf indexes it by the
 * enumerator's integer value. ChoicesOf maps a setting to its choice list, building the trigger
 * lists from the sampling frequency. ChoiceTextOf combines the two to turn a stored byte back into
 * its shown text.
 */
#include "profile/profile_settings.h"

namespace profile {

const std::array<SettingInfo, kSettingCount>& Settings() {
  using P = RecordingProfile;
  // The entries must stay in enum order, because InfoOf indexes this array by the enumerator's
  // value. The labels are kept as the editor shows them, including the trailing space after "Time
  // expansion".
  static const std::array<SettingInfo, kSettingCount> settings = {{
      {Setting::RecordingMode, "Recording mode", &P::recordingMode},
      {Setting::PreTriggerTime, "Pre-trigger time", &P::preTriggerTime},
      {Setting::PostTriggerTime, "Post-trigger time", &P::postTriggerTime},
      {Setting::TimeExpansion, "Time expansion ", &P::timeExpansion},
      {Setting::ReplayMode, "Replay mode", &P::replayMode},
      {Setting::SamplingFrequency, "Sampling frequency", &P::samplingFrequency},
      {Setting::SaveMode, "Save mode", &P::saveMode},
      {Setting::TriggerSource, "Trigger source", &P::triggerSource},
      {Setting::HpFilter, "HP filter", &P::hpFilter},
      {Setting::LedIntensity, "LED intensity", &P::ledIntensity},
      {Setting::TriggerCount, "Trigger count - T", &P::triggerCount},
      {Setting::PulseTime, "Pulse time - P", &P::pulseTime},
      {Setting::WindowTime, "Window time W", &P::windowTime},
      {Setting::FileSpacingTime, "File spacing time", &P::fileSpacingTime},
  }};
  return settings;
}

const SettingInfo& InfoOf(Setting setting) { return Settings()[static_cast<int>(setting)]; }

ChoiceList ChoicesOf(Setting setting, std::uint8_t samplingFrequency) {
  switch (setting) {
    case Setting::RecordingMode: return RecordingModeChoices();
    // Only the post-trigger list ends with "Man"; the pre-trigger list offers "Off" and the times.
    case Setting::PreTriggerTime: return FillTriggerTimeList(samplingFrequency, false);
    case Setting::PostTriggerTime: return FillTriggerTimeList(samplingFrequency, true);
    case Setting::TimeExpansion: return TimeExpansionChoices();
    case Setting::ReplayMode: return ReplayModeChoices();
    case Setting::SamplingFrequency: return SamplingFrequencyChoices();
    case Setting::SaveMode: return SaveModeChoices();
    case Setting::TriggerSource: return TriggerSourceChoices();
    case Setting::HpFilter: return HpFilterChoices();
    case Setting::LedIntensity: return LedIntensityChoices();
    case Setting::TriggerCount: return TriggerCountChoices();
    case Setting::PulseTime: return PulseTimeChoices();
    case Setting::WindowTime: return WindowTimeChoices();
    case Setting::FileSpacingTime: return FileSpacingTimeChoices();
  }
  // This is reached only for a value outside the enumerators, which gives an empty list.
  return {};
}

std::optional<std::string> ChoiceTextOf(Setting setting, const RecordingProfile& profile) {
  // The lookup goes by value, not by position. At sampling frequency 8 the first trigger index
  // offered is 3, so a stored pre-trigger index of 1 matches no entry and gives nullopt.
  const std::uint8_t stored = profile.*InfoOf(setting).field;
  for (const Choice& choice : ChoicesOf(setting, profile.samplingFrequency)) {
    if (choice.value == stored) return choice.text;
  }
  return std::nullopt;
}

}  // namespace profile
