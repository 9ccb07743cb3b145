/*
 * Converts profiles to and from their 32-byte image, builds the default profile, handles the name
 * field and supplies the editor's choice lists. The fixed lists are built once in function-local
 * statics and returned by reference. The trigger-time lists are built on each call, because they
 * depend on the sampling frequency. ValidateProfile reads the same FirstTriggerIndexTable, so it
 * rejects a time below the first index the list offers.
 */
#include "profile/recording_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace profile {

namespace {

// 65,536 samples times 1000 milliseconds per second.
constexpr std::uint64_t kBlockMillisecondSamples = 65536ull * 1000ull;
constexpr std::uint32_t kOneSecondMs = 1000;

// Each entry's text is its value in decimal, and both ends are included: Numbers(1, 9) gives "1"
// to "9".
ChoiceList Numbers(int from, int to) {
  ChoiceList list;
  for (int v = from; v <= to; ++v) list.push_back({std::to_string(v), v});
  return list;
}

// The shown time of a trigger entry: "%3.1f s" below one second, else "%3.0f s".
std::string TriggerTimeText(std::uint64_t milliseconds) {
  char text[32];
  const double seconds = static_cast<double>(milliseconds) / 1000.0;
  std::snprintf(text, sizeof text, milliseconds < kOneSecondMs ? "%3.1f s" : "%3.0f s", seconds);
  return text;
}

}  // namespace

ProfileBytes ToBytes(const RecordingProfile& profile) {
  ProfileBytes bytes;
  // A plain memcpy works because the header's static_asserts require the record to be trivially
  // copyable, unpadded and exactly 32 bytes. The reserved bytes are copied too.
  std::memcpy(bytes.data(), &profile, kProfileSize);
  return bytes;
}

RecordingProfile FromBytes(const ProfileBytes& bytes) {
  RecordingProfile profile;
  std::memcpy(&profile, bytes.data(), kProfileSize);
  return profile;
}

RecordingProfile MakeDefaultProfile() {
  // Value-initialising zeroes every byte first, so the name starts empty and the reserved21 and
  // reserved26 bytes start at zero.
  RecordingProfile p{};
  p.triggerCount = 1;
  p.pulseTime = 1;
  p.windowTime = 1;
  p.fileSpacingTime = 1;
  p.reserved14 = {32, 0};
  p.recordingMode = 0;
  p.preTriggerTime = kTriggerOff;
  p.postTriggerTime = kTriggerManual;
  p.timeExpansion = 4;      // x 10
  p.replayMode = 0;
  p.samplingFrequency = 8;  // 300 kHz
  p.saveMode = 1;           // automatic
  p.triggerSource = 2;      // external
  p.hpFilter = 0;
  p.reserved30 = 0;
  p.ledIntensity = 3;
  return p;
}

std::string ProfileName(const RecordingProfile& profile) {
  const auto end = std::find(profile.name.begin(), profile.name.end(), 0);
  return std::string(profile.name.begin(), end);
}

void StoreProfileName(RecordingProfile& profile, std::string_view text) {
  std::size_t length = std::min(text.size(), kMaxNameChars);
  // The cut backs off only when the text was cut and is valid UTF-8. For example, seven ASCII
  // bytes followed by a two-byte character make nine bytes; text[8] is a continuation byte, so
  // length drops to 7.
  if (length < text.size() && platform::IsValidUtf8(text)) {
    // Do not cut a character in two: back off to the start of a sequence.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(profile.name.data(), text.data(), length);
  // length is at most 8, which is why byte 9 is never written.
  profile.name[length] = 0;
}

const ChoiceList& RecordingModeChoices() {
  static const ChoiceList list = {{"Man", 0}, {"Auto", 1}};
  return list;
}

const ChoiceList& TimeExpansionChoices() {
  static const ChoiceList list = {{"x 1", 0},  {"x 2", 1},  {"x 3", 2}, {"x 5", 3},
                                  {"x 10", 4}, {"x 20", 5}, {"x 30", 6}};
  return list;
}

const ChoiceList& ReplayModeChoices() {
  static const ChoiceList list = {{"Man", 0}, {"Auto", 1}};
  return list;
}

const ChoiceList& SamplingFrequencyChoices() {
  static const ChoiceList list = {
      {"32 kHz", 0},   {"44.1 kHz", 1}, {"48 kHz", 2},   {"96 kHz", 3},   {"100 kHz", 4},
      {"192 kHz", 5},  {"200 kHz", 6},  {"250 kHz", 7},  {"300 kHz", 8},  {"384 kHz", 9},
      {"400 kHz", 10}, {"500 kHz", 11}, {"750 kHz", 12}, {"768 kHz", 13}};
  return list;
}

const ChoiceList& SaveModeChoices() {
  static const ChoiceList list = {{"No", 0}, {"Auto", 1}, {"Prompt", 2}};
  return list;
}

const ChoiceList& TriggerSourceChoices() {
  // HET first, although it stores 1.
  static const ChoiceList list = {{"HET", 1}, {"HF", 0}, {"Ext", 2}};
  return list;
}

const ChoiceList& HpFilterChoices() {
  static const ChoiceList list = {{"Off", 0}, {"On", 1}};
  return list;
}

const ChoiceList& LedIntensityChoices() {
  static const ChoiceList list = [] {
    ChoiceList l;
    for (int v = 0; v <= 7; ++v) l.push_back({"LED Int " + std::to_string(v), v});
    return l;
  }();
  return list;
}

const ChoiceList& TriggerCountChoices() {
  static const ChoiceList list = Numbers(1, 9);
  return list;
}

const ChoiceList& PulseTimeChoices() {
  static const ChoiceList list = Numbers(0, 9);
  return list;
}

const ChoiceList& WindowTimeChoices() {
  static const ChoiceList list = Numbers(1, 9);
  return list;
}

const ChoiceList& FileSpacingTimeChoices() {
  static const ChoiceList list = Numbers(0, 9);
  return list;
}

ChoiceList FillTriggerTimeList(std::uint8_t samplingFrequency, bool withManual) {
  ChoiceList list = {{"Off", kTriggerOff}};
  if (samplingFrequency < kSamplingFrequencyCount) {
    const std::uint64_t hertz = SamplingFrequencyTable[samplingFrequency];
    std::uint64_t previousBlocks = 0;  // no entry yet
    for (int i = FirstTriggerIndexTable[samplingFrequency]; i < kTriggerTimeCount; ++i) {
      // n counts the whole 65,536-sample blocks in the nominal time; blocks adds one more. At
      // 300000 Hz, index 3 (300 ms) gives n = 90,000,000 / 65,536,000 = 1, so blocks = 2. That is
      // shown as 2 × 65,536,000 / 300000 = 436 ms, "0.4 s". An index whose block count equals the
      // previous entry's is skipped.
      const std::uint64_t n = TriggerTimeTable[i] * hertz / kBlockMillisecondSamples;
      const std::uint64_t blocks = n + 1;
      if (blocks == previousBlocks) continue;
      // The stored value is the table index i, not the time.
      list.push_back({TriggerTimeText(blocks * kBlockMillisecondSamples / hertz), i});
      previousBlocks = blocks;
    }
  }
  // kTriggerManual is 13, one past the last table index, so it cannot collide with a time entry.
  if (withManual) list.push_back({"Man", kTriggerManual});
  return list;
}

std::uint8_t MinimumTriggerIndex(std::uint8_t samplingFrequency) {
  // An out-of-range frequency gets 1, so no table is indexed with it.
  if (samplingFrequency >= kSamplingFrequencyCount) return 1;
  return FirstTriggerIndexTable[samplingFrequency];
}

std::string ValidateProfile(const RecordingProfile& profile) {
  // Values 14..32 pass the "selected" tests: the limit is 32, not 13.
  constexpr std::uint8_t kHighestSelected = 32;
  const std::uint8_t minimum = MinimumTriggerIndex(profile.samplingFrequency);
  const std::uint8_t pre = profile.preTriggerTime;
  const std::uint8_t post = profile.postTriggerTime;
  // The checks run in this order and the first failure wins. At 300 kHz the minimum is 3, so a
  // pre-trigger index of 1 gets the consistency message.
  if (pre != kTriggerOff && pre < minimum)
    return "Pre trigger time not consistent with sampling frequency!";
  if (post != kTriggerOff && post < minimum)
    return "Post trigger time not consistent with sampling frequency!";
  // Off is 0 and kNoChoice is 255, above 32, so a setting left without a choice is reported here.
  if (pre > kHighestSelected) return "A Pre trigger time must be selected!";
  if (post > kHighestSelected) return "A Post trigger time must be selected!";
  if (pre == kTriggerOff && post == kTriggerOff)
    return "Post trigger time and Pre trigger time may not both be OFF!";
  // Only the first name byte is tested.
  if (profile.name[0] == 0) return "Please enter a name for the profile!";
  return {};
}

}  // namespace profile
