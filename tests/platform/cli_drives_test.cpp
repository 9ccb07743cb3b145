// um2400-cli drives, end to end through the real executable and card images
// made by mkfs.fat and sfdisk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/card_image.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::CardImageOptions;
using testing_support::TempDir;

std::string Cli() {
  const char* path = std::getenv("UM2400_CLI");
  return path ? path : "";
}

// The lines of the output that list card images (from Z: downward); real
// removable drives of the machine may come before them.
std::vector<std::string> ImageLines(const std::string& out, char lowest) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] >= lowest) lines.push_back(line);
  }
  return lines;
}

TEST(CliDrives, ListsCardImagesAsTheCardListShowsThem) {
  ASSERT_FALSE(Cli().empty()) << "UM2400_CLI is not set";
  struct Case {
    const char* what;
    CardImageOptions options;
    const char* line;
  };
  const Case cases[] = {
      {"labelled FAT32", {.sizeMiB = 64, .label = "REC"}, "Z:\\ REC FAT32"},
      {"FAT16",
       {.sizeMiB = 64, .fatBits = 16, .sectorsPerCluster = 4, .label = "OLD"},
       "Z:\\ OLD FAT"},
      {"FAT32 without label", {.sizeMiB = 64, .label = ""}, "Z:\\  FAT32"},
      {"partitioned FAT32",
       {.sizeMiB = 64, .partitionStart = 2048, .label = "PART"},
       "Z:\\ PART FAT32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(testing_support::MakeCardImage(dir.File("card.img"), c.options));
    const auto r = testing_support::Run({Cli(), "--card", dir.File("card.img"), "drives"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ImageLines(r.out, 'Z'), std::vector<std::string>{c.line});
  }
}

TEST(CliDrives, SeveralImagesAndAnEmptyOne) {
  TempDir dir;
  ASSERT_TRUE(testing_support::MakeCardImage(dir.File("a.img"), {.sizeMiB = 40, .label = "A"}));
  ASSERT_TRUE(testing_support::MakeCardImage(dir.File("b.img"), {.sizeMiB = 40, .label = "B"}));
  testing_support::WriteBytes(dir.File("blank.img"), std::vector<std::uint8_t>(1 << 20));
  const auto r =
      testing_support::Run({Cli(), "--card", dir.File("a.img"), "--card", dir.File("blank.img"),
                            "--card", dir.File("b.img"), "drives"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Sorted by letter, as the card list keeps them; a volume without a file system
  // shows the root path and two spaces.
  EXPECT_EQ(ImageLines(r.out, 'X'),
            (std::vector<std::string>{"X:\\ B FAT32", "Y:\\  ", "Z:\\ A FAT32"}));
}

// Without any card the list is empty and standard error says so; with one
// (a card reader of this machine) it stays quiet.
TEST(CliDrives, NoCardIsSaidOnStandardError) {
  const auto r = testing_support::Run({Cli(), "drives"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, r.out.empty() ? "No card found: insert a card, or attach a card image with "
                                   "--card IMAGE\n"
                                 : "");
}

TEST(CliDrives, AnUnusableImageIsNamedAndNothingRuns) {
  TempDir dir;
  const auto missing = testing_support::Run({Cli(), "--card", dir.File("missing.img"), "drives"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "um2400-cli: cannot use card image " + dir.File("missing.img") +
                             ": No such file or directory\n");
  const auto folder = testing_support::Run({Cli(), "--card", dir.path(), "drives"});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_EQ(folder.err,
            "um2400-cli: cannot use card image " + dir.path() + ": not a regular file\n");
}

}  // namespace
