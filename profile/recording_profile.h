#pragma once
// The recording profile: one named set of recorder settings, a 32-byte record
// that is the same in memory, in profile files and in PROFILE.INI on the card.
// Every field is a byte (or a run of bytes), so the record has no padding and
// no byte order: it is read and written as it stands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace profile {

inline constexpr std::size_t kProfileSize = 32;
inline constexpr std::size_t kNameBytes = 10;
// The editor stores at most this many characters, then a zero byte.
inline constexpr std::size_t kMaxNameChars = 8;
// A setting that the user left without a choice.
inline constexpr std::uint8_t kNoChoice = 255;

struct RecordingProfile {
  std::array<std::uint8_t, kNameBytes> name;  //  0  10  zero-terminated 8-bit text
  std::uint8_t triggerCount;                  // 10   1  T, 1..9
  std::uint8_t pulseTime;                     // 11   1  P, 0..9
  std::uint8_t windowTime;                    // 12   1  W, 1..9
  std::uint8_t fileSpacingTime;               // 13   1  0..9
  std::array<std::uint8_t, 2> reserved14;     // 14   2  passed through
  std::uint8_t recordingMode;                 // 16   1  0 manual, 1 automatic
  std::uint8_t preTriggerTime;                // 17   1  0 off, 1..12 TriggerTimeTable index
  std::uint8_t postTriggerTime;               // 18   1  0 off, 1..12, 13 manual
  std::uint8_t timeExpansion;                 // 19   1  0..6 (x1 x2 x3 x5 x10 x20 x30)
  std::uint8_t replayMode;                    // 20   1  0 manual, 1 automatic
  std::array<std::uint8_t, 3> reserved21;     // 21   3  passed through
  std::uint8_t samplingFrequency;             // 24   1  0..13 SamplingFrequencyTable index
  std::uint8_t saveMode;                      // 25   1  0 no, 1 automatic, 2 prompt
  std::array<std::uint8_t, 2> reserved26;     // 26   2  passed through
  std::uint8_t triggerSource;                 // 28   1  0 HF, 1 HET, 2 external
  std::uint8_t hpFilter;                      // 29   1  0 off, 1 on
  std::uint8_t reserved30;                    // 30   1  written as 0 by the editor
  std::uint8_t ledIntensity;                  // 31   1  0..7

  bool operator==(const RecordingProfile&) const = default;
};

static_assert(sizeof(RecordingProfile) == kProfileSize);
static_assert(alignof(RecordingProfile) == 1);
static_assert(std::is_trivially_copyable_v<RecordingProfile>);
static_assert(std::is_standard_layout_v<RecordingProfile>);
static_assert(offsetof(RecordingProfile, triggerCount) == 10);
static_assert(offsetof(RecordingProfile, pulseTime) == 11);
static_assert(offsetof(RecordingProfile, windowTime) == 12);
static_assert(offsetof(RecordingProfile, fileSpacingTime) == 13);
static_assert(offsetof(RecordingProfile, reserved14) == 14);
static_assert(offsetof(RecordingProfile, recordingMode) == 16);
static_assert(offsetof(RecordingProfile, preTriggerTime) == 17);
static_assert(offsetof(RecordingProfile, postTriggerTime) == 18);
static_assert(offsetof(RecordingProfile, timeExpansion) == 19);
static_assert(offsetof(RecordingProfile, replayMode) == 20);
static_assert(offsetof(RecordingProfile, reserved21) == 21);
static_assert(offsetof(RecordingProfile, samplingFrequency) == 24);
static_assert(offsetof(RecordingProfile, saveMode) == 25);
static_assert(offsetof(RecordingProfile, reserved26) == 26);
static_assert(offsetof(RecordingProfile, triggerSource) == 28);
static_assert(offsetof(RecordingProfile, hpFilter) == 29);
static_assert(offsetof(RecordingProfile, reserved30) == 30);
static_assert(offsetof(RecordingProfile, ledIntensity) == 31);

using ProfileBytes = std::array<std::uint8_t, kProfileSize>;

// The record's byte image, and the record of a byte image.
ProfileBytes ToBytes(const RecordingProfile& profile);
RecordingProfile FromBytes(const ProfileBytes& bytes);

RecordingProfile MakeDefaultProfile();

// The name's bytes up to the first zero byte, never past byte 9.
std::string ProfileName(const RecordingProfile& profile);
// Stores at most 8 bytes of text and a zero byte after them; the bytes after
// that zero keep their values and byte 9 is never written. A UTF-8 text is
// cut at a character boundary, anything else after its eighth byte.
void StoreProfileName(RecordingProfile& profile, std::string_view text);

// ---- Value tables ------------------------------------------------------------

inline constexpr int kTriggerTimeCount = 13;          // indices 0..12
inline constexpr std::uint8_t kTriggerOff = 0;
inline constexpr std::uint8_t kTriggerManual = 13;    // "Man" in the post-trigger list
inline constexpr int kSamplingFrequencyCount = 14;    // indices 0..13

// Nominal trigger times in milliseconds, by index.
inline constexpr std::array<std::uint32_t, kTriggerTimeCount> TriggerTimeTable = {
    0, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000, 30000, 50000};
// Sampling frequencies in hertz, by index.
inline constexpr std::array<std::uint32_t, kSamplingFrequencyCount> SamplingFrequencyTable = {
    32000,  44100,  48000,  96000,  100000, 192000, 200000,
    250000, 300000, 384000, 400000, 500000, 750000, 768000};
// The lowest trigger-time index offered, by sampling-frequency index.
inline constexpr std::array<std::uint8_t, kSamplingFrequencyCount> FirstTriggerIndexTable = {
    6, 6, 6, 5, 5, 4, 4, 4, 3, 3, 2, 2, 1, 1};

// ---- Choices -----------------------------------------------------------------

// One entry of a choice list: the text shown and the value stored.
struct Choice {
  std::string text;
  std::int32_t value;
  bool operator==(const Choice&) const = default;
};
using ChoiceList = std::vector<Choice>;

const ChoiceList& RecordingModeChoices();
const ChoiceList& TimeExpansionChoices();
const ChoiceList& ReplayModeChoices();
const ChoiceList& SamplingFrequencyChoices();
const ChoiceList& SaveModeChoices();
const ChoiceList& TriggerSourceChoices();
const ChoiceList& HpFilterChoices();
const ChoiceList& LedIntensityChoices();
const ChoiceList& TriggerCountChoices();
const ChoiceList& PulseTimeChoices();
const ChoiceList& WindowTimeChoices();
const ChoiceList& FileSpacingTimeChoices();

// The trigger-time list for a sampling-frequency index: "Off", the times that
// give distinct numbers of 65,536-sample blocks, and with withManual "Man".
// For a frequency index outside 0..13 there are no times: only "Off" (and
// "Man"), so that such a value never indexes a table.
ChoiceList FillTriggerTimeList(std::uint8_t samplingFrequency, bool withManual);

// The lowest trigger-time index consistent with a sampling-frequency index
// (1 for every index above 13).
std::uint8_t MinimumTriggerIndex(std::uint8_t samplingFrequency);

// Empty when the profile may be stored, else the one message to show.
std::string ValidateProfile(const RecordingProfile& profile);

}  // namespace profile
