// "Transfer file" onto card images made by mkfs.fat, through the platform's
// real drive table and file services.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "platform/ui_services.h"
#include "profile/profile_transfer.h"
#include "tests/support/card_image.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace profile {
namespace {

using testing_support::CardImageOptions;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteBytes;

constexpr const char* kCard = "Z:\\ CARD FAT32";  // the card list's text for the image

// The fixture holds a temporary folder, a scripted UI and the attached card image. Transfers go
// through the attached card's own services object.
class TransferFileTest : public ::testing::Test {
 protected:
  // Makes a card image and attaches it; it becomes drive Z:.
  void MakeCard(const CardImageOptions& options) {
    card_.Attach(dir_.File("card.img"), options, ui_);
  }
  std::string Collection(const std::string& name, std::size_t length, std::uint8_t fill) {
    const std::string path = dir_.File(name);
    WriteBytes(path, std::vector<std::uint8_t>(length, fill));
    return path;
  }
  std::string CardFile() {
    // Reads PROFILE.INI from the card's root with mtype, using the image and the partition start.
    // A non-zero exit means the file is absent, reported as "(missing)" so that comparisons show
    // it plainly.
    const auto r = testing_support::Run({"mtype", "-i", testing_support::MtoolsImage(card_.image, card_.start), "::/PROFILE.INI"});
    return r.exitCode == 0 ? r.out : "(missing)";
  }
  void ExpectCleanFileSystem() {
    if (card_.start != 0) return;  // fsck.fat checks whole images only
    // -n checks without repairing anything; a non-zero exit fails the test and prints fsck's
    // output.
    const auto r = testing_support::Run({"fsck.fat", "-n", card_.image});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  TransferResult Transfer(const std::string& cardListText) {
    return TransferProfileFile(*card_.services, cardListText);
  }

  TempDir dir_;
  ScriptedUi ui_;
  testing_support::AttachedCard card_;
};

// Runs on a whole-disk image and on one whose partition starts at 2048. ui_ is replaced on each
// pass so that dialog, message and cursor counts start fresh. The 96 bytes must arrive unchanged,
// nothing is shown on success, and the wait cursor is taken once and fully released.
TEST_F(TransferFileTest, CopiesTheFileUnchangedIntoTheCardsRoot) {
  for (const std::uint32_t start : {0u, 2048u}) {
    SCOPED_TRACE(start);
    ui_ = ScriptedUi();
    MakeCard({.sizeMiB = 64, .partitionStart = start, .label = "CARD"});
    const std::string source = Collection("three.kvprof", 96, 0xC3);
    ui_.QueueFile(source);
    EXPECT_EQ(Transfer(kCard), TransferResult::Copied);
    EXPECT_EQ(CardFile(), std::string(96, '\xC3'));
    EXPECT_TRUE(ui_.Messages().empty());  // no question, nothing on success
    ExpectCleanFileSystem();

    ASSERT_EQ(ui_.FileDialogs().size(), 1u);
    const auto& options = ui_.FileDialogs()[0].options;
    EXPECT_FALSE(ui_.FileDialogs()[0].save);
    EXPECT_EQ(options.defaultExtension, "kvprof");
    EXPECT_EQ(options.initialName, "");
    EXPECT_EQ(options.filter, "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||");
    EXPECT_TRUE(options.fileMustExist);
    EXPECT_EQ(ui_.WaitCursorUses(), 1);
    EXPECT_EQ(ui_.WaitCursorDepth(), 0);
  }
}

// The first transfer puts a 32-byte PROFILE.INI on the card, and the next two find it and ask. No
// returns Declined and keeps the old content; Yes replaces it with the 64 new bytes. Both
// questions carry the same text and default.
TEST_F(TransferFileTest, AnExistingProfileIniIsReplacedOnlyOnYes) {
  MakeCard({.sizeMiB = 64, .label = "CARD"});
  ui_.QueueFile(Collection("old.kvprof", 32, 0x01));
  ASSERT_EQ(Transfer(kCard), TransferResult::Copied);

  const std::string fresh = Collection("new.kvprof", 64, 0x02);
  ui_.QueueFile(fresh);
  ui_.QueueAnswer(platform::kIdNo);
  EXPECT_EQ(Transfer(kCard), TransferResult::Declined);
  EXPECT_EQ(CardFile(), std::string(32, '\x01'));

  ui_.QueueFile(fresh);
  ui_.QueueAnswer(platform::kIdYes);
  EXPECT_EQ(Transfer(kCard), TransferResult::Copied);
  EXPECT_EQ(CardFile(), std::string(64, '\x02'));
  ExpectCleanFileSystem();

  ASSERT_EQ(ui_.Messages().size(), 2u);
  for (const auto& m : ui_.Messages()) {
    EXPECT_EQ(m.text, "Overwrite existing PROFILE.INI on the memory card.");
    EXPECT_EQ(m.buttons, platform::MessageButtons::YesNoDefaultNo);  // Enter answers No
  }
  EXPECT_EQ(ui_.WaitCursorDepth(), 0);
}

TEST_F(TransferFileTest, NoSelectionNoFileAndNoFat32Check) {
  MakeCard({.sizeMiB = 64, .fatBits = 16, .sectorsPerCluster = 4, .label = "OLD"});
  // An empty card-list text is refused before any file dialog is shown.
  EXPECT_EQ(Transfer(""), TransferResult::NoDevice);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"No device selected!"});
  EXPECT_TRUE(ui_.FileDialogs().empty());

  EXPECT_EQ(Transfer("Z:\\ OLD FAT"), TransferResult::Cancelled);  // no file chosen
  // A cancelled file choice never takes the wait cursor and leaves the card without PROFILE.INI.
  EXPECT_EQ(ui_.WaitCursorUses(), 0);
  EXPECT_EQ(CardFile(), "(missing)");

  // A FAT16 card is not refused here: the file goes on it all the same.
  ui_.QueueFile(Collection("c.kvprof", 32, 0x07));
  EXPECT_EQ(Transfer("Z:\\ OLD FAT"), TransferResult::Copied);
  EXPECT_EQ(CardFile(), std::string(32, '\x07'));
}

// A missing drive Q: and a file bigger than the 40 MiB card both end in CopyFailed, with one
// OK-only message. The wait cursor is released after the failure too.
TEST_F(TransferFileTest, AFailedCopySaysSo) {
  MakeCard({.sizeMiB = 40, .label = "CARD"});
  // A card that is no longer there, and a file larger than the card.
  const std::string small = Collection("c.kvprof", 32, 0x07);
  const std::string huge = dir_.File("huge.kvprof");
  // truncate makes a 64 MiB file without writing its contents.
  ASSERT_EQ(testing_support::Run({"truncate", "-s", "64M", huge}).exitCode, 0);
  const std::pair<std::string, std::string> cases[] = {{"Q:\\ GONE FAT32", small}, {kCard, huge}};
  for (const auto& [card, file] : cases) {
    ui_ = ScriptedUi();
    ui_.QueueFile(file);
    EXPECT_EQ(Transfer(card), TransferResult::CopyFailed) << card;
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Copy failed!"});
    EXPECT_EQ(ui_.Messages()[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(ui_.WaitCursorDepth(), 0);
  }
}

}  // namespace
}  // namespace profile
