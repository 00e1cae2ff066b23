// The structure tables a reservoir keeps from pass to pass: every input a
// table is built from, changed between two passes of a step, gives the
// table of the new input (a pass that took the kept table would keep the
// old one).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/unit_table.h"
#include "elements/reservoir/reservoir_run_fixture.h"
#include "elements/structures/structures.h"
#include "model/storage_curves.h"

namespace qx {
namespace {

class ReservoirKeptStructure : public test::ReservoirRunTest {
 protected:
  static constexpr double kCap = 1e7;
  // One weir of 10 m, mu 0.6, without controls, its crest at `crest` mNN.
  void weir_file(const std::string& crest) {
    std::string field(7 - crest.size(), ' ');
    field += crest;
    open(HYA_FILE_UNIT, "Sys.HYA", "     1      0     1     1 " + field + "  10.0  0.6\r\n");
    int32_t nwer = 0, nror = 0, npow = 0;
    ASSERT_EQ(HYA_COUNT(HYA_FILE_UNIT, nwer, nror, npow), 1);
    ASSERT_TRUE(HYA_ALLOCATE(1) && HWER_ALLOCATE(1));
    bool error = false, warning = false;
    ASSERT_TRUE(HYA_READ(HYA_FILE_UNIT, error, warning));
  }
  // The reservoir at 90 % of 1e7 m3 whose one release is that weir.
  TFKT_RECORD& spillway(const std::string& crest) {
    weir_file(crest);
    reservoir(kCap, 0.9 * kCap, 1);
    TalFunctionInput f = release(1, "QUE", 0.0f, 0);
    f.SKALTYP = TAL_SOURCE_WEIR;
    f.HYAID = 1;
    return function(f);
  }
  // The storage curve 1 made again: `low` mNN empty, `high` mNN at 1e7 m3.
  static void curve(float low, float high) {
    const std::array<float, 2> wsp{low, high};
    const std::array<double, 2> vol{0.0, 1.0}, a{100.0, 100.0};
    ASSERT_TRUE(FKNL_CREATE(1, true, kCap, 2, wsp, vol, a));
  }
  static const TalStructureTable& table(const TFKT_RECORD& f) {
    return reservoir_state().structure_tables[static_cast<size_t>(f.structure_slot - 1)];
  }
};

// Rows: trunc(ln dV) for the content dV between the crest and the level at
// the capacity, and the table has 2 + rows + 1 points; its second point lies
// at the crest's content. Curve 100..110 mNN over 1e7 m3 (1e6 m3 per metre):
// crest 108 at 8e6, dV 2e6, ln 14.51: 14 rows.
TEST_F(ReservoirKeptStructure, EachInputOfTheTableChangedBetweenPassesBuildsItAgain) {
  TFKT_RECORD& f = spillway("108.0");
  TAL_RECORD& r = *TAL_GET(1);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  ASSERT_GT(f.structure_slot, 0);
  const TalStructureTable& t = table(f);
  EXPECT_EQ(t.n, 2 + 14 + 1);
  EXPECT_NEAR(t.X[1], 8e6, 1.0);
  // Nothing moved: the same table, not built again.
  const uint64_t built = t.generation;
  const std::array<float, 3> first = q_;
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_EQ(t.generation, built);
  EXPECT_EQ(q_, first);

  // The capacity doubled: the level at the capacity is 120 mNN on the
  // curve's line extended, dV = 2e7 - 8e6 = 1.2e7, ln 16.30: 16 rows.
  r.VOLMAX = 2.0 * kCap;
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_EQ(t.n, 2 + 16 + 1);
  EXPECT_EQ(t.VOLMAX, 2.0 * kCap);
  r.VOLMAX = kCap;
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_EQ(t.n, 2 + 14 + 1);

  // The curve written again, 100..120 mNN (5e5 m3 per metre): the crest at
  // 4e6, dV 6e6, ln 15.61: 15 rows.
  curve(100.0f, 120.0f);
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_EQ(t.n, 2 + 15 + 1);
  EXPECT_NEAR(t.X[1], 4e6, 1.0);

  // The crest lowered by the structures' update to 107: at 3.5e6 m3.
  ASSERT_TRUE(HYA_SETWEHRKANTE(1, "HYA_WEHRKANTE", 107.0f));
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_NEAR(t.X[1], 3.5e6, 1.0);

  // The structures read again with the crest at 110: at 5e6 m3, dV 5e6,
  // ln 15.42: 15 rows.
  HYA_FREE();
  unit_disconnect(HYA_FILE_UNIT);
  weir_file("110.0");
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_NEAR(t.X[1], 5e6, 1.0);
  EXPECT_EQ(t.n, 2 + 15 + 1);
}

// The function's factor: a repeated pass adds the function's last
// correction QR(1) to it. A weir's discharges do not depend on it, but the
// table is an input of the factor it was built for: built again, with the
// same points.
TEST_F(ReservoirKeptStructure, TheFunctionsFactorChangedBetweenPassesBuildsTheTableAgain) {
  TFKT_RECORD& f = spillway("108.0");
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  const TalStructureTable& t = table(f);
  ASSERT_EQ(t.factor, 1.0);
  const uint64_t built = t.generation;
  const int32_t n = t.n;
  const std::array<double, TalStructureTable::POINTS> Y = t.Y;
  f.QR[1] = 1.0f;
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_EQ(t.factor, 2.0);
  EXPECT_NE(t.generation, built);
  ASSERT_EQ(t.n, n);
  EXPECT_EQ(t.Y, Y);
}

// A table whose lowest level is at or below 0 mNN reads the content: the
// curve from -10 mNN (empty) to 10 mNN at 1e7 m3 and the crest set to
// 0 mNN by the crest update. Each pass's table carries the content its pass
// finds.
TEST_F(ReservoirKeptStructure, ATableFromTheBottomFollowsTheContentOfEachPass) {
  TFKT_RECORD& f = spillway("1.0");
  curve(-10.0f, 10.0f);
  ASSERT_TRUE(HYA_SETWEHRKANTE(1, "HYA_WEHRKANTE", 0.0f));
  TAL_RECORD& r = *TAL_GET(1);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  const TalStructureTable& t = table(f);
  EXPECT_EQ(t.Lmin, 0.0f);
  EXPECT_EQ(t.content, 0.9 * kCap);
  for (int pass = 0; pass < 2; ++pass) {
    const double before = r.VOLTAL[0];
    ASSERT_LT(before, 0.9 * kCap);  // the weir released in the pass before
    ASSERT_TRUE(step(1, 0.0f, true));
    EXPECT_EQ(t.content, before) << pass;
  }
}

}  // namespace
}  // namespace qx
