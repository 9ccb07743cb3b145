// Formatting and preparing cards: the recorder's layout on images made by
// mkfs.fat (checked with the test's own FAT reader, fsck.fat and mtools), the
// worked example of one million clusters, the pane's lines, every failing
// stage through the fault double, and the refusals that keep a card intact.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "card/card_volume.h"
#include "card/format_command.h"
#include "tests/card/card_test_support.h"
#include "tests/support/scripted_ui.h"

namespace {

using card::CardVolume;
using card_test::TestCard;
using testing_support::CardImageOptions;
using testing_support::VolumeOp;

constexpr std::uint32_t kEoc = 0x0FFFFFFF;

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The volume as the image holds it, read without the engine.
struct Volume {
  const TestCard& card;
  std::vector<std::uint8_t> boot = Sector(0);
  std::uint32_t rsvd = Le16(boot, 14);
  std::uint32_t fats = boot[16];
  std::uint32_t fatsize = Le32(boot, 36);
  std::uint32_t spc = boot[13];
  std::uint32_t total = Le32(boot, 32);
  std::uint32_t firstData = rsvd + fats * fatsize;
  std::uint32_t d = (total - firstData) / spc;
  std::uint32_t fsinfo = Le16(boot, 48);
  std::uint32_t bkboot = Le16(boot, 50);
  std::uint32_t n = d / 1000;
  std::uint32_t m = d / 100;

  std::vector<std::uint8_t> Sector(std::uint64_t s) const {
    return card.ReadAt(card.VolumeOffset() + s * 512, 512);
  }
  // FAT copy c (0 or 1), as entries with their low 28 bits.
  std::vector<std::uint32_t> Fat(std::uint32_t c) const {
    const auto bytes =
        card.ReadAt(card.VolumeOffset() + (std::uint64_t{rsvd} + c * fatsize) * 512,
                    std::size_t{fatsize} * 512);
    std::vector<std::uint32_t> entries(bytes.size() / 4);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = Le32(bytes, 4 * i) & kEoc;
    return entries;
  }
  std::vector<std::uint8_t> Cluster(std::uint64_t k) const {
    return card.ReadAt(card.VolumeOffset() + (firstData + (k - 2) * spc) * 512,
                       std::size_t{spc} * 512);
  }
};

// The first entry of [from, to] that breaks the rule, or 0.
template <class Rule>
std::uint64_t FirstBreak(const std::vector<std::uint32_t>& fat, std::uint64_t from,
                         std::uint64_t to, Rule rule) {
  for (std::uint64_t k = from; k <= to; ++k) {
    if (k >= fat.size() || !rule(k, fat[k])) return k;
  }
  return 0;
}

// The layout after the Format command: directory chain 2..N+1, free DOS
// area, recording chain N+M+2..D, cluster D+1 free, in every FAT copy; the
// counts in the FSInfo and in both boot sectors.
void ExpectRecorderLayout(const Volume& v) {
  const std::uint64_t n = v.n, m = v.m, d = v.d;
  const auto chain = [](std::uint64_t last) {
    return [last](std::uint64_t k, std::uint32_t e) { return e == (k == last ? kEoc : k + 1); };
  };
  const auto free = [](std::uint64_t, std::uint32_t e) { return e == 0; };
  for (std::uint32_t c = 0; c < v.fats; ++c) {
    SCOPED_TRACE("FAT copy " + std::to_string(c + 1));
    const auto fat = v.Fat(c);
    EXPECT_EQ(FirstBreak(fat, 2, n + 1, chain(n + 1)), 0u) << "directory chain";
    EXPECT_EQ(FirstBreak(fat, n + 2, n + m + 1, free), 0u) << "DOS area";
    EXPECT_EQ(FirstBreak(fat, n + m + 2, d, chain(d)), 0u) << "recording chain";
    EXPECT_EQ(FirstBreak(fat, d + 1, d + 1, free), 0u) << "last cluster";
    EXPECT_NE(fat[1], 0u);
  }
  const auto fsinfo = v.Sector(v.fsinfo);
  EXPECT_EQ(Le32(fsinfo, 488), d - n - 2);
  EXPECT_EQ(Le32(fsinfo, 492), n + 2);
  EXPECT_EQ(Le32(v.boot, 52), d - n - 2 - m);
  EXPECT_EQ(Le32(v.boot, 56), n + m + 2);
  EXPECT_EQ(v.Sector(v.bkboot), v.boot) << "the backup boot sector has the same values";
  // The directory's clusters hold nothing but the label entry.
  auto first = v.Cluster(2);
  EXPECT_EQ(first[11], 0x08);
  std::fill(first.begin(), first.begin() + 32, 0);
  EXPECT_EQ(first, std::vector<std::uint8_t>(first.size(), 0));
  EXPECT_EQ(v.Cluster(n + 1), std::vector<std::uint8_t>(std::size_t{v.spc} * 512, 0));
}

std::string LabelOf(const Volume& v) {
  const auto first = v.Cluster(2);
  return std::string(first.begin(), first.begin() + 11);
}

// What fsck.fat -n -v says after the boot sector's contents: its findings,
// each with its indented follow-up lines joined by "|".
std::vector<std::string> FsckComplaints(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  bool findings = false;
  while (std::getline(in, line)) {
    if (!findings) {
      findings = line.find("sectors total") != std::string::npos;
      continue;
    }
    if (line.empty() || line.rfind("Checking", 0) == 0) continue;
    if (line.rfind("Leaving filesystem", 0) == 0) break;
    if (line.rfind("  ", 0) == 0 && !lines.empty()) {
      lines.back() += "|" + line;
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

// fsck.fat calls the label entry that the formatting makes invalid (its name
// ends in three zero bytes); the recorder may compare all eleven bytes, so it
// stays as it is.
const std::string kLabelFinding =
    "Volume label 'KALVIRON' stored in root directory is not valid.|  Auto-removing label.";

// The Format command on drive Z:, answered Yes.
struct Formatter {
  TestCard& card;
  testing_support::ScriptedUi ui;
  bool Run() {
    platform::Services services{ui, *card.drives, card.volumes, *card.files};
    ui.QueueAnswer(platform::kIdYes);
    return card::FormatCommand(services, card.pane, "Z:\\ CARD FAT32");
  }
};

class FormatCard : public card_test::QuietStdout {};

struct Geometry {
  const char* name;
  CardImageOptions options;
};

class FormatGeometry : public FormatCard, public testing::WithParamInterface<Geometry> {};

// Small real images: the layout, fsck.fat's view of it, a file copied on by
// mtools, and a second Format of the prepared card.
TEST_P(FormatGeometry, PreparesTheRecorderLayout) {
  TestCard card;
  ASSERT_TRUE(card.Make(GetParam().options));
  Formatter format{card, {}};
  ASSERT_TRUE(format.Run()) << card.pane.all;
  EXPECT_TRUE(format.ui.Messages().size() == 1) << "only the question";

  const Volume v{card};
  ExpectRecorderLayout(v);
  const std::string label = GetParam().options.label;
  if (label.empty()) {
    EXPECT_EQ(LabelOf(v), std::string("KALVIRON\0\0\0", 11));
  } else {
    EXPECT_EQ(LabelOf(v), (label + "           ").substr(0, 11));
  }

  // fsck.fat: the recording chain is a chain of no file, reclaimable; the
  // FSInfo free count is the one the preparation leaves; the label that the
  // formatting made has three zero bytes. Nothing else.
  const auto fsck = card_test::FsckVolume(card);
  const std::uint64_t chain = std::uint64_t{v.d} - v.n - v.m - 1;
  std::vector<std::string> expected;
  if (label.empty()) expected.push_back(kLabelFinding);
  expected.push_back("Reclaimed " + std::to_string(chain) + " unused clusters (" +
                     std::to_string(chain * v.spc * 512) + " bytes).");
  expected.push_back("Free cluster summary wrong (" + std::to_string(v.d - v.n - 2) +
                     " vs. really " + std::to_string(v.d - v.n) + ")|  Auto-correcting.");
  const auto complaints = FsckComplaints(fsck.out);
  EXPECT_EQ(complaints, expected) << fsck.out;

  // A file goes on and comes back; fsck.fat finds nothing new.
  const std::string src = card.dir.File("note.txt"), back = card.dir.File("back.txt");
  card_test::WriteFile(src, card_test::PatternBytes(20000, 3));
  const std::string img = testing_support::MtoolsImage(card.image, card.options.partitionStart);
  auto r = testing_support::Run({"env", "MTOOLS_SKIP_CHECK=1", "mcopy", "-i", img, src, "::NOTE.TXT"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = testing_support::Run({"env", "MTOOLS_SKIP_CHECK=1", "mcopy", "-i", img, "::NOTE.TXT", back});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(card.ReadAt(0, 0).size(), 0u);
  std::ifstream in(back, std::ios::binary);
  std::vector<std::uint8_t> got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, card_test::PatternBytes(20000, 3));
  // mtools counts its clusters off the FSInfo's free count.
  const auto after = card_test::FsckVolume(card);
  const std::uint64_t used = (20000 + v.spc * 512 - 1) / (v.spc * 512);
  expected.back() = "Free cluster summary wrong (" + std::to_string(v.d - v.n - 2 - used) +
                    " vs. really " + std::to_string(v.d - v.n - used) + ")|  Auto-correcting.";
  EXPECT_EQ(FsckComplaints(after.out), expected) << after.out;

  // Formatting the prepared card again gives the same layout.
  const auto fatBefore = Volume{card}.Fat(0);
  card.pane = {};
  ASSERT_TRUE(format.Run()) << card.pane.all;
  const Volume again{card};
  ExpectRecorderLayout(again);
  EXPECT_EQ(again.Fat(0).size(), fatBefore.size());
  EXPECT_EQ(LabelOf(again), LabelOf(v));
}

INSTANTIATE_TEST_SUITE_P(
    Images, FormatGeometry,
    testing::Values(Geometry{"Smallest1Sector", {34, 0, 32, 1, 2, ""}},
                    Geometry{"Mbr1Fat", {64, 2048, 32, 1, 1, "MYCARD"}},
                    Geometry{"Mbr63Cluster8", {300, 63, 32, 8, 2, ""}},
                    Geometry{"Cluster64", {2100, 0, 32, 64, 2, "REC"}}),
    [](const testing::TestParamInfo<Geometry>& info) { return info.param.name; });

// Large sparse cards, read back with the test's own FAT reader only.
TEST_F(FormatCard, LargeSparseCardsGetTheLayout) {
  for (const auto& g : {Geometry{"32GiB", {32768, 2048, 32, 8, 2, ""}},
                        Geometry{"128GiB", {131072, 0, 32, 64, 2, "BIG"}}}) {
    SCOPED_TRACE(g.name);
    TestCard card;
    ASSERT_TRUE(card.Make(g.options));
    Formatter format{card, {}};
    ASSERT_TRUE(format.Run()) << card.pane.all;
    ExpectRecorderLayout(Volume{card});
  }
}

// The worked example: D = 1,000,000 clusters of 8 sectors. mkfs.fat makes a
// slightly larger volume; its sector count is cut so that exactly one
// million clusters remain.
TEST_F(FormatCard, OneMillionClustersOfEightSectors) {
  TestCard card;
  ASSERT_TRUE(card.Make({3950, 0, 32, 8, 2, ""}));
  {
    const Volume made{card};
    ASSERT_GE(std::uint64_t{made.fatsize} * 128, 1000002u);
    const std::uint32_t total = made.rsvd + 2 * made.fatsize + 8 * 1000000;
    card.Patch32(32, total);
    card.Patch32(std::uint64_t{made.bkboot} * 512 + 32, total);
  }
  Formatter format{card, {}};
  ASSERT_TRUE(format.Run()) << card.pane.all;
  const Volume v{card};
  ASSERT_EQ(v.d, 1000000u);
  EXPECT_EQ(v.n, 1000u);
  EXPECT_EQ(v.m, 10000u);
  ExpectRecorderLayout(v);  // directory 2..1001, DOS 1002..11001, chain 11002..1000000
  const auto fat = v.Fat(0);
  EXPECT_EQ(fat[1001], kEoc);
  EXPECT_EQ(fat[1002], 0u);
  EXPECT_EQ(fat[11001], 0u);
  EXPECT_EQ(fat[11002], 11003u);
  EXPECT_EQ(fat[1000000], kEoc);
  EXPECT_EQ(Le32(v.boot, 52), 988998u);
  EXPECT_EQ(Le32(v.boot, 56), 11002u);
  EXPECT_NE(card.pane.all.find("Disk space reserved for DOS:      40000 kbytes\n"
                               "Disk space reserved for directory:4000 kbytes\n"),
            std::string::npos)
      << card.pane.all;
}

// The pane after a successful Format, without and with TRACE.
TEST_F(FormatCard, PaneLinesWithoutAndWithTrace) {
  for (const bool trace : {false, true}) {
    SCOPED_TRACE(trace ? "TRACE" : "no TRACE");
    if (trace) {
      setenv("TRACE", "TRACE", 1);
    } else {
      unsetenv("TRACE");
    }
    TestCard card;
    ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
    Formatter format{card, {}};
    ASSERT_TRUE(format.Run());
    const Volume v{card};
    const std::string id = "Volume id:      KALVIRON\n";
    const std::string sizes = "Disk space reserved for DOS:       " + std::to_string(v.m / 2) +
                              " kbytes\nDisk space reserved for directory:  " +
                              std::to_string(v.n / 2) + " kbytes\n";
    std::string expected = "\nFormating Z: \n" + std::string(trace ? "\nFormat:   T sec\n" : "") +
                           id + "Formating Z: performed without errors.\n" +
                           "\nPreparing device: Z:\n" + id + sizes +
                           (trace ? "AddDirCluster:   T sec\nLink:      T sec\n" : "") + id +
                           "Preparing Z: performed without errors.\n";
    const std::string shown =
        std::regex_replace(card.pane.all, std::regex("[0-9]+\\.[0-9]{3} sec"), "T sec");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(card.pane.clears, 1);
  }
  unsetenv("TRACE");
}

// A card that carries a label keeps it, and the first mount shows it too.
TEST_F(FormatCard, KeepsTheLabelAndItsDates) {
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  const Volume made{card};
  std::vector<std::uint8_t> entry(32, 0);
  std::memcpy(entry.data(), "FIELD 2024 ", 11);
  entry[11] = 0x08;
  entry[22] = 0x34;
  entry[24] = 0x56;
  card.Patch((std::uint64_t{made.firstData}) * 512, entry);
  card.Patch(std::uint64_t{made.firstData} * 512 + 32, std::vector<std::uint8_t>(32, 'x'));
  Formatter format{card, {}};
  ASSERT_TRUE(format.Run()) << card.pane.all;
  const Volume v{card};
  const auto first = v.Cluster(2);
  EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.begin() + 32), entry);
  EXPECT_EQ(card.pane.all.rfind("\nFormating Z: \nVolume id:      FIELD 2024 \n"
                                "Volume id:      FIELD 2024 \n",
                                0),
            0u)
      << card.pane.all;
}

// No, and Escape (no answer), write nothing and leave the pane alone; the
// question defaults to No.
TEST_F(FormatCard, NoAndEscapeWriteNothing) {
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  for (const bool escape : {false, true}) {
    testing_support::ScriptedUi ui;
    if (!escape) ui.QueueAnswer(platform::kIdNo);
    platform::Services services{ui, *card.drives, card.volumes, *card.files};
    EXPECT_FALSE(card::FormatCommand(services, card.pane, "Z:\\ CARD FAT32"));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Format of Z:\\ CARD FAT32 will erase all data on it!\r\n Start format?");
    EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(ui.WaitCursorUses(), 0);
  }
  EXPECT_EQ(card.volumes.Calls().size(), 0u);
  EXPECT_EQ(card.pane.clears, 0);
  EXPECT_EQ(card.pane.all, "");
}

// The card checks come first.
TEST_F(FormatCard, CardChecks) {
  TestCard card;
  ASSERT_TRUE(card.Make({64, 0, 16, 4, 2, ""}));
  testing_support::ScriptedUi ui;
  platform::Services services{ui, *card.drives, card.volumes, *card.files};
  EXPECT_FALSE(card::FormatCommand(services, card.pane, ""));
  EXPECT_FALSE(card::FormatCommand(services, card.pane, "Z:\\ CARD FAT"));
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].text, "No device selected!");
  EXPECT_EQ(ui.Messages()[1].text, "Memory card must have a filesystem of type FAT32!");
  EXPECT_EQ(card.volumes.Calls().size(), 0u);
}

// One open and one lock for both flows: nothing else can reach the card
// between the formatting and the preparation. Each flow's end flushes.
TEST_F(FormatCard, KeepsTheCardLockedAcrossBothFlows) {
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  Formatter format{card, {}};
  ASSERT_TRUE(format.Run());
  EXPECT_EQ(card.volumes.Count(VolumeOp::Open), 1);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Lock), 1);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Flush), 1);
  EXPECT_EQ(card.volumes.Count(VolumeOp::Close), 1);
  EXPECT_EQ(card.volumes.Calls().back().op, VolumeOp::Close);
}

// A flush or close that fails is reported and fails its flow.
TEST_F(FormatCard, FailedFlushOrCloseFailsTheFlow) {
  {
    TestCard card;
    ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
    card.volumes.FailAt(VolumeOp::Flush, 1, EIO);
    Formatter format{card, {}};
    EXPECT_FALSE(format.Run());
    EXPECT_NE(card.pane.all.find("Close device hDiskW failed: 00000005\nFormating Z: FAILED!\n"),
              std::string::npos)
        << card.pane.all;
    EXPECT_EQ(card.pane.all.find("Preparing"), std::string::npos);
    ASSERT_EQ(format.ui.Messages().size(), 2u);
    EXPECT_EQ(format.ui.Messages()[1].text, "Format failed!");
    EXPECT_EQ(format.ui.Messages()[1].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(card.volumes.Count(VolumeOp::Close), 1) << "the card is given back";
  }
  {
    TestCard card;
    ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
    card.volumes.FailAt(VolumeOp::Close, 1, EIO);
    Formatter format{card, {}};
    EXPECT_FALSE(format.Run());
    const std::string end = "Close device hDiskW failed: 00000005\nPreparing Z: FAILED!\n";
    EXPECT_EQ(card.pane.all.substr(card.pane.all.size() - end.size()), end) << card.pane.all;
  }
}

// A card that cannot be opened: the open's lines and the flow's last line.
TEST_F(FormatCard, OpenFailures) {
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  card.volumes.FailAt(VolumeOp::Open, 1, EACCES);
  card.volumes.FailAt(VolumeOp::Lock, 1, EIO);
  Formatter format{card, {}};
  EXPECT_FALSE(format.Run());
  // The probable cause between them is the platform's (tested with it).
  EXPECT_TRUE(card.pane.all.starts_with(
      "Open device hDisk \"Z:\" failed : 0000000d Access violation\nProbable cause: "))
      << card.pane.all;
  EXPECT_TRUE(card.pane.all.ends_with(".\nFormating Z: FAILED!\n")) << card.pane.all;
  ASSERT_EQ(format.ui.Messages().size(), 2u);
  EXPECT_EQ(format.ui.Messages()[1].text, "Format failed!");
  card.pane = {};
  CardVolume volume(card.volumes, "Z:", card.pane);
  EXPECT_EQ(volume.prepare_card(0, 0), 1);
  EXPECT_EQ(card.pane.all,
            "\nPreparing device: Z:\nLocking device hDisk \"Z:\" failed : 00000005\n"
            "Preparing Z: FAILED!\n");
  EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 0);
}

// Formatting a prepared card leaves a consistent volume by itself: entry 2
// ends the one-cluster root directory instead of pointing into the old chain.
TEST_F(FormatCard, FormattingAPreparedCardEndsTheRootDirectory) {
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  Formatter format{card, {}};
  ASSERT_TRUE(format.Run());
  ASSERT_EQ(Volume{card}.Fat(0)[2], 3u);
  CardVolume volume(card.volumes, "Z:", card.pane);
  EXPECT_EQ(volume.format_card(), 0) << card.pane.all;
  const Volume v{card};
  for (std::uint32_t c = 0; c < 2; ++c) {
    const auto fat = v.Fat(c);
    EXPECT_EQ(fat[2], kEoc);
    EXPECT_EQ(FirstBreak(fat, 3, v.d + 1, [](std::uint64_t, std::uint32_t e) { return e == 0; }),
              0u);
  }
  // Only what the formatting leaves by design: its label, and the FSInfo
  // count of dataclusters - 3 against the D - 1 free clusters.
  const auto fsck = card_test::FsckVolume(card);
  EXPECT_EQ(FsckComplaints(fsck.out),
            (std::vector<std::string>{kLabelFinding, "Free cluster summary wrong (" +
                                                         std::to_string(v.d - 3) + " vs. really " +
                                                         std::to_string(v.d - 1) +
                                                         ")|  Auto-correcting."}))
      << fsck.out;
}

// What is refused, before anything is written.
TEST_F(FormatCard, RefusesBeforeWriting) {
  {
    SCOPED_TRACE("first mount fails");
    TestCard card;
    ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, "OLD"}));
    card.volumes.FailAt(VolumeOp::Read, 1, EIO);
    Formatter format{card, {}};
    EXPECT_FALSE(format.Run());
    EXPECT_EQ(card.pane.all,
              "\nFormating Z: \nRead failed at 0: 0x00000005\nError code: 2\n"
              "The volume of Z: could not be mounted: nothing is formatted.\n"
              "Volume id:      OLD        \nFormating Z: FAILED!\n");
    EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 0);
  }
  {
    SCOPED_TRACE("root directory at cluster 3");
    TestCard card;
    ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
    card.Patch32(44, 3);
    Formatter format{card, {}};
    EXPECT_FALSE(format.Run());
    EXPECT_NE(card.pane.all.find("The root directory of Z: begins at cluster 3, not at cluster 2: "
                                 "nothing is formatted.\n"),
              std::string::npos)
        << card.pane.all;
    EXPECT_EQ(card.volumes.Count(VolumeOp::Write), 0);
  }
  TestCard card;
  ASSERT_TRUE(card.Make({300, 0, 32, 8, 2, ""}));
  {
    CardVolume volume(card.volumes, "Z:", card.pane);
    ASSERT_EQ(volume.format_card(), 0);
  }
  const auto bootBefore = Volume{card}.boot;
  const auto writesBefore = card.volumes.Count(VolumeOp::Write);
  const std::string fit = "\nPreparing device: Z:\nVolume id:      KALVIRON\n";
  {
    SCOPED_TRACE("a directory of less than one cluster");
    card.pane = {};
    CardVolume volume(card.volumes, "Z:", card.pane);
    EXPECT_EQ(volume.prepare_card(0, 1), 1);
    EXPECT_NE(card.pane.all.find("Disk space reserved for directory:   0 kbytes\n"
                                 "A root directory of 1 kbytes is smaller than one cluster: "
                                 "nothing is prepared.\n"),
              std::string::npos)
        << card.pane.all;
    EXPECT_EQ(card.pane.all.rfind(fit, 0), 0u);
  }
  {
    SCOPED_TRACE("a DOS area of less than one cluster");
    card.pane = {};
    CardVolume volume(card.volumes, "Z:", card.pane);
    EXPECT_EQ(volume.prepare_card(3, 0), 1);
    EXPECT_NE(card.pane.all.find("A DOS area of 3 kbytes is smaller than one cluster: "
                                 "nothing is prepared.\n"),
              std::string::npos)
        << card.pane.all;
  }
  {
    SCOPED_TRACE("a DOS area as large as the card");
    card.pane = {};
    CardVolume volume(card.volumes, "Z:", card.pane);
    EXPECT_EQ(volume.prepare_card(300 * 1024, 0), 1);
    EXPECT_NE(card.pane.all.find(" kbytes\n\nlinkfat:        40\n"), std::string::npos)
        << card.pane.all;
    EXPECT_NE(card.pane.all.find("Preparing Z: FAILED!\n"), std::string::npos);
  }
  {
    SCOPED_TRACE("a directory cluster in use");
    card.Patch32(std::uint64_t{Volume{card}.rsvd} * 512 + 4 * 40, 41);
    card.pane = {};
    CardVolume volume(card.volumes, "Z:", card.pane);
    EXPECT_EQ(volume.prepare_card(0, 0), 1);
    EXPECT_NE(card.pane.all.find("Cluster 40 of Z: is in use: the card is not as the formatting "
                                 "left it, nothing is prepared.\n"),
              std::string::npos)
        << card.pane.all;
  }
  EXPECT_EQ(card.volumes.Count(VolumeOp::Write), writesBefore);
  EXPECT_EQ(Volume{card}.boot, bootBefore);
}

// Every failing stage of the format step: its code, its lines, and no write
// after the failure. Counts are those of the step itself (after the mount).
struct StageFault {
  const char* name;
  VolumeOp op;
  int nth;
  int code;
  const char* lines;
};

class FormatStage : public FormatCard, public testing::WithParamInterface<StageFault> {};

TEST_P(FormatStage, FailsWithItsCode) {
  const StageFault& f = GetParam();
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_TRUE(volume.open_volume());
  ASSERT_EQ(volume.fat_mount(), 0);
  card.pane = {};
  card.volumes.FailAt(f.op, card.volumes.Count(f.op) + f.nth, EIO);
  EXPECT_EQ(volume.format_volume(), f.code);
  EXPECT_EQ(card.pane.all, f.lines);
  EXPECT_EQ(card.volumes.CountAfterFirstFailure(VolumeOp::Write), 0);
  volume.close_volume();
}

constexpr const char* kWriteFailed = "Write failed at 0: 0x00000005\n";
constexpr const char* kReadFailed = "Read failed at 0: 0x00000005\n";

// Writes: 1 root cluster, 2 label sector, 3 FSInfo, 4 and 5 FAT sector 0 to
// both copies, 6 to 8 the first copy's other sectors (256, 256, rest), 9 on
// the second copy's.
INSTANTIATE_TEST_SUITE_P(
    Faults, FormatStage,
    testing::Values(
        StageFault{"SeekRoot", VolumeOp::Seek, 1, 1, "Seek failed: 0x00000005\nError when reading sectors.\n"},
        StageFault{"ReadRoot", VolumeOp::Read, 1, 2, "Read failed at 0: 0x00000005\nError when reading sectors.\n"},
        StageFault{"WriteCluster", VolumeOp::Write, 1, 2, "Write failed at 0: 0x00000005\nformat err1, 2\n"},
        StageFault{"WriteLabel", VolumeOp::Write, 2, 2, "Write failed at 0: 0x00000005\nformat err1, 2\n"},
        StageFault{"ReadFsInfo", VolumeOp::Read, 2, 2, "Read failed at 0: 0x00000005\nformat err3, 2\n"},
        StageFault{"WriteFsInfo", VolumeOp::Write, 3, 2, "Write failed at 0: 0x00000005\nformat err4, 2\n"},
        StageFault{"ReadFat", VolumeOp::Read, 3, 42, "Read failed at 0: 0x00000005\nformat err5, 2\n"},
        StageFault{"SeekFat", VolumeOp::Seek, 6, 41, "Seek failed: 0x00000005\nformat err5, 1\n"},
        StageFault{"WriteFat1", VolumeOp::Write, 4, 72, kWriteFailed},
        StageFault{"WriteFat2", VolumeOp::Write, 5, 82, kWriteFailed},
        StageFault{"ClearFat1", VolumeOp::Write, 6, 72, kWriteFailed},
        StageFault{"ClearFat1Last", VolumeOp::Write, 8, 72, kWriteFailed},
        StageFault{"ClearFat2", VolumeOp::Write, 9, 82, kWriteFailed}),
    [](const testing::TestParamInfo<StageFault>& info) { return info.param.name; });

// Every failing stage of the preparation, through prepare_card on a card
// that was just formatted. Counts are those of the preparation flow.
class PrepareStage : public FormatCard, public testing::WithParamInterface<StageFault> {};

TEST_P(PrepareStage, FailsWithItsCode) {
  const StageFault& f = GetParam();
  TestCard card;
  ASSERT_TRUE(card.Make({34, 0, 32, 1, 2, ""}));
  CardVolume volume(card.volumes, "Z:", card.pane);
  ASSERT_EQ(volume.format_card(), 0);
  const auto bootBefore = Volume{card}.boot;
  card.pane = {};
  card.volumes.FailAt(f.op, card.volumes.Count(f.op) + f.nth, EIO);
  EXPECT_EQ(volume.prepare_card(0, 0), 1);
  const std::string& pane = card.pane.all;
  EXPECT_NE(pane.find(f.lines), std::string::npos) << pane;
  const std::string end = "Preparing Z: FAILED!\n";
  EXPECT_EQ(pane.substr(pane.size() - end.size()), end);
  EXPECT_EQ(card.volumes.CountAfterFirstFailure(VolumeOp::Write), 0);
  if (std::string(f.name).rfind("Bpb", 0) != 0 || f.op == VolumeOp::Read) {
    EXPECT_EQ(Volume{card}.boot, bootBefore);
  }
}

// Reads: 1 to 4 the mount, 5 the FAT check, 6 FAT sector 0, 7 the root
// sector, 8 the FSInfo, 9 to 11 the FAT blocks, 12 the boot sector. Writes: 1
// and 2 the directory's FAT sector, 3 the root sector, 4 the directory's
// other sectors, 5 the FSInfo, 6 to 9 two completed blocks, 10 and 11 the
// last one, 12 the boot sector, 13 its backup.
INSTANTIATE_TEST_SUITE_P(
    Faults, PrepareStage,
    testing::Values(
        StageFault{"DirReadFat", VolumeOp::Read, 6, 2, "\nAddDirCluster:   2\n"},
        StageFault{"DirWriteFat1", VolumeOp::Write, 1, 52, "Write failed at 0: 0x00000005\n\nAddDirCluster:   52\n"},
        StageFault{"DirWriteFat2", VolumeOp::Write, 2, 32, "\nAddDirCluster:   32\n"},
        StageFault{"DirReadRoot", VolumeOp::Read, 7, 2, "\nAddDirCluster:   2\n"},
        StageFault{"DirWriteRoot", VolumeOp::Write, 3, 2, "\nAddDirCluster:   2\n"},
        StageFault{"DirClear", VolumeOp::Write, 4, 2, "\nAddDirCluster:   2\n"},
        StageFault{"DirReadFsInfo", VolumeOp::Read, 8, 2, "\nAddDirCluster:   2\n"},
        StageFault{"DirWriteFsInfo", VolumeOp::Write, 5, 2, "\nAddDirCluster:   2\n"},
        StageFault{"LinkReadBlock", VolumeOp::Read, 9, 42, "Read failed at 0: 0x00000005\n\nlinkfat:        42\n"},
        StageFault{"LinkSeekBlock", VolumeOp::Seek, 14, 41, "Seek failed: 0x00000005\n\nlinkfat:        41\n"},
        StageFault{"LinkWriteBlock1", VolumeOp::Write, 6, 22, "\nlinkfat:        22\n"},
        StageFault{"LinkWriteBlock2", VolumeOp::Write, 7, 32, "\nlinkfat:        32\n"},
        StageFault{"LinkWriteLast1", VolumeOp::Write, 10, 52, "\nlinkfat:        52\n"},
        StageFault{"LinkWriteLast2", VolumeOp::Write, 11, 32, "\nlinkfat:        32\n"},
        StageFault{"BpbRead", VolumeOp::Read, 12, -1, "Read failed at 0: 0x00000005\nerr0: 2\n\nlinkfat:        -1\n"},
        StageFault{"BpbWrite", VolumeOp::Write, 12, -1, "Write failed at 0: 0x00000005\nerr1: 2\n\nlinkfat:        -1\n"},
        StageFault{"BpbWriteBackup", VolumeOp::Write, 13, -1, "Backup boot sector 6: err1: 2\n\nlinkfat:        -1\n"}),
    [](const testing::TestParamInfo<StageFault>& info) { return info.param.name; });

}  // namespace
