// The channel's step: the effective slope towards the reaches below it,
// pass by pass, and the cascade's level, surface, losses and volumes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "elements/reach/reach_run_fixture.h"
#include "model/table_interpolation.h"

namespace {

using namespace qx;
using qx::test::ReachRunTest;

class ReachChannel : public ReachRunTest {
 protected:
  // S001 above S002 (channels, L 5000 m, base 100 m), S003 a translation,
  // S004 a channel of L 3000 m.
  void SetUp() override {
    ReachRunTest::SetUp();
    reaches({test::rect_channel("S001"), test::rect_channel("S002"), test::trs_tfik("S003", "900", "60"),
             test::rect_channel("S004", "1", "0", "3000")},
            {"S001", "S002", "S003", "S004"});
    // Heights above the base level 100 m.
    for (int32_t i = 1; i <= 4; ++i) {
      rec(i).ZBASE = 100.0f;
      ASSERT_TRUE(TRS_START(i, 1.0f));
    }
  }
  TGER_RECORD& ch(int32_t i) { return *reach_state().TGERCONT.GET(rec(i).KINDIDX); }
  float slope(int32_t pass, std::vector<int32_t> down) {
    return TRS_EFFSLOPE(rec(1), ch(1).SLOPE, ch(1).WSP[0], ch(1).WSPAKT[0], pass, down);
  }
};

TEST_F(ReachChannel, EffectiveSlopeFromTheHighestReachBelow) {
  EXPECT_EQ(ch(1).WSP[0], 0.0f);
  // Nothing below, or only a translation: the bed slope.
  EXPECT_EQ(slope(1, {}), 0.001f);
  EXPECT_EQ(slope(1, {3}), 0.001f);
  // A level below at or above the own: 0.001.
  EXPECT_EQ(slope(1, {2}), 0.001f);
  rec(2).ZBASE = 101.0f;
  EXPECT_EQ(slope(1, {2}), 0.001f);
  // Own base level 101 m above 100 m: 1 m over the mean of the two lengths.
  rec(2).ZBASE = 100.0f;
  rec(1).ZBASE = 101.0f;
  EXPECT_FLOAT_EQ(slope(1, {3, 2}), 1.0f / 5000.0f);
  // Two reaches below on the same level: the first in outlet order gives its length.
  EXPECT_FLOAT_EQ(slope(1, {4, 2}), 1.0f / 4000.0f);
  EXPECT_FLOAT_EQ(slope(1, {2, 4}), 1.0f / 5000.0f);
  // The first pass takes the table's first level, later passes the level of the pass before.
  ch(1).WSPAKT[0] = 0.5f;
  EXPECT_FLOAT_EQ(slope(1, {2}), 1.0f / 5000.0f);
  EXPECT_FLOAT_EQ(slope(2, {2}), 1.5f / 5000.0f);
}

TEST_F(ReachChannel, SlopeOfThePassChangesTheOutflow) {
  rec(1).ZBASE = 100.5f;
  // Pass 1: 0.5 m over 5000 m is a slope of 1e-4, below the bed's 1e-3.
  const float pass1 = step(1, 30.0f, 1.0f, 1, {2})[0];
  const float level = ch(1).WSPAKT[0];
  EXPECT_GT(level, 0.0f);
  const float pass2 = step(1, 30.0f, 1.0f, 2, {2})[0];
  // The level of pass 1 raises the slope of pass 2, and its outflow.
  EXPECT_GT(pass2, pass1);
  const float bed = step(1, 30.0f, 1.0f, 1, {})[0];
  EXPECT_GT(bed, pass1);
}

TEST_F(ReachChannel, CascadeVolumesLevelSurfaceAndLosses) {
  const std::array<float, 2> out = step(1, 20.0f, 1.0f);
  ASSERT_TRUE(ok_);
  const TGER_RECORD& g = ch(1);
  float sum = 0.0f;
  for (int32_t k = 0; k < g.NSECT; ++k) sum += g.UFKT[static_cast<size_t>(k)][0];
  EXPECT_NEAR(rec(1).r4Volg[0], sum, 1e-2f);               // VOL: the sum
  EXPECT_NEAR(rec(1).r4Vol[0], sum / 3.0f, 1e-2f);         // r4Vol: the mean
  // The level of the last section: area 10 m2 per m of depth.
  const float h = g.UFKT[2][0] / g.DX / 10.0f;
  EXPECT_NEAR(g.WSPAKT[0], h, 1e-4f);
  EXPECT_NEAR(rec(1).OBF, 10.0f * 5000.0f, 1e-1f);  // 10 m wide
  EXPECT_NEAR(rec(1).VEL, out[0] / (10.0f * h), 1e-4f);
  EXPECT_EQ(out[1], 0.0f);
  // The volume's balance over the step: inflow 20, the sections' outflows.
  EXPECT_GT(sum, rec(1).r4Volg[1]);
}

TEST_F(ReachChannel, ARunStartedAnewRoutesOverTheTablesAsTheyAreThen) {
  // S001 routes a step over its tables; then S001 and S002 (the same
  // channel, not routed yet) get twice the conveyance in place, as a
  // changed roughness would give, and both start again: they route alike.
  step(1, 20.0f, 1.0f);
  ASSERT_TRUE(ok_);
  for (const int32_t i : {1, 2}) {
    TGER_RECORD& g = ch(i);
    for (int32_t f = 1; f <= 2; ++f)
      for (int32_t j = 1; j <= g.NROWS; ++j) {
        g.QSAM(j, f) *= 2.0;
        g.MSAM(j, f) *= 2.0;
      }
    ASSERT_TRUE(TRS_START(i, 1.0f));
  }
  const std::array<float, 2> first = step(1, 20.0f, 1.0f);
  const std::array<float, 2> second = step(2, 20.0f, 1.0f);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ch(1).UFKT, ch(2).UFKT);
}

class ReachChannelLoss : public ReachRunTest {};

TEST_F(ReachChannelLoss, OnlyTheLastSectionsLossReachesOutletTwo) {
  reaches({test::rect_channel("S001", "1", "0.1")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  // Below the second row (2 m) half the loss leaves outlet 2.
  const std::array<float, 2> out = step(1, 5.0f, 1.0f);
  ASSERT_LT(tger()->WSPAKT[0], 2.0f);
  EXPECT_GT(out[1], 0.0f);
  EXPECT_NEAR(out[1], 0.5f * 0.1f * out[0], 0.05f * out[1]);
}

// Width and area at one level from one interval search: each bit for bit the
// interpolation of its own table, below, inside, on rows, on a level row
// given twice, beyond the table, at NaN, and for tables shorter than n.
TEST(ReachWidthArea, EqualsTheInterpolationOfEachTable) {
  // Between rows 1 and 3 m: width 4 + 4*(2-1)/2 = 6 m, area 3 + 12*(2-1)/2 = 9 m2.
  const std::vector<float> lv = {0.0f, 1.0f, 3.0f}, wd = {2.0f, 4.0f, 8.0f}, ar = {0.0f, 3.0f, 15.0f};
  const TrsWidthArea mid = TRS_WIDTH_AREA(3, wd, ar, lv, 2.0f);
  EXPECT_EQ(mid.width, 6.0f);
  EXPECT_EQ(mid.area, 9.0f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Table {
    std::vector<float> level, width, area;
    int32_t n;
  };
  const std::vector<Table> tables = {
      {{0.1f, 0.7f, 1.3f, 2.9f, 4.0f}, {3.3f, 5.1f, 9.7f, 12.2f, 20.5f}, {0.2f, 2.9f, 7.7f, 24.1f, 40.3f}, 5},
      {{0.0f, 0.5f, 0.5f, 2.0f}, {1.0f, 1.5f, 2.5f, 3.0f}, {0.0f, 0.6f, 0.9f, 4.4f}, 4},  // a level twice
      {{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 2.0f}, 3},                    // last segment of no width
      {{1.0f, 1.0f, 2.0f}, {5.0f, 6.0f, 7.0f}, {0.5f, 1.0f, 2.0f}, 3},                    // first segment of no width
      {{0.0f, 1.0f, 3.0f, 7.0f}, {2.0f, 4.0f, 8.0f, 9.0f}, {1e-7f, 3.0f, 15.0f, 40.0f}, 9},  // n beyond the rows
      {{0.0f, 1.0f, 3.0f, 7.0f}, {2.0f, 4.0f, 8.0f, 9.0f}, {0.0f, 3.0f, 15.0f, 40.0f}, 2},   // n below the rows
  };
  for (size_t t = 0; t < tables.size(); ++t) {
    const Table& tb = tables[t];
    std::vector<float> xs = {nan, -5.0f, -0.3f, 1e-8f};
    for (const float l : tb.level) xs.insert(xs.end(), {l, std::nextafter(l, -1e9f), std::nextafter(l, 1e9f)});
    for (float x = -1.0f; x < 9.0f; x += 0.37f) xs.push_back(x);
    for (const float x : xs) {
      const TrsWidthArea got = TRS_WIDTH_AREA(tb.n, tb.width, tb.area, tb.level, x);
      const float w = TAB_INTERPOL_R4(tb.n, tb.width, tb.level, x);
      const float a = TAB_INTERPOL_R4(tb.n, tb.area, tb.level, x);
      EXPECT_EQ(std::bit_cast<uint32_t>(got.width), std::bit_cast<uint32_t>(w)) << "table " << t << " at " << x;
      EXPECT_EQ(std::bit_cast<uint32_t>(got.area), std::bit_cast<uint32_t>(a)) << "table " << t << " at " << x;
    }
  }
  // Tables of unequal lengths: each bounded by its own rows.
  const std::vector<float> ar2 = {0.0f, 3.0f};
  const TrsWidthArea uneq = TRS_WIDTH_AREA(3, wd, ar2, lv, 2.0f);
  EXPECT_EQ(uneq.width, 6.0f);
  EXPECT_EQ(uneq.area, TAB_INTERPOL_R4(3, ar2, lv, 2.0f));
}

}  // namespace
