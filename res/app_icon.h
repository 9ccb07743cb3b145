#pragma once
// Icon 128: the application icon, a small recorder with a sound wave.

#include <QIcon>
#include <QImage>

namespace res {

QIcon AppIcon();
// The icon drawn at size × size pixels; the installed PNG icons are these.
QImage AppIconImage(int size);

}  // namespace res
