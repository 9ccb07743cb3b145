// The Qt UI services' message box on real widgets: the wait cursor is lifted
// while it waits for the user and comes back afterwards, and a question whose
// Yes destroys data answers No to Enter and Escape.

#include "platform/qt/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

struct Case {
  platform::MessageButtons buttons;
  Qt::Key key;
  int answer;
};

TEST(QtUiServices, AMessageBoxLiftsTheWaitCursorAndDestructiveQuestionsDefaultToNo) {
  platform::QtUiServices ui;
  const Case cases[] = {
      {platform::MessageButtons::Ok, Qt::Key_Return, platform::kIdOk},
      {platform::MessageButtons::YesNoDefaultNo, Qt::Key_Return, platform::kIdNo},
      {platform::MessageButtons::YesNoDefaultNo, Qt::Key_Escape, platform::kIdNo},
  };
  for (const auto& c : cases) {
    // Two levels, as a command that runs a flow under its own wait cursor.
    ui.BeginWaitCursor();
    ui.BeginWaitCursor();
    bool shown = false;
    bool cursorWhileShown = true;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown = true;
      cursorWhileShown = QApplication::overrideCursor() != nullptr;
      if (c.buttons == platform::MessageButtons::YesNoDefaultNo && c.key == Qt::Key_Return) {
        QDir().mkpath(UM2400_SCREENSHOTS);
        box->grab().save(UM2400_SCREENSHOTS "/question-default-no.png");
      }
      QTest::keyClick(box, c.key);
    });
    const int answer = ui.MessageBox("Overwrite existing PROFILE.INI on the memory card.",
                                     c.buttons, platform::MessageIcon::Auto);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(cursorWhileShown) << "no wait cursor over a message box";
    EXPECT_EQ(answer, c.answer);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.EndWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << "both levels came back";
    ui.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

}  // namespace
