#include <gtest/gtest.h>

#include <string>

#include "kit/form.h"

namespace {

struct FormCase {
  int length;
  bool fits;
};

class FormLength : public ::testing::TestWithParam<FormCase> {};

// Results that exactly fill a buffer's allowance still count as held; past
// the largest buffer the formatter gives its error text.
TEST_P(FormLength, HoldsWhatFitsInTheLargestBuffer) {
  const std::string text(GetParam().length, 'x');
  const std::string result = ozkt::Form("%s", text.c_str());
  EXPECT_EQ(result, GetParam().fits ? text : std::string("Error in ozkt::Form"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FormLength,
                         ::testing::Values(FormCase{0, true}, FormCase{127, true},
                                           FormCase{128, true}, FormCase{511, true},
                                           FormCase{512, true}, FormCase{8191, true},
                                           FormCase{8192, false}, FormCase{9000, false}));

TEST(Form, FormatsLikePrintf) {
  EXPECT_EQ(ozkt::Form("%d files copied to %s", 3, "/media/card"), "3 files copied to /media/card");
  EXPECT_EQ(ozkt::Form("%3.1f s", 0.4), "0.4 s");
}

}  // namespace
