// "Transfer list" onto card images made by mkfs.fat, through the platform's
// real drive table and file services; mtools and fsck.fat check the result.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/system.h"
#include "platform/ui_services.h"
#include "playlist/playlist_transfer.h"
#include "tests/playlist/playlist_fixtures.h"
#include "tests/support/card_image.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace playlist {
namespace {

using fixtures::Records;
using testing_support::CardImageOptions;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteBytes;

constexpr const char* kCard = "Z:\\ CARD FAT32";  // the card list's text for the image

class TransferListTest : public ::testing::Test {
 protected:
  // Builds the card image in the temporary folder and hooks it up to the scripted UI.
  void MakeCard(const CardImageOptions& options) {
    card_.Attach(dir_.File("card.img"), options, ui_);
  }
  std::string List(const std::string& name, const std::vector<std::string>& names) {
    const std::string path = dir_.File(name);
    WriteBytes(path, Records(names));
    return path;
  }
  // The mtools image argument, which includes the partition start when the file system does not
  // begin at sector 0.
  std::string Image() const { return testing_support::MtoolsImage(card_.image, card_.start); }
  std::string CardFile(const std::string& name) {
    const auto r = testing_support::Run({"mtype", "-i", Image(), "::/" + name});
    // "(missing)" stands for any mtype failure, so that a missing file compares unequal to any
    // list's bytes.
    return r.exitCode == 0 ? r.out : "(missing)";
  }
  static std::string Bytes(const std::vector<std::string>& names) {
    // The expected card contents as a string, to compare with mtype's output.
    const auto records = Records(names);
    return std::string(records.begin(), records.end());
  }
  void ExpectCleanFileSystem() {
    if (card_.start != 0) return;  // fsck.fat checks whole images only
    const auto r = testing_support::Run({"fsck.fat", "-n", card_.image});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  // kCard is the card list's text for the attached image. The tests pass other texts to reach the
  // device checks.
  TransferResult Transfer(const std::string& cardListText = kCard) {
    return TransferPlayList(*card_.services, cardListText);
  }

  TempDir dir_;
  ScriptedUi ui_;
  testing_support::AttachedCard card_;
};

TEST_F(TransferListTest, CopiesTheFileUnchangedToTheRootUnderItsName) {
  // Start 0 is a FAT32 file system over the whole image; 2048 puts it inside a partition.
  for (const std::uint32_t start : {0u, 2048u}) {
    SCOPED_TRACE(start);
    // The UI is reset so that the dialogs, messages and cursor counts below come from this pass
    // only.
    ui_ = ScriptedUi();
    MakeCard({.sizeMiB = 64, .partitionStart = start, .label = "CARD"});
    ui_.QueueFile(List("Night.LST", {"A.WAV", "B.WAV"}));
    EXPECT_EQ(Transfer(), TransferResult::Copied);
    // The copy keeps the source's name, case included, and its bytes unchanged.
    EXPECT_EQ(CardFile("Night.LST"), Bytes({"A.WAV", "B.WAV"}));
    EXPECT_TRUE(ui_.Messages().empty());  // no question, nothing on success
    ExpectCleanFileSystem();

    ASSERT_EQ(ui_.FileDialogs().size(), 1u);
    const auto& call = ui_.FileDialogs()[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.options.defaultExtension, "LST");
    EXPECT_EQ(call.options.initialName, "");
    EXPECT_EQ(call.options.filter, "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||");
    EXPECT_TRUE(call.options.fileMustExist);
    // The wait cursor is used once and released, so the depth is back at 0.
    EXPECT_EQ(ui_.WaitCursorUses(), 1);
    EXPECT_EQ(ui_.WaitCursorDepth(), 0);
  }
}

TEST_F(TransferListTest, AFileOfThatNameIsReplacedOnlyOnYes) {
  MakeCard({.sizeMiB = 64, .label = "CARD"});
  ui_.QueueFile(List("P.LST", {"OLD.WAV"}));
  ASSERT_EQ(Transfer(), TransferResult::Copied);

  const std::string fresh = dir_.File("new");
  ASSERT_EQ(mkdir(fresh.c_str(), 0700), 0);
  // A second source with the same name P.LST, kept in its own subfolder.
  const std::string source = List("new/P.LST", {"NEW1.WAV", "NEW2.WAV"});
  ui_.QueueFile(source);
  ui_.QueueAnswer(platform::kIdNo);
  // No declines the copy and leaves the old file on the card.
  EXPECT_EQ(Transfer(), TransferResult::Declined);
  EXPECT_EQ(CardFile("P.LST"), Bytes({"OLD.WAV"}));

  ui_.QueueFile(source);
  ui_.QueueAnswer(platform::kIdYes);
  EXPECT_EQ(Transfer(), TransferResult::Copied);
  EXPECT_EQ(CardFile("P.LST"), Bytes({"NEW1.WAV", "NEW2.WAV"}));
  ExpectCleanFileSystem();

  // Both transfers asked the same Yes/No question with No as the default.
  ASSERT_EQ(ui_.Messages().size(), 2u);
  for (const auto& m : ui_.Messages()) {
    EXPECT_EQ(m.text, "Overwrite existing file on the memory card.");
    EXPECT_EQ(m.buttons, platform::MessageButtons::YesNoDefaultNo);
  }
}

TEST_F(TransferListTest, AListFromAFolderOfTheCardGoesToItsRoot) {
  MakeCard({.sizeMiB = 64, .label = "CARD"});
  const std::string local = List("MY.LST", {"A.WAV"});
  ASSERT_EQ(testing_support::Run({"mmd", "-i", Image(), "::/LISTS"}).exitCode, 0);
  ASSERT_EQ(testing_support::Run({"mcopy", "-i", Image(), local, "::/LISTS/MY.LST"}).exitCode, 0);
  // The source is chosen through the drive path, from a folder on the card itself.
  ui_.QueueFile("Z:\\LISTS\\MY.LST");
  EXPECT_EQ(Transfer(), TransferResult::Copied);
  EXPECT_EQ(CardFile("MY.LST"), Bytes({"A.WAV"}));
  // The copy lands in the card's root, and the file in LISTS stays where it was.
  EXPECT_EQ(CardFile("LISTS/MY.LST"), Bytes({"A.WAV"}));
  ExpectCleanFileSystem();
}

TEST_F(TransferListTest, BothCardChecksComeFirst) {
  // A FAT16 image with the label OLD, to fail the FAT32 check.
  MakeCard({.sizeMiB = 64, .fatBits = 16, .sectorsPerCluster = 4, .label = "OLD"});
  // An empty card text means no device is selected, so the transfer fails before the FAT32 check.
  EXPECT_EQ(Transfer(""), TransferResult::NoDevice);
  EXPECT_EQ(Transfer("Z:\\ OLD FAT"), TransferResult::NotFat32);
  EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{
                                    "No device selected!",
                                    "Memory card must have a filesystem of type FAT32!"}));
  // Neither failed check opened a file dialog or used the wait cursor.
  EXPECT_TRUE(ui_.FileDialogs().empty());
  EXPECT_EQ(ui_.WaitCursorUses(), 0);
}

TEST_F(TransferListTest, ACancelledChoiceAndAFailedCopy) {
  MakeCard({.sizeMiB = 40, .label = "CARD"});
  // No file is queued, so the choice is cancelled without a message and without the wait cursor.
  EXPECT_EQ(Transfer(), TransferResult::Cancelled);
  EXPECT_EQ(ui_.WaitCursorUses(), 0);
  EXPECT_TRUE(ui_.Messages().empty());

  // A file larger than the card.
  const std::string huge = dir_.File("huge.LST");
  // A 64 MiB file cannot fit on a 40 MiB card, so the copy must fail.
  ASSERT_EQ(testing_support::Run({"truncate", "-s", "64M", huge}).exitCode, 0);
  ui_.QueueFile(huge);
  EXPECT_EQ(Transfer(), TransferResult::CopyFailed);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Copy failed!"});
  EXPECT_EQ(ui_.Messages()[0].buttons, platform::MessageButtons::Ok);
  // The wait cursor is released after the failed copy as well.
  EXPECT_EQ(ui_.WaitCursorDepth(), 0);
}

}  // namespace
}  // namespace playlist
