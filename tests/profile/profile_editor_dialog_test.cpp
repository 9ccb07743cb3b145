// The profile editor on real widgets, run through the scripted UI services.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "profile/profile_editor_dialog.h"
#include "tests/support/scripted_ui.h"

namespace profile {
namespace {

using Editor = UM240ProfileCls;
using testing_support::ScriptedUi;

// Finds a setting's combo box through the editor's mapping from setting to control id, so the
// tests name settings instead of ids.
QComboBox* List(Editor& e, Setting s) { return e.Item<QComboBox>(Editor::ControlIdOf(s)); }

// Selects the entry with that value as the user would.
void Choose(Editor& e, Setting s, int value) {
  QComboBox* combo = List(e, s);
  // findData matches the value stored with an item, not its text or its position in the list.
  const int index = combo->findData(value);
  // A fatal assertion here only returns from this helper; the calling test goes on running.
  ASSERT_GE(index, 0) << "no entry " << value;
  combo->setCurrentIndex(index);
  // setCurrentIndex alone does not emit activated, which Qt emits only for a user's pick, so it is
  // emitted here to reach the editor's handler.
  emit combo->activated(index);
}

QString Shown(Editor& e, Setting s) { return List(e, s)->currentText(); }

void Press(Editor& e, int id) { e.Item<QPushButton>(id)->click(); }

// Every setting on a value other than its default, reserved bytes marked.
RecordingProfile FullProfile() {
  // The name holds "Bat1", a terminating zero and more bytes after it, and the reserved fields get
  // distinct marker values. A save that rewrote bytes it should keep therefore shows up in the
  // byte comparisons.
  RecordingProfile p = MakeDefaultProfile();
  p.name = {'B', 'a', 't', '1', 0, 'x', 'y', 'z', 'w', 0x99};
  p.triggerCount = 7;
  p.pulseTime = 0;
  p.windowTime = 9;
  p.fileSpacingTime = 5;
  p.reserved14 = {0x11, 0x22};
  p.recordingMode = 1;
  p.preTriggerTime = 4;
  p.postTriggerTime = 12;
  p.timeExpansion = 6;
  p.replayMode = 1;
  p.reserved21 = {0x33, 0x44, 0x55};
  p.samplingFrequency = 10;
  p.saveMode = 2;
  p.reserved26 = {0x66, 0x77};
  p.triggerSource = 1;
  p.hpFilter = 1;
  p.ledIntensity = 7;
  return p;
}

// Runs the editor on a record; act does what the user does inside it.
int RunEditor(ScriptedUi& ui, RecordingProfile& record, std::function<void(Editor&)> act) {
  // The queued action runs once RunModal starts the dialog, so act sees the editor already filled
  // by SetProfile. The reference cast throws std::bad_cast if the dialog being run is not the
  // editor.
  ui.QueueModal([&](platform::ModalDialog& d) { act(dynamic_cast<Editor&>(d)); });
  Editor editor(ui);
  // The editor gets a pointer to the caller's record, so Save writes straight into it and Cancel
  // must leave it untouched.
  editor.SetProfile(&record);
  // Returns the dialog's result: kIdOk after Save, kIdCancel after Cancel or Escape in these
  // tests.
  return ui.RunModal(editor);
}

TEST(ProfileEditorTest, OpensOnTheRecordAndSavesItUnchanged) {
  ScriptedUi ui;
  RecordingProfile record = FullProfile();
  const RecordingProfile before = record;
  // Each shown text checks how a stored value maps to its list entry; for example, timeExpansion 6
  // shows "x 30" and samplingFrequency 10 shows "400 kHz".
  const int result = RunEditor(ui, record, [](Editor& e) {
    EXPECT_EQ(e.windowTitle(), "UM2400 recording profile");
    // The name field shows only the bytes before the first zero.
    EXPECT_EQ(e.Item<QLineEdit>(Editor::kIdName)->text(), "Bat1");
    EXPECT_EQ(Shown(e, Setting::RecordingMode), "Auto");
    EXPECT_EQ(Shown(e, Setting::PreTriggerTime), "0.7 s");
    EXPECT_EQ(Shown(e, Setting::PostTriggerTime), " 50 s");
    EXPECT_EQ(Shown(e, Setting::TimeExpansion), "x 30");
    EXPECT_EQ(Shown(e, Setting::SamplingFrequency), "400 kHz");
    EXPECT_EQ(Shown(e, Setting::SaveMode), "Prompt");
    EXPECT_EQ(Shown(e, Setting::TriggerSource), "HET");
    EXPECT_EQ(Shown(e, Setting::LedIntensity), "LED Int 7");
    EXPECT_EQ(Shown(e, Setting::TriggerCount), "7");
    EXPECT_EQ(Shown(e, Setting::PulseTime), "0");
    EXPECT_TRUE(List(e, Setting::WindowTime)->isEnabled());
    // The 400 kHz lists: Off, ten times (index 3 has none), and Man.
    EXPECT_EQ(List(e, Setting::PreTriggerTime)->count(), 11);
    EXPECT_EQ(List(e, Setting::PostTriggerTime)->count(), 12);
    // Writes a screenshot into the test output directory for inspection; no assertion depends on
    // it.
    e.grab().save(UM2400_TEST_OUTPUT_DIR "/profile_editor.png");
    Press(e, Editor::kIdSave);
  });
  EXPECT_EQ(result, platform::kIdOk);
  // Saving with no change must reproduce every byte, the reserved ones included.
  EXPECT_EQ(ToBytes(record), ToBytes(before));
  EXPECT_TRUE(ui.Messages().empty());
}

TEST(ProfileEditorTest, SaveWritesEveryChoiceAndZeroesByteThirty) {
  ScriptedUi ui;
  RecordingProfile record = FullProfile();
  // A non-zero start value makes it visible that Save clears this byte.
  record.reserved30 = 0xAB;
  const int result = RunEditor(ui, record, [](Editor& e) {
    e.Item<QLineEdit>(Editor::kIdName)->setText("NightRecording");
    Choose(e, Setting::TriggerSource, 0);
    Choose(e, Setting::TimeExpansion, 2);
    Choose(e, Setting::TriggerCount, 3);
    Choose(e, Setting::PostTriggerTime, 13);
    Press(e, Editor::kIdSave);
  });
  EXPECT_EQ(result, platform::kIdOk);
  RecordingProfile expected = FullProfile();
  // The new name is longer than the ten-byte field. Only "NightRec" is stored, followed by a zero,
  // and the last byte keeps its old value.
  expected.name = {'N', 'i', 'g', 'h', 't', 'R', 'e', 'c', 0, 0x99};
  expected.triggerSource = 0;
  expected.timeExpansion = 2;
  expected.triggerCount = 3;
  expected.postTriggerTime = 13;
  expected.reserved30 = 0;
  EXPECT_EQ(ToBytes(record), ToBytes(expected));
}

// Picking a new frequency rebuilds the pre- and post-trigger lists and leaves both unselected, so
// Save is refused until each is chosen again, with the pre-trigger message first. The record stays
// as it was through the refused saves, and the run ends with exactly two messages.
TEST(ProfileEditorTest, ANewFrequencyClearsTheTriggerChoices) {
  ScriptedUi ui;
  RecordingProfile record = FullProfile();
  const RecordingProfile before = record;
  const int result = RunEditor(ui, record, [&](Editor& e) {
    Choose(e, Setting::SamplingFrequency, 0);  // 32 kHz
    EXPECT_EQ(List(e, Setting::PreTriggerTime)->currentIndex(), -1);
    EXPECT_EQ(List(e, Setting::PostTriggerTime)->currentIndex(), -1);
    EXPECT_EQ(List(e, Setting::PreTriggerTime)->itemText(1), "  2 s");
    Press(e, Editor::kIdSave);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"A Pre trigger time must be selected!"});
    EXPECT_FALSE(e.IsEnded());
    EXPECT_EQ(record, before);  // untouched until a valid Save
    Choose(e, Setting::PreTriggerTime, 7);
    Press(e, Editor::kIdSave);
    EXPECT_EQ(ui.MessageTexts().back(), "A Post trigger time must be selected!");
    Choose(e, Setting::PostTriggerTime, 13);
    Press(e, Editor::kIdSave);
  });
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_EQ(record.samplingFrequency, 0);
  EXPECT_EQ(record.preTriggerTime, 7);
  EXPECT_EQ(record.postTriggerTime, 13);
  EXPECT_EQ(ui.Messages().size(), 2u);
}

// Recording mode 0 disables the four auto-trigger lists, and switching the mode toggles them.
// Their stored values still come back unchanged on Save.
TEST(ProfileEditorTest, ManualRecordingDisablesTheAutoListsButKeepsTheirValues) {
  ScriptedUi ui;
  RecordingProfile record = FullProfile();
  record.recordingMode = 0;
  const RecordingProfile before = record;
  const int result = RunEditor(ui, record, [](Editor& e) {
    const Setting autoLists[] = {Setting::TriggerCount, Setting::PulseTime, Setting::WindowTime,
                                 Setting::FileSpacingTime};
    for (const Setting s : autoLists) EXPECT_FALSE(List(e, s)->isEnabled());
    Choose(e, Setting::RecordingMode, 1);
    for (const Setting s : autoLists) EXPECT_TRUE(List(e, s)->isEnabled());
    Choose(e, Setting::RecordingMode, 0);
    for (const Setting s : autoLists) EXPECT_FALSE(List(e, s)->isEnabled());
    Press(e, Editor::kIdSave);
  });
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_EQ(record, before);
}

// Each case stores a value that has no entry in its list. For time expansion and sampling
// frequency, Save goes through and stores 255 in place of the missing choice. For the pre-trigger
// time and an empty name, Save is refused with a message and the record is left as it was.
TEST(ProfileEditorTest, StoredValuesWithoutAnEntryShowNothing) {
  struct Case {
    const char* what;
    std::function<void(RecordingProfile&)> change;
    std::function<void(RecordingProfile&)> saved;  // the record after Save, or no Save
    const char* message;
  };
  const Case cases[] = {
      {"time expansion 9", [](RecordingProfile& p) { p.timeExpansion = 9; },
       [](RecordingProfile& p) { p.timeExpansion = 255; }, nullptr},
      {"pre-trigger 3 at 400 kHz", [](RecordingProfile& p) { p.preTriggerTime = 3; }, nullptr,
       "A Pre trigger time must be selected!"},
      {"post-trigger 13 at a stored frequency of 20",
       [](RecordingProfile& p) {
         p.samplingFrequency = 20;
         p.preTriggerTime = 0;
         p.postTriggerTime = 13;
       },
       [](RecordingProfile& p) { p.samplingFrequency = 255; }, nullptr},
      {"empty name", [](RecordingProfile& p) { p.name[0] = 0; }, nullptr,
       "Please enter a name for the profile!"},
  };
  for (const auto& c : cases) {
    ScriptedUi ui;
    RecordingProfile record = FullProfile();
    c.change(record);
    const RecordingProfile before = record;
    RunEditor(ui, record, [](Editor& e) { Press(e, Editor::kIdSave); });
    RecordingProfile expected = before;
    // A null saved means the record is expected to come back unchanged.
    if (c.saved) c.saved(expected);
    EXPECT_EQ(ToBytes(record), ToBytes(expected)) << c.what;
    EXPECT_EQ(ui.MessageTexts(),
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.what;
  }
}

// Frequency 200 matches no entry, so the frequency list has no selection. The pre-trigger list
// then holds a single entry, and the post-trigger list two entries, the second of them Man. The
// editor is neither saved nor cancelled, and its result is not checked.
TEST(ProfileEditorTest, AnUnknownFrequencyOffersOnlyOffAndMan) {
  ScriptedUi ui;
  RecordingProfile record = FullProfile();
  record.samplingFrequency = 200;
  RunEditor(ui, record, [](Editor& e) {
    EXPECT_EQ(List(e, Setting::SamplingFrequency)->currentIndex(), -1);
    EXPECT_EQ(List(e, Setting::PreTriggerTime)->count(), 1);
    EXPECT_EQ(List(e, Setting::PostTriggerTime)->count(), 2);
    EXPECT_EQ(List(e, Setting::PostTriggerTime)->itemText(1), "Man");
  });
}

// The name and four lists are changed, and reserved30 is non-zero. If Cancel or Escape wrote
// anything, including the clearing of byte thirty that Save does, the byte comparison would show
// it.
TEST(ProfileEditorTest, CancelAndEscapeLeaveTheRecordAsItWas) {
  for (const bool escape : {false, true}) {
    ScriptedUi ui;
    RecordingProfile record = FullProfile();
    record.reserved30 = 0x5A;
    const RecordingProfile before = record;
    const int result = RunEditor(ui, record, [&](Editor& e) {
      e.Item<QLineEdit>(Editor::kIdName)->setText("Other");
      Choose(e, Setting::SamplingFrequency, 2);
      Choose(e, Setting::PreTriggerTime, 8);
      Choose(e, Setting::PostTriggerTime, 9);
      Choose(e, Setting::LedIntensity, 0);
      if (escape) QTest::keyClick(&e, Qt::Key_Escape);
      else Press(e, Editor::kIdCancel);
      // The dialog must close itself before RunModal returns.
      EXPECT_TRUE(e.IsEnded());
    });
    EXPECT_EQ(result, platform::kIdCancel);
    EXPECT_EQ(ToBytes(record), ToBytes(before)) << (escape ? "Escape" : "Cancel");
  }
}

TEST(ProfileEditorTest, AnUntouchedNameKeepsBytesThatAreNotUtf8) {
  ScriptedUi ui;
  RecordingProfile record = FullProfile();
  record.name = {0xB5, 's', 'e', 'c', 0, 0, 0, 0, 0, 0};  // "µsec" in Windows-1252
  const RecordingProfile before = record;
  RunEditor(ui, record, [](Editor& e) {
    // The stored byte is shown as U+00B5, which is the UTF-8 pair C2 B5 in the expected string.
    EXPECT_EQ(e.Item<QLineEdit>(Editor::kIdName)->text(), QString::fromUtf8("\xC2\xB5sec"));
    Press(e, Editor::kIdSave);
  });
  // Because the field was not edited, Save keeps the original single byte rather than writing the
  // UTF-8 form.
  EXPECT_EQ(ToBytes(record), ToBytes(before));
}

}  // namespace
}  // namespace profile
