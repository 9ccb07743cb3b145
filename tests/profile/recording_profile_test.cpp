// The profile record, its choice lists, the trigger-time lists and validation.
#include <gtest/gtest.h>

#include <cstdio>

#include "profile/profile_settings.h"
#include "profile/recording_profile.h"

namespace profile {
namespace {

// ToBytes of the default profile must match this 32-byte table exactly, so any change to a default
// value or to a field's offset shows up here.
TEST(RecordingProfileTest, DefaultProfileBytes) {
  const ProfileBytes expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x20, 0x00,
                                 0x00, 0x00, 0x0D, 0x04, 0x00, 0x00, 0x00, 0x00,
                                 0x08, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03};
  EXPECT_EQ(ToBytes(MakeDefaultProfile()), expected);
  // Trigger off and manual pass at 300 kHz; only the name is missing.
  RecordingProfile named = MakeDefaultProfile();
  // Storing a name is enough for the default profile to pass. ValidateProfile returns an empty
  // string for a valid profile.
  StoreProfileName(named, "Bats");
  EXPECT_EQ(ValidateProfile(named), "");
}

TEST(RecordingProfileTest, FieldsSitAtTheirOffsets) {
  ProfileBytes bytes;
  // Each byte gets a distinct value, 0xA0 plus its offset, so a field read from the wrong offset
  // shows a different number.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
  const RecordingProfile p = FromBytes(bytes);
  EXPECT_EQ(p.triggerCount, 0xA0 + 10);
  EXPECT_EQ(p.fileSpacingTime, 0xA0 + 13);
  EXPECT_EQ(p.recordingMode, 0xA0 + 16);
  EXPECT_EQ(p.postTriggerTime, 0xA0 + 18);
  EXPECT_EQ(p.samplingFrequency, 0xA0 + 24);
  EXPECT_EQ(p.triggerSource, 0xA0 + 28);
  EXPECT_EQ(p.ledIntensity, 0xA0 + 31);
  // The round trip shows that ToBytes writes every byte back, including bytes that no check above
  // names.
  EXPECT_EQ(ToBytes(p), bytes);
}

TEST(RecordingProfileTest, NameIsReadUpToItsZeroAndNeverPastByteNine) {
  RecordingProfile p = MakeDefaultProfile();
  for (auto& b : p.name) b = 'A';
  // All ten name bytes are returned when none of them is zero, so a full name field needs no
  // terminator.
  EXPECT_EQ(ProfileName(p), "AAAAAAAAAA");
  p.name[4] = 0;
  EXPECT_EQ(ProfileName(p), "AAAA");
}

TEST(RecordingProfileTest, StoringANameKeepsTheBytesAfterItsZero) {
  struct Case {
    const char* text;
    const char* stored;
  };
  const Case cases[] = {
      {"Bats", "Bats"},
      {"NightRecording", "NightRec"},        // more than 8: the first 8
      {"", ""},
      {"Fledermaus\xC3\xA4", "Flederma"},
      {"Gr\xC3\xBC\xC3\x9F" "e123", "Gr\xC3\xBC\xC3\x9F" "e1"},  // 8 bytes, whole characters
      {"Gro\xC3\x9F" "art", "Gro\xC3\x9F" "art"},                // exactly 8 bytes
      {"Grossar\xC3\x9F", "Grossar"},                          // no half character
      {"\xB5sec12345", "\xB5sec1234"},  // not UTF-8: cut after the eighth byte
  };
  for (const auto& c : cases) {
    RecordingProfile p = MakeDefaultProfile();
    // Prefilling with 0x7E marks every byte that StoreProfileName leaves alone.
    for (auto& b : p.name) b = 0x7E;
    StoreProfileName(p, c.text);
    const std::string stored = c.stored;
    EXPECT_EQ(ProfileName(p), stored) << c.text;
    EXPECT_EQ(p.name[9], 0x7E) << "byte 9 is never written: " << c.text;
    // From stored.size() + 1 onward the filler must remain. The store writes the text and one zero
    // byte, nothing more.
    for (std::size_t i = stored.size() + 1; i < kNameBytes; ++i) {
      EXPECT_EQ(p.name[i], 0x7E) << c.text << " byte " << i;
    }
  }
}

// ---- Trigger-time lists ------------------------------------------------------

// The rule, written out once more here: for each index from the frequency's
// first index, the number of whole 65,536-sample blocks in the nominal time,
// plus one; an entry per new block count, showing that many blocks' length.
ChoiceList ExpectedTriggerList(int f, bool manual) {
  // hz is indexed by the frequency value and ms by the list index. Index 0 is Off and 13 is Man,
  // so the loop covers at most indices 1 to 12.
  const std::uint64_t hz[] = {32000,  44100,  48000,  96000,  100000, 192000, 200000,
                              250000, 300000, 384000, 400000, 500000, 750000, 768000};
  const std::uint64_t ms[] = {0,    100,  200,  300,   500,   1000, 2000,
                              3000, 5000, 10000, 20000, 30000, 50000};
  // These first indices equal MinimumTriggerIndex for each known frequency, as checked further
  // down.
  const int first[] = {6, 6, 6, 5, 5, 4, 4, 4, 3, 3, 2, 2, 1, 1};
  ChoiceList list = {{"Off", 0}};
  std::uint64_t last = 0;
  for (int i = first[f]; i <= 12; ++i) {
    // Integer division counts whole blocks. At 400 kHz (f = 10), index 2 is 200 ms: 200 * 400000 /
    // 65536000 = 1, plus one gives 2 blocks.
    const std::uint64_t blocks = ms[i] * hz[f] / 65536000 + 1;
    // At 400 kHz, index 3 (300 ms) also gives 2 blocks and is skipped. An entry appears only when
    // the block count changes.
    if (blocks == last) continue;
    last = blocks;
    // The shown time is truncated to whole milliseconds. For example, 2 blocks at 400 kHz is
    // 131072000 / 400000 = 327 ms, printed as "0.3 s".
    const std::uint64_t shown = blocks * 65536000 / hz[f];
    char text[16];
    // Under one second, one decimal is shown; otherwise none, padded to three characters, as in "
    // 2 s". At 100 kHz, 2621 ms and 3276 ms both print as "  3 s".
    std::snprintf(text, sizeof text, shown < 1000 ? "%3.1f s" : "%3.0f s", shown / 1000.0);
    list.push_back({text, i});
  }
  if (manual) list.push_back({"Man", 13});
  return list;
}

// Checks all 14 known frequencies against the rule, both with and without the trailing Man entry.
TEST(TriggerTimeListTest, EveryFrequencyFollowsTheBlockRule) {
  for (int f = 0; f < 14; ++f) {
    for (const bool manual : {false, true}) {
      EXPECT_EQ(FillTriggerTimeList(static_cast<std::uint8_t>(f), manual),
                ExpectedTriggerList(f, manual))
          << "frequency index " << f << (manual ? " with Man" : "");
    }
  }
}

TEST(TriggerTimeListTest, TheDocumentedExamples) {
  struct Case {
    std::uint8_t frequency;
    ChoiceList times;  // between "Off" and "Man"
  };
  const Case cases[] = {
      {0,
       {{"  2 s", 6}, {"  4 s", 7}, {"  6 s", 8}, {" 10 s", 9}, {" 20 s", 10}, {" 31 s", 11},
        {" 51 s", 12}}},
      {8,
       {{"0.4 s", 3}, {"0.7 s", 4}, {"  1 s", 5}, {"  2 s", 6}, {"  3 s", 7}, {"  5 s", 8},
        {" 10 s", 9}, {" 20 s", 10}, {" 30 s", 11}, {" 50 s", 12}}},
      // 400 kHz: index 3 needs as many blocks as index 2 and has no entry.
      {10,
       {{"0.3 s", 2}, {"0.7 s", 4}, {"  1 s", 5}, {"  2 s", 6}, {"  3 s", 7}, {"  5 s", 8},
        {" 10 s", 9}, {" 20 s", 10}, {" 30 s", 11}, {" 50 s", 12}}},
      {13,
       {{"0.2 s", 1}, {"0.3 s", 2}, {"0.3 s", 3}, {"0.5 s", 4}, {"  1 s", 5}, {"  2 s", 6},
        {"  3 s", 7}, {"  5 s", 8}, {" 10 s", 9}, {" 20 s", 10}, {" 30 s", 11},
        {" 50 s", 12}}},
      // 100 kHz: two entries read 3 s (4 and 5 blocks); both are offered.
      {4,
       {{"  1 s", 5}, {"  3 s", 6}, {"  3 s", 7}, {"  5 s", 8}, {" 10 s", 9}, {" 20 s", 10},
        {" 30 s", 11}, {" 50 s", 12}}},
  };
  // Each case lists only the middle entries. Off is put in front, and Man is added for the manual
  // list.
  for (const auto& c : cases) {
    ChoiceList pre = {{"Off", 0}};
    pre.insert(pre.end(), c.times.begin(), c.times.end());
    ChoiceList post = pre;
    post.push_back({"Man", 13});
    EXPECT_EQ(FillTriggerTimeList(c.frequency, false), pre) << int{c.frequency};
    EXPECT_EQ(FillTriggerTimeList(c.frequency, true), post) << int{c.frequency};
  }
}

// Frequency values past the 14 known ones still get Off and, when asked, Man.
TEST(TriggerTimeListTest, AnUnknownFrequencyOffersNoTimes) {
  for (const std::uint8_t f : {14, 100, 255}) {
    EXPECT_EQ(FillTriggerTimeList(f, false), (ChoiceList{{"Off", 0}})) << int{f};
    EXPECT_EQ(FillTriggerTimeList(f, true), (ChoiceList{{"Off", 0}, {"Man", 13}})) << int{f};
  }
}

TEST(TriggerTimeListTest, MinimumTriggerIndex) {
  const int expected[] = {6, 6, 6, 5, 5, 4, 4, 4, 3, 3, 2, 2, 1, 1};
  for (int f = 0; f < 14; ++f) EXPECT_EQ(MinimumTriggerIndex(f), expected[f]) << f;
  // Unknown frequencies get 1, so index 1 already passes the consistency tests for them, as the
  // last validation case shows.
  EXPECT_EQ(MinimumTriggerIndex(14), 1);
  EXPECT_EQ(MinimumTriggerIndex(255), 1);
}

// ---- Validation --------------------------------------------------------------

TEST(ValidateProfileTest, MessagesInTheirOrder) {
  constexpr const char* kPreInconsistent = "Pre trigger time not consistent with sampling frequency!";
  constexpr const char* kPostInconsistent =
      "Post trigger time not consistent with sampling frequency!";
  constexpr const char* kPreMissing = "A Pre trigger time must be selected!";
  constexpr const char* kPostMissing = "A Post trigger time must be selected!";
  constexpr const char* kBothOff = "Post trigger time and Pre trigger time may not both be OFF!";
  constexpr const char* kNoName = "Please enter a name for the profile!";
  struct Case {
    std::uint8_t frequency, pre, post;
    const char* name;
    const char* message;
  };
  // Only the first failing test's message is returned. The order is pre consistency, post
  // consistency, pre missing, post missing, both Off, then the name. An empty string means the
  // profile is valid.
  const Case cases[] = {
      {8, 0, 13, "Bats", ""},
      {0, 5, 13, "Bats", kPreInconsistent},  // 32 kHz starts at index 6
      {3, 5, 13, "Bats", ""},                // 96 kHz starts at index 5
      {0, 6, 5, "Bats", kPostInconsistent},
      {0, 5, 5, "", kPreInconsistent},       // the first failing test only
      {10, 3, 0, "Bats", ""},                // 400 kHz: 3 is not listed but consistent
      {8, 255, 13, "Bats", kPreMissing},     // nothing chosen passes the first two tests
      {8, 4, 255, "Bats", kPostMissing},
      {8, 255, 255, "", kPreMissing},
      {8, 33, 13, "Bats", kPreMissing},
      {8, 14, 32, "Bats", ""},               // the limit is 32, not 13
      {8, 32, 14, "Bats", ""},
      {8, 0, 0, "", kBothOff},               // before the name test
      {8, 0, 0, "Bats", kBothOff},
      {8, 4, 0, "", kNoName},
      {13, 1, 13, "", kNoName},
      {255, 1, 1, "Bats", ""},               // an unknown frequency has the minimum 1
  };
  // The default profile passes once named, so each message here comes only from the frequency,
  // pre, post and name set in the case.
  for (const auto& c : cases) {
    RecordingProfile p = MakeDefaultProfile();
    p.samplingFrequency = c.frequency;
    p.preTriggerTime = c.pre;
    p.postTriggerTime = c.post;
    StoreProfileName(p, c.name);
    EXPECT_EQ(ValidateProfile(p), c.message)
        << "f=" << int{c.frequency} << " pre=" << int{c.pre} << " post=" << int{c.post}
        << " name='" << c.name << "'";
  }
}

// ---- Settings table ----------------------------------------------------------

TEST(ProfileSettingsTest, ChoiceTextOfTheStoredValue) {
  // ChoiceTextOf gives the text of the list entry holding the stored value, or nullopt when no
  // entry holds it.
  RecordingProfile p = MakeDefaultProfile();
  EXPECT_EQ(ChoiceTextOf(Setting::TimeExpansion, p), "x 10");
  EXPECT_EQ(ChoiceTextOf(Setting::TriggerSource, p), "Ext");
  EXPECT_EQ(ChoiceTextOf(Setting::SamplingFrequency, p), "300 kHz");
  EXPECT_EQ(ChoiceTextOf(Setting::PostTriggerTime, p), "Man");
  p.preTriggerTime = 3;
  // Pre index 3 at 300 kHz is listed as "0.4 s", matching the frequency-8 example above.
  EXPECT_EQ(ChoiceTextOf(Setting::PreTriggerTime, p), "0.4 s");
  p.samplingFrequency = 10;  // at 400 kHz index 3 has no entry
  EXPECT_EQ(ChoiceTextOf(Setting::PreTriggerTime, p), std::nullopt);
  p.timeExpansion = 9;
  EXPECT_EQ(ChoiceTextOf(Setting::TimeExpansion, p), std::nullopt);
  p.triggerSource = 1;
  EXPECT_EQ(ChoiceTextOf(Setting::TriggerSource, p), "HET");
}

}  // namespace
}  // namespace profile
