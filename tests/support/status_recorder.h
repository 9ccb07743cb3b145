#pragma once
// A status pane for tests: keeps every appended text.

#include <string>
#include <vector>

#include "platform/status_sink.h"

namespace testing_support {

class StatusRecorder : public platform::StatusSink {
 public:
  void Append(const std::string& text) override {
    appends.push_back(text);
    all += text;
  }
  void Clear() override {
    all.clear();
    ++clears;
  }

  std::vector<std::string> appends;  // each Append, in order
  std::string all;                   // the pane's text
  int clears = 0;
};

}  // namespace testing_support
