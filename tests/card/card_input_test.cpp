// What a card image named with --card can do to the CLI: be a FIFO (which
// must not hang it) or carry escape sequences in its label (which must not
// reach the terminal).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/process.h"
#include "tests/card/card_test_support.h"
#include "tests/support/cli_runner.h"

namespace {

// The CLI, stopped after a while: a command that hangs fails instead.
platform::ProcessResult RunCliWithin(std::vector<std::string> args) {
  const char* cli = std::getenv("UM2400_CLI");
  args.insert(args.begin(), {"timeout", "20", cli ? cli : UM2400_CLI_PATH});
  return platform::RunProcess(args);
}

TEST(CardInput, AFifoAsCardImageIsRefusedAtOnce) {
  testing_support::TempDir dir;
  const std::string fifo = dir.File("card.img");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"drives"}, {"profiles", "get", "Z:", dir.File("out.kvprof")}}) {
    std::vector<std::string> args = {"--card", fifo};
    args.insert(args.end(), command.begin(), command.end());
    const auto r = RunCliWithin(args);
    EXPECT_EQ(r.exitCode, 1) << command[0];
    EXPECT_NE(r.err.find("cannot use card image " + fifo + ": not a regular file"),
              std::string::npos)
        << r.err;
  }
}

TEST(CardInput, EscapeSequencesInALabelAreShownEscaped) {
  card_test::TestCard card;
  ASSERT_TRUE(card.Make({64, 0, 32, 1, 2, "LABELXYZ"}));
  // The label stands in the boot record and in the root folder's label entry.
  const std::string label = "LABELXYZ   ";
  const std::vector<std::uint8_t> hostile = {0x1B, '[', '2', 'J', 0x1B, ']', '0', ';', 'X', 0x07, ' '};
  const auto bytes = card.ReadAt(0, 4 * 1024 * 1024);
  int patched = 0;
  for (auto at = std::search(bytes.begin(), bytes.end(), label.begin(), label.end());
       at != bytes.end(); at = std::search(at + 1, bytes.end(), label.begin(), label.end())) {
    card.Patch(static_cast<std::uint64_t>(at - bytes.begin()), hostile);
    ++patched;
  }
  ASSERT_GE(patched, 2);

  const auto r = testing_support::RunCli({"--card", card.image, "drives"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Z:\\ \\x1B[2J\\x1B]0;X\\x07"), std::string::npos) << r.out;
}

}  // namespace
