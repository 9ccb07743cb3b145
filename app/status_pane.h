#pragma once
// The main dialog's status pane as the card engine's status sink: a read-only
// rich-text log that keeps its last line in view and repaints at each line.

#include "platform/status_sink.h"

class QTextEdit;

namespace app {

class StatusPane : public platform::StatusSink {
 public:
  explicit StatusPane(QTextEdit* edit) : edit_(edit) {}
  void Append(const std::string& text) override;
  void Clear() override;
  void DeleteSelection() override;

 private:
  QTextEdit* edit_;
};

}  // namespace app
