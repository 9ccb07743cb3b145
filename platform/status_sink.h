#pragma once
// Where the card engine's status lines go: the main dialog's status pane in
// the GUI, standard output in the CLI, a recorder in tests.

#include <cstdint>
#include <string>

namespace platform {

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  // Appends text at the end (the text carries its own line breaks) and makes
  // it visible at once.
  virtual void Append(const std::string& text) = 0;
  // Empties the pane.
  virtual void Clear() = 0;
  // Deletes what the user selected in the pane, if anything.
  virtual void DeleteSelection() {}
  // How far a long step has come (done of total units); shown beside the
  // pane while the command runs, never as a line of it.
  virtual void Progress(const std::string& stage, std::uint64_t done, std::uint64_t total) {
    (void)stage, (void)done, (void)total;
  }
  // The command has ended: the progress display goes.
  virtual void EndProgress() {}
};

}  // namespace platform
