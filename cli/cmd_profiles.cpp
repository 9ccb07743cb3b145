// profiles show FILE: the profiles of a collection or single profile file, as
// the collection dialog lists them and the editor shows them.
// profiles put DRIVE FILE: the "Transfer file" command.
// profiles get DRIVE FILE: copies the card's PROFILE.INI to a file, so that
// scripts can look at what the recorder will read.
#include <cctype>
#include <ostream>

#include "cli/cli_context.h"
#include "platform/files.h"
#include "platform/text.h"
#include "profile/profile_collection.h"
#include "profile/profile_settings.h"
#include "profile/profile_transfer.h"

namespace cli {

namespace {

constexpr const char* kShowUsage = "um2400-cli profiles show FILE";
constexpr const char* kPutUsage = "um2400-cli [--card IMAGE]... profiles put DRIVE FILE [--yes|--no]";
constexpr const char* kGetUsage = "um2400-cli [--card IMAGE]... profiles get DRIVE FILE [--yes|--no]";
constexpr const char* kUsage =
    "um2400-cli profiles show FILE\n"
    "       um2400-cli [--card IMAGE]... profiles put DRIVE FILE [--yes|--no]\n"
    "       um2400-cli [--card IMAGE]... profiles get DRIVE FILE [--yes|--no]";

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[text.size() - tail.size() + i]);
    if (std::tolower(a) != static_cast<unsigned char>(tail[i])) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The profiles that the collection dialog would list for the file, or a
// message when the file cannot be read as a profile file.
std::string ReadListedProfiles(const std::string& path,
                               std::vector<profile::RecordingProfile>& listed) {
  if (EndsWithIgnoringCase(path, ".kvspro")) {
    profile::RecordingProfile p = profile::MakeDefaultProfile();
    std::string message = profile::ReadSingleProfileFile(path, p);
    if (message.empty()) listed.push_back(p);
    return message;
  }
  profile::ProfileCollection collection;
  std::string message = profile::LoadCollection(collection, path);
  if (!message.empty()) return message;
  // The dialog would open a file it cannot read as a new collection; here
  // there is nothing to show, so say why.
  if (collection.path.empty()) return profile::CanNotReadMessage(path);
  profile::PackNamedProfiles(collection);
  listed.assign(collection.profiles.begin(), collection.profiles.begin() + collection.count);
  return {};
}

void ShowProfile(std::ostream& out, int index, const profile::RecordingProfile& p) {
  out << "Profile " << index << ": " << platform::OneLineText(profile::ProfileName(p)) << '\n';
  for (const auto& info : profile::Settings()) {
    const auto text = profile::ChoiceTextOf(info.setting, p);
    out << "  " << Trimmed(info.label) << ": " << (text ? Trimmed(*text) : "(none)") << '\n';
  }
  const std::string problem = profile::ValidateProfile(p);
  if (!problem.empty()) out << "  Not valid: " << problem << '\n';
}

int Show(Context& ctx, const Args& args) {
  if (args.size() != 1) return UsageError(ctx, "profiles show takes one file", kShowUsage);
  std::vector<profile::RecordingProfile> listed;
  const std::string message = ReadListedProfiles(args[0], listed);
  if (!message.empty()) {
    ctx.ui.MessageBox(message, platform::MessageButtons::Ok, platform::MessageIcon::Auto);
    return kExitFailed;
  }
  if (listed.empty()) ctx.out << "(no profiles)\n";
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (i > 0) ctx.out << '\n';
    ShowProfile(ctx.out, static_cast<int>(i), listed[i]);
  }
  return kExitOk;
}

int Put(Context& ctx, const Args& args) {
  if (args.size() != 2) return UsageError(ctx, "profiles put takes a drive and a file", kPutUsage);
  if (!IsDriveArgument(args[0])) {
    return UsageError(ctx, "'" + args[0] + "' is not a drive such as Z:", kPutUsage);
  }
  if (!IsCardDrive(ctx, args[0])) return kExitFailed;
  ctx.ui.QueueAnswer(args[1]);
  const auto result = profile::TransferProfileFile(ctx.services, args[0]);
  return result == profile::TransferResult::Copied ? kExitOk : kExitFailed;
}

int Get(Context& ctx, const Args& args) {
  if (args.size() != 2) return UsageError(ctx, "profiles get takes a drive and a file", kGetUsage);
  if (!IsDriveArgument(args[0])) {
    return UsageError(ctx, "'" + args[0] + "' is not a drive such as Z:", kGetUsage);
  }
  if (!IsCardDrive(ctx, args[0])) return kExitFailed;
  const std::string source = args[0].substr(0, 2) + profile::kCardProfileFile;
  const std::string& target = args[1];
  platform::Files& files = ctx.services.files;
  const auto showProblem = [&] {
    if (files.LastProblem().empty()) return false;
    ctx.ui.MessageBox(files.LastProblem(), platform::MessageButtons::Ok,
                      platform::MessageIcon::Auto);
    return true;
  };
  if (!files.Exists(source)) {
    if (!showProblem()) {
      ctx.ui.MessageBox("There is no PROFILE.INI on the memory card.",
                        platform::MessageButtons::Ok, platform::MessageIcon::Auto);
    }
    return kExitFailed;
  }
  if (files.Exists(target) &&
      ctx.ui.MessageBox(target + " already exists.\nDo you want to replace it?",
                        platform::MessageButtons::YesNo,
                        platform::MessageIcon::Auto) != platform::kIdYes) {
    return kExitFailed;
  }
  // The file is replaced only once the card's PROFILE.INI has been read
  // whole and written beside it; a failure leaves it as it was.
  if (!files.Copy(source, target, /*failIfExists=*/false)) {
    showProblem();
    ctx.ui.MessageBox(profile::kCopyFailed, platform::MessageButtons::Ok,
                      platform::MessageIcon::Auto);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int CmdProfiles(Context& ctx, const Args& args) {
  if (args.empty()) return UsageError(ctx, "profiles needs show, put or get", kUsage);
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "show") return Show(ctx, rest);
  if (args[0] == "put") return Put(ctx, rest);
  if (args[0] == "get") return Get(ctx, rest);
  return UsageError(ctx, "unknown profiles command '" + args[0] + "'", kUsage);
}

}  // namespace cli
