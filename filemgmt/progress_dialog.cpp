/*
 * Step returns true without showing anything until delayMs_ has passed since construction, then
 * builds an application-modal window once, shown as busy when the total is zero. Later calls
 * update the label and bar at most every 50 ms and process events so Cancel can be pressed; every
 * call returns false once Cancel has been pressed.
 */
#include "filemgmt/progress_dialog.h"

#include <QApplication>
#include <QProgressDialog>

namespace filemgmt {

namespace {
constexpr int kUpdateEveryMs = 50;
}  // namespace

ProgressDialog::ProgressDialog(QWidget* owner, QString label, int delayMs)
    : owner_(owner), label_(std::move(label)), delayMs_(delayMs) {
  started_.start();
}

ProgressDialog::~ProgressDialog() = default;

bool ProgressDialog::Step(std::size_t done, std::size_t total) {
  if (!window_) {
    if (started_.elapsed() < delayMs_) return true;
    window_ = std::make_unique<QProgressDialog>(owner_);
    window_->setWindowTitle(QApplication::applicationName());
    window_->setWindowModality(Qt::ApplicationModal);
    window_->setMinimumDuration(0);
    window_->setAutoReset(false);
    window_->setAutoClose(false);
    window_->setRange(0, total > 0 ? static_cast<int>(total) : 0);  // 0..0: busy
    window_->show();
  } else if (lastUpdate_.isValid() && lastUpdate_.elapsed() < kUpdateEveryMs) {
    return !window_->wasCanceled();
  }
  lastUpdate_.start();
  QString text = label_.arg(done);
  // %2 is filled only if the label still holds it after %1.
  if (text.contains(QLatin1String("%2"))) text = text.arg(total);
  window_->setLabelText(text);
  if (total > 0) window_->setValue(static_cast<int>(done));
  QApplication::processEvents();
  return !window_->wasCanceled();
}

}  // namespace filemgmt
