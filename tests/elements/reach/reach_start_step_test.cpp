// The reach's start state and its step: the steady start of every kind,
// the level look-up, the translation buffer, the pipe cascade and its
// balance, the characteristic curve through the storage solver, and the
// calls to groundwater, temperature and water quality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "elements/reach/reach_run_fixture.h"
#include "model/run_error.h"
#include "network/element_kinds.h"
#include "network/temperature_quality_ops.h"

namespace {

using namespace qx;
using qx::test::ReachRunTest;

class ReachStartStep : public ReachRunTest {};

TEST_F(ReachStartStep, LevelLookUpInterpolatesAndExtendsTheLastSegment) {
  const std::array<double, 4> v = {0.0, 10.0, 30.0, 60.0};
  const std::array<float, 4> h = {0.0f, 1.0f, 2.0f, 4.0f};
  EXPECT_EQ(TRS_GETWSP(30.0, 4, v, h), 2.0f);    // at row 3: its level
  EXPECT_EQ(TRS_GETWSP(20.0, 4, v, h), 1.5f);    // halfway between rows 2 and 3
  EXPECT_EQ(TRS_GETWSP(-1.0, 4, v, h), 0.0f);    // below row 1
  EXPECT_EQ(TRS_GETWSP(75.0, 4, v, h), 5.0f);    // above: rows 3 and 4 extended, 4 + 15 x 2 / 30
  EXPECT_EQ(TRS_GETWSP(5.0, 1, v, h), 0.0f);     // a table of one row
}

TEST_F(ReachStartStep, LevelLookUpFromTheLastRowsEqualsTheSearchFromTheFirst) {
  // Every hint (below, inside and beyond the rows) gives the level of the
  // search from row 1: on rows, between them, below and above the table,
  // on a row given twice, NaN; the hint then names the row found.
  const std::array<double, 6> v = {0.0, 10.0, 30.0, 30.0, 60.0, 100.0};
  const std::array<float, 6> h = {0.0f, 1.0f, 2.0f, 2.5f, 4.0f, 5.0f};
  for (const double at : {-1.0, 0.0, 5.0, 10.0, 20.0, 30.0, 45.0, 60.0, 99.0, 100.0, 150.0, std::nan("")}) {
    for (const int32_t n : {1, 2, 6}) {
      const float want = TRS_GETWSP(at, n, v, h);
      for (int32_t hint = -1; hint <= 8; ++hint) {
        int32_t kept = hint;
        const float got = TRS_GETWSP_FROM(at, n, v, h, kept);
        EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << at << " " << n << " " << hint;
        int32_t again = kept;
        EXPECT_EQ(TRS_GETWSP_FROM(at, n, v, h, again), got) << at << " " << n << " " << hint;
        EXPECT_EQ(again, kept);
      }
    }
  }
  int32_t hint = 6;
  EXPECT_EQ(TRS_GETWSP_FROM(20.0, 6, v, h, hint), 1.5f);  // halfway between rows 2 and 3, by hand
  EXPECT_EQ(hint, 3);
}

TEST_F(ReachStartStep, ChannelWithoutFlowStartsWithTheSmallestVolumeInEverySection) {
  reaches({test::rect_channel("S001", "0")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  const TGER_RECORD& g = *tger();
  ASSERT_EQ(g.NSECT, 3);
  for (int32_t k = 0; k < g.NSECT; ++k) EXPECT_EQ(g.UFKT[static_cast<size_t>(k)], (TrsFloatPair{1e-6f, 1e-6f}));
  // J = 2: the volume per metre 1e-6 / DX lies in the first segment (area
  // 20 m2 at 2 m): a level of 2 x 6e-10 / 20.
  EXPECT_NEAR(g.WSPAKT[0], 2.0 * 1e-6 / (5000.0 / 3.0) / 20.0, 1e-12);
  EXPECT_EQ(g.WSPAKT[0], g.WSPAKT[1]);
}

TEST_F(ReachStartStep, ChannelStartsSteadyAndAboveItsTableOnTheExtensionRow) {
  // Row 2 conveys Q2 = 30 (20/14)^(2/3) sqrt(0.001) 20 = 24.0 m3/s at 20 m2.
  const double q2 = 30.0 * std::pow(20.0 / 14.0, 2.0 / 3.0) * std::sqrt(0.001) * 20.0;
  reaches({test::rect_channel("S001", "10"), test::rect_channel("S002", "200")}, {"S001", "S002"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  ASSERT_TRUE(TRS_START(2, 1.0f));
  const TGER_RECORD& a = *reach_state().TGERCONT.GET(rec(1).KINDIDX);
  // In the first segment the area is linear in Q: 20 x 10 / Q2 per metre.
  EXPECT_NEAR(a.UFKT[0][0], a.DX * 20.0 * 10.0 / q2, 1e-2);
  // 200 m3/s lies above row 3 (43.28 m3/s): the extension row's slope.
  const TGER_RECORD& b = *reach_state().TGERCONT.GET(rec(2).KINDIDX);
  const double s = std::sqrt(0.001);
  const double area = b.VSAM(3, 1) + (200.0 - s * b.QSAM(3, 1)) / (s * b.MSAM(4, 1));
  EXPECT_GT(area, 30.0);
  EXPECT_NEAR(b.UFKT[2][1], b.DX * area, 1e-3 * b.DX * area);
  // A steady inflow keeps the start state.
  const std::array<float, 2> out = step(1, 10.0f, 10.0f);
  ASSERT_TRUE(ok_);
  EXPECT_NEAR(out[0], 10.0f, 1e-3f);
  EXPECT_EQ(out[1], 0.0f);  // no losses
  EXPECT_NEAR(a.UFKT[2][0], a.UFKT[2][1], 1e-3f * a.UFKT[2][1]);
}

TEST_F(ReachStartStep, PipeStartedAboveItsFullFlowIsFull) {
  // D 1 m: full-flow discharge 0.777 m3/s, area 0.785398 m2, 3 sections.
  // With I = 0.001, ks = 0.001 m: s = sqrt(19.613 * 0.001) = 0.140046,
  // v = -2 s log10(3.2881e-6 / s + 0.001 / 3.71) = 0.98959 m/s and
  // Q_full = 0.98959 * 0.785398 = 0.77722 m3/s. A full pipe gives no more
  // than that, whatever its mean discharge of 2 m3/s.
  reaches({test::trs_tror("S001", "1000", "1", "0", "1", "1", "2")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  const TROR_RECORD& p = *tror();
  for (int32_t k = 0; k < p.NSECT; ++k) {
    EXPECT_NEAR(p.UFKT[static_cast<size_t>(k)][0], 0.77722f, 1e-4f);
    EXPECT_EQ(p.UFKT[static_cast<size_t>(k)][0], p.UFKT[static_cast<size_t>(k)][1]);
    EXPECT_NEAR(p.VOL[static_cast<size_t>(k)][1], 0.785398f * 1000.0f / 3.0f, 1e-3f);
  }
}

TEST_F(ReachStartStep, StartIsTheSameBeforeEveryRun) {
  reaches({test::trs_tfik("S001", "900", "150", "0.2", "1"), test::trs_tror("S002", "1000", "1", "0", "1", "1", "0.3"),
           test::linear_curve("S003"), test::rect_channel("S004")},
          {"S001", "S002", "S003", "S004"});
  const auto run = [&] {
    std::vector<float> seen;
    for (int32_t i = 1; i <= 4; ++i) {
      EXPECT_TRUE(TRS_START(i, 1.0f));
      seen.insert(seen.end(), {rec(i).Q1ZU, rec(i).Q1AB, rec(i).OBF, rec(i).VEL, rec(i).r4Vol[1], rec(i).r4Volg[1]});
    }
    for (float q : {3.0f, 0.0f, 0.5f}) {
      for (int32_t i = 1; i <= 4; ++i) {
        const std::array<float, 2> out = step(i, q, 1.0f);
        seen.insert(seen.end(), {out[0], out[1], rec(i).r4Vol[0], rec(i).r4Volg[0], rec(i).OBF, rec(i).VEL});
        EXPECT_TRUE(TRS_STATE_WRITE(i, false));
      }
    }
    return seen;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(run(), first);
}

TEST_F(ReachStartStep, TranslationPassesTheInflowAfterItsWholeSteps) {
  // T 60 min hourly: no whole step, the inflow leaves at once; 30 % through outlet 2.
  reaches({test::trs_tfik("S001", "900", "60", "0.3", "0"), test::trs_tfik("S002", "1800", "180", "0", "0"),
           test::trs_tfik("S003", "0", "0", "0", "0")},
          {"S001", "S002", "S003"});
  for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(TRS_START(i, 1.0f));
  std::array<float, 2> out = step(1, 2.0f, 0.0f);
  EXPECT_FLOAT_EQ(out[0], 1.4f);
  EXPECT_FLOAT_EQ(out[1], 0.6f);
  EXPECT_FLOAT_EQ(rec(1).VEL, 900.0f / 3600.0f);
  // Both outlets leave the reach: nothing piles up.
  for (int n = 0; n < 3; ++n) {
    step(1, 2.0f, 2.0f);
    TRS_STATE_WRITE(1, false);
  }
  EXPECT_EQ(rec(1).r4Vol[0], 0.0f);
  // NTRANS 3: a pulse leaves outlet 1 three commits later.
  std::vector<float> leaves;
  for (float q : {5.0f, 0.0f, 0.0f, 0.0f, 0.0f}) {
    leaves.push_back(step(2, q, 0.0f)[0]);
    TRS_STATE_WRITE(2, false);
  }
  EXPECT_EQ(leaves, (std::vector<float>{0.0f, 0.0f, 0.0f, 5.0f, 0.0f}));
  EXPECT_EQ(rec(2).QCAP, 5.0f);  // the largest outflow 1 since the start
  step(3, 1.0f, 1.0f);
  EXPECT_EQ(rec(3).VEL, 0.0f);  // no travel time: no velocity
}

TEST_F(ReachStartStep, TranslationBufferStartsSteadyAndItsBalanceCloses) {
  // T 150 min hourly: 2 steps; 20 % through outlet 2; MQ 1.
  reaches({test::trs_tfik("S001", "900", "150", "0.2", "1")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  EXPECT_EQ(tfik()->PTRTRANS[1], 0.8f);
  EXPECT_EQ(tfik()->PTRTRANS[2], 0.8f);
  // The water in transit: 2 steps of 0.8 m3/s.
  EXPECT_FLOAT_EQ(rec(1).r4Vol[1], 2.0f * 0.8f * 3600.0f);
  const float v0 = rec(1).r4Vol[1];
  double in = 0.0, out = 0.0;
  for (float q : {1.0f, 1.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f}) {
    const std::array<float, 2> o = step(1, q, 0.0f);
    if (q == 1.0f) {
      EXPECT_FLOAT_EQ(o[0], 0.8f);  // steady
    }
    in += q * 3600.0;
    out += (o[0] + o[1]) * 3600.0;
    TRS_STATE_WRITE(1, false);
  }
  EXPECT_NEAR(rec(1).r4Vol[1] - v0, in - out, 1e-2);
  EXPECT_EQ(rec(1).r4Vol[1], 0.0f);  // all of it has left
}

TEST_F(ReachStartStep, PipeCascadeOfLinearStorages) {
  // D 1 m pipe of 3 sections, KSTOR 4.5747 min; two hours a step:
  // dtm 120 >= 15 KSTOR, so c1 = 1 and c2 = 1 - KSTOR / 120.
  run_context_fill().dtsec = 7200;
  reaches({test::trs_tror("S001", "1000", "1", "0", "1", "1", "0.5", "0.1"),
           test::trs_tror("S002", "1000", "1", "0", "1", "1", "0")},
          {"S001", "S002"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  ASSERT_TRUE(TRS_START(2, 1.0f));
  const TROR_RECORD& p = *reach_state().TRORCONT.GET(rec(1).KINDIDX);
  const float c2 = 1.0f - p.KSTOR / 120.0f;
  float a = 0.5f, b = 0.7f, q = 0.0f;
  for (int32_t k = 0; k < 3; ++k) {
    q = a + (b - a) * c2;  // with c1 = 1
    a = 0.5f;
    b = q;
  }
  const std::array<float, 2> out = step(1, 0.7f, 0.5f);
  EXPECT_NEAR(out[0], 0.9f * q, 1e-6f);
  EXPECT_NEAR(out[1], 0.1f * q, 1e-6f);
  EXPECT_NEAR(rec(1).VEL, out[0] / 0.785398f, 1e-5f);
  float sum = 0.0f;
  for (int32_t k = 0; k < 3; ++k) sum += p.VOL[static_cast<size_t>(k)][0];
  EXPECT_FLOAT_EQ(rec(1).r4Volg[0], sum);        // VOL: the sum of the sections
  EXPECT_FLOAT_EQ(rec(1).r4Vol[0], sum / 3.0f);  // r4Vol: their mean
  // Without inflow every section still gives 1e-6.
  step(2, 0.0f, 0.0f);
  const TROR_RECORD& z = *reach_state().TRORCONT.GET(rec(2).KINDIDX);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(z.UFKT[static_cast<size_t>(k)][0], 1e-6f);
}

TEST_F(ReachStartStep, PipeVolumeFollowsTheMeanInflowAndOutflowOfEveryStep) {
  reaches({test::trs_tror("S001", "1000", "1", "0", "1", "1", "0.3")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  const TROR_RECORD& p = *tror();
  float previous = 0.3f;
  for (float q : {0.6f, 0.7f, 0.2f, 0.1f}) {
    const float v_before = rec(1).r4Volg[1];
    const float o_before = p.UFKT[2][1];
    const std::array<float, 2> out = step(1, q, previous);
    const float o = out[0] + out[1];
    // dV = ((I1 + I2) / 2 - (O1 + O2) / 2) dt
    EXPECT_NEAR(rec(1).r4Volg[0] - v_before, ((previous + q) * 0.5f - (o_before + o) * 0.5f) * 3600.0f, 0.05f);
    if (q > previous) {
      EXPECT_GT(rec(1).r4Volg[0], v_before);  // rising flow fills the pipe
    }
    TRS_STATE_WRITE(1, false);
    previous = q;
  }
}

TEST_F(ReachStartStep, CurveIsALinearStorageThroughTheSolver) {
  // K = 3600 s, V0 = K MQ = 7200 m3; inflow 4 m3/s for one step:
  // V1 = 4 K + (V0 - 4 K) e^-1, outflow I - (V1 - V0) / 3600.
  reaches({test::linear_curve("S001", "2")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  EXPECT_NEAR(tknl()->UFKT[0][1], 7200.0f, 1e-2f);
  EXPECT_NEAR(tknl()->WSPAKT[1], 0.8f, 1e-6f);  // area 4 m2 at 2 m per 10 m2
  const double v1 = 14400.0 + (7200.0 - 14400.0) * std::exp(-1.0);
  const std::array<float, 2> out = step(1, 4.0f, 2.0f);
  ASSERT_TRUE(ok_);
  EXPECT_NEAR(rec(1).r4Volg[0], v1, 0.05);
  EXPECT_NEAR(out[0], 4.0 - (v1 - 7200.0) / 3600.0, 1e-4);
  EXPECT_NEAR(tknl()->WSPAKT[0], v1 / 1800.0 / 5.0, 1e-5);
  // The surface: 2 A / h - b0 with A = 5 h and b0 = 0.5 x 10 / 2: 7.5 m wide.
  EXPECT_NEAR(rec(1).OBF, 7.5f * 1800.0f, 0.1f);
}

TEST_F(ReachStartStep, CurveSurfaceAndLossShareAtLowLevels) {
  // Losses 20 % of the discharge at every level.
  reaches({test::linear_curve("S001", "1", "0.2")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  // Below the second point (2 m) half the loss leaves outlet 2.
  const std::array<float, 2> out = step(1, 1.0f, 1.0f);
  ASSERT_LT(tknl()->WSPAKT[0], 2.0f);
  EXPECT_NEAR(out[1], 0.5f * 0.2f * out[0], 1e-6f);
  // An empty reach without inflow: level 0, a surface 0.001 m wide, no velocity.
  tknl()->UFKT[0][1] = 0.0f;
  step(1, 0.0f, 0.0f);
  EXPECT_EQ(tknl()->WSPAKT[0], 0.0f);
  EXPECT_FLOAT_EQ(rec(1).OBF, 0.001f * 1800.0f);
  EXPECT_EQ(rec(1).VEL, 0.0f);
}

TEST_F(ReachStartStep, UnknownKindFailsWithMessage51AndStillStoresTheOutflows) {
  reaches({test::trs_tfik("S001", "900", "60")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  rec(1).KIND = 7;
  step(1, 1.0f, 1.0f);
  EXPECT_FALSE(ok_);
  EXPECT_EQ(rec(1).Q1ZU, 1.0f);
  EXPECT_EQ(rec(1).Q1AB, 0.0f);
  const std::vector<int> e = errors();
  EXPECT_NE(std::find(e.begin(), e.end(), 51), e.end());
  EXPECT_FALSE(TRS_START(1, 1.0f));
}

TEST_F(ReachStartStep, SolverFailureFailsTheStepAndAnOverflowDoesNot) {
  reaches({test::linear_curve("S001"), test::linear_curve("S002")}, {"S001", "S002"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  ASSERT_TRUE(TRS_START(2, 1.0f));
  // A table without rows: the solver refuses it (-1), message 51.
  tknl()->NROWS = 0;
  step(2, 1.0f, 1.0f);
  EXPECT_FALSE(ok_);
  EXPECT_EQ(errors(), std::vector<int>{51});
  // 1000 m3/s for an hour overflows the section's 100 x 18000 m3: the
  // solver's message 51 and the run's code -3; the reach goes on.
  SIM_ERRCODE() = 0;
  step(1, 1000.0f, 1.0f);
  EXPECT_TRUE(ok_);
  EXPECT_EQ(SIM_ERRCODE(), -3);
  EXPECT_EQ(errors(), (std::vector<int>{51, 51}));
  EXPECT_GE(rec(1).r4Volg[0], 1.8e6f);
}

TEST_F(ReachStartStep, CurveTablesOfTheirOwn) {
  // Points (0, 0), (10, 5), (30, 20) at 0, 1, 2 m over 800 m.
  TrsRows h{0.0f, 1.0f, 2.0f}, a{0.0f, 10.0f, 30.0f}, q{0.0f, 5.0f, 20.0f}, loss{};
  TKNL_RECORD r;
  float capacity = 0.0f;
  double vmax = 0.0;
  EXPECT_EQ(TRS_TKNLTABLE(r, 800.0f, 3, h, a, q, loss, capacity, vmax), 4);
  EXPECT_EQ(capacity, 20.0f);
  EXPECT_EQ(vmax, 800.0 * 30.0);
  EXPECT_EQ(r.VSAM(5, 1), -99.0);  // the end mark after the extension row
  EXPECT_EQ(r.DX, 800.0f);
}

TEST_F(ReachStartStep, StartFailsWhileReachesAreMissing) {
  allocate(2);
  trs_file("2.0", {test::trs_tfik("S001", "900", "60")});
  ASSERT_TRUE(read("S001"));
  EXPECT_FALSE(TRS_START(1, 1.0f));
}

// --- Outlet 2 to groundwater, and the calls to temperature and water quality -------

struct ReachCalls {
  std::vector<std::array<float, 4>> temp;  // element, and the values handed
  std::vector<int32_t> reactors;
  int32_t passthrough = 0, cascade = 0;
  int32_t quality_result = 1;
};
ReachCalls g_reach_calls;

TEST_F(ReachStartStep, GroundwaterTemperatureAndQualityCallsWhileTheirSwitchesAreOn) {
  g_reach_calls = ReachCalls{};
  TemperatureQualityOps& tq = temperature_quality_ops();
  tq.temperature_reach.TEMP_HASREACH = [](int32_t) { return true; };
  tq.temperature_reach.TEMP_TRS_START = [](int32_t e, int32_t type, float l, float z) {
    g_reach_calls.temp.push_back({static_cast<float>(e), static_cast<float>(type), l, z});
  };
  tq.temperature_reach.TEMP_TRS_STEP = [](int32_t e, float obf, float vel) {
    g_reach_calls.temp.push_back({static_cast<float>(e), obf, vel, 0.0f});
  };
  tq.quality_reach.QUAL_ALLOC_REACTORS = [](int32_t, int32_t n) {
    g_reach_calls.reactors.push_back(n);
    return true;
  };
  tq.quality_reach.QUAL_PASSTHROUGH = [](int32_t, int32_t, std::span<const float, 2>, int32_t n,
                                         std::span<const float>) {
    ++g_reach_calls.passthrough;
    return n == 2 ? g_reach_calls.quality_result : -9;
  };
  tq.quality_reach.QUAL_WEL_REACTORKASKADE = [](int32_t, int32_t, std::span<const float, 2>, int32_t, int32_t,
                                                std::span<const float>, std::span<const float>) {
    ++g_reach_calls.cascade;
    return 1;
  };
  reaches({test::trs_tfik("S001", "900", "150", "0.5"), test::trs_tror("S002", "1000", "1", "0", "1", "1"),
           test::linear_curve("S003")},
          {"S001", "S002", "S003"});
  rec(1).GRWID = 4;
  // Switches off: nothing is called.
  for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(TRS_START(i, 1.0f));
  step(1, 2.0f, 2.0f);
  EXPECT_TRUE(g_reach_calls.temp.empty());
  EXPECT_TRUE(g_reach_calls.reactors.empty());
  EXPECT_EQ(g_reach_calls.passthrough, 0);
  // The outlet-2 outflow goes to groundwater on every pass.
  step(1, 2.0f, 2.0f, 2);
  const std::span<const GroundwaterTransfer> given = groundwater_.transfers();
  ASSERT_EQ(given.size(), 2u);
  for (const GroundwaterTransfer& t : given) {
    EXPECT_EQ(t.storage, 4);
    EXPECT_EQ(t.discharge, 1.0f);
    EXPECT_FALSE(t.withdrawal);
  }

  run_context_fill().temperature_on = true;
  run_context_fill().quality_on = true;
  for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(TRS_START(i, 1.0f));
  EXPECT_EQ(g_reach_calls.reactors, (std::vector<int32_t>{2}));  // NTRANS + 1 reactors: n = NTRANS
  ASSERT_EQ(g_reach_calls.temp.size(), 3u);
  EXPECT_EQ(g_reach_calls.temp[0], (std::array<float, 4>{11.0f, 2.0f, 900.0f, 0.0f}));
  g_reach_calls.temp.clear();
  step(3, 1.0f, 1.0f);
  ASSERT_EQ(g_reach_calls.temp.size(), 1u);
  EXPECT_EQ(g_reach_calls.temp[0][1], rec(3).OBF);
  EXPECT_EQ(g_reach_calls.temp[0][2], rec(3).VEL);
  EXPECT_EQ(g_reach_calls.cascade, 1);
  step(2, 1.0f, 1.0f);  // the pipe carries no quality
  EXPECT_EQ(g_reach_calls.passthrough, 0);
  EXPECT_EQ(g_reach_calls.cascade, 1);
  step(1, 1.0f, 1.0f);
  EXPECT_TRUE(ok_);  // the pass-through's 1 is success
  EXPECT_EQ(g_reach_calls.passthrough, 1);
  g_reach_calls.quality_result = -1;
  step(1, 1.0f, 1.0f);
  EXPECT_FALSE(ok_);
  temperature_quality_ops_reset();
}

}  // namespace
