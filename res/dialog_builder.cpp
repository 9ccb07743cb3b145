#include "res/dialog_builder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeView>
#include <cmath>

#include "res/app_icon.h"
#include "res/group_box.h"

namespace res {

QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

int DialogUnits::ToX(int units) const { return static_cast<int>(std::lround(units * x)); }
int DialogUnits::ToY(int units) const { return static_cast<int>(std::lround(units * y)); }

DialogUnits DialogUnitsFor(const QFont& font) {
  const QFontMetrics fm(font);
  static const QString kAlphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const double avgWidth = fm.horizontalAdvance(kAlphabet) / 52.0;
  return {avgWidth / 4.0, fm.height() / 8.0};
}

QFont DialogFont(int pointSize) {
  QFont font = QApplication::font();
  // The templates were drawn for an 8 point font; keep the proportions but
  // never go below what reads well on this system.
  font.setPointSizeF(std::max<double>(pointSize + 1, font.pointSizeF()));
  return font;
}

namespace {

// What a desktop's title bar and top panel take from the screen's height at
// the least, in logical pixels.
constexpr int kWindowDecoration = 40;
constexpr double kSmallestPointSize = 6.0;
constexpr double kPointSizeStep = 0.5;
// Group boxes this close side by side share their edge line.
constexpr int kGroupBoxJoinUnits = 3;

// A dialog that the screen cannot hold (a 1080-line screen at 2x scale has
// 540 lines) gets a smaller font, so that it fits; its layout keeps its
// proportions, as every size follows the font.
QFont FitFontToScreen(QFont font, const DialogTemplate& t) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || font.pointSizeF() <= 0) return font;
  const QSize room = screen->availableGeometry().size() - QSize(0, kWindowDecoration);
  while (font.pointSizeF() - kPointSizeStep >= kSmallestPointSize) {
    const DialogUnits du = DialogUnitsFor(font);
    if (du.ToX(t.cx) <= room.width() && du.ToY(t.cy) <= room.height()) break;
    font.setPointSizeF(font.pointSizeF() - kPointSizeStep);
  }
  return font;
}

// A static text marks its mnemonic with '&' and shows "&&" as one '&'; a
// label without a buddy would show both literally.
QString StaticText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

QWidget* MakeControl(QWidget& parent, const ControlTemplate& c) {
  const QString text = QString::fromUtf8(c.text);
  switch (c.kind) {
    case ControlKind::GroupBox: return new TemplateGroupBox(text, &parent);
    case ControlKind::Static: {
      auto* label = new QLabel(StaticText(text), &parent);
      label->setTextFormat(Qt::PlainText);
      if (c.style & kCentered) label->setAlignment(Qt::AlignCenter);
      else if (c.style & kRightAligned) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      else label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      return label;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(&parent);
      label->setPixmap(AppIcon().pixmap(32, 32));
      return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* button = new QPushButton(text, &parent);
      button->setAutoDefault(false);
      if (c.kind == ControlKind::DefPushButton) button->setDefault(true);
      return button;
    }
    case ControlKind::CheckBox: return new QCheckBox(text, &parent);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, &parent);
      edit->setReadOnly(c.style & kReadOnly);
      if (c.style & kCentered) edit->setAlignment(Qt::AlignCenter);
      return edit;
    }
    case ControlKind::DropList: {
      auto* combo = new QComboBox(&parent);
      combo->setEditable(false);
      combo->setMaxVisibleItems(12);
      return combo;
    }
    case ControlKind::ListBox: return new QListWidget(&parent);
    case ControlKind::ListView: {
      auto* view = new QTreeView(&parent);
      view->setRootIsDecorated(false);
      view->setUniformRowHeights(true);
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
      view->setAllColumnsShowFocus(true);
      return view;
    }
    case ControlKind::RichEdit: {
      auto* edit = new QTextEdit(&parent);
      edit->setReadOnly(c.style & kReadOnly);
      edit->setUndoRedoEnabled(false);
      edit->setAcceptRichText(true);
      if (c.style & kNoScrollBars) {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      }
      if (!(c.style & kBorder)) edit->setFrameShape(QFrame::NoFrame);
      return edit;
    }
  }
  return nullptr;
}

}  // namespace

DialogUnits BuildDialog(QWidget& dialog, const DialogTemplate& t) {
  dialog.setFont(FitFontToScreen(DialogFont(t.pointSize), t));
  const DialogUnits du = DialogUnitsFor(dialog.font());
  dialog.setWindowTitle(QString::fromUtf8(t.caption));
  dialog.setFixedSize(du.ToX(t.cx), du.ToY(t.cy));
  for (const auto& c : t.controls) {
    QWidget* w = MakeControl(dialog, c);
    if (!w) continue;
    if (c.id != kNoId) w->setObjectName(ControlName(c.id));
    int height = du.ToY(c.cy);
    if (c.kind == ControlKind::DropList) {
      // A drop-down list's template height is its open height; closed it is
      // as high as the font needs.
      height = w->sizeHint().height();
    }
    w->setGeometry(du.ToX(c.x), du.ToY(c.y), du.ToX(c.cx), height);
    if (c.style & kDisabled) w->setEnabled(false);
    if (c.style & kHidden) w->setVisible(false);
    if (c.kind == ControlKind::GroupBox) w->lower();
  }
  JoinAdjacentGroupBoxes(dialog, du.ToX(kGroupBoxJoinUnits));
  return du;
}

}  // namespace res
