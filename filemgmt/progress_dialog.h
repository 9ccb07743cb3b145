#pragma once
// Progress of a long scan or copy batch: nothing at first; once the work has
// run for longer than the delay, a progress window with the count and a
// Cancel button, kept up to date while the work goes on.

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "filemgmt/file_list.h"

class QProgressDialog;
class QWidget;

namespace filemgmt {

class ProgressDialog : public Progress {
 public:
  static constexpr int kDefaultDelayMs = 1000;

  // label holds %1 for the count done and, when the total is known, %2 for it.
  ProgressDialog(QWidget* owner, QString label, int delayMs = kDefaultDelayMs);
  ~ProgressDialog() override;

  bool Step(std::size_t done, std::size_t total) override;

  // The window, once shown (null before).
  QProgressDialog* Window() const { return window_.get(); }

 private:
  QWidget* owner_;
  QString label_;
  int delayMs_;
  QElapsedTimer started_;
  QElapsedTimer lastUpdate_;
  std::unique_ptr<QProgressDialog> window_;
};

}  // namespace filemgmt
