#pragma once
// The main dialog's status pane as the card engine's status sink: a read-only
// rich-text log that keeps its last line in view and repaints at each line.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include "platform/status_sink.h"

class QTextEdit;

namespace app {

class StatusPane : public platform::StatusSink {
 public:
  explicit StatusPane(QTextEdit* edit) : edit_(edit) {}
  void Append(const std::string& text) override;
  void Clear() override;
  void DeleteSelection() override;
  // A long step shows a progress box over the window once it has run for a
  // moment; the window keeps painting meanwhile (user input waits).
  void Progress(const std::string& stage, std::uint64_t done, std::uint64_t total) override;
  void EndProgress() override;
  // The progress box while it shows (for tests and pictures).
  QProgressDialog* ProgressBox() const { return box_; }

 private:
  QTextEdit* edit_;
  QElapsedTimer running_;  // since the first progress report of the command
  QElapsedTimer shown_;    // since the last update of the box
  QPointer<QProgressDialog> box_;
};

}  // namespace app
