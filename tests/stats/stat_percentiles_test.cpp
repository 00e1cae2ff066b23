#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qx
