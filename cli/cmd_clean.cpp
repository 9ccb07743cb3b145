#include <ostream>

#include "cli/cli_context.h"

namespace cli {

int CmdClean(Context& ctx, const Args&) {
  ctx.err << "um2400-cli: clean is not available yet\n";
  return kExitFailed;
}

}  // namespace cli
