#include "core/nearest_word.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

TEST(NearestWord, DistanceCountsEditsAndSwapsIgnoringLetterCase) {
  struct Case {
    std::string_view a, b;
    int d;
  };
  for (const Case& c : {Case{"Output", "Output", 0}, Case{"Ouptut", "Output", 1}, Case{"InputFormt", "InputFormat", 1},
                        Case{"cntrlfunction", "CntrlFunction", 0}, Case{"", "abc", 3}, Case{"kitten", "sitting", 3},
                        Case{"ab", "ba", 1}}) {
    SCOPED_TRACE(std::string(c.a) + " " + std::string(c.b));
    EXPECT_EQ(qx::nearest_word_distance(c.a, c.b), c.d);
    EXPECT_EQ(qx::nearest_word_distance(c.b, c.a), c.d);
  }
}

TEST(NearestWord, TheNearestWithinAThirdOfTheWordOrNone) {
  constexpr std::array<std::string_view, 4> keys = {"Input", "Output", "InputFormat", "FilterMinMax"};
  EXPECT_EQ(qx::nearest_word("Ouptut", keys), "Output");
  EXPECT_EQ(qx::nearest_word("InputFormt", keys), "InputFormat");
  EXPECT_EQ(qx::nearest_word("FilterMinMx", keys), "FilterMinMax");
  EXPECT_EQ(qx::nearest_word("OUTPUT", keys), "Output");
  EXPECT_EQ(qx::nearest_word("Threshold", keys), "");
  EXPECT_EQ(qx::nearest_word("Inp", keys), "");  // two edits from "Input": more than a third of five
}

}  // namespace
