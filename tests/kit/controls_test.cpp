/*
 * Covers ozkt wrappers attached to plain Qt widgets. Each test attaches a wrapper with Attach,
 * then writes and reads through it while checking the widget. The checks cover a check state read
 * as a truth value, combo item data with its sentinel values for no selection and out-of-range
 * bytes, and edit text read as a 64-bit number, with a length limit and a character filter that
 * still lets editing keys work.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "kit/controls.h"

namespace {

TEST(CtButtonCls, ReadsAndSetsTheCheckStateAsATruthValue) {
  QCheckBox box;
  ozkt::CtButtonCls button;
  button.Attach(&box);
  // Any nonzero value checks the box, so 5 acts like true.
  button.SetChecked(5);
  EXPECT_TRUE(button.IsChecked());
  button.SetChecked(0);
  EXPECT_FALSE(button.IsChecked());
  button.SetChecked(true);
  EXPECT_TRUE(button.IsChecked());

  // Only the fully checked state reads as checked.
  box.setTristate(true);
  box.setCheckState(Qt::PartiallyChecked);
  EXPECT_FALSE(button.IsChecked()) << "an indeterminate state counts as not checked";
}

class CtComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    combo.Attach(&widget);
    // The data includes 256 and -1, which are outside a byte, and 7 twice, for the first-match
    // test.
    for (const auto& [text, data] : std::initializer_list<std::pair<const char*, int>>{
             {"zero", 0}, {"big", 256}, {"minus", -1}, {"seven", 7}, {"seven again", 7}}) {
      combo.AddItem(text, data);
    }
  }
  QComboBox widget;
  ozkt::CtComboCls combo;
};

TEST_F(CtComboTest, NoSelectionGivesTheSentinels) {
  // Index -1 means no selection.
  widget.setCurrentIndex(-1);
  EXPECT_EQ(combo.GetCurSelData(), INT32_MIN);
  EXPECT_EQ(combo.GetCurSelDataByte(), 255);
}

TEST_F(CtComboTest, ByteReadOutsideZeroTo255Gives255) {
  // 256 and -1 read as 255, the same value as no selection, so the byte read cannot tell these
  // cases apart.
  for (const auto& [index, expected] : {std::pair{0, 0}, {1, 255}, {2, 255}, {3, 7}}) {
    widget.setCurrentIndex(index);
    EXPECT_EQ(combo.GetCurSelDataByte(), expected) << "entry " << index;
  }
  widget.setCurrentIndex(2);
  EXPECT_EQ(combo.GetCurSelData(), -1);
}

TEST_F(CtComboTest, SelectByDataTakesTheFirstMatchAndKeepsTheSelectionWithoutOne) {
  // The first item with 7 wins, at index 3, not 4. With no match the result equals the item count,
  // 5, and the selection stays where it was.
  EXPECT_EQ(combo.SelectItemByData(7), 3);
  EXPECT_EQ(widget.currentIndex(), 3);
  EXPECT_EQ(combo.SelectItemByData(42), widget.count());
  EXPECT_EQ(widget.currentIndex(), 3);
}

TEST(CtEditCls, ReadsItsTextAsA64BitNumber) {
  QLineEdit widget;
  ozkt::CtEditCls edit;
  edit.Attach(&widget);
  // Empty text gives INT64_MAX. Leading spaces are skipped and digits are read up to the first
  // non-digit, text with no digits gives 0, and the two 64-bit limits are read exactly.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"", INT64_MAX},         {"   -42abc", -42}, {"abc", 0},
      {"+17", 17},             {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& [text, value] : cases) {
    // SetText returns the number of characters it set.
    EXPECT_EQ(edit.SetText(text), static_cast<int>(std::string(text).size()));
    EXPECT_EQ(edit.GetInt64(), value) << '"' << text << '"';
  }
  edit.SetInt64(-1234567890123);
  EXPECT_EQ(edit.GetText(), "-1234567890123");
}

TEST(CtEditCls, LimitAndAllowedCharacters) {
  QLineEdit widget;
  ozkt::CtEditCls edit;
  edit.Attach(&widget);
  // SetLimit returns the limit it replaces; the first call returns 0.
  EXPECT_EQ(edit.SetLimit(8), 0);
  EXPECT_EQ(edit.SetLimit(10), 8);
  EXPECT_EQ(edit.GetLimit(), 10);

  EXPECT_EQ(edit.GetAllowedChars(), nullptr);
  edit.SetAllowedChars("0123456789");
  EXPECT_STREQ(edit.GetAllowedChars(), "0123456789");
  QTest::keyClicks(&widget, "12a3");
  EXPECT_EQ(edit.GetText(), "123") << "a refused letter is dropped";
  QTest::keyClick(&widget, Qt::Key_Backspace);
  EXPECT_EQ(edit.GetText(), "12") << "control keys still work";
  // The window system gives the Delete key the DEL character as its text; it
  // still deletes.
  widget.setCursorPosition(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
  QApplication::sendEvent(&widget, &del);
  EXPECT_EQ(edit.GetText(), "2") << "the Delete key still works";
  edit.SetText("12");

  // nullptr removes the filter, so any character is accepted again.
  edit.SetAllowedChars(nullptr);
  QTest::keyClicks(&widget, "x");
  EXPECT_EQ(edit.GetText(), "12x");
}

}  // namespace
