#include "res/group_box.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace res {

int TemplateGroupBox::FrameTop() const { return fontMetrics().height() / 2; }

void TemplateGroupBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.rect = rect().adjusted(0, FrameTop(), 0, 0);
  frame.lineWidth = 1;
  frame.midLineWidth = 0;
  style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);

  if (title().isEmpty()) return;
  // The title interrupts the frame line, a character's width from the left.
  const QFontMetrics fm = fontMetrics();
  const int gap = fm.averageCharWidth() / 2;
  const int left = fm.averageCharWidth();
  const QRect textRect(left, 0, fm.horizontalAdvance(title()) + 2 * gap, fm.height());
  painter.fillRect(textRect, palette().brush(backgroundRole()));
  style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                        isEnabled(), title(), QPalette::WindowText);
}

}  // namespace res
