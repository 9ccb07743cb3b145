#pragma once
// Base of every dialog made from a template: builds the controls, runs modally
// through the UI services, and routes Escape and the close box to OnCancel.

#include <QDialog>
#include <functional>

#include "platform/ui_services.h"
#include "res/dialog_builder.h"

class QAbstractButton;

namespace res {

class TemplateDialog : public QDialog, public platform::ModalDialog {
  Q_OBJECT

 public:
  explicit TemplateDialog(int templateId, QWidget* parent = nullptr);

  bool BeginModal() override;
  int ExecModal() override;
  bool IsEnded() const override { return ended_; }
  void EndDialog(int result) override;
  int ModalResult() const override { return result_; }

  template <class Widget>
  Widget* Item(int id) const {
    return FindControl<Widget>(*this, id);
  }

  const DialogUnits& Units() const { return units_; }

 protected:
  // Fills the controls before the dialog is first shown; may end the dialog.
  virtual void OnInitDialog() {}
  virtual void OnOK() { EndDialog(platform::kIdOk); }
  virtual void OnCancel() { EndDialog(platform::kIdCancel); }

  // Runs handler when the button with that id is clicked.
  void OnCommand(int id, std::function<void()> handler);

  void reject() override { OnCancel(); }
  void accept() override { OnOK(); }

 private:
  DialogUnits units_;
  bool ended_ = false;
  int result_ = platform::kIdCancel;
};

}  // namespace res
