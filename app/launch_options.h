#pragma once
// What the GUI decides before it starts the window system: --help and
// --version print and end the program, and without a display the program says
// so in one line (and points to the command-line program) instead of letting
// the window system abort.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct LaunchExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// The environment variables that decide where a window can open.
struct DisplayEnvironment {
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string qpaPlatform;     // QT_QPA_PLATFORM
};

DisplayEnvironment CurrentDisplayEnvironment();

// True when the window system named by the arguments (-platform NAME) or the
// environment has somewhere to show a window.
bool HasDisplay(const std::vector<std::string>& args, const DisplayEnvironment& env);

// How to call the command-line program from here: its bare name when it lies
// on the PATH beside this program, else its full path.
std::string CliCommand();

// nullopt: start the window. Otherwise end the program with what it says.
std::optional<LaunchExit> CheckLaunch(const std::vector<std::string>& args,
                                      const DisplayEnvironment& env, const std::string& cliCommand);

}  // namespace app
