#pragma once
// Makes Qt widgets from a dialog template. Dialog units become pixels through
// the dialog font's metrics (x: average character width / 4, y: height / 8).
// Each widget is named after its control id, so that dialog classes and tests
// find a control by id.

#include <QString>
#include <QWidget>

#include "res/dialog_template.h"

namespace res {

// Object name of the widget of a control id ("id1000").
QString ControlName(int id);

struct DialogUnits {
  double x = 1.5;  // pixels per horizontal dialog unit
  double y = 2.0;  // pixels per vertical dialog unit
  int ToX(int units) const;
  int ToY(int units) const;
};

DialogUnits DialogUnitsFor(const QFont& font);

// The font that stands in for the templates' "MS Shell Dlg" 8 point.
QFont DialogFont(int pointSize);

// Creates the template's controls as children of dialog, sets its caption
// and fixed client size. Returns the units used.
DialogUnits BuildDialog(QWidget& dialog, const DialogTemplate& t);

// The widget of a control id, or null.
template <class Widget>
Widget* FindControl(const QWidget& dialog, int id) {
  return dialog.findChild<Widget*>(ControlName(id));
}

}  // namespace res
