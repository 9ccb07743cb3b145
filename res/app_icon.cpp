#include "res/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace res {

// The drawing is in a 64 × 64 grid, as the scalable icon (packaging/) is.
// Drawn on an image, so that it needs no window system (the build renders
// the installed PNG icons with it).
QImage AppIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);

  // The recorder's body.
  p.setPen(QPen(QColor(0x1f, 0x2d, 0x3d), 2));
  p.setBrush(QColor(0x3c, 0x5a, 0x78));
  p.drawRoundedRect(QRectF(8, 4, 48, 56), 8, 8);
  // Its display with a sound wave.
  p.setBrush(QColor(0xd8, 0xf3, 0xe0));
  p.drawRoundedRect(QRectF(14, 10, 36, 24), 3, 3);
  QPainterPath wave;
  for (int i = 0; i <= 64; ++i) {
    const double x = 16 + 32.0 * i / 64;
    const double envelope = std::sin(M_PI * i / 64);
    const double y = 22 - 9 * envelope * std::sin(i * 0.9);
    if (i == 0) wave.moveTo(x, y);
    else wave.lineTo(x, y);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x12, 0x8a, 0x4a), 2));
  p.drawPath(wave);
  // The record button and the microphone grille.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xe0, 0x3c, 0x31));
  p.drawEllipse(QPointF(22, 46), 5, 5);
  p.setBrush(QColor(0xc8, 0xd2, 0xdc));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) p.drawEllipse(QPointF(36 + col * 6, 40 + row * 6), 1.6, 1.6);
  }
  p.end();
  return image;
}

QIcon AppIcon() {
  static const QIcon icon = [] {
    QIcon i;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) i.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return i;
  }();
  return icon;
}

}  // namespace res
