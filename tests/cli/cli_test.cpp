/*
 * Runs the command-line tool through RunCli and checks its exit codes and streams: help and
 * version succeed with code 0, while every malformed call exits with 2, writes to stderr and
 * leaves stdout empty.
 */
#include <gtest/gtest.h>

#include "tests/support/cli_runner.h"

namespace {

using testing_support::RunCli;

TEST(Cli, HelpAndVersionSucceed) {
  const auto help = RunCli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: um2400-cli"), std::string::npos);
  EXPECT_NE(help.out.find("drives"), std::string::npos);

  const auto version = RunCli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "um2400-cli 1.5\n");
}

TEST(Cli, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> calls = {
      {}, {"frobnicate"}, {"--card"}, {"drives", "extra"},
  };
  for (const auto& args : calls) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(no arguments)" : args[0]);
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
