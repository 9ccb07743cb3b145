/*
 * Decides, before the window system starts, whether the GUI runs at all. CheckLaunch scans the
 * arguments for --help and --version, skipping the values of --card and -platform. It then asks
 * HasDisplay, which takes the window system from -platform or QT_QPA_PLATFORM and checks the
 * matching display variable. Without a display, the error names the command-line program the way
 * CliCommand found it.
 */
#include "app/launch_options.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace app {

namespace {

constexpr const char* kUsage =
    "usage: um2400 [--card IMAGE]... [Qt options]\n"
    "\n"
    "Opens the window of the UM2400 Utility, the desktop companion of the UM2400\n"
    "recorder: firmware, recording profiles and play lists onto its CF card, and\n"
    "the metadata of its recordings.\n"
    "\n"
    "Options:\n"
    "  --card IMAGE       attach a card image file as a removable drive (repeatable)\n"
    "  -platform NAME     the window system to use (wayland, xcb), as in every Qt program\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
    "\n"
    "The command-line program um2400-cli runs the same commands without a window.\n";

// An unset variable reads as empty, the same as one set to the empty string.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The window system's name without its options ("offscreen:size=..." → "offscreen").
std::string PlatformName(const std::vector<std::string>& args, const DisplayEnvironment& env) {
  std::string name = env.qpaPlatform;
  // The bound i + 1 < size keeps args[i + 1] in range, so a trailing -platform with no value is
  // ignored. The last -platform given overrides the environment.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-platform" || args[i] == "--platform") name = args[i + 1];
  }
  // A list of choices ("wayland;xcb"): the first one decides.
  return name.substr(0, name.find_first_of(":;"));
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment() {
  return {Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("QT_QPA_PLATFORM")};
}

bool HasDisplay(const std::vector<std::string>& args, const DisplayEnvironment& env) {
  const std::string platform = PlatformName(args, env);
  if (platform == "xcb") return !env.display.empty();
  if (platform == "wayland" || platform == "wayland-egl") return !env.waylandDisplay.empty();
  // Another window system chosen on purpose (offscreen, vnc, eglfs...) needs
  // no display of ours.
  if (!platform.empty()) return true;
  // No window system is named, so either display variable is enough for one to be picked.
  return !env.display.empty() || !env.waylandDisplay.empty();
}

std::string CliCommand() {
  std::error_code error;
  // /proc/self/exe gives this program's own path; when it cannot be read, the bare name is
  // returned.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "um2400-cli";
  const auto dir = self.parent_path();
  const auto cli = dir / "um2400-cli";
  std::istringstream path(Env("PATH"));
  std::string entry;
  // A PATH entry naming this program's folder means the bare name reaches the CLI beside it.
  // equivalent compares actual locations, so a symlinked folder also matches.
  while (std::getline(path, entry, ':')) {
    if (!entry.empty() && std::filesystem::equivalent(entry, dir, error)) return "um2400-cli";
  }
  return cli.string();
}

std::optional<LaunchExit> CheckLaunch(const std::vector<std::string>& args,
                                      const DisplayEnvironment& env,
                                      const std::string& cliCommand) {
  // Starts at 1 to skip the program name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--card" || args[i] == "-platform" || args[i] == "--platform") {
      // So "--card --help" takes --help as a card image rather than as a request for help.
      ++i;  // the option's value is no option of ours
    } else if (args[i] == "--help" || args[i] == "-h") {
      return LaunchExit{0, kUsage, ""};
    } else if (args[i] == "--version") {
      return LaunchExit{0, std::string("um2400 ") + UM2400_VERSION + "\n", ""};
    }
  }
  // Help and version are answered before this check, so they work without a display.
  if (!HasDisplay(args, env)) {
    return LaunchExit{1, "",
                      "um2400: no display to open the window on (neither DISPLAY nor "
                      "WAYLAND_DISPLAY is set); without a window, use the command-line "
                      "program: " +
                          cliCommand + " --help\n"};
  }
  return std::nullopt;
}

}  // namespace app
