#pragma once
// The fourteen edited settings of a recording profile, in the order the
// editor shows them: label, field and choice list of each. The editor and
// the command line describe a profile through this one table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "profile/recording_profile.h"

namespace profile {

enum class Setting {
  RecordingMode,
  PreTriggerTime,
  PostTriggerTime,
  TimeExpansion,
  ReplayMode,
  SamplingFrequency,
  SaveMode,
  TriggerSource,
  HpFilter,
  LedIntensity,
  TriggerCount,
  PulseTime,
  WindowTime,
  FileSpacingTime,
};
inline constexpr int kSettingCount = 14;

struct SettingInfo {
  Setting setting;
  const char* label;                          // the editor's label, exactly
  std::uint8_t RecordingProfile::*field;
};

// Every setting, in the editor's order.
const std::array<SettingInfo, kSettingCount>& Settings();
const SettingInfo& InfoOf(Setting setting);

// The choices a setting offers; the trigger lists depend on the sampling
// frequency index that is passed.
ChoiceList ChoicesOf(Setting setting, std::uint8_t samplingFrequency);

// The text of the first choice whose value the profile stores for the
// setting, or nothing when the stored value matches no choice.
std::optional<std::string> ChoiceTextOf(Setting setting, const RecordingProfile& profile);

}  // namespace profile
