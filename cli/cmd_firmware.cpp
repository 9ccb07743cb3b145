#include <cctype>
#include <ostream>

#include "card/transfer_command.h"
#include "cli/cli_context.h"

namespace cli {

namespace {

constexpr const char* kFirmwareUsage =
    "um2400-cli [--card IMAGE]... [--yes|--no] firmware DRIVE IMAGEFILE";

}  // namespace

// firmware DRIVE IMAGEFILE: the Transfer command on the card in DRIVE, with
// IMAGEFILE as the file dialog's answer.
int CmdFirmware(Context& ctx, const Args& args) {
  if (args.size() != 2)
    return UsageError(ctx, "firmware needs a drive and an image file", kFirmwareUsage);
  const std::string& drive = args[0];
  const std::string& image = args[1];
  if (!IsDriveArgument(drive)) {
    return UsageError(ctx, "'" + drive + "' is not a drive such as Z:", kFirmwareUsage);
  }
  if (!IsCardDrive(ctx, drive)) return kExitFailed;
  ctx.ui.QueueAnswer(image);
  card::TransferCommand(ctx.services, ctx.status, drive);
  return ctx.status.LastLine() == "Transfer of " + image + " performed without errors."
             ? kExitOk
             : kExitFailed;
}

}  // namespace cli
