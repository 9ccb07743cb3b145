/*
 * Implements the modal steps of the template dialog. BeginModal resets the state and lets
 * OnInitDialog fill or end the dialog. ExecModal enters the Qt event loop only if that did not
 * already end it. EndDialog records the result before closing, so ModalResult and IsEnded hold
 * even when exec never ran.
 */
#include "res/template_dialog.h"

#include <QAbstractButton>

#include "res/app_icon.h"

namespace res {

TemplateDialog::TemplateDialog(int templateId, QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowIcon(AppIcon());
  // An unknown template id leaves the dialog without controls and with the default units.
  if (const DialogTemplate* t = GetDialogTemplate(templateId)) units_ = BuildDialog(*this, *t);
}

bool TemplateDialog::BeginModal() {
  ended_ = false;
  result_ = platform::kIdCancel;
  OnInitDialog();
  return !ended_;
}

int TemplateDialog::ExecModal() {
  // A dialog ended during OnInitDialog is never shown, and its recorded result is returned as is.
  if (ended_) return result_;
  exec();
  return result_;
}

void TemplateDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
  done(result);
}

void TemplateDialog::OnCommand(int id, std::function<void()> handler) {
  if (auto* button = Item<QAbstractButton>(id)) {
    connect(button, &QAbstractButton::clicked, this, [handler = std::move(handler)] { handler(); });
  }
}

}  // namespace res
