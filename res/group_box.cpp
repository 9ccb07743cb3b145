#include "res/group_box.h"

#include <QPainter>
#include <QStyle>

namespace res {

int TemplateGroupBox::FrameTop() const { return fontMetrics().height() / 2; }

void TemplateGroupBox::paintEvent(QPaintEvent* /*event*/) {
  // Drawn here rather than by the style: styles such as Fusion put the title
  // above the frame and start the frame a text line below the box's top.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor window = palette().color(QPalette::Window);
  painter.setPen(QPen(window.darker(isEnabled() ? 140 : 120), 1));
  painter.setBrush(Qt::NoBrush);
  const QRectF frame = QRectF(rect()).adjusted(0.5, FrameTop() + 0.5, -0.5, -0.5);
  painter.drawRoundedRect(frame, 2, 2);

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

void JoinAdjacentGroupBoxes(const QWidget& dialog, int tolerance) {
  const auto boxes = dialog.findChildren<TemplateGroupBox*>(Qt::FindDirectChildrenOnly);
  for (TemplateGroupBox* left : boxes) {
    for (TemplateGroupBox* right : boxes) {
      QRect r = right->geometry();
      const QRect l = left->geometry();
      const int overlap = l.right() - r.left();
      const bool sideBySide = r.top() < l.bottom() && l.top() < r.bottom();
      if (left == right || !sideBySide || overlap == 0 || overlap < -tolerance ||
          overlap > tolerance) {
        continue;
      }
      // The right box's left edge on the left box's right edge: one line.
      r.setLeft(l.right());
      right->setGeometry(r);
    }
  }
}

}  // namespace res
