#include "runs/waves/wave_volumes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qx {
namespace {

// 60-minute steps: a value of 1 m3/s is 3600 m3.
const std::vector<float> kWave{10.0f, 50.0f, 100.0f, 50.0f, 12.0f, 10.5f, 10.0f};

// QB 10, QMAX 100, peak 3: threshold min(11, 10 + 0.9) = 10.9. Positions 1
// to 5 are taken (10.5 at position 6 ends the pass): above base 0 + 40 +
// 90 + 40 + 2 = 172 → 619200 m3; from the peak on 90 + 40 + 2 = 132 →
// 475200 m3; in all 10 + 50 + 100 + 50 + 12 = 222 → 799200 m3.
TEST(WaveVolumes, ExceedStopsAtTheThresholdAfterThePeak) {
  double above = -1, from_peak = -1, total = -1;
  EXPECT_EQ(QWELLE_EXCEED(60, 100.0f, 10.0f, 3, 7, kWave, above, from_peak, total), 1);
  EXPECT_DOUBLE_EQ(above, 619200.0);
  EXPECT_DOUBLE_EQ(from_peak, 475200.0);
  EXPECT_DOUBLE_EQ(total, 799200.0);

  EXPECT_EQ(QWELLE_EXCEED(60, 10.0f, 10.0f, 3, 7, kWave, above, from_peak, total), 1);
  EXPECT_EQ(above, 0.0);
  EXPECT_EQ(from_peak, 0.0);
  EXPECT_EQ(total, 0.0);

  // Never back at the threshold: every value; the last 10.95 is above 10.9.
  const std::vector<float> high{10.0f, 50.0f, 100.0f, 50.0f, 10.95f};
  QWELLE_EXCEED(60, 100.0f, 10.0f, 3, 5, high, above, from_peak, total);
  EXPECT_NEAR(total, (210.0 + 10.95) * 3600.0, 1e-2);
  // A value at the threshold itself ends the pass: QB 10, QMAX 20 gives the
  // threshold 10 + 0.1 = 10.1 (below 11); 10.1 at position 3 is not taken.
  const std::vector<float> at{12.0f, 20.0f, 10.1f, 15.0f};
  QWELLE_EXCEED(60, 20.0f, 10.0f, 2, 4, at, above, from_peak, total);
  EXPECT_DOUBLE_EQ(total, 32.0 * 3600.0);
  EXPECT_DOUBLE_EQ(from_peak, 10.0 * 3600.0);
}

// IP 3, NA 2, n 2: V1 = 50 + 100 → 540000; V2 = 100 + 50 + 12 → 583200;
// V3 = 10 + 50 + 100 → 576000; V4 = 50 + 12 → 223200 (from R4QAN).
TEST(WaveVolumes, PartialVolumesAroundThePeak) {
  const std::vector<float> other(7, 1.0f);
  float V1 = -1, V2 = -1, V3 = -1, V4 = -1;
  QWELLE_VOLUMES(60, 3, 2, kWave, kWave, V1, V2, V3, V4);
  EXPECT_EQ(V1, 540000.0f);
  EXPECT_EQ(V2, 583200.0f);
  EXPECT_EQ(V3, 576000.0f);
  EXPECT_EQ(V4, 223200.0f);
  // V2 alone reads the second array.
  QWELLE_VOLUMES(60, 3, 2, kWave, other, V1, V2, V3, V4);
  EXPECT_EQ(V1, 540000.0f);
  EXPECT_EQ(V2, 3.0f * 3600.0f);
  EXPECT_EQ(V4, 223200.0f);
  // No value after the peak: V1 and V4 empty, V2 the peak alone.
  QWELLE_VOLUMES(60, 3, 0, kWave, kWave, V1, V2, V3, V4);
  EXPECT_EQ(V1, 0.0f);
  EXPECT_EQ(V2, 360000.0f);
  EXPECT_EQ(V3, 576000.0f);
  EXPECT_EQ(V4, 0.0f);
  // Positions beyond the array are not summed.
  QWELLE_VOLUMES(60, 6, 5, kWave, kWave, V1, V2, V3, V4);
  EXPECT_EQ(V4, 10.0f * 3600.0f);
}

}  // namespace
}  // namespace qx
