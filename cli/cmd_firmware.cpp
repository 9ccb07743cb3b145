#include <ostream>

#include "cli/cli_context.h"

namespace cli {

int CmdFirmware(Context& ctx, const Args&) {
  ctx.err << "um2400-cli: firmware is not available yet\n";
  return kExitFailed;
}

}  // namespace cli
