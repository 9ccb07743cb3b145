#include <ostream>

#include "app/card_discovery.h"
#include "card/card_volume.h"
#include "card/format_command.h"
#include "cli/cli_context.h"

namespace cli {

namespace {

constexpr const char* kFormatUsage = "um2400-cli [--card IMAGE]... format DRIVE [--yes|--no]";
constexpr const char* kMountUsage = "um2400-cli [--card IMAGE]... mount DRIVE";

// The card list's entry of a drive ("Z:\ LABEL FAT32"), which the Format
// question shows; the drive itself when the list has no entry for it.
std::string CardListTextOf(Context& ctx, const std::string& drive) {
  const std::string designator = drive.substr(0, 2);
  for (const auto& entry : app::CardListEntries(ctx.services.drives)) {
    if (entry.compare(0, 2, designator) == 0) return entry;
  }
  return designator;
}

}  // namespace

// format DRIVE: the Format command on the card in DRIVE; its question is
// answered by --yes or --no, else on the terminal, else No.
int CmdFormat(Context& ctx, const Args& args) {
  if (args.size() != 1) return UsageError(ctx, "format needs a drive", kFormatUsage);
  const std::string& drive = args[0];
  if (!IsDriveArgument(drive)) {
    return UsageError(ctx, "'" + drive + "' is not a drive such as Z:", kFormatUsage);
  }
  const bool done = card::FormatCommand(ctx.services, ctx.status, CardListTextOf(ctx, drive));
  return done && ctx.status.LastLine() ==
                     "Preparing " + drive.substr(0, 2) + " performed without errors."
             ? kExitOk
             : kExitFailed;
}

// mount DRIVE: what every card command does first, alone: opens and locks
// the card's volume and mounts it (boot record, FSInfo with the free-cluster
// recount when the FSInfo keeps no count, label, the first FAT sector). It
// writes only the FSInfo sector, and only after a recount.
int CmdMount(Context& ctx, const Args& args) {
  if (args.size() != 1) return UsageError(ctx, "mount needs a drive", kMountUsage);
  const std::string& drive = args[0];
  if (!IsDriveArgument(drive)) {
    return UsageError(ctx, "'" + drive + "' is not a drive such as Z:", kMountUsage);
  }
  card::CardVolume volume(ctx.services.volumes, drive.substr(0, 2), ctx.status);
  if (!volume.open_volume()) return kExitFailed;
  const int mounted = volume.fat_mount();
  const int closed = volume.close_volume();
  if (closed != 0) {
    volume.status_printf("Close device hDiskW failed: %08x\n", static_cast<unsigned>(closed));
  }
  return mounted >= 0 && closed == 0 ? kExitOk : kExitFailed;
}

}  // namespace cli
