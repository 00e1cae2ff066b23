#include <gtest/gtest.h>

#include <string>

#include "core/number_texts.h"

namespace qx {
namespace {

TEST(NumTextFormat, TableOfCases) {
  struct Case { std::string text; float factor; int32_t width, decimals; std::string expected; };
  const Case cases[] = {
      {"12.50", 2.0f, 0, 0, " 25.00"},      // width 6, two decimals from the text
      {"1234", 1.5f, 0, 2, "18.51"},        // implied decimals: 12.34
      {"12", 10.0f, 0, 0, "***"},           // "120." needs 4 columns
      {"12", 1.0f, 0, 0, "12."},
      {"n/a", 2.0f, 0, 0, "n/a"},
      {"2.5", 0.5f, 8, 3, "   1.250"},
      {"  -3.25", 2.0f, 0, 0, "   -6.50"},  // width 8 = 7 + 1
      {"1.5E2", 1.0f, 0, 0, "******"},    // "5E2" counts as 3 decimals: F6.3 of 150
      {"1.5E2", 1.0f, 8, 1, "   150.0"},
      {"0.5", 1.0f, 0, 0, " 0.5"},
      {"", 2.0f, 0, 0, ""},
      {"    ", 2.0f, 4, 2, ""},
      {"7.", 3.0f, 0, 0, "21."},
      {"1.0", 1.0f, 1000, 2, "1.0"},        // a width beyond 999 is out of range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NUM_TEXT_FORMAT(c.text, c.factor, c.width, c.decimals).view(), c.expected)
        << "'" << c.text << "' " << c.factor << " " << c.width << " " << c.decimals;
  }
}

TEST(IntToTextCompact, DigitsWithoutBlanks) {
  struct Case { int32_t value; std::string text; };
  const Case cases[] = {{0, "0"}, {-42, "-42"}, {7, "7"}, {-2147483647 - 1, "-2147483648"},
                        {2147483647, "2147483647"}};
  for (const Case& c : cases) {
    FixedText<12> out("zzzzzzzzzzzz");
    EXPECT_EQ(INT_TO_TEXT_COMPACT("fb", c.value, out), static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(out.view(), c.text);
  }
  FixedText<3> small;
  EXPECT_EQ(INT_TO_TEXT_COMPACT("fb", 12345, small), 3);
  EXPECT_EQ(small.view(), "123");
}

}  // namespace
}  // namespace qx
