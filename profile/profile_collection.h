#pragma once
// Profile files. A profile collection file (*.kvprof, also PROFILE.INI on
// the card) is 0 to 10 profile records of 32 bytes, with no header; a single
// profile file (*.kvspro) is one record. ProfileCollection is what the
// collection dialog edits: ten slots, the listed ones packed at the front.
//
// The file helpers return a message text, empty when all went well, and leave
// showing it to their caller.

#include <array>
#include <string>
#include <vector>

#include "profile/recording_profile.h"

namespace profile {

inline constexpr int kMaxProfiles = 10;
inline constexpr long kMaxCollectionBytes = kMaxProfiles * static_cast<long>(kProfileSize);

struct ProfileCollection {
  std::array<RecordingProfile, kMaxProfiles> profiles;  // the ten slots
  int count = 0;               // listed profiles: slots 0 .. count - 1
  std::string path;            // empty for a collection without a file
  bool needsFileName = false;  // "Save file" asks for a file name first
  bool unreadable = false;     // the file at path is there but is no collection

  ProfileCollection();
};

// The messages of profile files, for a path.
std::string CanNotReadMessage(const std::string& path);    // "Can not read file <p> !"
std::string WrongFormatMessage(const std::string& path);   // "Unable to read file <p> - wrong format!"
std::string CanNotWriteMessage(const std::string& path);   // "Can not write to file <p> !"
std::string UnableToSaveMessage(const std::string& path);  // "Unable to save file <p>!"
// Asked before "Save file" writes over a file that could not be read.
std::string ReplaceUnreadableQuestion(const std::string& path);

// Fills the collection from a collection file. An empty path or a file that
// cannot be opened gives an empty collection without a path that asks for a
// file name when saved (and no message); a file of the wrong length gives an
// empty collection that keeps the path, marked unreadable, and the
// wrong-format message.
std::string LoadCollection(ProfileCollection& collection, const std::string& path);

// Moves the slots whose name is not empty to the front, in slot order, sets
// the count to their number and gives the other slots the default profile.
void PackNamedProfiles(ProfileCollection& collection);

// Removes a listed profile: later ones move down, the freed slot becomes the
// default profile. An index outside the list changes nothing.
void RemoveProfile(ProfileCollection& collection, int index);

// Writes the listed profiles, slot 0 first, to the collection's path.
std::string WriteCollectionFile(const ProfileCollection& collection);

// Reads the first record of a file whose length is a positive multiple of 32.
// On failure the profile is left as it was.
std::string ReadSingleProfileFile(const std::string& path, RecordingProfile& profile);
// Writes one record as a single profile file.
std::string WriteSingleProfileFile(const std::string& path, const RecordingProfile& profile);

// The collection dialog's button rules: "Edit", "Delete" and "Save" need a
// selected entry; "Add new" and "Add saved" need room in the list.
bool SelectionButtonsEnabled(bool hasSelection);
bool AddButtonsEnabled(int listedCount);

}  // namespace profile
