// File dialog filters: parsing the "Desc|*.x||" form, the Qt form, and
// case-insensitive matching.

#include "platform/file_filter.h"

#include <gtest/gtest.h>

namespace {

using platform::FilterEntry;

// The filter is read as description and pattern fields separated by '|', with ';' separating
// patterns inside one field and "||" ending the list. Here three pairs give three entries. An
// empty string or a bare "||" gives none.
TEST(FileFilter, ParsesDescriptionsAndPatterns) {
  const auto entries = platform::ParseFilter(
      "Wave Files (*.WAV)|*.WAV|Profiles|*.kvprof;*.kvspro|All Files (*.*)|*.*||");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].description, "Wave Files (*.WAV)");
  EXPECT_EQ(entries[0].patterns, std::vector<std::string>{"*.WAV"});
  EXPECT_EQ(entries[1].patterns, (std::vector<std::string>{"*.kvprof", "*.kvspro"}));
  EXPECT_EQ(entries[2].patterns, std::vector<std::string>{"*.*"});
  EXPECT_TRUE(platform::ParseFilter("").empty());
  EXPECT_TRUE(platform::ParseFilter("||").empty());
  // A description without patterns (a cut-off filter) is dropped.
  EXPECT_EQ(platform::ParseFilter("List|*.LST|Broken").size(), 1u);
}

// Each letter of a pattern becomes a bracketed pair of its two cases, so Qt matches the extension
// in any case. "*.*" becomes "*" so that names without a dot are offered too.
TEST(FileFilter, QtFiltersMatchExtensionsInAnyCase) {
  EXPECT_EQ(
      platform::ToQtNameFilters("Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||"),
      (std::vector<std::string>{"Wave Files (*.WAV) (*.[Ww][Aa][Vv])", "All Files (*.*) (*)"}));
  EXPECT_EQ(
      platform::ToQtNameFilters("Profiles|*.kvprof;*.kvspro||"),
      std::vector<std::string>{"Profiles (*.[Kk][Vv][Pp][Rr][Oo][Ff] *.[Kk][Vv][Ss][Pp][Rr][Oo])"});
}

TEST(FileFilter, MatchesPatternIgnoringCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // '?' stands for exactly one character and '*' for any run, including an empty one. That is why
  // "" matches "*" but not "?", and "a12.LST" fails "a?.lst". "*.*" also matches "noext", which
  // has no dot at all.
  const Case cases[] = {
      {"rec.wav", "*.WAV", true},
      {"REC.WAV", "*.wav", true},
      {"rec.wav.bak", "*.WAV", false},
      {"rec.wa", "*.WAV", false},
      {"noext", "*.*", true},
      {"PROFILE.INI", "PROFILE.INI", true},
      {"a1.LST", "a?.lst", true},
      {"a12.LST", "a?.lst", false},
      {"x.kvprof", "*.kvprof", true},
      {"rec_001.wav", "rec*0?1.WAV", true},
      {"", "*", true},
      {"", "?", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::MatchesPattern(c.name, c.pattern), c.matches)
        << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
