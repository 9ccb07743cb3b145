/*
 * Helpers shared by the CLI commands: a status sink that echoes text to stdout while remembering
 * the last line, the usage-error printer, and checks on drive arguments.
 */
#include "cli/cli_context.h"

#include <cctype>
#include <ostream>

#include "platform/drives.h"
#include "platform/text.h"

namespace cli {

void StdoutStatus::Append(const std::string& text) {
  out_ << platform::EscapeControls(text, /*keepLineBreaks=*/true) << std::flush;
  pending_ += text;
  // For example, Append("a\nb\n") leaves lastLine_ "b" and pending_ empty, and a later Append("c")
  // makes lastLine_ "c", since an unfinished line also counts.
  std::size_t newline;
  while ((newline = pending_.find('\n')) != std::string::npos) {
    lastLine_ = pending_.substr(0, newline);
    pending_.erase(0, newline + 1);
  }
  if (!pending_.empty()) lastLine_ = pending_;
}

int UsageError(Context& ctx, const std::string& message, const char* usage) {
  ctx.err << "um2400-cli: " << platform::EscapeControls(message) << "\nusage: " << usage << '\n';
  return kExitUsage;
}

bool IsDriveArgument(const std::string& drive) {
  // "Z:" and "Z:\" are accepted; "Z:/", "ZZ:" and "1:" are rejected.
  return (drive.size() == 2 || (drive.size() == 3 && drive[2] == '\\')) &&
         std::isalpha(static_cast<unsigned char>(drive[0])) && drive[1] == ':';
}

bool IsCardDrive(Context& ctx, const std::string& drive) {
  if (ctx.services.drives.Find(drive)) return true;
  // Only the designator is printed, so "Q:\" is reported as "Q:".
  ctx.err << drive.substr(0, 2) << " is not a card drive; `um2400-cli drives` lists them\n";
  return false;
}

}  // namespace cli
