#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/series_ops.h"

namespace qx {
namespace {

struct Case {
  bool neutral;
  int32_t final_op, value_op, combining_op, constant_op;
  float K, v, f;
  float result;
  bool nonneg;
};

TEST(SeriesOperate, TableOfStages) {
  const Case cases[] = {
      {false, 1, 0, 3, 9, 4, 2, 10, 14, true},   // c = 2, v = 4, 10 + 4
      {true, 1, 0, 3, 9, 4, 2, 10, 4, true},     // f taken as 0
      {true, 2, 0, 3, 9, 4, 2, 10, -4, false},   // 0 - 4
      {true, 3, 0, 1, 0, 1, 2, 10, 3, true},     // f taken as 1
      {true, 4, 0, 1, 0, 2, 2, 10, 0.25f, true}, // 1 / 4
      {false, 1, 0, 1, 9, -1, 2, 10, 13, true},  // sqrt of a negative K uses 1
      {false, 1, 9, 1, 0, 0, 0, 10, 11, true},   // sqrt of v = 0 uses 1
      {false, 1, 9, 1, 0, 0, 16, 0, 4, true},
      {false, 1, 0, 4, 0, 0, 5, 10, 10, true},   // v / 0 gives 0
      {false, 4, 0, 1, 0, 0, 0, 10, 0, true},    // f / 0 gives 0
      {false, 5, 0, 2, 0, 3, 2, 10, -1, false},  // final 5 is v alone
      {false, 1, 11, 1, 0, 0, 7, 3, 6, true},    // min(v, f) + f
      {false, 1, 12, 1, 0, 0, 7, 3, 10, true},   // max(v, f) + f
      {false, 1, 13, 1, 0, 0, 7, 3, 6, true},    // v differs: f
      {false, 1, 13, 1, 0, 0, 3, 3, 6, true},
      {false, 1, 15, 1, 0, 0, 7, 3, 6, true},
      {false, 1, 0, 1, 11, 5, 1, 3, 4, true},    // c > f: c = 0
      {false, 1, 0, 1, 11, 2, 1, 3, 6, true},
      {false, 1, 0, 1, 12, 2, 1, 3, 4, true},    // f > c: c = 0
      {false, 1, 0, 1, 13, 2, 1, 3, 4, true},    // c differs from f: 0
      {false, 1, 0, 1, 15, 2, 1, 3, 4, true},
      {false, 7, 0, 7, 0, 2, 1, 3, 6, true},     // unknown codes add
      {false, 2, 0, 2, 0, 1, 5, 3, -1, false},   // 3 - (5 - 1)
  };
  for (const Case& c : cases) {
    std::vector<float> v = {c.v}, f = {c.f}, r = {99};
    bool nonneg = !c.nonneg;
    SERIES_OPERATE(c.neutral, nonneg, MISSING_VALUE_WIDE, false, 0, c.final_op, c.value_op,
                   c.combining_op, c.constant_op, c.K, 1, v, f, r);
    EXPECT_FLOAT_EQ(r[0], c.result) << c.final_op << c.value_op << c.combining_op << c.constant_op;
    EXPECT_EQ(nonneg, c.nonneg) << c.final_op << c.value_op << c.combining_op << c.constant_op;
  }
  std::vector<float> v = {1}, f = {1}, r = {0};
  bool nonneg = false;
  SERIES_OPERATE(false, nonneg, MISSING_VALUE_WIDE, false, 0, 1, 10, 1, 10, 0, 1, v, f, r);
  EXPECT_FLOAT_EQ(r[0], 1.0f + std::exp(1.0f) + 1.0f);
}

TEST(SeriesOperate, MissingValuesFillAndCount) {
  const float e = -1.0f;
  std::vector<float> v = {e, 2, 3}, f = {1, e, 1}, r(3, 0);
  bool nonneg = false;
  SERIES_OPERATE_2(true, nonneg, -1.0, false, 0, 2, 0, 1, 0, 5, 3, v, f, r);
  EXPECT_EQ(r[0], e);
  EXPECT_EQ(r[1], e);          // missing: the sign test is skipped
  EXPECT_FLOAT_EQ(r[2], -8);   // 0 - (3 + 5)
  EXPECT_FALSE(nonneg);
  // The fill writes WERTAKT first; with n = 0 only the flag is set.
  std::vector<float> a = {7, 7}, g = {1, 1}, s(2, 0);
  SERIES_OPERATE(false, nonneg, MISSING_VALUE_WIDE, true, 2.5f, 1, 0, 1, 0, 0, 2, a, g, s);
  EXPECT_EQ(a, (std::vector<float>{2.5f, 2.5f}));
  EXPECT_EQ(s, (std::vector<float>{3.5f, 3.5f}));
  nonneg = false;
  SERIES_OPERATE(false, nonneg, MISSING_VALUE_WIDE, true, 9, 1, 0, 1, 0, 0, 0, a, g, s);
  EXPECT_TRUE(nonneg);
  EXPECT_EQ(a[0], 2.5f);
  // n beyond the arrays is bounded by them.
  SERIES_OPERATE(false, nonneg, MISSING_VALUE_WIDE, false, 0, 1, 0, 1, 0, 1, 100, a, g, s);
  EXPECT_EQ(s, (std::vector<float>{4.5f, 4.5f}));
}

}  // namespace
}  // namespace qx
