// clean SOURCE [DEST]: the Clean file command, with its file dialogs
// answered from the arguments. DEST defaults to the name the save dialog
// proposes, in SOURCE's folder; an existing DEST is replaced only on --yes.

#include <ostream>

#include "cli/cli_context.h"
#include "datafile/clean_copy.h"
#include "platform/files.h"

namespace cli {
namespace {

constexpr const char* kUsage = "um2400-cli [--yes] clean SOURCE [DEST]";

}  // namespace

int CmdClean(Context& ctx, const Args& args) {
  if (args.empty()) return UsageError(ctx, "clean needs a source file", kUsage);
  if (args.size() > 2) return UsageError(ctx, "unexpected argument '" + args[2] + "'", kUsage);
  const std::string& source = args[0];
  const std::string destination =
      args.size() == 2
          ? args[1]
          : platform::JoinPath(platform::FolderPart(source), datafile::ProposedCleanName(source));

  ctx.ui.QueueAnswer(source);
  ctx.ui.QueueAnswer(destination);
  return datafile::RunCleanFile(ctx.ui) == datafile::Outcome::Done ? kExitOk : kExitFailed;
}

}  // namespace cli
