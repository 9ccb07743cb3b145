#pragma once
// Icon 128: the application icon, a small recorder with a sound wave.

#include <QIcon>

namespace res {

QIcon AppIcon();

}  // namespace res
