#include <ostream>

#include "cli/cli_context.h"

namespace cli {

int CmdProfiles(Context& ctx, const Args&) {
  ctx.err << "um2400-cli: profiles is not available yet\n";
  return kExitFailed;
}

}  // namespace cli
