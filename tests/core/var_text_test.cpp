#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/fixed_text.h"
#include "core/var_text.h"

namespace qx {
namespace {

using Pieces = std::vector<std::string>;

TEST(VarText, EndCharactersTakeFixedTextsAtFullLength) {
  EXPECT_EQ(VSTR_FIRST_CHAR("abc"), 'a');
  EXPECT_EQ(VSTR_LAST_CHAR("abc"), 'c');
  EXPECT_EQ(VSTR_FIRST_CHAR(FixedText<4>(" ab")), ' ');
  EXPECT_EQ(VSTR_LAST_CHAR(FixedText<4>("ab")), ' ');
  EXPECT_EQ(VSTR_FIRST_CHAR(""), ' ');
  EXPECT_EQ(VSTR_LAST_CHAR(std::string()), ' ');
}

TEST(VarText, Includes) {
  struct Case { std::string_view text, part; bool found; };
  const Case cases[] = {
      {"", "", true}, {"abc", "", true}, {"", "a", false}, {"abc", "C", false},
      {"abc", "bc", true}, {"ab", "abc", false}, {"abcabd", "abd", true},
  };
  for (const Case& c : cases) EXPECT_EQ(VSTR_INCLUDES(c.text, c.part), c.found) << c.text << "|" << c.part;
  // Fixed-length texts on either side, trailing blanks included.
  const FixedText<4> ab("ab");
  EXPECT_TRUE(VSTR_INCLUDES(ab, "b "));
  EXPECT_FALSE(VSTR_INCLUDES("ab", FixedText<2>("b")));
  EXPECT_TRUE(VSTR_INCLUDES(ab, FixedText<2>("b")));
}

TEST(VarText, FixDecimalAndStripZeros) {
  struct Case { std::string_view in, out; };
  const Case fix[] = {{"5.", "5.0"}, {".5", "0.5"}, {".", ".0"}, {"5", "5"},
                      {"12.25", "12.25"}, {"-.5", "-.5"}, {"", ""}};
  for (const Case& c : fix) EXPECT_EQ(VSTR_FIX_DECIMAL(c.in), c.out) << c.in;
  EXPECT_EQ(VSTR_FIX_DECIMAL(FixedText<6>("5.")), "5.    ");

  const Case strip[] = {{"1.500", "1.5"}, {"2.000", "2."}, {"100", "1"},
                        {"1.05", "1.05"}, {"", ""}, {"000", ""}};
  for (const Case& c : strip) EXPECT_EQ(VSTR_STRIP_ZEROS(c.in), c.out) << c.in;
  EXPECT_EQ(VSTR_STRIP_ZEROS(FixedText<5>("1.0")), "1.0  ");
  EXPECT_EQ(VSTR_FIX_DECIMAL(VSTR_STRIP_ZEROS("2.000")), "2.0");
}

TEST(VarText, Split) {
  struct Case { std::string_view text, seps; Pieces pieces; };
  const Case cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {",,a,,b,,", ",", {"a", "b"}},
      {"abc", ",", {"abc"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"", "", {""}},
      {"a,b", "", {"a,b"}},
      {"a;b,c", ",;", {"a", "b", "c"}},
      {"a;b,c", ";,;", {"a", "b", "c"}},
      {" a b ", ",", {" a b "}},
      {"x\r\ny\r\n", "\n", {"x\r", "y\r"}},
  };
  for (const Case& c : cases) EXPECT_EQ(VSTR_SPLIT(c.text, c.seps), c.pieces) << c.text;

  const FixedText<6> ab("a b");
  EXPECT_EQ(VSTR_SPLIT(ab, " "), (Pieces{"a", "b"}));
  EXPECT_EQ(VSTR_SPLIT(ab, ","), (Pieces{"a b   "}));
  EXPECT_EQ(VSTR_SPLIT("a b", FixedText<2>(",")), (Pieces{"a", "b"}));  // ", " at full length
  EXPECT_EQ(VSTR_SPLIT(ab, FixedText<1>(" ")), (Pieces{"a", "b"}));
}

TEST(VarText, Join) {
  struct Case { Pieces pieces; std::string_view sep, out; };
  const Case cases[] = {
      {{}, ",", ""},
      {{"a"}, ",", "a"},
      {{"a", "b", "c"}, ", ", "a, b, c"},
      {{"a", "", "b"}, ",", "a,,b"},
      {{"a", "b"}, "", "ab"},
      {{"", ""}, "-", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(VSTR_JOIN(c.pieces, c.sep), c.out) << c.out;
  const Pieces ab{"a", "b"};
  EXPECT_EQ(VSTR_JOIN(ab, FixedText<2>(",")), "a, b");
}

TEST(VarText, Indent) {
  struct Case { std::string_view text; int32_t count; std::string_view hanging, indented; };
  const Case cases[] = {
      {"a\nb\nc", 2, "a\n  b\n  c", "  a\n  b\n  c"},
      {"a\n\nb\n", 2, "a\n  b", "  a\n  b"},
      {"abc", 4, "abc", "    abc"},
      {"", 3, "", "   "},
      {"\n\n", 1, "", " "},
      {"\na\nb", 0, "a\nb", "a\nb"},
      {"a\nb", -3, "a\nb", "a\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VSTR_HANGING_INDENT(c.text, c.count), c.hanging) << c.text;
    EXPECT_EQ(VSTR_INDENT(c.text, c.count), c.indented) << c.text;
  }
  EXPECT_EQ(VSTR_INDENT(FixedText<4>("a\nb"), 1), " a\n b ");
}

TEST(VarText, DropFirstAndLast) {
  struct Case { std::string_view in, no_first, no_last; };
  const Case cases[] = {{"", "", ""}, {"x", "", ""}, {"ab", "b", "a"}, {"ab   ", "b   ", "ab  "}};
  for (const Case& c : cases) {
    EXPECT_EQ(VSTR_DROP_FIRST(c.in), c.no_first) << c.in;
    EXPECT_EQ(VSTR_DROP_LAST(c.in), c.no_last) << c.in;
  }
  const FixedText<5> ab("ab");
  EXPECT_EQ(VSTR_DROP_FIRST(ab), "b   ");
  EXPECT_EQ(VSTR_DROP_LAST(ab), "ab  ");
  EXPECT_EQ(VSTR_DROP_FIRST(FixedText<1>("x")), "");
  EXPECT_EQ(VSTR_DROP_LAST(FixedText<1>()), "");
}

TEST(VarText, IntegersAndLogicals) {
  EXPECT_EQ(VSTR_FROM_INT(int32_t{0}), "0");
  EXPECT_EQ(VSTR_FROM_INT(int8_t{-128}), "-128");
  EXPECT_EQ(VSTR_FROM_INT(int8_t{127}), "127");
  EXPECT_EQ(VSTR_FROM_INT(int16_t{-32768}), "-32768");
  EXPECT_EQ(VSTR_FROM_INT(int32_t{42}), "42");
  EXPECT_EQ(VSTR_FROM_INT(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(VSTR_FROM_INT(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(VSTR_FROM_INT(std::numeric_limits<int64_t>::max()), "9223372036854775807");
  EXPECT_EQ(VSTR_FROM_BOOL(true), "TRUE");
  EXPECT_EQ(VSTR_FROM_BOOL(false), "FALSE");
}

TEST(VarText, SinglePrecisionReals) {
  struct Case { float value; int32_t digits; std::string_view text; };
  const Case cases[] = {
      {0.0f, 9, "0.0"},
      {-0.0f, 9, "0.0"},
      {std::numeric_limits<float>::denorm_min(), 9, "0.0"},
      {std::numeric_limits<float>::min(), 9, "0.0"},
      {-std::numeric_limits<float>::min(), 9, "0.0"},
      {1.0f, 9, "1.0"},
      {1.5f, 9, "1.5"},
      {0.5f, 9, "0.5"},
      {-2.5f, 9, "-2.5"},
      {200.0f, 9, "200.0"},
      {2000.0f, 9, "2.0e3"},
      {20000.0f, 9, "2.0e4"},
      {0.03125f, 9, "3.125e-2"},
      {0.05f, 9, "5.00000007e-2"},
      {0.1f, 9, "0.100000001"},
      {12345678.0f, 7, "1.234568e7"},
      {1234567.0f, 7, "1234567.0"},
      {314.0f, 1, "3.0e2"},
      {7.0f, 1, "7.0"},
      {996.0f, 2, "10.0e2"},
      {0.0996f, 2, "10.0e-2"},
      {99.6f, 2, "100.0"},
      {-0.0996f, 2, "-10.0e-2"},
      {std::numeric_limits<float>::max(), 9, "3.40282347e38"},
  };
  for (const Case& c : cases) EXPECT_EQ(VSTR_FROM_REAL(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(VSTR_FROM_REAL(1.5f), "1.5");  // default of 9 digits
  EXPECT_EQ(VSTR_FROM_REAL(0.1f), "0.100000001");
}

TEST(VarText, DoublePrecisionReals) {
  struct Case { double value; int32_t digits; std::string_view text; };
  const Case cases[] = {
      {0.0, 17, "0.0"},
      {-0.0, 17, "0.0"},
      {std::numeric_limits<double>::denorm_min(), 17, "0.0"},
      {std::numeric_limits<double>::min(), 17, "0.0"},
      {0.25, 17, "0.25"},
      {-2000.0, 17, "-2.0e3"},
      {2.5e20, 17, "2.5e20"},
      {0.1, 17, "1.0e-1"},
      {0.3, 17, "0.29999999999999999"},
      {1.0, 17, "1.0"},
      {1.0 / 3.0, 5, "0.33333"},
      {123.456, 32, "123.45600000000000306954461848363"},
      {std::numeric_limits<double>::max(), 17, "1.7976931348623157e308"},
      {-1e-300, 3, "-1.0e-300"},
  };
  for (const Case& c : cases) EXPECT_EQ(VSTR_FROM_REAL(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(VSTR_FROM_REAL(0.25), "0.25");  // default of 17 digits
}

TEST(VarText, RealsOutsideTheContract) {
  EXPECT_EQ(VSTR_FROM_REAL(std::nanf(""), 9), "NaN");
  EXPECT_EQ(VSTR_FROM_REAL(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(VSTR_FROM_REAL(-std::numeric_limits<float>::infinity()), "-Infinity");
  // Counts of digits beyond the bounds are brought to the nearer bound.
  EXPECT_EQ(VSTR_FROM_REAL(314.0f, 0), VSTR_FROM_REAL(314.0f, 1));
  EXPECT_EQ(VSTR_FROM_REAL(0.1f, 40), VSTR_FROM_REAL(0.1f, 16));
  EXPECT_EQ(VSTR_FROM_REAL(0.1, 99), VSTR_FROM_REAL(0.1, 32));
}

}  // namespace
}  // namespace qx
