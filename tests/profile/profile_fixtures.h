#pragma once
// Small profile fixtures shared by the profile tests.

#include <string>
#include <vector>

#include "profile/recording_profile.h"

namespace profile::fixtures {

// The default profile with a name and an LED intensity that tells it apart.
inline RecordingProfile Named(const std::string& name, std::uint8_t ledIntensity = 3) {
  RecordingProfile p = MakeDefaultProfile();
  StoreProfileName(p, name);
  p.ledIntensity = ledIntensity;
  return p;
}

// The bytes of a profile file holding these records.
inline std::vector<std::uint8_t> Records(const std::vector<RecordingProfile>& profiles) {
  std::vector<std::uint8_t> bytes;
  for (const auto& p : profiles) {
    const ProfileBytes b = ToBytes(p);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

}  // namespace profile::fixtures
