// info FILE [--report OUT]: the recorder metadata of a recording, as the
// data file information dialog shows it, optionally saved as its report.

#include <optional>
#include <ostream>

#include "cli/cli_context.h"
#include "datafile/file_info.h"
#include "platform/text.h"

namespace cli {
namespace {

constexpr const char* kUsage = "um2400-cli info FILE [--report OUT]";

}  // namespace

int CmdInfo(Context& ctx, const Args& args) {
  std::optional<std::string> file;
  std::optional<std::string> report;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--report") {
      if (i + 1 >= args.size()) return UsageError(ctx, "--report needs a file name", kUsage);
      report = args[++i];
    } else if (!file) {
      file = args[i];
    } else {
      return UsageError(ctx, "unexpected argument '" + args[i] + "'", kUsage);
    }
  }
  if (!file) return UsageError(ctx, "info needs a file", kUsage);

  ctx.ui.QueueAnswer(*file);
  const auto path = ctx.ui.OpenFileDialog(datafile::DataFileOpenOptions());
  if (!path) return kExitFailed;
  const auto fields = datafile::LoadFileInfo(ctx.ui, *path);
  if (!fields) return kExitFailed;

  // The report's lines without its empty first and last line.
  const auto lines = datafile::InfoReportLines(*fields);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) ctx.out << platform::EscapeControls(lines[i]) << '\n';

  if (report) {
    ctx.ui.QueueAnswer(*report);
    if (datafile::SaveInfoReport(ctx.ui, *path, *fields) != datafile::Outcome::Done) {
      return kExitFailed;
    }
  }
  return kExitOk;
}

}  // namespace cli
