// playlist show FILE: the names of a play list file, one a line, in play order.
// playlist new FILE NAME...: writes a play list of those recordings' names.
// playlist put DRIVE FILE: the "Transfer list" command.
#include <sys/stat.h>

#include <ostream>

#include "cli/cli_context.h"
#include "platform/text.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_transfer.h"
#include "profile/profile_collection.h"

namespace cli {

namespace {

constexpr const char* kShowUsage = "um2400-cli playlist show FILE";
constexpr const char* kNewUsage = "um2400-cli [--yes|--no] playlist new FILE [NAME]...";
constexpr const char* kPutUsage = "um2400-cli [--card IMAGE]... playlist put DRIVE FILE [--yes|--no]";
constexpr const char* kUsage =
    "um2400-cli playlist show FILE\n"
    "       um2400-cli [--yes|--no] playlist new FILE [NAME]...\n"
    "       um2400-cli [--card IMAGE]... playlist put DRIVE FILE [--yes|--no]";

void Say(Context& ctx, const std::string& message) {
  ctx.ui.MessageBox(message, platform::MessageButtons::Ok, platform::MessageIcon::Auto);
}

bool AskYes(Context& ctx, const std::string& question) {
  return ctx.ui.MessageBox(question, platform::MessageButtons::YesNoDefaultNo,
                           platform::MessageIcon::Auto) == platform::kIdYes;
}

int Show(Context& ctx, const Args& args) {
  if (args.size() != 1) return UsageError(ctx, "playlist show takes one file", kShowUsage);
  playlist::PlayListDocument document;
  const std::string message = playlist::LoadPlayList(document, args[0]);
  if (!message.empty()) {
    Say(ctx, message);
    return kExitFailed;
  }
  // The editor would open a file it cannot read as a new list; here there
  // is nothing to show, so say why.
  if (document.newFile) {
    Say(ctx, profile::CanNotReadMessage(args[0]));
    return kExitFailed;
  }
  for (const auto& name : document.names) ctx.out << platform::OneLineText(name) << '\n';
  return kExitOk;
}

int New(Context& ctx, const Args& args) {
  if (args.empty()) return UsageError(ctx, "playlist new needs a file", kNewUsage);
  const std::string& path = args[0];
  // Recordings may be given with their folders, as the editor's Add dialog
  // gives them; the list keeps the bare names.
  std::vector<std::string> names;
  for (auto it = args.begin() + 1; it != args.end(); ++it) {
    const std::string name = playlist::BareFileName(*it);
    if (!playlist::NameFits(name)) {
      Say(ctx, playlist::NameTooLongMessage(name) + "\nNothing was written.");
      return kExitFailed;
    }
    names.push_back(name);
  }
  if (names.size() > static_cast<std::size_t>(playlist::kMaxEntries)) {
    Say(ctx, "A play list holds at most " + std::to_string(playlist::kMaxEntries) +
                 " entries.\nNothing was written.");
    return kExitFailed;
  }
  if (names.size() > static_cast<std::size_t>(playlist::kMaxReadableRecords) &&
      !AskYes(ctx, playlist::TooLongListQuestion(names.size()))) {
    return kExitFailed;
  }
  // An existing file is replaced only when the user says so; a file that
  // appears meanwhile is kept.
  auto mode = platform::SafeFileWriter::Mode::NoReplace;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!AskYes(ctx, path + " already exists.\nDo you want to replace it?")) return kExitFailed;
    mode = platform::SafeFileWriter::Mode::Replace;
  }
  const std::string message = playlist::WritePlayListFile(path, names, mode);
  if (!message.empty()) {
    Say(ctx, message);
    return kExitFailed;
  }
  return kExitOk;
}

int Put(Context& ctx, const Args& args) {
  if (args.size() != 2) return UsageError(ctx, "playlist put takes a drive and a file", kPutUsage);
  if (!IsDriveArgument(args[0])) {
    return UsageError(ctx, "'" + args[0] + "' is not a drive such as Z:", kPutUsage);
  }
  if (!IsCardDrive(ctx, args[0])) return kExitFailed;
  ctx.ui.QueueAnswer(args[1]);
  const auto result = playlist::TransferPlayList(ctx.services, args[0]);
  return result == playlist::TransferResult::Copied ? kExitOk : kExitFailed;
}

}  // namespace

int CmdPlaylist(Context& ctx, const Args& args) {
  if (args.empty()) return UsageError(ctx, "playlist needs show, new or put", kUsage);
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "show") return Show(ctx, rest);
  if (args[0] == "new") return New(ctx, rest);
  if (args[0] == "put") return Put(ctx, rest);
  return UsageError(ctx, "unknown playlist command '" + args[0] + "'", kUsage);
}

}  // namespace cli
