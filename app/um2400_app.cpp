#include "app/um2400_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "app/launch_options.h"
#include "app/main_dialog.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/system.h"
#include "res/app_icon.h"

namespace app {

int CUM2400App::Run(int argc, char** argv) {
  // --help, --version and a missing display are answered before the window
  // system starts (it would abort without a display).
  if (const auto exit = CheckLaunch(std::vector<std::string>(argv, argv + argc),
                                    CurrentDisplayEnvironment(), CliCommand())) {
    std::fputs(exit->out.c_str(), stdout);
    std::fputs(exit->err.c_str(), stderr);
    return exit->status;
  }
  QApplication application(argc, argv);
  // The settings key of the program; nothing is stored under it.
  QApplication::setOrganizationName("Orvanta Kalviron Application");
  QApplication::setApplicationName("um2400");
  QApplication::setApplicationVersion(UM2400_VERSION);
  QApplication::setWindowIcon(res::AppIcon());

  std::vector<std::string> cards;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--card" && i + 1 < args.size()) cards.push_back(args[++i].toLocal8Bit().toStdString());
  }

  platform::QtUiServices ui;
  std::string error;
  auto drives = platform::MakeSystemDriveTable(cards, error);
  if (!error.empty()) ui.MessageBox(error, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  auto volumes = platform::MakeSystemVolumeProvider(*drives);
  auto files = platform::MakeSystemFiles(*drives);
  platform::Services services{ui, *drives, *volumes, *files};

  CUM2400Dlg dialog(services);
  ui.RunModal(dialog);
  return 0;
}

}  // namespace app
