// Profile collection files and single profile files on real files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "profile/profile_collection.h"
#include "tests/profile/profile_fixtures.h"
#include "tests/support/temp_dir.h"

namespace profile {
namespace {

using fixtures::Named;
using fixtures::Records;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Each case writes a file of that many bytes and loads it into a collection whose count starts at
// 3. The count check then shows that loading resets the count whether or not the file is accepted.
// Accepted lengths are whole 32-byte records up to 320 (ten records); 352 is eleven records, and
// 31 and 33 are not whole records.
TEST(ProfileCollectionTest, LoadAcceptsZeroToTenRecordsOnly) {
  TempDir dir;
  struct Case {
    std::size_t length;
    bool accepted;
  };
  const Case cases[] = {{0, true}, {32, true}, {320, true}, {352, false}, {33, false}, {31, false}};
  for (const auto& c : cases) {
    const std::string path = dir.File("c" + std::to_string(c.length) + ".kvprof");
    std::vector<std::uint8_t> bytes(c.length, 0x41);  // every name "AAAAAAAAAA"
    WriteBytes(path, bytes);
    ProfileCollection collection;
    collection.count = 3;
    const std::string message = LoadCollection(collection, path);
    EXPECT_EQ(collection.path, path);
    EXPECT_FALSE(collection.needsFileName);
    EXPECT_EQ(collection.count, 0);
    if (c.accepted) {
      EXPECT_EQ(message, "") << c.length;
      // For 320 bytes, 320 / 32 = 10, so every slot carries the name. For 32 bytes only slot 0
      // does, and slots 1 to 9 keep an empty name.
      const std::size_t records = c.length / kProfileSize;
      for (std::size_t i = 0; i < kMaxProfiles; ++i) {
        EXPECT_EQ(ProfileName(collection.profiles[i]), i < records ? "AAAAAAAAAA" : "") << i;
      }
    } else {
      EXPECT_EQ(message, "Unable to read file " + path + " - wrong format!");
      // A rejected file leaves every slot as the default profile, with nothing partly loaded.
      for (const auto& p : collection.profiles) EXPECT_EQ(p, MakeDefaultProfile());
    }
  }
}

// None of these paths gives a readable file: an empty string, an absent file, a directory and a
// FIFO. Loading returns no message, clears the stale path and sets needsFileName, while unreadable
// stays false, so none is treated as a wrong-format file.
TEST(ProfileCollectionTest, NoFileGivesAnEmptyCollectionThatAsksForAName) {
  TempDir dir;
  // mkfifo returns 0 on success; the assertion stops the test if the FIFO cannot be made.
  ASSERT_EQ(mkfifo(dir.File("fifo.kvprof").c_str(), 0600), 0);
  // A folder and a FIFO do not open as files (and a FIFO never makes us wait).
  for (const std::string& path :
       {std::string(), dir.File("missing.kvprof"), dir.path(), dir.File("fifo.kvprof")}) {
    SCOPED_TRACE(path);
    ProfileCollection collection;
    collection.path = "old";
    EXPECT_EQ(LoadCollection(collection, path), "");
    EXPECT_EQ(collection.path, "");
    EXPECT_TRUE(collection.needsFileName);
    EXPECT_FALSE(collection.unreadable);
  }
}

// Slot 1 has an empty name, and the slots not set here hold defaults. Packing moves "one", "two"
// and "three" into slots 0 to 2 in their first order, sets count to 3 and resets every later slot.
// The LED values 1, 4 and 5 show which record ended up where.
TEST(ProfileCollectionTest, PackingDropsEmptyNamesAndKeepsTheOrder) {
  ProfileCollection c;
  c.profiles[0] = Named("one", 1);
  c.profiles[1] = Named("", 2);
  c.profiles[2] = Named("two", 4);
  c.profiles[7] = Named("three", 5);
  PackNamedProfiles(c);
  ASSERT_EQ(c.count, 3);
  EXPECT_EQ(c.profiles[0], Named("one", 1));
  EXPECT_EQ(c.profiles[1], Named("two", 4));
  EXPECT_EQ(c.profiles[2], Named("three", 5));
  for (int i = 3; i < kMaxProfiles; ++i) EXPECT_EQ(c.profiles[i], MakeDefaultProfile()) << i;
}

// Removing index 0 shifts slots 1 and 2 down and resets the slot that was freed.
TEST(ProfileCollectionTest, RemovingMovesTheLaterProfilesDown) {
  ProfileCollection c;
  c.profiles[0] = Named("one");
  c.profiles[1] = Named("two");
  c.profiles[2] = Named("three");
  c.count = 3;
  RemoveProfile(c, 0);
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.profiles[0], Named("two"));
  EXPECT_EQ(c.profiles[1], Named("three"));
  EXPECT_EQ(c.profiles[2], MakeDefaultProfile());
  // With count 2, index 2 is past the listed range.
  RemoveProfile(c, 2);  // not listed: nothing happens
  EXPECT_EQ(c.count, 2);
}

// Only the first count records are written, so the named record in slot 2 never reaches the file.
TEST(ProfileCollectionTest, WriteStoresTheListedRecordsOnly) {
  TempDir dir;
  ProfileCollection c;
  c.profiles[0] = Named("one");
  c.profiles[1] = Named("two");
  c.profiles[2] = Named("unlisted");
  c.count = 2;
  c.path = dir.File("out.kvprof");
  EXPECT_EQ(WriteCollectionFile(c), "");
  EXPECT_EQ(ReadBytes(c.path), Records({Named("one"), Named("two")}));

  // With count 0 the file is rewritten as empty rather than left as it was.
  c.count = 0;
  EXPECT_EQ(WriteCollectionFile(c), "");
  EXPECT_TRUE(ReadBytes(c.path).empty());
}

TEST(ProfileCollectionTest, WriteFailuresAreReported) {
  TempDir dir;
  ProfileCollection c;
  c.profiles[0] = Named("one");
  c.count = 1;
  // A folder where the file should be, a folder that is not there, and a
  // device that takes no bytes: the last would otherwise pass for saved.
  for (const std::string& path : {dir.path(), dir.File("none/x.kvprof"), std::string("/dev/full")}) {
    c.path = path;
    // Both the collection writer and the single-profile writer must report the same message for
    // each failing path.
    EXPECT_EQ(WriteCollectionFile(c), "Can not write to file " + path + " !");
    EXPECT_EQ(WriteSingleProfileFile(path, Named("one")), "Can not write to file " + path + " !");
  }
}

// Reading a two-record file takes the first record only. Writing one profile gives exactly one
// record.
TEST(ProfileCollectionTest, SingleProfileFiles) {
  TempDir dir;
  const std::string two = dir.File("two.kvspro");
  WriteBytes(two, Records({Named("first", 7), Named("second")}));
  RecordingProfile p = MakeDefaultProfile();
  EXPECT_EQ(ReadSingleProfileFile(two, p), "");
  EXPECT_EQ(p, Named("first", 7));

  const std::string one = dir.File("one.kvspro");
  EXPECT_EQ(WriteSingleProfileFile(one, Named("saved", 6)), "");
  EXPECT_EQ(ReadBytes(one), Records({Named("saved", 6)}));

  // Empty, short and 33-byte files are rejected as wrong format and leave the target profile as it
  // was, while the 64-byte file above is accepted.
  for (const std::size_t length : {0, 31, 33}) {
    const std::string path = dir.File("bad" + std::to_string(length) + ".kvspro");
    WriteBytes(path, std::vector<std::uint8_t>(length, 1));
    RecordingProfile q = Named("kept");
    EXPECT_EQ(ReadSingleProfileFile(path, q), "Unable to read file " + path + " - wrong format!");
    EXPECT_EQ(q, Named("kept"));
  }
  const std::string missing = dir.File("missing.kvspro");
  // A missing file gets the "Can not read" wording, not the wrong-format one.
  EXPECT_EQ(ReadSingleProfileFile(missing, p), "Can not read file " + missing + " !");
}

TEST(ProfileCollectionTest, ButtonRules) {
  EXPECT_TRUE(SelectionButtonsEnabled(true));
  EXPECT_FALSE(SelectionButtonsEnabled(false));
  // Adding stays possible with nine profiles and stops at ten, the collection's limit.
  EXPECT_TRUE(AddButtonsEnabled(0));
  EXPECT_TRUE(AddButtonsEnabled(9));
  EXPECT_FALSE(AddButtonsEnabled(10));
}

}  // namespace
}  // namespace profile
