// Design storms spread over the time steps. The expected depths are the
// shapes' fractions integrated by hand over each step.
#include "model/design_storm.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>
#include "support/fresh_job.h"

namespace {

using namespace qx;

constexpr float N = 10.0f;  // total depth [mm]
constexpr float kTol = 1e-4f;

class DesignStorm : public test::FreshJobTest {};

// The depths of steps 1..nsteps of a table-free storm.
std::vector<float> steps_of(int32_t type, int32_t step_min, int32_t D, int32_t nsteps, int32_t nstep_arg = -1) {
  std::vector<float> out;
  const int32_t ns = nstep_arg > 0 ? nstep_arg : nsteps;
  for (int32_t s = 1; s <= nsteps; ++s) out.push_back(RAIN_DISTRIBUTE(type, step_min * 60, N, D, s, ns));
  return out;
}

void expect_fractions(const std::vector<float>& got, const std::vector<float>& fractions, const char* what) {
  ASSERT_EQ(got.size(), fractions.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], fractions[k] * N, kTol) << what << " step " << k + 1;
}

float sum(const std::vector<float>& v) {
  float t = 0.0f;
  for (float x : v) t += x;
  return t;
}

TEST_F(DesignStorm, Type1PeakLiesBetween43And50PercentOfTheDuration) {
  const std::vector<float> d = steps_of(RAIN_TYPE_PEAK_43_50, 1, 100, 100);
  for (int s = 44; s <= 50; ++s) EXPECT_NEAR(d[static_cast<size_t>(s - 1)], 0.54253f * N / 7.0f, kTol) << s;
  for (int s = 98; s <= 100; ++s) EXPECT_EQ(d[static_cast<size_t>(s - 1)], 0.0f) << s;
  EXPECT_NEAR(sum(d), N, 1e-3f);
}

// Every fixed shape holds N when D is a whole multiple of R.
TEST_F(DesignStorm, FixedShapesHoldTheTotalDepth) {
  rain_set_dvwk_delta(0.2f);
  for (int32_t type : {0, 1, 2, 3, 4, 5, 9}) {
    EXPECT_NEAR(sum(steps_of(type, 10, 80, 8)), N, 1e-4f) << type;
    EXPECT_NEAR(sum(steps_of(type, 5, 200, 40)), N, 1e-3f) << type;
  }
}

TEST_F(DesignStorm, EighthShapesStepByStep) {
  // D = 80, R = 20: step 2 begins on the point at minute 20.
  expect_fractions(steps_of(RAIN_TYPE_PEAK_START, 20, 80, 4), {0.5875f, 0.1875f, 0.1375f, 0.0875f}, "type 3, R 20");
  const std::vector<float> eighths = {0.4f, 0.1875f, 0.1f, 0.0875f, 0.075f, 0.0625f, 0.05f, 0.0375f};
  expect_fractions(steps_of(RAIN_TYPE_PEAK_START, 10, 80, 8), eighths, "type 3, R 10");
  expect_fractions(steps_of(RAIN_TYPE_PEAK_END, 10, 80, 8), std::vector<float>(eighths.rbegin(), eighths.rend()),
                   "type 5, R 10");
  expect_fractions(steps_of(RAIN_TYPE_PEAK_MIDDLE, 10, 80, 8),
                   {0.05f, 0.05625f, 0.08125f, 0.1375f, 0.4f, 0.1375f, 0.08125f, 0.05625f}, "type 4, R 10");
  // A step of 300 s is 5 minutes: step 3 covers minutes 10 to 15, the third eighth of D = 40.
  EXPECT_NEAR(RAIN_DISTRIBUTE(RAIN_TYPE_PEAK_START, 300, N, 40, 3, 8), 0.1f * N, kTol);
}

TEST_F(DesignStorm, SmoothedThreeBlocks) {
  EXPECT_FLOAT_EQ(rain_dvwk_delta(), 0.2f);  // until set
  // a = 0.2 N / 3R: (1 - 0.2) a R = 0.05333 N, and so on; c = 0.3 N / 5R.
  expect_fractions(steps_of(RAIN_TYPE_SMOOTHED, 6, 60, 10),
                   {0.8f * 0.2f / 3, 0.2f / 3, 1.2f * 0.2f / 3, 0.25f, 0.25f, 1.4f * 0.06f, 1.2f * 0.06f, 0.06f,
                    0.8f * 0.06f, 0.6f * 0.06f},
                   "delta 0.2");
  rain_set_dvwk_delta(0.0f);
  const std::vector<float> smooth = steps_of(RAIN_TYPE_SMOOTHED, 6, 60, 10);
  const std::vector<float> blocks = steps_of(RAIN_TYPE_THREE_BLOCKS, 6, 60, 10);
  for (size_t k = 0; k < smooth.size(); ++k) EXPECT_NEAR(smooth[k], blocks[k], kTol) << k;
}

TEST_F(DesignStorm, StormWhoseDurationIsNoMultipleOfTheStep) {
  // D = 100, R = 40: 0.2 N + 0.25 N, then 0.25 N + 0.18 N; the tail of 0.12 N
  // falls in a third step when the caller asks for it.
  expect_fractions(steps_of(RAIN_TYPE_THREE_BLOCKS, 40, 100, 2), {0.45f, 0.43f}, "two steps");
  expect_fractions(steps_of(RAIN_TYPE_THREE_BLOCKS, 40, 100, 3), {0.45f, 0.43f, 0.12f}, "three steps");
  // A uniform 90-minute storm at hourly steps over two steps delivers all of N.
  expect_fractions(steps_of(RAIN_TYPE_UNIFORM, 60, 90, 2), {2.0f / 3.0f, 1.0f / 3.0f}, "uniform");
  // A step that ends before D receives N R / D.
  EXPECT_NEAR(RAIN_DISTRIBUTE(RAIN_TYPE_UNIFORM, 1200, N, 100, 2, 5), 0.2f * N, kTol);
}

TEST_F(DesignStorm, StormShorterThanOneStep) {
  for (int32_t type : {0, 1, 2, 3, 4, 5, 9}) {
    EXPECT_NEAR(RAIN_DISTRIBUTE(type, 3600, N, 5, 1, 1), N, kTol) << type;
    std::array<float, RAIN_SHAPE_SIZE> dti{}, ni{};
    const int32_t m = RAIN_SHAPE_BUILD(type, N, 5, 60.0f, 1, dti, ni);
    ASSERT_GT(m, 0) << type;
    EXPECT_EQ(dti[static_cast<size_t>(m)], 61.0f) << type;
    EXPECT_EQ(ni[static_cast<size_t>(m)], 0.0f) << type;
  }
  // Type 7 gives P_n percent of N.
  const std::array<float, 2> depth = {30.0f, 70.0f}, time = {50.0f, 100.0f};
  EXPECT_NEAR(RAIN_DISTRIBUTE_TAB(RAIN_TYPE_TABLE, 3600, N, 5, 1, 1, 2, depth, time), 0.7f * N, kTol);
}

TEST_F(DesignStorm, TableType) {
  const std::array<float, 2> depth = {80.0f, 100.0f}, time = {50.0f, 100.0f};
  EXPECT_NEAR(RAIN_DISTRIBUTE_TAB(RAIN_TYPE_TABLE, 1800, N, 60, 1, 2, 2, depth, time), 0.8f * N, kTol);
  EXPECT_NEAR(RAIN_DISTRIBUTE_TAB(RAIN_TYPE_TABLE, 1800, N, 60, 2, 2, 2, depth, time), 0.2f * N, kTol);
  std::array<float, 4> dti{}, ni{};
  EXPECT_EQ(RAIN_SHAPE_TABLE(N, 60, 30.0f, 2, 2, depth, time, dti, ni), 3);
  EXPECT_EQ(dti[1], 30.0f);
  EXPECT_EQ(dti[3], 61.0f);
  // Scratch too small for n + 2 entries: no shape.
  std::array<float, 3> small{};
  EXPECT_EQ(RAIN_SHAPE_TABLE(N, 60, 30.0f, 2, 2, depth, time, small, small), 0);
}

TEST_F(DesignStorm, CodesWithoutAShapeAndTheTwoEntries) {
  const std::array<float, 2> depth = {80.0f, 100.0f}, time = {50.0f, 100.0f};
  for (int32_t type : {8, -1, 10}) {
    for (int32_t s = 1; s <= 3; ++s) {
      EXPECT_EQ(RAIN_DISTRIBUTE(type, 1200, N, 60, s, 3), 0.0f) << type;
      EXPECT_EQ(RAIN_DISTRIBUTE_TAB(type, 1200, N, 60, s, 3, 2, depth, time), 0.0f) << type;
    }
  }
  for (int32_t type : {6, 7}) EXPECT_EQ(RAIN_DISTRIBUTE(type, 1200, N, 60, 1, 3), 0.0f) << type;
  // The table entry answers the table-free codes as the plain entry does.
  for (int32_t type : {0, 1, 2, 3, 4, 5, 9}) {
    for (int32_t s = 1; s <= 3; ++s) {
      EXPECT_EQ(RAIN_DISTRIBUTE_TAB(type, 1200, N, 60, s, 3, 2, depth, time), RAIN_DISTRIBUTE(type, 1200, N, 60, s, 3))
          << type;
    }
  }
}

// The step integration cuts a step at the shape's last point (nothing
// falls after it) and at the duration.
TEST_F(DesignStorm, StepIntegrationEndsAtTheLastPoint) {
  const std::array<float, 3> dti = {0.0f, 10.0f, 20.0f}, ni = {1.0f, 2.0f, 0.0f};
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(1, 30.0f, 2, dti, ni), 30.0f);  // 10 x 1 + 10 x 2
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(2, 30.0f, 2, dti, ni), 0.0f);
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(1, 15.0f, 2, dti, ni), 20.0f);  // 10 x 1 + 5 x 2
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(2, 15.0f, 2, dti, ni), 10.0f);  // 5 x 2, then the end
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(1, 30.0f, 2, dti, ni, 12.0f), 14.0f);  // up to minute 12
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(2, 10.0f, 2, dti, ni, 8.0f), 0.0f);    // step after the duration
  // A step inside one interval receives R times its intensity.
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(3, 3.0f, 2, dti, ni), 3.0f);   // minutes 6 to 9: 3 x 1
  EXPECT_FLOAT_EQ(RAIN_STEP_DEPTH(5, 3.0f, 2, dti, ni), 6.0f);   // minutes 12 to 15: 3 x 2
}

// Depths of the standard durations 5 ... 4320 minutes, rising.
constexpr std::array<float, 18> kH = {10, 16, 20, 23, 27, 31, 34, 38, 41, 45, 48, 52, 56, 59, 63, 66, 75, 80};
constexpr float H5 = 10, H10 = 16, H15 = 20, H20 = 23, H30 = 27, H45 = 31, H60 = 34, H90 = 38;

std::vector<float> duration_steps(const std::array<float, 18>& h, int32_t step_min, int32_t D, int32_t nsteps,
                                  int32_t n = 18) {
  std::vector<float> out;
  for (int32_t s = 1; s <= nsteps; ++s)
    out.push_back(RAIN_DISTRIBUTE_TAB(RAIN_TYPE_DEPTH_DURATION, step_min * 60, N, D, s, nsteps, n, h, {}));
  return out;
}

void expect_depths(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << what << " step " << k + 1;
}

TEST_F(DesignStorm, DepthDurationStormLaysTheBlocksAroundThePeak) {
  const float a = (H30 - H20) / 2, b = (H45 - H30) / 3, c = (H60 - H45) / 3;
  expect_depths(duration_steps(kH, 5, 60, 12), {a, H20 - H15, H15 - H10, H10 - H5, H5, a, b, b, b, c, c, c},
                "D 60, R 5");
  EXPECT_NEAR(sum(duration_steps(kH, 5, 60, 12)), H60, 1e-4f);
  expect_depths(duration_steps(kH, 5, 30, 6), {H15 - H10, H10 - H5, H5, H20 - H15, a, a}, "D 30, R 5");
  expect_depths(duration_steps(kH, 60, 60, 1), {H60}, "D 60, R 60");
  expect_depths(duration_steps(kH, 5, 5, 1), {H5}, "D 5, R 5");
}

// Within D the storm holds the table's depth for D, interpolated between the
// standard durations, also in a last partial step and when D < R.
TEST_F(DesignStorm, DepthDurationStormEndsAtItsDuration) {
  expect_depths(duration_steps(kH, 60, 30, 1), {H30}, "D 30, R 60");
  EXPECT_NEAR(sum(duration_steps(kH, 60, 90, 2)), H90, 1e-4f);
  EXPECT_NEAR(sum(duration_steps(kH, 60, 75, 2)), H60 + (H90 - H60) * 15.0f / 30.0f, 1e-4f);
  // The longest durations stay within the table's 18 depths.
  EXPECT_NEAR(sum(duration_steps(kH, 60, 4320, 72)), 80.0f, 1e-3f);
  EXPECT_NEAR(sum(duration_steps(kH, 60, 4317, 72)), 75.0f + 5.0f * 1437.0f / 1440.0f, 1e-3f);
}

TEST_F(DesignStorm, DepthDurationTablesThatGiveNothing) {
  for (float d : duration_steps(kH, 5, 60, 12, 17)) EXPECT_EQ(d, 0.0f) << "17 depths";
  for (float d : duration_steps(kH, 60, 4321, 73)) EXPECT_EQ(d, 0.0f) << "D 4321";
  std::array<float, 18> flat = kH;
  flat[2] = flat[1];  // equal depths for 10 and 15 minutes
  for (int32_t D : {5, 60}) {
    for (float d : duration_steps(flat, 5, D, D / 5)) EXPECT_EQ(d, 0.0f) << D;
  }
  std::array<float, 18> long_flat = kH;
  long_flat[17] = long_flat[16];  // equal depths for 2880 and 4320 minutes
  EXPECT_NEAR(sum(duration_steps(long_flat, 5, 60, 12)), H60, 1e-4f);
  for (float d : duration_steps(long_flat, 60, 2880, 48)) EXPECT_EQ(d, 0.0f) << "D 2880";
}

TEST_F(DesignStorm, TableCheckNamesTheFault) {
  std::array<float, 18> flat = kH;
  flat[2] = flat[1];
  std::array<float, 18> zero_first = kH;
  zero_first[0] = 0.0f;
  const std::array<float, 2> pct = {80.0f, 100.0f};
  const std::array<float, 2> equal_times = {50.0f, 50.0f}, falling_times = {60.0f, 40.0f}, zero_time = {0.0f, 100.0f};
  const struct {
    int32_t type, D, n;
    std::span<const float> depths, times;
    int32_t fault;
  } cases[] = {
      {6, 60, 18, kH, {}, RAIN_TABLE_OK},
      {6, 60, 17, kH, {}, RAIN_TABLE_TOO_FEW_DEPTHS},
      {6, 60, 19, kH, {}, RAIN_TABLE_TOO_FEW_DEPTHS},  // more rows claimed than held
      {6, 4321, 18, kH, {}, RAIN_TABLE_DURATION_TOO_LONG},
      {6, 5, 18, flat, {}, RAIN_TABLE_DEPTHS_NOT_RISING},
      {6, 60, 18, zero_first, {}, RAIN_TABLE_DEPTHS_NOT_RISING},
      {7, 60, 2, pct, pct, RAIN_TABLE_OK},
      {7, 60, 0, pct, pct, RAIN_TABLE_NO_ROWS},
      {7, 60, 2, pct, equal_times, RAIN_TABLE_TIMES_NOT_RISING},
      {7, 60, 2, pct, falling_times, RAIN_TABLE_TIMES_NOT_RISING},
      {7, 60, 2, pct, zero_time, RAIN_TABLE_TIMES_NOT_RISING},
      {3, 60, 0, {}, {}, RAIN_TABLE_OK},
  };
  for (const auto& c : cases) {
    const int32_t fault = RAIN_TABLE_CHECK(c.type, c.D, c.n, c.depths, c.times);
    EXPECT_EQ(fault, c.fault) << c.type << " " << c.D << " " << c.n;
    EXPECT_EQ(rain_table_fault_text(fault).empty(), fault == RAIN_TABLE_OK);
    if (c.type == RAIN_TYPE_TABLE && c.fault != RAIN_TABLE_OK) {
      for (int32_t s = 1; s <= 2; ++s)
        EXPECT_EQ(RAIN_DISTRIBUTE_TAB(7, 1800, N, c.D, s, 2, c.n, c.depths, c.times), 0.0f) << c.fault;
    }
  }
}

TEST_F(DesignStorm, StandardDurations) {
  std::array<int32_t, 18> d{};
  EXPECT_EQ(RAIN_DURATIONS(18, d), 18);
  EXPECT_EQ(d.front(), 5);
  EXPECT_EQ(d[4], 30);
  EXPECT_EQ(d.back(), 4320);
  std::array<int32_t, 18> untouched{};
  EXPECT_EQ(RAIN_DURATIONS(17, untouched), 0);
  EXPECT_EQ(untouched, (std::array<int32_t, 18>{}));
}

// The bucket balance by hand (f = 1 - p/100, X = S - f*S, L = A - f*A,
// E = e^-t):
// 1) t 1, C 10, p 50, A 4, S 6, B 2: X 3, L 2, T = 3 + 5(1-E) = 6.16 > L, so
//    T = 2 and B' = (2-3) + 2 = 1; S = 6 - 3 = 3; result 4 - 2 = 2.
// 2) B 0.5: B' = -0.5 < 0, so B' = 0 and Y = 0.5 + 2 = 2.5; S = 3.5.
// 3) t 2, C 4, p 100, A 100, S 3, B 1: X = 3, X*t = 6 > C, X = 2;
//    B' = 2(1-e^-2) + e^-2; T = (4 + (1-e^-2))/2 below L = 100.
TEST(DesignStormBucket, BalanceOfOneStore) {
  const double e2 = std::exp(-2.0);
  const struct {
    double t, C, p, A, S, B;
    double result, S_out, B_out, Y_out;
  } cases[] = {
      {1, 10, 50, 4, 6, 2, 2.0, 3.0, 1.0, 3.0},
      {1, 10, 50, 4, 6, 0.5, 2.0, 3.5, 0.0, 2.5},
      {2, 4, 100, 100, 3, 1, 100.0 - (4.0 + (1.0 - e2)) / 2.0, 1.0, 2.0 * (1.0 - e2) + e2, 2.0},
  };
  for (const auto& c : cases) {
    double t = c.t, C = c.C, p = c.p, A = c.A, S = c.S, B = c.B, Y = -1.0;
    EXPECT_NEAR(RAIN_BUCKET_BALANCE_R8(t, C, p, A, S, B, Y), c.result, 1e-12) << c.B;
    EXPECT_NEAR(S, c.S_out, 1e-12) << c.B;
    EXPECT_NEAR(B, c.B_out, 1e-12) << c.B;
    EXPECT_NEAR(Y, c.Y_out, 1e-12) << c.B;
  }
}

// The hour factor: day 365 has the weight 2.56 - 1.53 = 1.03, so the 24
// factors sum to 24 * 1.03; at day 300 the seasonal curve gives
// 1.95 sin(2 pi 152/365) + 1.58 (= 2.5558, meeting the line 2.56).
TEST(DesignStormBucket, HourFactorsAndTheConstant) {
  float sum = 0.0f;
  for (int32_t h = 0; h < 24; ++h) sum += RAIN_HOURFACTOR(h, 365);
  EXPECT_NEAR(sum, 24.0 * 1.03, 1e-4);
  EXPECT_NEAR(RAIN_HOURFACTOR(0, 365), 0.25 * 1.03, 1e-6);
  EXPECT_NEAR(RAIN_HOURFACTOR(13, 300), 2.0 * (1.95 * std::sin(2.0 * std::numbers::pi * 152.0 / 365.0) + 1.58), 1e-5);
  EXPECT_NEAR(RAIN_HOURFACTOR(9, 148), 1.0 * 1.58, 1e-6);  // sin(0)
  EXPECT_EQ(RAIN_HOURFACTOR(24, 100), 0.0f);
  EXPECT_EQ(RAIN_ONE(), 1.0f);
}

}  // namespace
