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
  FixtureDrives drives({{'E', platform::kDriveRemovable, platform::VolumeLabel{"REC", "FAT32"}}});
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

  // Enough lines to need the scroll bar.
  for (int i = 0; i < 40; ++i) dialog.Pane().Append("Line " + std::to_string(i) + "\n");
  QDir().mkpath(UM2400_SCREENSHOTS);
  const QString name =
      QStringLiteral(UM2400_SCREENSHOTS "/main-window-%1x.png").arg(scale);
  EXPECT_TRUE(dialog.grab().save(name));
}

}  // namespace
