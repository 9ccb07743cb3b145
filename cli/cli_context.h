#pragma once
// What a CLI command works with: the platform services (with console UI
// services whose file dialogs are answered from the arguments), a status sink
// that prints to stdout, and the output streams.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/console_ui.h"
#include "platform/services.h"
#include "platform/status_sink.h"

namespace cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Status-pane lines go to stdout, unchanged.
class StdoutStatus : public platform::StatusSink {
 public:
  explicit StdoutStatus(std::ostream& out) : out_(out) {}
  void Append(const std::string& text) override;
  void Clear() override {}
  // The text of the last line that was appended, without its line break.
  const std::string& LastLine() const { return lastLine_; }

 private:
  std::ostream& out_;
  std::string pending_;
  std::string lastLine_;
};

struct Context {
  platform::Services& services;
  platform::ConsoleUi& ui;
  StdoutStatus& status;
  std::ostream& out;
  std::ostream& err;
};

using Args = std::vector<std::string>;

// Prints "um2400-cli: message" and the command's usage to err; returns kExitUsage.
int UsageError(Context& ctx, const std::string& message, const char* usage);

// A drive designator such as "Z:" (a root path "Z:\" is taken as well).
bool IsDriveArgument(const std::string& drive);
// True when the drive names a card drive of the drive table; otherwise says
// so on err ("Q: is not a card drive; ...") and returns false.
bool IsCardDrive(Context& ctx, const std::string& drive);

// Every command: the arguments after the command word.
int CmdDrives(Context& ctx, const Args& args);
int CmdFirmware(Context& ctx, const Args& args);
int CmdInfo(Context& ctx, const Args& args);
int CmdClean(Context& ctx, const Args& args);
int CmdProfiles(Context& ctx, const Args& args);
int CmdPlaylist(Context& ctx, const Args& args);
int CmdFormat(Context& ctx, const Args& args);
int CmdMount(Context& ctx, const Args& args);
int CmdFiles(Context& ctx, const Args& args);

}  // namespace cli
