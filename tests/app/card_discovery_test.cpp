/*
 * Tests the card list and the card checks against a drive table built by FixtureDrives, while
 * ScriptedUi records each message shown. Each test builds its own drives. A pulled card is
 * modelled by clearing its volume entry. Drives added after construction are followed by
 * table.Rescan before the list is read.
 */
#include <gtest/gtest.h>

#include "app/card_discovery.h"
#include "tests/support/fixture_drives.h"
#include "tests/support/scripted_ui.h"

namespace {

using platform::VolumeLabel;
using testing_support::FixtureDrives;
using testing_support::ScriptedUi;

TEST(CardList, OffersEveryTypeButNoRootFixedRemoteAndCdrom) {
  // Types 0..7: unknown, no root, removable, fixed, remote, CD-ROM, RAM disk,
  // and a value the system does not list.
  FixtureDrives drives({});
  for (unsigned type = 0; type <= 7; ++type) {
    // The letter follows the type: D is 0, E 1, F 2, G 3, H 4, I 5, J 6 and K 7. The expected list
    // keeps D (unknown), F (removable), J (RAM disk) and K (the unlisted value). It drops E, G, H
    // and I.
    drives.Add({static_cast<char>('D' + type), type, VolumeLabel{"V", "FAT32"}});
  }
  drives.table.Rescan();
  EXPECT_EQ(app::CardListEntries(drives.table),
            (std::vector<std::string>{"D:\\ V FAT32", "F:\\ V FAT32", "J:\\ V FAT32",
                                      "K:\\ V FAT32"}));
}

TEST(CardList, EntryIsRootLabelAndFileSystem) {
  FixtureDrives drives({
      {'G', platform::kDriveRemovable, std::nullopt},  // a reader slot without a card
      {'E', platform::kDriveRemovable, VolumeLabel{"REC", "FAT32"}},
      {'F', platform::kDriveRemovable, VolumeLabel{"", "FAT32"}},
      {'H', platform::kDriveRemovable, VolumeLabel{"OLD", "FAT"}},
  });
  EXPECT_EQ(app::CardListEntries(drives.table),
            (std::vector<std::string>{"E:\\ REC FAT32", "F:\\  FAT32", "G:\\  ", "H:\\ OLD FAT"}));
}

TEST(CardList, NoOfferedDriveGivesAnEmptyList) {
  FixtureDrives drives({{'C', platform::kDriveFixed, VolumeLabel{"SYSTEM", "NTFS"}},
                        {'N', platform::kDriveRemote, VolumeLabel{"SHARE", "NTFS"}}});
  EXPECT_TRUE(app::CardListEntries(drives.table).empty());
}

// Case, trailing spaces and related names such as FAT and exFAT are all rejected.
TEST(Fat32Test, OnlyTheExactNameIsAccepted) {
  for (const char* name : {"FAT32", "fat32", "FAT32 ", "FAT3", "FAT", "exFAT", ""}) {
    EXPECT_EQ(app::IsFat32(name), std::string(name) == "FAT32") << '"' << name << '"';
  }
}

TEST(CardChecks, SelectionCheckTakesTheFirstTwoCharacters) {
  ScriptedUi ui;
  // The drive is taken from the first two characters of the entry. An empty entry yields an empty
  // drive and one message with only an OK button.
  EXPECT_EQ(app::CheckCardSelected(ui, "E:\\ REC FAT32"), "E:");
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(app::CheckCardSelected(ui, ""), "");
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"No device selected!"});
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::Ok);
}

TEST(CardChecks, Fat32CheckAsksTheVolumeAfresh) {
  FixtureDrives drives({{'E', platform::kDriveRemovable, VolumeLabel{"REC", "FAT32"}}});
  ScriptedUi ui;
  EXPECT_TRUE(app::CheckCardIsFat32(ui, drives.table, "E:"));
  // Once the volume is cleared, the same drive fails the check, so the check reads the volume on
  // each call. The unknown letter Q fails too. Each failure adds one copy of the message.
  drives.volumes['E'] = std::nullopt;  // the card was pulled out
  EXPECT_FALSE(app::CheckCardIsFat32(ui, drives.table, "E:"));
  EXPECT_FALSE(app::CheckCardIsFat32(ui, drives.table, "Q:"));
  EXPECT_EQ(ui.MessageTexts(),
            (std::vector<std::string>{"Memory card must have a filesystem of type FAT32!",
                                      "Memory card must have a filesystem of type FAT32!"}));
}

}  // namespace
