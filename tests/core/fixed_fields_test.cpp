#include "core/fixed_fields.h"

#include <cmath>

#include <gtest/gtest.h>

#include <string_view>

namespace qx {
namespace {

struct FieldIntCase {
  std::string_view line;
  size_t col, w;
  bool ok;
  int32_t value;  // after the read, from a start value of 99
};

TEST(FixedFields, IntegerFieldsIgnoreBlanksAndReadAllBlankAsZero) {
  const FieldIntCase cases[] = {
      {"  12", 1, 4, true, 12},    // right-adjusted
      {" 1 2", 1, 4, true, 12},    // blanks inside are ignored
      {"    ", 1, 4, true, 0},     // all blank
      {"AB", 5, 3, true, 0},       // wholly beyond the line's end
      {"xx 7", 3, 5, true, 7},     // partly beyond the line's end
      {"-3  ", 1, 4, true, -3},    // trailing blanks ignored
      {"ab12cd", 3, 2, true, 12},  // only the field's columns count
      {"1X", 1, 2, false, 99},     // malformed: the value stays
      {"1.5", 1, 3, false, 99},    // no decimal point in an integer
  };
  for (const FieldIntCase& c : cases) {
    int32_t v = 99;
    EXPECT_EQ(int_at(c.line, c.col, c.w, v), c.ok) << c.line;
    EXPECT_EQ(v, c.value) << c.line;
  }
}

struct FieldRealCase {
  std::string_view line;
  size_t col, w;
  int d;
  bool ok;
  double value;  // after the read, from a start value of -1
};

TEST(FixedFields, RealFieldsTakeImpliedDecimalsOnlyWithoutAPoint) {
  const FieldRealCase cases[] = {
      {"  1.5", 1, 5, 0, true, 1.5},
      {"  125", 1, 5, 2, true, 1.25},  // 125 with two implied decimals
      {" 1.25", 1, 5, 1, true, 1.25},  // an explicit point wins
      {"  1 5", 1, 5, 1, true, 1.5},   // blanks ignored: 15, one decimal
      {"     ", 1, 5, 0, true, 0.0},
      {"ab", 4, 6, 0, true, 0.0},  // beyond the line's end
      {"1.5E2", 1, 5, 0, true, 150.0},
      {"1,5", 1, 3, 0, false, -1.0},  // malformed: the value stays
  };
  for (const FieldRealCase& c : cases) {
    double v = -1.0;
    EXPECT_EQ(real_at(c.line, c.col, c.w, v, c.d), c.ok) << c.line;
    EXPECT_EQ(v, c.value) << c.line;
    float f = -1.0f;
    EXPECT_EQ(real_at(c.line, c.col, c.w, f, c.d), c.ok) << c.line;
    EXPECT_EQ(f, static_cast<float>(c.value)) << c.line;
  }
}

TEST(FixedFields, TextFieldsAndSingleCharacters) {
  EXPECT_EQ(char_at("ABC", 2), 'B');
  EXPECT_EQ(char_at("ABC", 4), ' ');
  EXPECT_EQ(text_at("  key   x", 1, 7), "  key");  // leading blanks stay
  EXPECT_EQ(text_at("ab", 2, 5), "b");
  EXPECT_EQ(text_at("ab", 3, 5), "");
}

TEST(FixedFields, ReaderStopsAtTheFirstBadNumberButTakesEveryText) {
  // Columns: 1 marker, 3-4 integer, 6-8 real, 10-11 integer, 13-16 key.
  struct Line {
    char marker = '?';
    int32_t a = -1, b = -1;
    float x = -1.0f;
    FixedText<4> key;
  };
  Line good;
  FieldReader g("* 12 2.5 34 ABCD");
  g.A(1, good.marker);
  g.I(3, 2, good.a);
  g.F(6, 3, good.x);
  g.I(10, 2, good.b);
  g.A(13, good.key);
  EXPECT_TRUE(g.ok());
  EXPECT_EQ(good.marker, '*');
  EXPECT_EQ(good.a, 12);
  EXPECT_EQ(good.x, 2.5f);
  EXPECT_EQ(good.b, 34);
  EXPECT_EQ(good.key.view(), "ABCD");

  Line bad;
  FieldReader r("  12 2,5 34 AB");
  r.A(1, bad.marker);
  r.I(3, 2, bad.a);
  r.F(6, 3, bad.x);   // does not read
  r.I(10, 2, bad.b);  // not read any more
  r.A(13, bad.key);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(bad.marker, ' ');
  EXPECT_EQ(bad.a, 12);
  EXPECT_EQ(bad.x, -1.0f);
  EXPECT_EQ(bad.b, -1);
  EXPECT_EQ(bad.key.view(), "AB");
}

TEST(FixedFields, FiniteReaderRefusesNanAndInfinity) {
  // Not-a-number and infinity words, and a number beyond the type's range,
  // make the line unreadable in either reader, which keeps the value it had.
  for (const char* field : {"  NaN", "  Inf", " -Inf", " nan ", "1e39"}) {
    SCOPED_TRACE(field);
    float plain = -1.0f, finite = -1.0f;
    FieldReader any(field);
    any.F(1, 5, plain);
    FieldReader checked(field, FieldReader::Numbers::finite);
    checked.F(1, 5, finite);
    EXPECT_FALSE(any.ok());
    EXPECT_EQ(plain, -1.0f);
    EXPECT_FALSE(checked.ok());
    EXPECT_EQ(finite, -1.0f);
  }
  double d = 0.0;
  FieldReader ok("  2.5", FieldReader::Numbers::finite);
  ok.F(1, 5, d);
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(d, 2.5);
}

}  // namespace
}  // namespace qx
