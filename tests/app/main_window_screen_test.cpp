// The main window as a user meets it on a 1920 × 1080 screen at the scale
// that CTest sets (QT_SCALE_FACTOR 1, 1.5, 2): it fits on the screen with its
// title bar, its group boxes hold their controls, and a picture of it is kept
// in the build folder (screenshots/main-window-<scale>x.png) for a look.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

#include "app/main_dialog.h"
#include "platform/files.h"
#include "platform/volume.h"
#include "res/group_box.h"
#include "tests/support/fixture_drives.h"
#include "tests/support/scripted_ui.h"

namespace {

using testing_support::FixtureDrives;

class NoVolumes : public platform::VolumeProvider {
 public:
  std::unique_ptr<platform::RawVolume> Open(const std::string&, int& error) override {
    error = ENOENT;
    return nullptr;
  }
};

// What a desktop's title bar and top panel take at the least, in logical
// pixels.
constexpr int kWindowDecoration = 40;

TEST(MainWindowOnScreen, FitsAndKeepsItsControlsInsideTheirBoxes) {
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
  FixtureDrives drives({{'Z', platform::kDriveRemovable, platform::VolumeLabel{"DEMO", "FAT32"}}});
  testing_support::ScriptedUi ui;
  NoVolumes volumes;
  platform::Files files(drives.table);
  platform::Services services{ui, drives.table, volumes, files};
  app::CUM2400Dlg dialog(services);
  dialog.BeginModal();
  dialog.show();

  const QScreen* screen = dialog.screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_NEAR(screen->geometry().height() * screen->devicePixelRatio(), 1080, 1);
  const QRect room = screen->availableGeometry();
  EXPECT_LE(dialog.height() + kWindowDecoration, room.height()) << "scale " << scale.toStdString();
  EXPECT_LE(dialog.width(), room.width());

  // "Refresh" sits inside its box, below the frame line.
  auto* refresh = dialog.Item<QPushButton>(app::kIdRefresh);
  for (auto* group : dialog.findChildren<res::TemplateGroupBox*>()) {
    if (group->title() != "Select CF card") continue;
    const QRect inside = group->geometry().adjusted(1, group->FrameTop() + 1, -1, -1);
    EXPECT_TRUE(inside.contains(refresh->geometry()))
        << "frame " << inside.top() << ", button " << refresh->geometry().top();
  }

  // The demo card selected, after a few transfers: more lines than the pane
  // holds, so its scroll bar shows.
  auto* list = dialog.Item<QComboBox>(app::kIdCardList);
  list->setCurrentIndex(0);
  emit list->activated(0);
  for (const char* image : {"UM2400-1.4.UM2400", "UM2400-1.5.UM2400", "UM2400-1.5a.UM2400",
                            "UM2400-1.5b.UM2400"}) {
    const std::string path = std::string("/home/user/firmware/") + image;
    dialog.Pane().Append("Reserved sectors 4545\nVolume id:      DEMO       \n");
    dialog.Pane().Append("Transfer of " + path + " started.\n");
    dialog.Pane().Append("Transfer of " + path + " performed without errors.\n");
  }
  auto* pane = dialog.Item<QTextEdit>(app::kIdStatusPane);
  EXPECT_TRUE(pane->verticalScrollBar()->isVisible());
  EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect())) << "the last line in view";
  QDir().mkpath(UM2400_SCREENSHOTS);
  const QString name =
      QStringLiteral(UM2400_SCREENSHOTS "/main-window-%1x.png").arg(scale);
  EXPECT_TRUE(dialog.grab().save(name));
}

}  // namespace
