#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_percentiles.h"

namespace qx {
namespace {

int32_t percentiles(const std::vector<float>& values, const std::vector<float>& levels, std::vector<float>& out) {
  out.assign(levels.size(), -1.0f);
  return TSALGO_PERCENTILE(static_cast<int32_t>(values.size()), values, static_cast<int32_t>(levels.size()), levels,
                           out);
}

TEST(StatPercentile, InterpolatesBetweenRanks) {
  std::vector<float> out;
  // h = 3 * 0.5 = 1.5: halfway between 2 and 3.
  EXPECT_EQ(percentiles({4, 1, 3, 2}, {0.5f}, out), 1);
  EXPECT_FLOAT_EQ(out[0], 2.5f);
  // h = 4 * 0.25 = 1: exactly the second value.
  EXPECT_EQ(percentiles({5, 4, 3, 2, 1}, {0.25f}, out), 1);
  EXPECT_FLOAT_EQ(out[0], 2.0f);
  // The missing value is left out: 10, 20, 30 at 0.5.
  EXPECT_EQ(percentiles({10, MISSING_VALUE, 30, 20}, {0.5f}, out), 1);
  EXPECT_FLOAT_EQ(out[0], 20.0f);
  // A single valid value at every inner level.
  EXPECT_EQ(percentiles({7}, {0.1f, 0.9f}, out), 2);
  EXPECT_EQ(out, (std::vector<float>{7, 7}));
}

TEST(StatPercentile, LevelsOutsideTheOpenInterval) {
  std::vector<float> out;
  EXPECT_EQ(percentiles({1, 2, 3}, {0.0f, 1.0f, -0.1f, 0.5f}, out), 1);
  EXPECT_EQ(out, (std::vector<float>{-9999.0f, -9999.0f, -9999.0f, 2.0f}));
  EXPECT_EQ(percentiles({1, 2, 3}, {}, out), 0);
}

TEST(StatPercentile, NoValidValue) {
  std::vector<float> out;
  EXPECT_EQ(percentiles({MISSING_VALUE, MISSING_VALUE}, {0.5f}, out), STAT_RC_TOO_FEW_VALUES);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(percentiles({}, {0.5f}, out), STAT_RC_TOO_FEW_VALUES);
}


// The percentiles by the full ascending sort: valid values (a not-a-number
// among them: it is no missing value) kept in input order, sorted stably (both zeros alike, a not-a-number last), the ranks
// read and interpolated in single precision.
std::vector<float> by_full_sort(const std::vector<float>& values, const std::vector<float>& levels) {
  std::vector<float> v;
  for (float x : values)
    if (!(std::fabs(x - static_cast<float>(MISSING_VALUE_WIDE)) < 0.001f)) v.push_back(x);
  std::stable_sort(v.begin(), v.end(), [](float a, float b) {
    if (std::isnan(a)) return false;
    return std::isnan(b) || a < b;
  });
  std::vector<float> out;
  if (v.empty()) return out;
  const auto M = static_cast<int32_t>(v.size());
  for (float p : levels) {
    if (!(p > 0.0f && p < 1.0f)) {
      out.push_back(-9999.0f);
      continue;
    }
    const float h = static_cast<float>(M - 1) * p;
    const auto r = static_cast<int32_t>(h) + 1;
    const float lo = v[static_cast<size_t>(r - 1)];
    const float hi = r < M ? v[static_cast<size_t>(r)] : lo;
    out.push_back((hi - lo) * (h - static_cast<float>(r - 1)) + lo);
  }
  return out;
}

TEST(StatPercentile, SelectionGivesTheValuesOfTheFullSortBitForBit) {
  std::mt19937 gen(144u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Values drawn from a few distinct ones (many ties), from both zeros,
  // infinities, not-a-numbers and missing values, or spread widely.
  const std::vector<std::vector<float>> pools = {
      {1.0f, 2.0f, 2.0f, 3.0f},
      {0.0f, -0.0f, 1.0f, -1.0f},
      {0.0f, -0.0f},
      {nan, -nan, 5.0f, -5.0f, 0.0f},
      {inf, -inf, 2.5f, MISSING_VALUE},
      {-0.0f, 0.0f, inf, 7.0f}};
  const std::vector<float> levels = {0.5f,  0.1f, 0.25f, 0.75f, 0.9f,  0.01f, 0.99f,  0.5f, 0.0f,
                                     1.0f,  0.33f, 0.999999f, 1e-7f, 0.6f, 0.4f, 0.05f, 0.95f};
  for (int32_t round = 0; round < 3000; ++round) {
    const size_t n = 1 + static_cast<size_t>(gen() % (round < 2000 ? 40 : 3000));
    std::vector<float> values(n);
    if (round % 7 == 6) {
      std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
      for (float& x : values) x = wide(gen);
    } else {
      const std::vector<float>& pool = pools[static_cast<size_t>(round) % pools.size()];
      for (float& x : values) x = pool[gen() % pool.size()];
    }
    const std::vector<float> want = by_full_sort(values, levels);
    std::vector<float> got;
    const int32_t rc = percentiles(values, levels, got);
    if (want.empty()) {
      ASSERT_EQ(rc, STAT_RC_TOO_FEW_VALUES);
      continue;
    }
    for (size_t j = 0; j < levels.size(); ++j)
      ASSERT_EQ(std::bit_cast<uint32_t>(got[j]), std::bit_cast<uint32_t>(want[j]))
          << "round " << round << " n " << n << " level " << levels[j] << ": " << got[j] << " against " << want[j];
  }
}

TEST(StatPercentile, InputOrderChangesNoResult) {
  // 1 to 101 in any order: the level p lies at rank 1 + 100 p; 100 * 0.1f
  // and 100 * 0.9f round to 10 and 90 in single precision, so the levels
  // 0.1, 0.5 and 0.9 give the values 11, 51 and 91.
  std::vector<float> values(101);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i + 1);
  std::mt19937 gen(7u);
  std::vector<float> first;
  ASSERT_EQ(percentiles(values, {0.1f, 0.5f, 0.9f}, first), 3);
  EXPECT_EQ(first, (std::vector<float>{11.0f, 51.0f, 91.0f}));
  for (int k = 0; k < 20; ++k) {
    std::shuffle(values.begin(), values.end(), gen);
    std::vector<float> out;
    ASSERT_EQ(percentiles(values, {0.1f, 0.5f, 0.9f}, out), 3);
    EXPECT_EQ(out, first);
  }
}

}  // namespace
}  // namespace qx
