#pragma once
// A group box drawn the way the dialog templates were laid out for: the
// title sits on the frame line (the frame's top edge runs through the middle
// of the title text, which starts at the box's top), so that controls placed
// just below the box's top, such as a small button beside the title, sit
// inside the frame and not across it.

#include <QGroupBox>

namespace res {

class TemplateGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TemplateGroupBox(const QString& title, QWidget* parent = nullptr)
      : QGroupBox(title, parent) {}

  // Where the frame's top edge runs, in the box's coordinates.
  int FrameTop() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Side-by-side boxes whose edges lie within tolerance pixels of each other
// (the templates let them overlap by a unit or two) share one edge line
// instead of drawing two lines close together.
void JoinAdjacentGroupBoxes(const QWidget& dialog, int tolerance);

}  // namespace res
