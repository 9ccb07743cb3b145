/*
 * Tests the launch handling. CheckLaunch decides from the arguments and a DisplayEnvironment
 * whether to print something and exit. HasDisplay decides whether a window can open. The last test
 * runs the built GUI program as a child process with the display variables removed.
 */
#include <gtest/gtest.h>

#include "app/launch_options.h"
#include "platform/process.h"

namespace {

using app::CheckLaunch;
using app::DisplayEnvironment;
using app::HasDisplay;

TEST(LaunchOptions, HelpAndVersionPrintAndEnd) {
  // A default DisplayEnvironment has no display, so help and version must be answered before any
  // display check.
  const DisplayEnvironment none;
  for (const char* help : {"--help", "-h"}) {
    const auto exit = CheckLaunch({"um2400", help}, none, "um2400-cli");
    ASSERT_TRUE(exit.has_value()) << help;
    EXPECT_EQ(exit->status, 0);
    // rfind at position 0 only matches at the start, so this checks that the output begins with
    // the usage line.
    EXPECT_EQ(exit->out.rfind("usage: um2400 [--card IMAGE]...", 0), 0u);
    EXPECT_TRUE(exit->err.empty());
  }
  const auto version = CheckLaunch({"um2400", "--card", "x.img", "--version"}, none, "um2400-cli");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->out, std::string("um2400 ") + UM2400_VERSION + "\n");
  // A card image named like an option is the image, not the option.
  const auto card = CheckLaunch({"um2400", "--card", "--help"}, {":0", "", ""}, "um2400-cli");
  EXPECT_FALSE(card.has_value());
}

TEST(LaunchOptions, WhereAWindowCanOpen) {
  struct Case {
    std::vector<std::string> args;
    DisplayEnvironment env;
    bool display;
  };
  // Reading the table: DISPLAY or WAYLAND_DISPLAY is enough when no platform is named. A named
  // platform whose display is missing gives no display, and so does a list such as wayland;xcb.
  // offscreen needs no display at all. A -platform argument wins over the environment variable.
  const Case cases[] = {
      {{"um2400"}, {"", "", ""}, false},
      {{"um2400"}, {":0", "", ""}, true},
      {{"um2400"}, {"", "wayland-0", ""}, true},
      {{"um2400"}, {"", "wayland-0", "xcb"}, false},
      {{"um2400"}, {":0", "", "wayland"}, false},
      {{"um2400"}, {"", "", "offscreen"}, true},
      {{"um2400"}, {"", "", "wayland;xcb"}, false},
      {{"um2400", "-platform", "offscreen"}, {"", "", ""}, true},
      {{"um2400", "-platform", "xcb"}, {"", "", "offscreen"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasDisplay(c.args, c.env), c.display)
        << c.env.display << "|" << c.env.waylandDisplay << "|" << c.env.qpaPlatform;
  }
}

// The real program: no display gives one line and status 1 instead of the
// window system's abort; --help and --version need no display.
TEST(LaunchOptions, TheProgramWithoutADisplay) {
  // env -u removes the three variables for the child only, so the test's own environment stays as
  // it was.
  const std::vector<std::string> env = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                        "QT_QPA_PLATFORM", UM2400_GUI_PATH};
  auto noDisplay = platform::RunProcess(env);
  EXPECT_EQ(noDisplay.exitCode, 1);
  EXPECT_EQ(noDisplay.out, "");
  EXPECT_EQ(noDisplay.err.find("um2400: no display to open the window on"), 0u) << noDisplay.err;
  EXPECT_NE(noDisplay.err.find("um2400-cli --help"), std::string::npos);
  // The first newline being the last character shows that the message is exactly one line.
  EXPECT_EQ(noDisplay.err.find('\n'), noDisplay.err.size() - 1) << "one line";

  auto help = env;
  help.push_back("--help");
  const auto helpRun = platform::RunProcess(help);
  EXPECT_EQ(helpRun.exitCode, 0);
  EXPECT_NE(helpRun.out.find("--card IMAGE"), std::string::npos);
  auto version = env;
  version.push_back("--version");
  // --version still works with no display and prints the same line that CheckLaunch gives.
  EXPECT_EQ(platform::RunProcess(version).out, std::string("um2400 ") + UM2400_VERSION + "\n");
}

}  // namespace
