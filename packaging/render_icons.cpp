// Writes the application icon as PNG files for the hicolor icon theme:
// render_icons DIR SIZE... makes DIR/SIZExSIZE/apps/com.orvanta.um2400.png.

#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "res/app_icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_icons DIR SIZE...\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = dir + QStringLiteral("/com.orvanta.um2400.png");
    if (size <= 0 || !QDir().mkpath(dir) || !res::AppIconImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "render_icons: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
