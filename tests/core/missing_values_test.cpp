#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/step_values.h"

namespace qx {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const float kNaNf = std::numeric_limits<float>::quiet_NaN();

TEST(MissingValue, IsTheSingleValueWidenedExactly) {
  EXPECT_EQ(std::bit_cast<uint32_t>(MISSING_VALUE), 0xC61C3FFFu);
  EXPECT_EQ(MISSING_VALUE_WIDE, -9999.9990234375);
  EXPECT_EQ(TOL_DBLE, 9.999999974752427e-7);
}

TEST(MissingValue, DoubleAndSingleTestsAtTheBoundary) {
  struct Case { double x; bool missing; };
  const Case dbl[] = {
      {-9999.999, true},  {-9999.998, true},  {-10000.0, true},   {-9999.997, false},
      {-10000.001, false}, {-9999.9990234375, true}, {0.0, false}, {kNaN, false},
      {-std::numeric_limits<double>::infinity(), false}, {1e300, false},
  };
  for (const Case& c : dbl) EXPECT_EQ(is_missing_dble(c.x), c.missing) << c.x;

  struct CaseF { float v; bool missing; };
  const CaseF sgl[] = {
      {MISSING_VALUE, true}, {-9999.998046875f, false}, {-10000.0f, false},
      {std::nextafter(MISSING_VALUE, 0.0f), false}, {kNaNf, false}, {0.0f, false},
  };
  for (const CaseF& c : sgl) EXPECT_EQ(is_missing_real(c.v), c.missing) << c.v;
}

TEST(TolerantCompare, TableOfBoundaryCases) {
  EXPECT_FALSE(DBLE_EQUAL(0.0, 1e-6));
  EXPECT_TRUE(DBLE_EQUAL(0.0, 9.999999974752427e-7));
  EXPECT_TRUE(DBLE_EQUAL(1.0, 1.0000009));
  EXPECT_FALSE(DBLE_EQUAL(kNaN, kNaN));
  EXPECT_TRUE(REAL_EQUAL(1.0f, 1.000001f));
  EXPECT_FALSE(REAL_EQUAL(1.0f, 1.0000011f));
  EXPECT_FALSE(REAL_EQUAL(kNaNf, kNaNf));
  EXPECT_FALSE(REAL_DBLE_EQUAL(0.0f, 0.001));
  EXPECT_TRUE(REAL_DBLE_EQUAL(5.0f, 5.001));
  EXPECT_FALSE(REAL_DBLE_EQUAL(kNaNf, 0.0));
  EXPECT_FALSE(REAL_DBLE_EQUAL(0.0f, kNaN));
  EXPECT_FALSE(DBLE_REAL_EQUAL(0.001, 0.0f));
  EXPECT_TRUE(DBLE_REAL_EQUAL(5.001, 5.0f));
  EXPECT_TRUE(INT_EQUAL(-3, -3));
  EXPECT_FALSE(INT_EQUAL(3, -3));
}

TEST(GapMode, EveryCodeForSingleAndDouble) {
  struct Case { int16_t mode; int32_t rc; bool replaced; };
  const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 1, true},  {3, 3, false},
                        {4, GAP_RC_CANCEL, false},   {7, 1, false}, {-1, 1, false}};
  for (const Case& c : cases) {
    float t = 9.0f;
    EXPECT_EQ(GAP_MODE_APPLY(c.mode, 5.0f, t), c.rc) << c.mode;
    EXPECT_EQ(t, c.replaced ? 5.0f : 9.0f) << c.mode;
    double td = 9.0;
    EXPECT_EQ(GAP_MODE_APPLY_DBLE(c.mode, 5.0, td), c.rc) << c.mode;
    EXPECT_EQ(td, c.replaced ? 5.0 : 9.0) << c.mode;
  }
}

TEST(StepValue, EachInterpretationOverAPart) {
  struct Case { bool single; int16_t interp; bool mean; double d; float expected; };
  const Case cases[] = {
      // A = 2, B = 4, r = 0.5, s = 1.5
      {false, 1, true, 2.0, 3.0f}, {false, 1, false, 2.0, 2.5f}, {false, 2, true, 2.0, 2.0f},
      {false, 3, true, 2.0, 4.0f}, {false, 4, true, 2.0, 1.0f},  {false, 5, true, 2.0, 2.0f},
      {false, 7, true, 2.0, 2.0f}, {false, 0, true, 2.0, 2.0f},
      // zero length: r and s no longer count
      {false, 1, true, 0.0, 3.0f}, {false, 1, false, 5e-7, 3.0f}, {false, 4, true, 0.0, 2.0f},
      {false, 5, true, 0.0, 4.0f}, {false, 2, true, 0.0, 2.0f},
      // single point
      {true, 1, true, 2.0, 4.0f},  {true, 4, true, 2.0, 0.0f},   {true, 5, true, 2.0, 0.0f},
      {true, 2, true, 2.0, 2.0f},  {true, 3, true, 2.0, 4.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TS_STEP_VALUE(c.single, c.interp, c.mean, 2.0f, 4.0f, 0.5, 1.5, c.d), c.expected)
        << "interp " << c.interp << " single " << c.single << " d " << c.d;
  }
  for (int16_t interp : {1, 2, 3, 4, 5, 9}) {
    EXPECT_EQ(TS_STEP_VALUE(false, interp, true, MISSING_VALUE, 4.0f, 0, 1, 2), MISSING_VALUE);
    EXPECT_EQ(TS_STEP_VALUE(true, interp, true, 2.0f, MISSING_VALUE, 0, 1, 2), MISSING_VALUE);
  }
}

TEST(StepValue, RoundsSlopeAndEndsToSingle) {
  // B - A = 1 over d = 3: the slope is the single nearest 1/3, the end value
  // A + c*s is rounded to single before the mean is formed.
  const float c = static_cast<float>(1.0 / 3.0);
  const float p = static_cast<float>(1.0 + static_cast<double>(c) * 1.0);
  const float q = static_cast<float>(1.0 + static_cast<double>(c) * 2.0);
  EXPECT_EQ(TS_STEP_VALUE(false, 1, true, 1.0f, 2.0f, 1.0, 2.0, 3.0), (p + q) * 0.5f);
  EXPECT_EQ(TS_STEP_VALUE(false, 4, true, 1.0f, 2.0f, 1.0, 2.0, 3.0), q - p);
}

TEST(StepValue, AggregatesAStepFromTwoIntervals) {
  // Rate 2 then 4 (block right) over a step half in each interval: the mean is 3.
  double sum = 0, total = 0;
  TS_VALUE_ACCUM(2, 1.0, total, TS_STEP_VALUE(false, 2, true, 2, 6, 0.5, 1.5, 2.0), sum);
  TS_VALUE_ACCUM(2, 1.0, total, TS_STEP_VALUE(false, 2, true, 4, 6, 0.0, 1.0, 2.0), sum);
  EXPECT_EQ(total, 2.0);
  EXPECT_EQ(TS_VALUE_RATE(2, total, sum), 3.0f);
  // Amounts are summed, whatever the total.
  sum = 0, total = 0;
  TS_VALUE_ACCUM(5, 1.0, total, 1.5f, sum);
  TS_VALUE_ACCUM(5, 3.0, total, 2.0f, sum);
  EXPECT_EQ(TS_VALUE_RATE(5, total, sum), 3.5f);
  EXPECT_EQ(TS_VALUE_RATE(4, 0.0, 7.0), 7.0f);
  // A rate over no length is 0, not missing.
  EXPECT_EQ(TS_VALUE_RATE(1, 0.0, 7.0), 0.0f);
  EXPECT_EQ(TS_VALUE_RATE(1, 5e-7, 7.0), 0.0f);
  EXPECT_EQ(TS_VALUE_RATE(1, MISSING_VALUE_WIDE, -10000.0), MISSING_VALUE);
}

TEST(StepValue, MissingPartKeepsTheSumMissingAndTheTotalStill) {
  double sum = 0, total = 0;
  TS_VALUE_ACCUM(1, 1.0, total, 2.0f, sum);
  TS_VALUE_ACCUM(1, 1.0, total, MISSING_VALUE, sum);
  EXPECT_EQ(sum, MISSING_VALUE_WIDE);
  EXPECT_EQ(total, 1.0);
  TS_VALUE_ACCUM(1, 1.0, total, 3.0f, sum);
  EXPECT_EQ(sum, MISSING_VALUE_WIDE);
  EXPECT_EQ(total, 1.0);
  EXPECT_EQ(TS_VALUE_RATE(1, total, sum), MISSING_VALUE);
}

TEST(RoundDecimals, NearestPrintedDecimal) {
  struct Case { double x; int32_t n; double expected; };
  const Case cases[] = {
      {2.345678, 2, 2.35},     {7.1, 0, 7.0},         {7.5000001, 0, 8.0},
      {-2.345678, 2, -2.35},   {1.23456789012, 7, 1.2345679},
      {0.1234, 24, 0.1234},    {-0.004, 2, -0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ROUND_DECIMALS(c.x, c.n), c.expected) << c.x << " " << c.n;
  // Fields that cannot be written leave the value as it is.
  EXPECT_EQ(ROUND_DECIMALS(1.5, -1), 1.5);
  EXPECT_EQ(ROUND_DECIMALS(1.5, 1000), 1.5);
  EXPECT_EQ(ROUND_DECIMALS(12.5, 24), 12.5);
  EXPECT_EQ(ROUND_DECIMALS(1e30, 2), 1e30);
  EXPECT_TRUE(std::isnan(ROUND_DECIMALS(kNaN, 2)));
}

}  // namespace
}  // namespace qx
