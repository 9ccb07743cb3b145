// Profile files and play lists: a collection file as the collection dialog
// loads it, a single profile file, every profile's name, choices and
// validation, and the play list records, with their round trips.

#include <cstdint>
#include <cstring>

#include "platform/text.h"
#include "playlist/playlist_file.h"
#include "profile/profile_collection.h"
#include "profile/recording_profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Exercise(const profile::RecordingProfile& p) {
  using namespace profile;
  const ProfileBytes bytes = ToBytes(p);
  fuzz::Require(ToBytes(FromBytes(bytes)) == bytes, "a profile record survives a round trip");
  fuzz::Require(ProfileName(p).size() <= p.name.size(), "a profile name ends in its field");
  fuzz::Require(fuzz::IsOneLine(platform::OneLineText(ProfileName(p))), "a name shows on one line");
  ValidateProfile(p);
  FillTriggerTimeList(p.samplingFrequency, true);
  FillTriggerTimeList(p.samplingFrequency, false);
  MinimumTriggerIndex(p.samplingFrequency);
  RecordingProfile renamed = p;
  StoreProfileName(renamed, platform::DisplayText(ProfileName(p)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace profile;
  fuzz::MemoryFile file(data, size);

  ProfileCollection collection;
  const std::string message = LoadCollection(collection, file.path());
  fuzz::Require(message.empty() == !collection.unreadable, "a refused collection is marked");
  if (message.empty()) {
    PackNamedProfiles(collection);
    fuzz::Require(collection.count >= 0 && collection.count <= kMaxProfiles, "at most ten listed");
    for (int i = 0; i < collection.count; ++i) Exercise(collection.profiles[i]);
    if (collection.count > 0) RemoveProfile(collection, 0);
  }

  RecordingProfile single = MakeDefaultProfile();
  if (ReadSingleProfileFile(file.path(), single).empty()) Exercise(single);

  playlist::PlayListDocument document;
  playlist::LoadPlayList(document, file.path());

  // Play list records: what is read is written back the same.
  const auto names = playlist::ParseRecords(data, size);
  const auto records = playlist::ToRecords(names);
  fuzz::Require(playlist::ParseRecords(records.data(), records.size()) == names,
                "a play list survives a round trip");
  for (const auto& name : names) {
    fuzz::Require(fuzz::IsOneLine(platform::OneLineText(name)), "a play list name shows on one line");
    playlist::NameFits(name);
  }
  return 0;
}
