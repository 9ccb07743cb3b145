// um2400-cli format and mount, end to end through the real executable on
// card images attached with --card.

#include <gtest/gtest.h>

#include "tests/card/card_test_support.h"
#include "tests/support/cli_runner.h"

namespace {

using testing_support::RunCli;

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

struct Case {
  const char* name;
  std::vector<std::string> flags;
  std::string input;
  bool rootAtCluster3;
  int exitCode;
  bool formatted;
};

class FormatCli : public testing::TestWithParam<Case> {};

TEST_P(FormatCli, Runs) {
  const Case& c = GetParam();
  card_test::TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, "REC"}));
  if (c.rootAtCluster3) card.Patch32(44, 3);
  const auto before = card.ReadAt(0, 1 << 20);

  std::vector<std::string> args = {"--card", card.image, "format", "Z:"};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  const auto r = RunCli(args, c.input);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
  const auto boot = card.ReadAt(0, 512);
  if (c.formatted) {
    EXPECT_NE(r.out.find("Formating Z: performed without errors.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Preparing Z: performed without errors.\n"), std::string::npos) << r.out;
    const std::uint32_t d = 68528;  // the data clusters of this image
    EXPECT_EQ(Le32(boot, 56), d / 1000 + d / 100 + 2);
  } else {
    EXPECT_EQ(card.ReadAt(0, 1 << 20), before) << "nothing written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FormatCli,
    testing::Values(Case{"Yes", {"--yes"}, "", false, 0, true},
                    Case{"No", {"--no"}, "", false, 1, false},
                    Case{"NoTerminal", {}, "y\n", false, 1, false},
                    Case{"Refused", {"--yes"}, "", true, 1, false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(FormatCliUsage, NeedsOneDrive) {
  EXPECT_EQ(RunCli({"format"}).exitCode, 2);
  EXPECT_EQ(RunCli({"format", "card.img"}).exitCode, 2);
  EXPECT_EQ(RunCli({"mount"}).exitCode, 2);
}

// mount alone recounts the free clusters of a card whose FSInfo keeps no
// count, and writes the count back.
TEST(MountCli, RecountsTheFreeClusters) {
  card_test::TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  const auto fsinfo = card.ReadAt(512, 512);
  card.Patch32(512 + 488, 0xFFFFFFFF);
  const auto r = RunCli({"--card", card.image, "mount", "Z:"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const auto after = card.ReadAt(512, 512);
  // mkfs.fat leaves the root directory's cluster in use and all others free.
  EXPECT_EQ(Le32(after, 488), Le32(fsinfo, 488));
  EXPECT_EQ(Le32(after, 492), 68528u - Le32(fsinfo, 488) + 2);
}

}  // namespace
