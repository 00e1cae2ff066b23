// Hydrotope containers, calibration settings, building and the rating
// tables of the flow paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "elements/hydrotope/hydrotope_fixture.h"

namespace qx::test {
namespace {

using Hydrotopes = HydrotopeTest;

// --- Containers --------------------------------------------------------------

TEST_F(Hydrotopes, ContainersAreSizedForLinesAndCatchments) {
  ASSERT_TRUE(EFL_ALLOCATE(10, 3, 43));
  const HydrotopeState& s = hydrotope_state();
  EXPECT_EQ(s.EFLCONT.capacity(), 13);
  EXPECT_EQ(s.EFL_NAT_RATIO.size(), 3u);
  EXPECT_EQ(s.EFL_BAS2_FRACTION.size(), 3u);
  EXPECT_EQ(soil_state().BODSCHCONT.capacity(), 78);
  // Made twice without a release: refused.
  EXPECT_FALSE(EFL_ALLOCATE(10, 3, 43));
  EXPECT_EQ(errors(), std::vector<int>{50});
  EFL_FREE();
  EFL_FREE();
  EXPECT_EQ(EFL_GETCOUNT(), 0);
  EXPECT_EQ(EFL_N(), 0);
}

TEST_F(Hydrotopes, SlotsAreTakenInOrderAndLookUpsStayInside) {
  ASSERT_TRUE(EFL_ALLOCATE(5, 0, 43));
  for (int k = 0; k < 3; ++k) EFL_NEWID();
  const HydrotopeState& s = hydrotope_state();
  EXPECT_EQ((std::vector<int32_t>{s.EFLCONT.ID(1), s.EFLCONT.ID(2), s.EFLCONT.ID(3), s.EFLCONT.ID(4),
                                  s.EFLCONT.ID(5)}),
            (std::vector<int32_t>{1, 2, 3, 0, 0}));
  EXPECT_EQ(EFL_NEWID(), 4);
  EXPECT_EQ(EFL_GET(0), nullptr);
  EXPECT_EQ(EFL_GET(EFL_N() + 1), nullptr);
  // A container of no slots gives no slot.
  ASSERT_TRUE(EFLSET_ALLOCATE(0));
  EXPECT_EQ(EFLSET_NEWID(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  // The count setter reports, the container stays.
  EFL_SETCOUNT(40);
  EXPECT_EQ(EFL_GETCOUNT(), 40);
  EXPECT_EQ(s.EFLCONT.capacity(), 5);
}

TEST_F(Hydrotopes, UpstreamOrderByLevelWithUnplaceableLevelsLast) {
  struct Case {
    std::vector<float> levels;
    std::vector<int32_t> order;  // entries 1.. of the upstream list
  };
  const std::vector<Case> cases = {
      {{12.0f, 10.5f, 10.5f}, {3, 2, 1}},
      {{1.0e6f, NAN, 5.0f}, {3, 1, 2}},
  };
  for (const Case& c : cases) {
    hydrotope_reset();
    ASSERT_TRUE(EFL_ALLOCATE(4, 0, 43));
    EflLine a;
    for (int32_t i = 1; i <= 4; ++i) {
      a.slot = a.iefl = EFL_NEWID();
      a.zbottom = i <= 3 ? c.levels[static_cast<size_t>(i - 1)] : 0.0f;
      ASSERT_EQ(EFL_BUILDHRU(a), 1);
    }
    EFL_RECORD& u = *EFL_GET(4);
    u.NUPSTREAM = 3;
    u.UPSTREAMHRU = {1, 2, 3};
    const auto got = EFL_SORTUPSTREAM(u);
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + 4), (std::vector<int32_t>{c.order[0], c.order[1], c.order[2], 0}));
  }
}

// --- Calibration -------------------------------------------------------------

TEST_F(Hydrotopes, CalibrationValuesAreStoredAndLogged) {
  struct Case {
    const char* kal;
    std::vector<std::string> log;
  };
  const std::string P = "PROGRESS; - ---Calibration - ";
  const std::vector<Case> cases = {
      {"[EZG]\r\nEFL_AggregationAll=1\r\n", {P + "HRU aggregate all:    -1"}},
      {"[EZG]\r\nEFL_AggregationAll=0\r\n", {}},
      {"[EZG]\r\nEFL_AggregationAll=-1\r\n", {}},
      {"[BFKALIB]\r\nBF0=0\r\n", {P + "Factor Initial Soil Moisture:    1.000"}},
      {"[BFKALIB]\r\nSoilTypeShift=7\r\nSoilDensityShift=-9\r\n",
       {P + "Soil Type Change:  2", P + "Soil Density Change: -5"}},
      {"[EZG]\r\nEFL_MinSlope=0.00002\r\n", {P + "Minimum slope for surface flow [-]:    0.000"}},
      {"[EZG]\r\nEFL_AeMinProz=2.5\r\n", {P + "HRU min. Ae for aggregation [%]:    2.500"}},
      {"[BFKALIB]\r\nEFL_FactorETP=2.0\r\n", {}},  // only in its own section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kal);
    hydrotope_reset();
    log_reset();
    LOG_INIT();
    std::remove(log_name_.c_str());
    int32_t unit = 46;
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
    dir_.write("Sys.KAL", c.kal);
    EFL_SETSYSTEM({dir_.path().string() + "/", "Sys", false, false});
    EFL_READKAL(43);
    EXPECT_EQ(log_entries(), c.log);
  }
  const EflCalibration& cal = hydrotope_state().cal;
  EXPECT_FLOAT_EQ(cal.EFL_FACTORETP, 1.0f);
}

TEST_F(Hydrotopes, CalibrationValuesThatCannotServeKeepTheirEntryValue) {
  dir_.write("Sys.KAL",
             "[EZG]\r\nEFL_FactorETP=abc\r\nEFL_MinSlope=0\r\nEFL_FactorChannelWidth=-0.5\r\n"
             "EFL_FactorChannelMaxWidth=0\r\n[BFKALIB]\r\nSoilTypeShift=x\r\n");
  EFL_READKAL(43);
  const EflCalibration& c = hydrotope_state().cal;
  EXPECT_FLOAT_EQ(c.EFL_FACTORETP, 1.0f);
  EXPECT_FLOAT_EQ(c.EFL_MINSLOPE, 1.0e-5f);
  EXPECT_FLOAT_EQ(c.EFL_FACTORCHANNELWIDTH, 0.1f);
  EXPECT_FLOAT_EQ(c.EFL_FACTORCHANNELMAXWIDTH, 1.0f);
  EXPECT_EQ(c.EFL_SOILTYPESHIFT, 0);
  const auto log = log_entries();
  ASSERT_EQ(log.size(), 5u);
  const std::vector<std::string> keys = {"[EZG], key EFL_FactorChannelWidth", "[EZG], key EFL_FactorChannelMaxWidth",
                                         "[EZG], key EFL_MinSlope", "[EZG], key EFL_FactorETP",
                                         "[BFKALIB], key SoilTypeShift"};
  for (size_t k = 0; k < log.size(); ++k) {
    EXPECT_EQ(log[k].rfind("WARNING;Calibration file Sys.KAL, section ", 0), 0u) << log[k];
    EXPECT_NE(log[k].find(keys[k]), std::string::npos) << log[k];
  }
}

// --- Building ----------------------------------------------------------------

TEST_F(Hydrotopes, OverlandFlowTimeByKerby) {
  // (1/kst * 2 * L/0.3048 / (3 sqrt(max(0.001, I))))^0.47 / 60:
  // kst 10, 1000 m, I 0.01: 2187.2^0.47 / 60 = 0.6189 h;
  // kst 20, 500 m, I 0.0004 (taken as 0.001): 0.5542 h.
  EXPECT_NEAR(EFL_KERBY(10.0f, 1000.0f, 0.01f), 0.619, 0.0005);
  EXPECT_NEAR(EFL_KERBY(20.0f, 500.0f, 0.0004f), 0.554, 0.0005);
}

TEST_F(Hydrotopes, BranchListsFollowTheCatchmentSettings) {
  struct Case {
    int branches, maxbranches, free;
    std::vector<int> columns;
    std::vector<int32_t> taken;
  };
  const std::vector<Case> cases = {
      {1, 3, 0, {5, 0, 7}, {5}},  // stops at the first empty column
      {1, 3, 0, {3, 6}, {6}},     // not above the own number 4: dropped
      {1, 3, 1, {3, 6}, {3, 6}},  // free branching keeps it
      {0, 3, 0, {5, 6}, {}},      // branches off
      {1, 1, 0, {5, 6}, {5}},     // one column only
  };
  for (const Case& c : cases) {
    fresh();
    HruText h;
    h.key = "A001";
    h.id = 4;
    h.branch = c.columns;
    load(efl13({settings_line("A001", c.branches, c.maxbranches, c.free)}, {hru_line(h)}));
    ASSERT_TRUE(aggregate("A001")) << error_text();
    const EFL_RECORD* r = hydrotopes().at(0);
    EXPECT_EQ(std::vector<int32_t>(r->BRANCHID.begin(), r->BRANCHID.begin() + r->NBRANCH), c.taken);
    // 1000 m flow length, land use 1 (kst 25), slope 1 %.
    EXPECT_NEAR(r->TCONC, EFL_KERBY(25.0f, 1000.0f, 0.01f), 1e-6);
    EXPECT_FLOAT_EQ(r->AE, 100.0f);
    EXPECT_EQ(r->NLAYER, 3);
    for (int32_t j = 0; j < 3; ++j) EXPECT_GE(r->BODSCHID[static_cast<size_t>(j)], 1);
  }
}

TEST_F(Hydrotopes, IrrigatedHydrotopesAreSplitIntoCropWaterSubAreas) {
  struct Case {
    float area_per_day;  // [ha], steps of one day
    bool irrigation;     // the system's irrigation switch
    int irr;             // identifier of the line
    bool ok;
    int32_t ncwr;
  };
  const std::vector<Case> cases = {
      {100.0f / 10.5f, true, 1, true, 10},  // 10.5 parts of 100 ha
      {500.0f, true, 1, true, 1},           // larger than the hydrotope: one part
      {100.0f, false, 1, true, 0},          // irrigation off
      {100.0f, true, 0, true, 0},           // no identifier
      {0.001f, true, 1, false, 0},          // 100,000 parts: refused
      {100.0f, true, 2, false, 0},          // no such object: message 249
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area_per_day);
    fresh(c.irrigation);
    irrigation_object(c.area_per_day);
    HruText h;
    h.key = "A001";
    h.irr = c.irr;
    load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(h)}));
    ASSERT_EQ(aggregate("A001"), c.ok) << error_text();
    if (!c.ok) {
      if (c.irr == 2) {
        EXPECT_EQ(errors(), std::vector<int>{249});
      } else {
        EXPECT_EQ(log_entries().back().rfind("ERROR;Hydrotope file Sys.EFL, sub-basin A001, line ", 0), 0u);
      }
      continue;
    }
    const EFL_RECORD& r = *hydrotopes().at(0);
    EXPECT_EQ(r.NCWR, c.ncwr);
    EXPECT_EQ(r.LIRR, c.ncwr > 0);
    ASSERT_EQ(r.PTRCWR.size(), static_cast<size_t>(c.ncwr));
    double sum = 0.0, shares = 0.0;
    for (int32_t k = 0; k < c.ncwr; ++k) {
      const CWR_RECORD& cw = *r.PTRCWR[static_cast<size_t>(k)];
      if (k + 1 < c.ncwr) {
        EXPECT_FLOAT_EQ(cw.AREA, 100.0f / static_cast<float>(c.ncwr));
      }
      sum += cw.AREA;
      shares += cw.SHARE;
    }
    if (c.ncwr > 0) {
      EXPECT_NEAR(sum, 100.0, 1e-4);  // the last part takes the remainder
      EXPECT_NEAR(shares, 1.0, 1e-6);
    }
  }
}

TEST_F(Hydrotopes, SoilLayersFromTheRootZoneOrTheProfile) {
  struct Case {
    int bod;
    int32_t profile_layers;
    int32_t nlayer;
    std::vector<float> wp;  // of the layers, from the soil types
  };
  // Root zone under a 0.2 m top layer down to the root depth 0.8 m: three
  // layers; profile 2 by its layers: 0.4 m of type 2, then type 1.
  const std::vector<Case> cases = {
      {1, 0, 3, {40.0f, 40.0f, 40.0f}},
      {2, 1, 2, {60.0f, 40.0f}},
  };
  for (const Case& c : cases) {
    fresh();
    HruText h;
    h.key = "A001";
    h.bod = c.bod;
    load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(h)}));
    ASSERT_TRUE(aggregate("A001", 1, c.profile_layers)) << error_text();
    const EFL_RECORD& r = *hydrotopes().at(0);
    ASSERT_EQ(r.NLAYER, c.nlayer);
    for (int32_t j = 0; j < EFL_MAXLAYER; ++j) {
      const size_t k = static_cast<size_t>(j);
      if (j < c.nlayer) {
        EXPECT_NEAR(r.WP[k], c.wp[k], 1e-3);
        EXPECT_GE(r.BODSCHID[k], 1);
        EXPECT_EQ(r.MAXINF[k] > 0.0f, j == 0);
      } else {
        EXPECT_EQ(r.BODSCHID[k], 0);
      }
    }
    if (c.profile_layers) {
      EXPECT_FLOAT_EQ(r.DICKE[0], 0.4f);
      EXPECT_FLOAT_EQ(r.DICKE[1], 1.6f);
    } else {
      EXPECT_NEAR(r.DICKE[0], 0.2, 1e-6);  // the top layer
    }
  }
}

TEST_F(Hydrotopes, EachRecordLiesBeforeItsLayersObjectsInTheOrderMade) {
  // Two hydrotopes of three layers: the first record, its three soil-layer
  // objects, the second record and its objects follow one another in
  // memory, each on the next boundary of its alignment, so that the time
  // step reads them in one direction.
  fresh();
  HruText a, b;
  a.key = b.key = "A001";
  a.share = b.share = "50.0";
  load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(a), hru_line(b)}));
  ASSERT_TRUE(aggregate("A001", 1, 0)) << error_text();
  const auto h = hydrotopes();
  ASSERT_EQ(h.size(), 2u);
  std::vector<std::pair<const void*, size_t>> pieces;  // address and size, in the order made
  for (const EFL_RECORD* r : h) {
    pieces.emplace_back(r, sizeof(EFL_RECORD));
    ASSERT_EQ(r->NLAYER, 3);
    for (int32_t j = 0; j < 3; ++j) pieces.emplace_back(BODSCH_GET(r->BODSCHID[static_cast<size_t>(j)]), sizeof(BODSCH_RECORD));
  }
  for (size_t k = 1; k < pieces.size(); ++k) {
    const size_t align = k % 4 == 0 ? alignof(EFL_RECORD) : alignof(BODSCH_RECORD);
    const auto end = reinterpret_cast<std::uintptr_t>(pieces[k - 1].first) + pieces[k - 1].second;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pieces[k].first), (end + align - 1) / align * align) << k;
  }
}

TEST_F(Hydrotopes, DripIrrigationStopsAtEachHydrotopesOwnSoilMoisture) {
  // Two hydrotopes of different soils share one irrigation object of
  // type 4: each sub-area keeps WP + startx (FK - WP) of its own layers.
  fresh(true);
  irrigation_object(500.0f, 4);
  HruText a, b;
  a.key = "A001";
  a.irr = b.irr = 1;
  a.share = b.share = "50.0";
  b.bod = 2;
  load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(a), hru_line(b)}));
  ASSERT_TRUE(aggregate("A001", 1, 1)) << error_text();
  const auto h = hydrotopes();
  ASSERT_EQ(h.size(), 2u);
  // Soil kinds 1 and 2 are their own classes; startx is the percolation
  // function's start of the class.
  const auto startx = [](int cls) { return static_cast<float>(soil_calibration_state().BF_FKT_STARTX[cls - 1][1]); };
  const float expect_a = 40.0f + startx(1) * (110.0f - 40.0f);
  const float expect_b = 60.0f + startx(2) * (200.0f - 60.0f);
  ASSERT_EQ(h[0]->NCWR, 1);
  ASSERT_EQ(h[1]->NCWR, 1);
  EXPECT_NEAR(IRR_GETSTOP(*h[0]->PTRCWR[0], 1), expect_a, 1e-3);
  EXPECT_NEAR(IRR_GETSTOP(*h[1]->PTRCWR[0], 1), expect_b, 1e-3);
  EXPECT_NE(expect_a, expect_b);
}

// --- Rating tables -----------------------------------------------------------

TEST_F(Hydrotopes, TrapezoidAgainstAHandCalculation) {
  // Depth 2 m, bottom 2 m, top 6 m, kst 30, slope 0.0004, 3 levels; side
  // sqrt(2^2 + 2^2) = 2.8284. Level 2 (1 m): A = 2 + 1 = 3, P = 2 + 2.8284 =
  // 4.8284, Q = 30 (3/4.8284)^(2/3) 0.02 * 3 = 1.31064. Level 3 (2 m): A = 8,
  // P = 7.6569, Q = 4.94236.
  float h[3], q[3], a[3], w[3], p[3];
  EXPECT_EQ(HYA_TRAPEZTABLE(2.0f, 2.0f, 6.0f, 30.0f, 0.0004f, 3, h, q, a, w, p), 3);
  const float eh[] = {0, 1, 2}, eq[] = {0, 1.310638f, 4.942359f}, ea[] = {0, 3, 8}, ew[] = {2, 4, 6},
              ep[] = {2, 4.828427f, 7.656854f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(h[i], eh[i], 1e-6);
    EXPECT_NEAR(q[i], eq[i], 1e-5);
    EXPECT_NEAR(a[i], ea[i], 1e-6);
    EXPECT_NEAR(w[i], ew[i], 1e-6);
    EXPECT_NEAR(p[i], ep[i], 1e-5);
  }
}

TEST_F(Hydrotopes, FlowPathTablesOfANetwork) {
  // Catchment 100 ha: hydrotope 1 takes 1 % = 1 ha, so its diagonal is
  // 100 * 1.4142135 = 141.42135 m and its side 100 m; no channel, so a
  // rectangle of that width. At 1 m: A = 141.42135, P = 143.42135,
  // Q = 25 (A/P)^(2/3) sqrt(0.01) A = 350.2588 m3/s.
  HruText h1, h2, h3;
  h1.key = "A001";
  h1.share = "1.0";
  h1.z = "10.0";
  h1.id = 1;
  h1.down = 3;
  h2.share = "1.0";
  h2.z = "10.0";  // the level of hydrotope 1: not above it by 1 cm
  h2.id = 2;
  h2.down = 3;
  h3.share = "98.0";
  h3.z = "5.0";
  h3.id = 3;
  load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(h1), hru_line(h2), hru_line(h3)}));
  ASSERT_TRUE(aggregate("A001")) << error_text();
  const auto h = hydrotopes();
  const EFL_CSTABLE& t = *h[0]->CSPTR;
  ASSERT_EQ(t.NROW, 11);
  EXPECT_NEAR(t.QMAX, 350.2588, 0.001);
  EXPECT_NEAR(t.Y[9], 10.0, 1e-5);  // 1 / sqrt(0.01) in row 10
  EXPECT_NEAR(t.H[9], 1.0, 1e-6);
  EXPECT_NEAR(t.S[9], 100.0 * 141.42135, 0.01);         // side x area
  EXPECT_NEAR(t.S[10], 100.0 * t.S[9], 1e-6);           // extension row
  EXPECT_EQ(t.S[0] + t.Y[0] + t.Y[11] + t.Y[22], 0.0);  // row 1 of all three columns
  EXPECT_EQ(t.Y[12], 1.0);
  EXPECT_NEAR(t.Y[22 + 9], 100.0 * 141.42135, 0.01);  // surface area at row 10
  // Hydrotope 3: two upstream levels, 8 channel levels, one top level. The
  // second of two equal levels is put 1 cm above the first.
  const EFL_CSTABLE& u = *h[2]->CSPTR;
  ASSERT_EQ(u.NROW, 11);
  EXPECT_NEAR(u.H[8], 5.0, 1e-5);  // level of hydrotope 1 above hydrotope 3
  EXPECT_NEAR(u.H[9], 5.01, 1e-5);
  EXPECT_NEAR(u.H[10], 10.01, 1e-5);
  for (int32_t i = 1; i < u.NROW; ++i) EXPECT_GT(u.Y[static_cast<size_t>(i)], u.Y[static_cast<size_t>(i - 1)]);
}

}  // namespace
}  // namespace qx::test
