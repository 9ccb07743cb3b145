#include <ostream>

#include "app/card_discovery.h"
#include "cli/cli_context.h"
#include "platform/drives.h"

namespace cli {

// drives: the card list, one entry per line, as the main dialog lists it.
int CmdDrives(Context& ctx, const Args& args) {
  if (!args.empty()) return UsageError(ctx, "drives takes no arguments", "um2400-cli drives");
  const auto entries = app::CardListEntries(ctx.services.drives);
  for (const auto& entry : entries) ctx.out << entry << '\n';
  if (entries.empty()) {
    ctx.err << "No card found: insert a card, or attach a card image with --card IMAGE\n";
  }
  return kExitOk;
}

}  // namespace cli
