#include "timeseries/bin_value_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bin_test_support.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using test::bin_bytes;
using test::day0;
using test::hourly;
using test::TempDir;

class BinValueSearchTest : public test::FreshJobTest {
 protected:
  TempDir dir;
  const double t = day0();
  const int32_t unit = 70;
};

TEST_F(BinValueSearchTest, ThresholdForwardsAndBackwards) {
  // Records 1..8.
  const std::string f = dir.write("s.bin", bin_bytes(hourly(t, {5, 3, 8, 2, 9, 4, 7, 1})));
  struct Case {
    int32_t direction, comparison;
    float threshold;
    int32_t start, n, rc;
  } cases[] = {
      {1, BIN_BELOW, 3, 1, 2, 4},     {1, BIN_AT_MOST, 3, 1, 2, 2},  {1, BIN_AT_LEAST, 8, 1, 2, 3},
      {0, BIN_ABOVE, 8, 1, 2, 5},     {1, BIN_AT_LEAST, 5, 1, 1, 1},  // the start record itself
      {-1, BIN_BELOW, 2, 7, 1, 1},    // none found backwards: the stepping ends at record 1
      {-1, BIN_AT_MOST, 2, 7, 2, 4},  {-1, BIN_AT_LEAST, 9, 7, 2, 5}, {-1, BIN_ABOVE, 8.5f, 8, 0, 5},
      {1, BIN_ABOVE, 9, 1, 1, FILE_RC_SEARCH_READ},   // passes the last record
      {1, BIN_ABOVE, 8, 1, 5, FILE_RC_SEARCH_READ},   // the n records reach past the last one
      {1, BIN_BELOW, 3, 9, 1, FILE_RC_SEARCH_READ},   // start beyond the file
      {-1, BIN_BELOW, 3, 0, 1, FILE_RC_SEARCH_READ},  // start before record 1
      {1, 7, 3, 1, 1, FILE_RC_SEARCH_READ},           // an unknown comparison holds for no value
  };
  const std::vector<float> values = {5, 3, 8, 2, 9, 4, 7, 1};
  for (const auto& c : cases) {
    std::vector<double> d(6, -1.0);
    std::vector<float> v(6, -1.0f);
    EXPECT_EQ(BIN_FINDTHRESHOLD(unit, c.direction, c.comparison, c.threshold, c.start, c.n, d, v, f), c.rc)
        << c.direction << " " << c.comparison << " " << c.start;
    EXPECT_FALSE(unit_is_connected(unit));
    if (c.rc > 0) {
      for (int32_t k = 0; k < c.n; ++k) {
        EXPECT_EQ(d[static_cast<size_t>(k)], t + c.rc - 1 + k);
        EXPECT_EQ(v[static_cast<size_t>(k)], values[static_cast<size_t>(c.rc - 1 + k)]);
      }
      EXPECT_EQ(d[static_cast<size_t>(c.n)], -1.0);
    }
  }
  std::vector<double> d(1);
  std::vector<float> v(1);
  EXPECT_EQ(BIN_FINDTHRESHOLD(unit, 1, BIN_BELOW, 3, 1, 2, d, v, f), BIN_RC_NO_ROOM);
  EXPECT_EQ(BIN_FINDTHRESHOLD(unit, 1, BIN_BELOW, 3, 1, 1, d, v, dir.file("none.bin")), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_is_connected(unit));
}

TEST_F(BinValueSearchTest, PeakWithItsRiseAndFall) {
  // Peaks at record 3 (5) and record 7 (7).
  const std::string f = dir.write("p.bin", bin_bytes(hourly(t, {1, 2, 5, 3, 2, 4, 7, 3, 1, 2})));
  struct Case {
    int32_t mode;
    float threshold;
    int32_t start, peak, rise_first, rise_length, fall_first, fall_length;
  } cases[] = {
      {3, 5, 1, 3, 1, 2, 4, 2},  {0, 5, 1, 3, 1, 2, 4, 2},  {4, 5, 1, 7, 5, 2, 8, 2},
      {3, 2, 4, 7, 5, 2, 8, 2},  {3, 2, 3, 3, 1, 2, 4, 2},  {3, 2, 7, 7, 5, 2, 8, 2},
      {3, 8, 1, 0, 0, 0, 0, 0},  {4, 7, 1, 0, 0, 0, 0, 0},
      {3, 2, 8, 0, 0, 0, 0, 0},  // fewer than three records after the start
  };
  for (const auto& c : cases) {
    int32_t r1 = -1, rl = -1, f1 = -1, fl = -1;
    EXPECT_EQ(BIN_FINDPEAK(unit, c.mode, c.threshold, c.start, r1, rl, f1, fl, f), c.peak)
        << c.mode << " " << c.threshold << " " << c.start;
    EXPECT_EQ((std::vector<int32_t>{r1, rl, f1, fl}),
              (std::vector<int32_t>{c.rise_first, c.rise_length, c.fall_first, c.fall_length}));
    EXPECT_FALSE(unit_is_connected(unit));
  }
  int32_t r1 = 0, rl = 0, f1 = 0, fl = 0;
  // Too short a file; the shortest one searched; a plateau is no peak.
  EXPECT_EQ(BIN_FINDPEAK(unit, 3, 0, 1, r1, rl, f1, fl, dir.write("3.bin", bin_bytes(hourly(t, {1, 5, 1})))), 0);
  EXPECT_EQ(BIN_FINDPEAK(unit, 3, 0, 1, r1, rl, f1, fl, dir.write("4.bin", bin_bytes(hourly(t, {1, 5, 1, 0})))), 2);
  EXPECT_EQ((std::vector<int32_t>{r1, rl, f1, fl}), (std::vector<int32_t>{1, 1, 3, 2}));
  EXPECT_EQ(BIN_FINDPEAK(unit, 3, 0, 1, r1, rl, f1, fl, dir.write("f.bin", bin_bytes(hourly(t, {1, 5, 5, 1, 0})))),
            0);
  EXPECT_EQ(BIN_FINDPEAK(unit, 2, 0, 1, r1, rl, f1, fl, f), FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(BIN_FINDPEAK(unit, 3, 0, 1, r1, rl, f1, fl, dir.file("none.bin")), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_is_connected(unit));
}

}  // namespace
}  // namespace qx
