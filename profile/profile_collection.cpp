/*
 * Reads and writes profile collection files and single profile files, and keeps a collection's
 * slots in order. LoadCollection fills the slots straight from the file but leaves count at 0;
 * PackNamedProfiles later builds the list from the slots that have a name. Reading and writing
 * share the length rule of IsCollectionLength, and every write goes through WriteRecords and its
 * SafeFileWriter. The message helpers are also used by the play list code.
 */
#include "profile/profile_collection.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/c_file.h"
#include "platform/safe_file.h"

namespace profile {

namespace {

// The length of an open file, or -1 when it cannot be determined.
long FileLength(std::FILE* f) {
  // Seeking back to the start matters, because callers read right after asking for the length.
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(f);
  if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return length;
}

// With 32-byte records, 320 bytes (ten profiles) passes, 352 is one record too many, and 33 is not
// a whole number of records.
bool IsCollectionLength(long length) {
  return length >= 0 && length <= kMaxCollectionBytes &&
         length % static_cast<long>(kProfileSize) == 0;
}

void ResetSlots(ProfileCollection& collection) {
  collection.profiles.fill(MakeDefaultProfile());
}

// Writes records to a freshly created file. A write that the system refuses
// (a full disk) is reported, not taken for success. The new file is written
// beside the old one and takes its place only when complete, so a failure
// never costs the file that was there.
std::string WriteRecords(const std::string& path, const RecordingProfile* records, int count) {
  platform::SafeFileWriter f;
  if (f.Open(path) != 0) return CanNotWriteMessage(path);
  // The opened file must pass the collection length rule before anything is written; otherwise the
  // save is refused with the unable-to-save message.
  if (!IsCollectionLength(FileLength(f.get()))) return UnableToSaveMessage(path);
  bool written = true;
  // The loop stops at the first failed write, but Commit below is still called, so the writer is
  // finished either way.
  for (int i = 0; i < count && written; ++i) {
    const ProfileBytes bytes = ToBytes(records[i]);
    written = f.Write(bytes.data(), bytes.size());
  }
  const bool closed = f.Commit() == 0;
  return written && closed ? std::string() : CanNotWriteMessage(path);
}

}  // namespace

ProfileCollection::ProfileCollection() { profiles.fill(MakeDefaultProfile()); }

std::string CanNotReadMessage(const std::string& path) {
  return "Can not read file " + path + " !";
}
std::string WrongFormatMessage(const std::string& path) {
  return "Unable to read file " + path + " - wrong format!";
}
std::string CanNotWriteMessage(const std::string& path) {
  return "Can not write to file " + path + " !";
}
std::string UnableToSaveMessage(const std::string& path) {
  return "Unable to save file " + path + "!";
}

std::string ReplaceUnreadableQuestion(const std::string& path) {
  return "The file " + path + " could not be read as a profile collection.\n"
         "Do you want to replace it with this collection?";
}

std::string LoadCollection(ProfileCollection& collection, const std::string& path) {
  // count stays 0 even after a good read; PackNamedProfiles sets it from the loaded names.
  collection.count = 0;
  collection.needsFileName = false;
  collection.unreadable = false;
  platform::CFile f;
  if (!path.empty()) f.Open(path, "rb");
  // Unlike a file of the wrong format, a file that cannot be opened does not keep its path.
  if (!f) {
    collection.path.clear();
    collection.needsFileName = true;
    ResetSlots(collection);
    return {};
  }
  collection.path = path;
  // The slots are reset before the length test, so a rejected file leaves ten default profiles. A
  // short file leaves its unused slots at the default too: 96 bytes fill slots 0 to 2 only.
  ResetSlots(collection);
  const long length = FileLength(f.get());
  if (!IsCollectionLength(length)) {
    collection.unreadable = true;
    return WrongFormatMessage(path);
  }

  std::array<std::uint8_t, kMaxCollectionBytes> buffer{};
  const auto wanted = static_cast<std::size_t>(length);
  if (std::fread(buffer.data(), 1, wanted, f.get()) != wanted) {
    // The length was there but the bytes were not (a read error).
    collection.unreadable = true;
    return WrongFormatMessage(path);
  }
  const int records = static_cast<int>(length / static_cast<long>(kProfileSize));
  for (int i = 0; i < records; ++i) {
    ProfileBytes bytes;
    std::copy_n(buffer.begin() + i * kProfileSize, kProfileSize, bytes.begin());
    collection.profiles[i] = FromBytes(bytes);
  }
  return {};
}

void PackNamedProfiles(ProfileCollection& collection) {
  int count = 0;
  for (int i = 0; i < kMaxProfiles; ++i) {
    // Names only in slots 0 and 3 move to slots 0 and 1, count becomes 2, and slots 2 to 9 become
    // default.
    if (collection.profiles[i].name[0] != 0) collection.profiles[count++] = collection.profiles[i];
  }
  for (int i = count; i < kMaxProfiles; ++i) collection.profiles[i] = MakeDefaultProfile();
  collection.count = count;
}

void RemoveProfile(ProfileCollection& collection, int index) {
  if (index < 0 || index >= collection.count) return;
  // With count 3 and index 0, slots 1 and 2 move to 0 and 1, count becomes 2, and slot 2 is reset.
  for (int i = index; i + 1 < collection.count; ++i) collection.profiles[i] = collection.profiles[i + 1];
  --collection.count;
  collection.profiles[collection.count] = MakeDefaultProfile();
}

std::string WriteCollectionFile(const ProfileCollection& collection) {
  return WriteRecords(collection.path, collection.profiles.data(), collection.count);
}

std::string ReadSingleProfileFile(const std::string& path, RecordingProfile& profile) {
  platform::CFile f(path, "rb");
  if (!f) return CanNotReadMessage(path);
  const long length = FileLength(f.get());
  // A 64-byte file passes, and only its first 32 bytes are read.
  if (length <= 0 || length % static_cast<long>(kProfileSize) != 0) return WrongFormatMessage(path);
  ProfileBytes bytes;
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
    return WrongFormatMessage(path);
  }
  profile = FromBytes(bytes);
  return {};
}

std::string WriteSingleProfileFile(const std::string& path, const RecordingProfile& profile) {
  return WriteRecords(path, &profile, 1);
}

bool SelectionButtonsEnabled(bool hasSelection) { return hasSelection; }

bool AddButtonsEnabled(int listedCount) { return listedCount < kMaxProfiles; }

}  // namespace profile
