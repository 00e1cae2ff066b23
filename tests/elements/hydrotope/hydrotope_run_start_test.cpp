// Start values of a catchment's hydrotopes: start moisture and calibrated
// layers, merging of hydrotopes, active slots first, the flow-network
// references, and runs that start again from the values as built.
#include <gtest/gtest.h>

#include "core/unit_table.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"

namespace qx::test {
namespace {

class HydrotopeStart : public HydrotopeTest {
 protected:
  // n records of catchment 1, kind 2, one layer WP 100, FK 300, GPV 450,
  // DICKE 0.5 (the others without thickness), numbered 1 … n.
  void records(int32_t n) {
    ASSERT_TRUE(build_records(n, [n](EflLine& a, int32_t i) {
      a.aefrac = 1.0f / static_cast<float>(n);
      a.hruid = i;
      a.ilnz = 1;
    }));
    for (int32_t i = 1; i <= n; ++i) {
      EFL_RECORD& h = *EFL_GET(i);
      h.NLAYER = 1;
      h.DICKE = {0.5f};
      h.WP = {100.0f};
      h.FK = {300.0f};
      h.GPV = {450.0f};
      h.KF = {10.0f};
      h.BOART = {2};
    }
    catchment_one_slots(n);
    clear_messages();
  }
  EflStartArgs args(double bf0run = 1.0, bool network = true) {
    EflStartArgs a = hydrotope_start_args("A001", bf0run, network);
    a.all_layers = true;
    return a;
  }
  std::string warning_text() {
    unit_flush_file(wrn_);
    return TempDir::read(wrn_);
  }
};

TEST_F(HydrotopeStart, StartMoistureIsAFractionOfTheCalibratedFieldCapacity) {
  struct Case {
    double bf0run, bf0ezg;
    float factor_wp;
    double bf;          // start moisture [mm/m]
    float wp, fk, gpv;  // stored layer values
    int warnings;
  };
  const std::vector<Case> cases = {
      // 1.0 × 300 = 300; BFSUM0 = 0.5 m × 300.
      {1.0, 0.0, 1.0f, 300.0, 100, 300, 450, 0},
      // 1.6 × 300 = 480 > 450: the pore volume, one warning.
      {1.6, 0.0, 1.0f, 450.0, 100, 300, 450, 1},
      // The catchment's own fraction 0.8 × 1.0: 240.
      {1.0, 0.8, 1.0f, 240.0, 100, 300, 450, 0},
      {1.0, -0.5, 1.0f, 300.0, 100, 300, 450, 0},
      // WP × 1.2 = 120: start from 120 + (300 - 100) = 320; stored FK
      // (300 - 120) + 120 = 300, GPV (450 - 300) + 300 = 450.
      {1.0, 0.0, 1.2f, 320.0, 120, 300, 450, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bf);
    fresh();
    records(1);
    hydrotope_state().cal.EFL_FACTORWP = c.factor_wp;
    EflStartArgs a = args(c.bf0run);
    a.bf0ezg = c.bf0ezg;
    ASSERT_TRUE(EFL_START(a));
    const EFL_RECORD& h = *EFL_GET(1);
    EXPECT_NEAR(h.BF[0][0], c.bf, 1e-4);
    EXPECT_NEAR(h.BF[0][1], c.bf, 1e-4);
    EXPECT_NEAR(h.BFSUM0, 0.5 * c.bf, 1e-4);
    EXPECT_EQ(h.BFSUM, h.BFSUM0);
    EXPECT_FLOAT_EQ(h.WP[0], c.wp);
    EXPECT_FLOAT_EQ(h.FK[0], c.fk);
    EXPECT_FLOAT_EQ(h.GPV[0], c.gpv);
    EXPECT_EQ(warnings(), std::vector<int>(static_cast<size_t>(c.warnings), 202));
    if (c.warnings == 1) {
      const std::string t = warning_text();
      EXPECT_NE(t.find(" At element .............................  A001"), std::string::npos) << t;
      EXPECT_NE(t.find(" is the initial soil moisture > Saturation! Was set to Saturation."), std::string::npos)
          << t;
    }
  }
}

TEST_F(HydrotopeStart, LayerLimitsAndCatchmentSums) {
  struct Case {
    float wp, fk, gpv;
    float wp_out, fk_out, gpv_out;
    double bf;      // start moisture at fraction 1
    double r3, r4;  // shares of BFLAYER(1,3) and (1,4)
  };
  const std::vector<Case> cases = {
      // GPV 1200 → 1000; FK stays 300; r3 1, r4 (300-100)/(1000-100).
      {100, 300, 1200, 100, 300, 1000, 300.0, 1.0, 200.0 / 900.0},
      // WP 5 → 10.
      {5, 300, 450, 10, 300, 450, 300.0, 1.0, 290.0 / 440.0},
      // FK 8: WP min(5, 7.6) then at least 10, above FK. Start moisture
      // 5 + (8 - 5) = 8: (8-10)/(8-10) = 1, (8-10)/(450-10) below 0 → 0.
      {5, 8, 450, 10, 8, 450, 8.0, 1.0, 0.0},
      // FK 10 makes WP 10: FK - WP = 0; moisture 10 is not above WP: 0.
      {10, 10, 450, 10, 10, 450, 10.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gpv);
    fresh();
    records(1);
    EFL_RECORD& h = *EFL_GET(1);
    h.WP = {c.wp};
    h.FK = {c.fk};
    h.GPV = {c.gpv};
    EflStartArgs a = args();
    ASSERT_TRUE(EFL_START(a));
    EXPECT_FLOAT_EQ(h.WP[0], c.wp_out);
    EXPECT_FLOAT_EQ(h.FK[0], c.fk_out);
    EXPECT_FLOAT_EQ(h.GPV[0], c.gpv_out);
    EXPECT_NEAR(h.BF[0][0], c.bf, 1e-4);
    EXPECT_NEAR(a.bflayer[0][0], c.bf, 1e-4);
    EXPECT_NEAR(a.bflayer[0][1], 0.5 * c.bf, 1e-4);
    EXPECT_NEAR(a.bflayer[0][2], c.r3, 1e-6);
    EXPECT_NEAR(a.bflayer[0][3], c.r4, 1e-6);
    EXPECT_NEAR(a.ezgwp[0], c.wp_out, 1e-4);
  }
  // A thin layer with FK = WP after the limits and moisture above WP: 1.
  fresh();
  records(1);
  EFL_RECORD& h = *EFL_GET(1);
  h.WP = {10.0f};
  h.FK = {10.0f};
  EflStartArgs a = args(1.5);
  ASSERT_TRUE(EFL_START(a));
  EXPECT_NEAR(h.BF[0][0], 15.0, 1e-4);
  EXPECT_NEAR(a.bflayer[0][2], 1.0, 1e-9);
}

TEST_F(HydrotopeStart, SoilTypeShiftStaysWithinTheClasses) {
  struct Case {
    int shift, type, out;
  };
  for (const Case& c : std::vector<Case>{{-2, 2, 1}, {2, 3, 3}, {1, 1, 2}}) {
    fresh();
    records(1);
    hydrotope_state().cal.EFL_SOILTYPESHIFT = c.shift;
    EFL_GET(1)->BOART = {c.type};
    EflStartArgs a = args();
    ASSERT_TRUE(EFL_START(a));
    EXPECT_EQ(EFL_GET(1)->BOART[0], c.out);
    // A second run shifts the type as built, not again.
    ASSERT_TRUE(EFL_START(a));
    EXPECT_EQ(EFL_GET(1)->BOART[0], c.out);
  }
}

TEST_F(HydrotopeStart, SmallAndSimilarHydrotopesAreMerged) {
  struct Case {
    std::vector<float> shares;
    std::vector<float> kf;
    float aemin, kftol;
    bool all;
    int32_t nhru;
    std::vector<int32_t> links;  // value links of the active slots
    std::vector<float> shares_out;
  };
  const std::vector<Case> cases = {
      // Shares 0.02, 0.5, 0.03 under 0.05: the first collects the third.
      {{0.02f, 0.5f, 0.03f}, {1, 20, 40}, 0.05f, 0.0f, false, 2, {1, 2}, {0.05f, 0.5f}},
      // Nothing below any threshold of 0.
      {{0.2f, 0.5f, 0.3f}, {1, 1, 1}, 0.0f, 0.0f, false, 3, {1, 2, 3}, {0.2f, 0.5f, 0.3f}},
      // KF within 1 × 2 of the first: merged, shares add.
      {{0.2f, 0.5f, 0.3f}, {10, 11.9f, 30}, 0.0f, 2.0f, false, 2, {1, 3}, {0.7f, 0.3f}},
      // Everything into slot 1.
      {{0.2f, 0.5f, 0.3f}, {1, 50, 90}, 0.0f, 0.0f, true, 1, {1}, {1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nhru);
    fresh();
    records(3);
    EflCalibration& cal = hydrotope_state().cal;
    cal.EFL_AEMINPROZ = c.aemin;
    cal.EFL_KFTOLERANCE = c.kftol;
    cal.EFL_AGGREGATEALL = c.all;
    cal.EFL_LNZDELTAPROZ = 1.0;
    for (int32_t i = 1; i <= 3; ++i) {
      EFL_GET(i)->AEFRAC = c.shares[static_cast<size_t>(i - 1)];
      EFL_GET(i)->KF = {c.kf[static_cast<size_t>(i - 1)]};
    }
    for (int run = 0; run < 2; ++run) {
      EflStartArgs a = args(1.0, false);
      ASSERT_TRUE(EFL_START(a));
      ASSERT_EQ(a.nhru, c.nhru);
      for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(EFL_GET(p)->LACTIVE, p <= c.nhru) << p;
      for (int32_t p = 1; p <= c.nhru; ++p) {
        const int32_t link = EFL_GET(p)->IEFLVAL;
        EXPECT_EQ(link, c.links[static_cast<size_t>(p - 1)]);
        EXPECT_NEAR(EFL_GET(link)->AEFRAC, c.shares_out[static_cast<size_t>(p - 1)], 1e-6);
      }
    }
  }
}

TEST_F(HydrotopeStart, KfToleranceGrowsWithTheLayer) {
  fresh();
  records(2);
  hydrotope_state().cal.EFL_KFTOLERANCE = 2.0f;
  hydrotope_state().cal.EFL_LNZDELTAPROZ = 1.0;
  for (int32_t i = 1; i <= 2; ++i) {
    EFL_RECORD& h = *EFL_GET(i);
    h.NLAYER = 3;
    h.DICKE = {0.5f, 0.5f, 0.5f};
    h.WP = {100, 100, 100};
    h.FK = {300, 300, 300};
    h.GPV = {450, 450, 450};
    h.BOART = {2, 2, 2};
  }
  // Differences 1.9 < 2, 3.9 < 4, but 6.0 is not below 6.
  EFL_GET(1)->KF = {10.0f, 10.0f, 10.0f};
  EFL_GET(2)->KF = {11.9f, 13.9f, 16.0f};
  EflStartArgs a = args(1.0, false);
  ASSERT_TRUE(EFL_START(a));
  EXPECT_EQ(a.nhru, 2);
  EFL_GET(2)->KF = {11.9f, 13.9f, 15.9f};
  hydrotope_run_reset();  // take the changed values as built
  ASSERT_TRUE(EFL_START(a));
  EXPECT_EQ(a.nhru, 1);
}

TEST_F(HydrotopeStart, InactiveSlotsMoveBehindTheActiveOnes) {
  fresh();
  records(4);
  // Activity (no, yes, no, yes), nothing merged.
  EFL_GET(1)->LACTIVE = false;
  EFL_GET(3)->LACTIVE = false;
  for (int run = 0; run < 2; ++run) {
    EflStartArgs a = args(1.0, false);
    ASSERT_TRUE(EFL_START(a));
    EXPECT_EQ(a.nhru, 2);
    EXPECT_EQ(EFL_GET(1)->IEFLVAL, 2);
    EXPECT_EQ(EFL_GET(2)->IEFLVAL, 4);
    EXPECT_TRUE(EFL_GET(1)->LACTIVE && EFL_GET(2)->LACTIVE);
    EXPECT_FALSE(EFL_GET(3)->LACTIVE || EFL_GET(4)->LACTIVE);
  }
}

TEST_F(HydrotopeStart, NetworkReferencesBecomeContainerIndices) {
  fresh();
  records(6);
  // Slots 1 … 6 carry numbers 2, 3, 4, 5, 7, 0 (slot order).
  const std::array<int32_t, 6> ids = {2, 3, 4, 5, 7, 0};
  for (int32_t i = 1; i <= 6; ++i) EFL_GET(i)->HRUID = ids[static_cast<size_t>(i - 1)];
  EFL_GET(2)->IDOWN = 5;  // number 3 drains to number 5 (slot 4)
  EFL_GET(1)->NBRANCH = 1;
  EFL_GET(1)->BRANCHID = {5};
  EFL_GET(3)->NBRANCH = 1;
  EFL_GET(3)->BRANCHID = {5};
  EFL_GET(4)->NBRANCH = 2;  // number 6 is nobody's; 7 is slot 5
  EFL_GET(4)->BRANCHID = {6, 7};
  EFL_GET(5)->IDOWN = 0;  // the outlet: no link to the slot numbered 0
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EflStartArgs a = args();
    ASSERT_TRUE(EFL_START(a));
    EXPECT_EQ(EFL_GET(2)->IDOWN, 4);
    EXPECT_EQ(EFL_GET(5)->IDOWN, 0);
    EXPECT_EQ(EFL_GET(4)->UPBRANCHID, (std::array<int32_t, 8>{1, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(EFL_GET(4)->BRANCHID, (std::array<int32_t, 8>{0, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(EFL_GET(4)->NBRANCH, 1);
    EXPECT_EQ(EFL_GET(5)->UPBRANCHID, (std::array<int32_t, 8>{4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(EFL_GET(1)->BRANCHID[0], 4);
  }
}

// With the test file on, every start appends the catchment's table: its
// key and number, the heading and two lines per record (index, number,
// upstream numbers; then the branches as container indices).
TEST_F(HydrotopeStart, TestFileTableOfTheFlowNetwork) {
  fresh();
  EFL_SETSYSTEM({dir_.path().string() + "/", "Sys", false, true});
  records(2);
  EFL_GET(1)->HRUID = 7;
  EFL_GET(1)->NUPSTREAM = 1;
  EFL_GET(1)->UPSTREAMHRU = {9};
  EFL_GET(2)->HRUID = 9;
  EFL_GET(2)->NBRANCH = 1;
  EFL_GET(2)->BRANCHID = {7};
  for (int run = 0; run < 2; ++run) {
    EflStartArgs a = args();
    ASSERT_TRUE(EFL_START(a));
  }
  unit_flush(EFL_TESTUNIT);
  const std::string text = TempDir::read(dir_.file("TSTEFL.TMP"));
  const std::string table =
      "Kensys: A001 EZGID:     1\n"
      "HruID FlowID Up1 Up2 Up3 Up4 Up5 Up6 Up7 Up8 Br1 Br2 Br3 Br4 Br5 Br6 Br7 Br8\n"
      "    1     7     9     0     0     0     0     0     0     0\n"
      "     0     0     0     0     0     0     0     0\n"
      "    2     9     0     0     0     0     0     0     0     0\n"
      "     1     0     0     0     0     0     0     0\n";
  const size_t at = text.find(table);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find(table, at + table.size()), std::string::npos);  // appended at the second start
}

TEST_F(HydrotopeStart, EveryRunStartsFromTheBuiltValues) {
  fresh();
  records(2);
  EflCalibration& cal = hydrotope_state().cal;
  cal.EFL_FACTORWP = 1.2f;
  cal.EFL_FACTORNFK = 1.1f;
  cal.EFL_LNZDELTAPROZ = 1.0;
  cal.EFL_KFTOLERANCE = 1.0f;
  EFL_GET(1)->AEFRAC = 0.25f;
  EFL_GET(2)->AEFRAC = 0.75f;
  EFL_GET(2)->WP = {60.0f};
  for (int run = 0; run < 3; ++run) {
    EflStartArgs a = args(1.0, false);
    ASSERT_TRUE(EFL_START(a));
    ASSERT_EQ(a.nhru, 1);
    const EFL_RECORD& h = *EFL_GET(1);
    // Merged WP 0.25·100 + 0.75·60 = 70, × 1.2 = 84; FK (300 - 84)·1.1 + 84.
    EXPECT_FLOAT_EQ(h.AEFRAC, 1.0f);
    EXPECT_FLOAT_EQ(h.WP[0], 84.0f);
    EXPECT_NEAR(h.FK[0], 216.0f * 1.1f + 84.0f, 1e-3);
  }
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

TEST_F(HydrotopeStart, MergingChangesOnlyTheHydrotopesOwnValues) {
  fresh();
  records(3);
  EflCalibration& cal = hydrotope_state().cal;
  cal.EFL_LNZDELTAPROZ = 1000.0;  // land uses 1 and 2 count as similar
  cal.EFL_KFTOLERANCE = 1.0f;
  EFL_GET(2)->ILNZ = 2;
  EFL_GET(3)->ILNZ = 2;
  EFL_GET(3)->KF = {50.0f};  // not merged: it keeps land use 2 as read
  // Two shares of 0: the merged layer keeps slot 1's values.
  EFL_GET(1)->AEFRAC = 0.0f;
  EFL_GET(2)->AEFRAC = 0.0f;
  EFL_GET(2)->WP = {60.0f};
  LNZ_BYINDEX(LNZ_INDEX(2))->WE = 0.4f;
  for (int run = 0; run < 2; ++run) {
    EflStartArgs a = args(1.0, false);
    ASSERT_TRUE(EFL_START(a));
    ASSERT_EQ(a.nhru, 2);
    EXPECT_FLOAT_EQ(EFL_GET(1)->WP[0], 100.0f);
    const auto& own = hydrotope_run_state().land_use;
    // Root depths 0.8 (land use 1) and 0.4 (land use 2): slot 1's own 0.6.
    EXPECT_FLOAT_EQ(own[1].WE, 0.6f);
    EXPECT_FLOAT_EQ(own[3].WE, 0.4f);
    // The shared land uses stay as read.
    EXPECT_FLOAT_EQ(LNZ_GETWE(1), 0.8f);
    EXPECT_FLOAT_EQ(LNZ_GETWE(2), 0.4f);
    EXPECT_EQ(EFL_GET(2)->IEFLVAL, 3);
  }
}

}  // namespace
}  // namespace qx::test
