// um2400-cli: the command-line front end of the UM2400 Utility. It runs the
// same command flows as the GUI, with message boxes on stderr, status lines
// on stdout, and file dialogs answered from the arguments.

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "card/debug_output.h"
#include "cli/cli_context.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

// Written to stdout for --help, and to stderr with exit status 2 when no command word is given,
// the command word is unknown, or --card has no image.
constexpr const char* kUsage =
    "usage: um2400-cli [--card IMAGE]... [--yes|--no] [--verbose] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  drives                       list the cards as the main window lists them\n"
    "  firmware DRIVE IMAGEFILE     write a firmware image to the card in DRIVE (such as Z:)\n"
    "  info FILE [--report OUT]     show the recorder metadata of a recording\n"
    "  clean SOURCE [DEST]          write a copy of a recording without its metadata block\n"
    "  profiles show FILE           list the recording profiles of a profile file\n"
    "  profiles put DRIVE FILE      copy a profile collection to the card as PROFILE.INI\n"
    "  profiles get DRIVE FILE      copy the card's PROFILE.INI to a file\n"
    "  playlist show FILE           list the names of a play list, in play order\n"
    "  playlist new FILE [NAME]...  write a play list of those recordings' names\n"
    "  playlist put DRIVE FILE      copy a play list to the card's root folder\n"
    "  format DRIVE                 format the card in DRIVE and prepare the recorder's layout\n"
    "  mount DRIVE                  mount the card's volume as every card command does first\n"
    "                               (recounts free clusters when the FSInfo keeps no count)\n"
    "  files list FOLDER [--export FILE]\n"
    "                               list the recordings of a folder (tab-separated)\n"
    "  files export FOLDER FILE     write that list to FILE (.txt: tabs, .cvs: commas)\n"
    "  files copy FOLDER DEST [--prefix P] [--suffix S] [--date] [FILE...]\n"
    "                               copy recordings of FOLDER to DEST under new names\n"
    "\n"
    "Options:\n"
    "  --card IMAGE   attach a card image file as a removable drive (repeatable)\n"
    "  --yes, --no    answer the command's question (otherwise it is asked on the\n"
    "                 terminal, or answered No when stdin is not a terminal)\n"
    "  --verbose      also print the card engine's debugging lines (the first FAT\n"
    "                 sector after each mount)\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 success, 1 failed or refused, 2 usage error.\n";

using Command = int (*)(cli::Context&, const cli::Args&);

// Built once, on the first call, and shared by both the find and the end lookups in main; command
// words must match exactly.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"drives", cli::CmdDrives},   {"firmware", cli::CmdFirmware}, {"info", cli::CmdInfo},
      {"clean", cli::CmdClean},     {"profiles", cli::CmdProfiles},
      {"playlist", cli::CmdPlaylist}, {"format", cli::CmdFormat},
      {"mount", cli::CmdMount},   {"files", cli::CmdFiles},
  };
  return commands;
}

}  // namespace

// Global options are taken from any position, not only before the command word. For example,
// "format Z: --yes" gives rest {"format", "Z:"} and the answer Yes. All other words, including
// command options such as --export, stay in rest in their order.
int main(int argc, char** argv) {
  std::vector<std::string> cards;
  std::vector<std::string> rest;
  auto answer = platform::ConsoleUi::Answer::Ask;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help and version return as soon as they are reached, so later arguments are not checked.
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return cli::kExitOk;
    } else if (arg == "--version") {
      std::cout << "um2400-cli " << UM2400_VERSION << '\n';
      return cli::kExitOk;
    } else if (arg == "--card") {
      if (i + 1 >= argc) {
        std::cerr << "um2400-cli: --card needs an image file\n" << kUsage;
        return cli::kExitUsage;
      }
      // The ++i consumes the image name, so it is never taken as the command word, even when it
      // begins with dashes.
      cards.push_back(argv[++i]);
    } else if (arg == "--verbose" || arg == "-v") {
      verbose = true;
    } else if (arg == "--yes" || arg == "--no") {
      // When both are given, the last one wins.
      answer = arg == "--yes" ? platform::ConsoleUi::Answer::Yes : platform::ConsoleUi::Answer::No;
    } else {
      rest.push_back(arg);
    }
  }
  if (rest.empty()) {
    std::cerr << kUsage;
    return cli::kExitUsage;
  }
  // The first remaining word picks the command, and the words after it become that command's
  // arguments.
  const auto command = Commands().find(rest.front());
  if (command == Commands().end()) {
    std::cerr << "um2400-cli: unknown command '" << platform::EscapeControls(rest.front()) << "'\n"
              << kUsage;
    return cli::kExitUsage;
  }

  // Standard output carries the status lines; the engine's FAT dump only on request.
  card::set_debug_output(verbose ? stdout : nullptr);
  std::string error;
  // A problem with an attached card image ends the run with status 1 before any command runs.
  auto drives = platform::MakeSystemDriveTable(cards, error);
  if (!error.empty()) {
    std::cerr << "um2400-cli: " << platform::EscapeControls(error, /*keepLineBreaks=*/true) << '\n';
    return cli::kExitFailed;
  }
  // The volume provider and the file services work over the same drive table. Because drives is
  // declared first, it is destroyed after them.
  auto volumes = platform::MakeSystemVolumeProvider(*drives);
  auto files = platform::MakeSystemFiles(*drives);
  // The last argument tells ConsoleUi whether stdin is a terminal. With neither --yes nor --no,
  // questions are asked there, or answered No when stdin is not a terminal.
  platform::ConsoleUi ui(answer, std::cin, std::cerr, isatty(STDIN_FILENO) != 0);
  platform::Services services{ui, *drives, *volumes, *files};
  // Several commands compare this sink's LastLine with their success text to choose between exit
  // status 0 and 1.
  cli::StdoutStatus status(std::cout);
  cli::Context ctx{services, ui, status, std::cout, std::cerr};
  // The command's return value becomes the process exit status.
  return command->second(ctx, cli::Args(rest.begin() + 1, rest.end()));
}
