#include <ostream>

#include "cli/cli_context.h"

namespace cli {

int CmdInfo(Context& ctx, const Args&) {
  ctx.err << "um2400-cli: info is not available yet\n";
  return kExitFailed;
}

}  // namespace cli
