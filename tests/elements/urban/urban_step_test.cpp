// The urban-area step: both forms, the three splits with their limits, the
// steady start of the linear store, the groundwater exchange through the
// groundwater row's slots, and the water balance over a run of steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "elements/urban/urban_fixture.h"
#include "model/system_series.h"

namespace {

using namespace qx;
using qx::test::g_urb_grw;
using qx::test::UrbanTest;
using qx::test::UrbRec;
using qx::test::urb_point;

// One step of a linear store in double precision: K in hours, dt in
// seconds, storage s in and out; the mean outflow, what entered less what
// the storage gained.
double linear_store(double x, double k_hours, double dt, double& s) {
  const double b = 1.0 / (k_hours * 3600.0);
  const double e = std::exp(-b * dt);
  const double s0 = s;
  s = std::max(1e-6, x / b * (1.0 - e) + e * s);
  return x + (s0 - s) / dt;
}

class UrbanStep : public UrbanTest {
 protected:
  // A source/sink area (layout 2.1) with the supply, demand and split of r.
  void area(UrbRec r) {
    urb_file({r.line()});
    ASSERT_TRUE(read("U001"));
    ASSERT_TRUE(URB_START(last_));
  }
  // The end of a step: the store advances.
  void commit() { ASSERT_TRUE(URB_STATE_WRITE(last_, false)); }
};

TEST_F(UrbanStep, SourceSinkWithASupplyAndAPercentageSplit) {
  UrbRec r;
  r.zumean = "2";  // 2 m3/s supply, no inflow
  r.qm = "3";
  area(r);
  // The store starts steady: its outflow is the flow entering it, 2.
  Out o = step(0.0f, 1);
  EXPECT_EQ(rec().ZUS, 2.0f);
  EXPECT_EQ(rec().SURB0, 2.0f * 2.0f * 3600.0f);
  EXPECT_NEAR(o.q[0], 0.5f, 1e-5f);
  EXPECT_NEAR(o.q[1], 1.5f, 1e-5f);
  EXPECT_NEAR(o.t[0], 0.5f, 1e-5f);
  EXPECT_NEAR(o.t[1], 1.5f, 1e-5f);
  EXPECT_NEAR(rec().VER, 1.5f, 1e-5f);
  EXPECT_NEAR(rec().Q1AB, 0.5f, 1e-5f);
  EXPECT_EQ(rec().BDG, 3.0f);
  EXPECT_EQ(rec().DEF, 1.0f);  // max(0, 3 - 2)
  EXPECT_EQ(rec().ZGW, 0.0f);
  commit();

  // An inflow of 1 more: X = 3 on a store of 14400 m3.
  double s = 14400.0;
  const double R = linear_store(3.0, 2.0, 3600.0, s);
  o = step(1.0f, 2);
  EXPECT_NEAR(o.q[0], 0.25 * R, 1e-5);
  EXPECT_NEAR(o.q[1], 0.75 * R, 1e-5);
  EXPECT_NEAR(rec().SURB, s, 1e-2);
  EXPECT_EQ(rec().DEF, 0.0f);  // 3 available for a demand of 3
  // A repeated pass starts from the same storage.
  o = step(1.0f, 2);
  EXPECT_NEAR(o.q[0] + o.q[1], R, 1e-5);
}

TEST_F(UrbanStep, ConstantFlowGivesItsOwnOutflowFromTheFirstStep) {
  UrbRec r;
  r.zumean = "1.5";
  r.retention = "5";
  area(r);
  for (int32_t n = 1; n <= 48; ++n) {
    SCOPED_TRACE(n);
    const Out o = step(0.5f, n);
    EXPECT_NEAR(o.q[0] + o.q[1], 2.0f, 1e-5f);
    commit();
  }
  // The storage of a store whose outflow is 2 m3/s: 2 * 5 h * 3600 s.
  EXPECT_NEAR(rec().SURB, 36000.0f, 0.05f);
}

TEST_F(UrbanStep, ConsumedShareRaisesTheGrossDemand) {
  UrbRec r;
  r.qm = "1";
  r.useshare = "0.5";
  area(r);
  step(0.0f, 1);
  EXPECT_EQ(rec().BED, 1.0f);
  EXPECT_EQ(rec().BDG, 2.0f);
  EXPECT_EQ(rec().DEF, 2.0f);
}

TEST_F(UrbanStep, LossTypeWithoutGroundwater) {
  groundwater_stubs();
  struct Case {
    std::string share, useshare;
    float L;  // the loss share the gross demand shows
    float ver;
  };
  // Inflow 4, demand 1, percentage split 25 %.
  for (const Case& c : std::vector<Case>{
           // share 1, all consumed: nothing returns.
           {"1", "1", 0.0f, 0.0f},
           // share 0.005: L limited to 0.99; Y = 0.02 of which half returns,
           // 75 % of that to outlet 2.
           {"0.005", "0.5", 0.99f, 0.75f * 0.02f * 0.5f},
           // share 0.5, a quarter consumed: Qx = 2 * 0.75.
           {"0.5", "0.25", 0.5f, 0.75f * 1.5f},
       }) {
    SCOPED_TRACE(c.share);
    urban_reset();
    UrbRec r;
    r.mode = "1";
    r.zumean = c.share;
    r.qm = "1";
    r.useshare = c.useshare;
    r.gwmode = "4";
    r.gwshare = "0.5";
    area(r);
    const Out o = step(4.0f, 1);
    const float useshare = std::stof(c.useshare), share = std::stof(c.share);
    EXPECT_NEAR(rec().BDG, 1.0f / (1.0f - c.L) / useshare, 1e-3f);
    EXPECT_NEAR(rec().ZUS, 4.0f * share, 1e-6f);
    EXPECT_NEAR(rec().VER, c.ver, 1e-6f);
    EXPECT_NEAR(o.q[1], c.ver, 1e-6f);
    // What returns to outlet 1 passes the store, which starts steady.
    const float qx = 4.0f * share * (1.0f - useshare);
    EXPECT_NEAR(o.q[0], 0.25f * qx, 1e-5f);
    EXPECT_NEAR(o.t[0] + o.t[1], qx, 1e-6f);
    EXPECT_NEAR(rec().DEF, std::max(0.0f, 1.0f / useshare - 4.0f * share), 1e-5f);
    // No storage linked: nothing withdrawn, nothing added.
    EXPECT_EQ(rec().ZGW, 0.0f);
    EXPECT_TRUE(g_urb_grw.withdraw.empty());
    EXPECT_TRUE(g_urb_grw.add.empty());
  }
}

TEST_F(UrbanStep, LossTypeWithdrawsFromTheLinkedStorage) {
  groundwater_stubs();
  // Inflow 2, supply share 0.5, demand 1, consumed share 0.5: D = 2.
  UrbRec r;
  r.mode = "1";
  r.zumean = "0.5";
  r.qm = "1";
  r.useshare = "0.5";
  r.percent = "40";
  r.gwmode = "3";
  r.gwmax = "0.4";
  urb_file({r.line()});
  ASSERT_TRUE(read("U001", "S001", "G002"));
  ASSERT_TRUE(URB_START(last_));
  g_urb_grw.available = 0.3f;
  const Out o = step(2.0f, 1);
  // min(GWMAX, D) asked, 0.3 given: Y = 1 + 0.3, DEF = 2 - 1.3, Qx = 0.65,
  // 40 % to outlet 1 through the steady store, the rest to outlet 2 and the
  // storage.
  ASSERT_EQ(g_urb_grw.withdraw.size(), 1u);
  EXPECT_EQ(g_urb_grw.withdraw[0].first, 7);
  EXPECT_NEAR(g_urb_grw.withdraw[0].second, 0.4f, 1e-7f);
  EXPECT_NEAR(rec().ZGW, 0.3f, 1e-7f);
  EXPECT_NEAR(rec().BDG, 4.0f, 1e-6f);
  EXPECT_NEAR(rec().DEF, 0.7f, 1e-6f);
  EXPECT_NEAR(o.t[0], 0.26f, 1e-6f);
  EXPECT_NEAR(o.t[1], 0.39f, 1e-6f);
  EXPECT_NEAR(o.q[0], 0.26f, 1e-5f);
  EXPECT_NEAR(o.q[1], 0.39f, 1e-6f);
  ASSERT_EQ(g_urb_grw.add.size(), 1u);
  EXPECT_EQ(g_urb_grw.add[0].first, 7);
  EXPECT_NEAR(g_urb_grw.add[0].second, 0.39f, 1e-6f);

  // Mode 4 asks for the share of the net demand.
  urban_reset();
  g_urb_grw = {};
  r.gwmode = "4";
  r.gwshare = "0.25";
  urb_file({r.line()});
  ASSERT_TRUE(read("U001", "G001", ""));
  ASSERT_TRUE(URB_START(last_));
  step(2.0f, 1);
  ASSERT_EQ(g_urb_grw.withdraw.size(), 1u);
  EXPECT_EQ(g_urb_grw.withdraw[0].first, 4);
  EXPECT_NEAR(g_urb_grw.withdraw[0].second, 0.5f, 1e-7f);
  EXPECT_NEAR(rec().ZGW, 0.5f, 1e-7f);
  // The extra operation adds Q2AB once more.
  URB_GRW_ADDQ2AB(last_, exchange(3600));
  note_exchange();
  ASSERT_EQ(g_urb_grw.add.size(), 2u);
  EXPECT_EQ(g_urb_grw.add[1], g_urb_grw.add[0]);
}

TEST_F(UrbanStep, ThresholdAndCurveSplitsStayWithinTheFlow) {
  struct Case {
    std::string name;
    UrbRec r;
    std::vector<std::string> curve;
    float flow;   // the steady supply, the flow the store gives on step 1
    float s;      // outlet 1
  };
  const auto split = [](std::string kind, std::string threshold, std::string sharpness, std::string qz = "",
                        std::string qa = "") {
    UrbRec r;
    r.splitkind = kind;
    r.threshold = threshold;
    r.sharpness = sharpness;
    r.qz = qz;
    r.qa = qa;
    return r;
  };
  const std::vector<Case> cases{
      {"threshold above", split("1", "1", "1"), {}, 3.0f, 2.0f},
      {"threshold below", split("1", "1", "1"), {}, 0.5f, 0.0f},
      // (1.25 - 0.25 * 6) * 2 = -0.5: outlet 1 gets nothing, not less.
      {"sharpness 6", split("1", "1", "6"), {}, 3.0f, 0.0f},
      // 1.25 - 0.25 * 1.5 = 0.875 of the 2 above the threshold.
      {"sharpness 1.5", split("1", "1", "1.5"), {}, 3.0f, 1.75f},
      {"curve inside", split("3", "", "", "0", "0"), {urb_point("4", "2")}, 3.0f, 1.5f},
      // A curve falling below 0 gives outlet 1 nothing.
      {"curve below 0", split("3", "", "", "0", "0"), {urb_point("1", "-1")}, 0.5f, 0.0f},
      // Extrapolated below its first point: nothing either.
      {"below the first point", split("3", "", "", "1", "0"), {urb_point("2", "1")}, 0.5f, 0.0f},
      // Above the flow: the whole flow.
      {"curve above the flow", split("3", "", "", "0", "0"), {urb_point("1", "2")}, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    urban_reset();
    UrbRec r = c.r;
    char flow[16];
    std::snprintf(flow, sizeof flow, "%.2f", static_cast<double>(c.flow));
    r.zumean = flow;
    std::vector<std::string> lines{r.line()};
    lines.insert(lines.end(), c.curve.begin(), c.curve.end());
    std::string text = "[SETTINGS]\r\nVERSION=2.1\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    urb_open(text);
    ASSERT_TRUE(URB_ALLOCATE(1));
    ASSERT_TRUE(read("U001"));
    ASSERT_TRUE(URB_START(last_));
    const Out o = step(0.0f, 1);
    EXPECT_NEAR(o.t[0], c.s, 1e-5f);
    EXPECT_NEAR(o.t[1], c.flow - c.s, 1e-5f);
    EXPECT_NEAR(o.q[0], c.s, 1e-5f);
    EXPECT_NEAR(rec().VER, c.flow - c.s, 1e-5f);
    EXPECT_GE(o.q[0], 0.0f);
    EXPECT_GE(o.q[1], 0.0f);
  }
}

TEST_F(UrbanStep, ACurveAboveItsLastPointIsMarkedForGood) {
  UrbRec r;
  r.splitkind = "3";
  r.qz = "0";
  r.qa = "0";
  r.zumean = "2";
  urb_file({r.line(), urb_point("1", "1")});
  ASSERT_TRUE(read("U001"));
  ASSERT_TRUE(URB_START(last_));
  step(0.0f, 1);
  EXPECT_TRUE(URB_ISEXTRAPOL(last_));
  EXPECT_FALSE(URB_GETKNL(last_)->LKNLEXPOL0);
  commit();
  EXPECT_TRUE(URB_GETKNL(last_)->LKNLEXPOL0);
  // A later step inside the curve: the flag stays.
  URB_GETSUPPLY(last_)->ZUMEAN = 0.1f;
  rec().SURB0 = 1.0f;
  step(0.0f, 2);
  EXPECT_TRUE(URB_ISEXTRAPOL(last_));
  // The start of a further run of the job (a scenario or Monte-Carlo run)
  // clears it: each run reports only its own extrapolation.
  ASSERT_TRUE(URB_START(last_));
  EXPECT_FALSE(URB_ISEXTRAPOL(last_));
  EXPECT_FALSE(URB_GETKNL(last_)->LKNLEXPOL0);

  // The extra split operations give both shares; only the first sets the flag.
  URB_GETKNL(last_)->LKNLExpol = false;
  float s1 = -1.0f, s2 = -1.0f;
  ASSERT_TRUE(URB_SPLIT_BY_CURVE(URB_GET(last_)->ISPLIT, 0.5f, 3.0f, s1, s2));
  EXPECT_EQ(s1, 0.5f);
  EXPECT_EQ(s2, 3.0f);
  EXPECT_FALSE(URB_ISEXTRAPOL(last_));
  EXPECT_FALSE(URB_SPLIT_BY_THRESHOLD(1, 1.0f, 1.0f, s1, s2));
  EXPECT_FALSE(URB_SPLIT_BY_SHARE(1, 1.0f, 1.0f, s1, s2));
}

TEST_F(UrbanStep, AStoreBelowItsFloorReleasesNothing) {
  // The linear reservoir keeps at least 1e-6 m3; from a storage below that
  // the outflow X + (S0 - S) / dt would be negative. Each case: the store
  // releases nothing at either outlet and keeps what entered (S0 + X dt).
  struct Case {
    const char* what;
    const char* mode;
    const char* splitkind;
    bool from_state;
    float s0;      // the storage read from a state [m3]
    float inflow;  // [m3/s]
    float x;       // the flow entering the store [m3/s]
  };
  for (const Case& c : std::vector<Case>{
           {"source/sink, cold, nothing enters", "0", "2", false, 0.0f, 0.0f, 0.0f},
           {"source/sink, state storage 0, threshold split", "0", "1", true, 0.0f, 0.0f, 0.0f},
           // Storage -10000 and X = 1 over 2 h: the reservoir's end storage
           // 7200 (1 - e^-0.5) - 10000 e^-0.5 < 0 is lifted to the floor.
           {"source/sink, negative state storage", "0", "2", true, -10000.0f, 1.0f, 1.0f},
           // Share 1 wholly consumed: nothing returns to the store.
           {"loss form, cold, all consumed", "1", "2", false, 0.0f, 4.0f, 0.0f},
       }) {
    SCOPED_TRACE(c.what);
    urban_reset();
    UrbRec r;
    r.mode = c.mode;
    r.zumean = c.mode[0] == '0' ? "0" : "1";
    r.splitkind = c.splitkind;
    if (c.splitkind[0] == '1') {
      r.threshold = "0.5";
      r.sharpness = "1";
    }
    area(r);
    if (c.from_state) {
      rec().SURB0 = rec().SURB = c.s0;
      rec().state_read = true;
    }
    const Out o = step(c.inflow, 1);
    EXPECT_EQ(o.q[0], 0.0f);
    EXPECT_EQ(o.q[1], 0.0f);
    EXPECT_EQ(o.t[0], 0.0f);
    EXPECT_EQ(o.t[1], 0.0f);
    EXPECT_NEAR(rec().SURB, c.s0 + c.x * 3600.0f, 1e-3f);
  }
}

TEST_F(UrbanStep, ExtraSplitOperations) {
  UrbRec t;
  t.splitkind = "1";
  t.threshold = "1";
  t.sharpness = "1";
  UrbRec p;
  p.key = "U002";
  p.percent = "40";
  urb_file({t.line(), p.line()}, "2.1", 2);
  ASSERT_TRUE(read("U001"));
  ASSERT_TRUE(read("U002"));
  float s1 = -1.0f, s2 = -1.0f;
  ASSERT_TRUE(URB_SPLIT_BY_THRESHOLD(1, 3.0f, 0.5f, s1, s2));
  EXPECT_EQ(s1, 2.0f);
  EXPECT_EQ(s2, 0.0f);
  ASSERT_TRUE(URB_SPLIT_BY_SHARE(1, 5.0f, -1.0f, s1, s2));
  EXPECT_EQ(s1, 2.0f);
  EXPECT_EQ(s2, 0.0f);  // no share of a negative flow
}

TEST_F(UrbanStep, APairShorterThanTwoChangesNothing) {
  UrbRec r;
  r.zumean = "2";
  area(r);
  std::array<float, 2> q{-1.0f, -1.0f}, t{-1.0f, -1.0f};
  EXPECT_FALSE(URB_STEP(last_, 1, 3600, 6, 1, 5, 12, 3.0f, 0.0f, 1, q, t, exchange(3600)));
  EXPECT_EQ(q[0], -1.0f);
  EXPECT_EQ(rec().Q1ZU, 0.0f);
  EXPECT_EQ(rec().SURB0, 0.0f);
  EXPECT_FALSE(URB_STEP(99, 1, 3600, 6, 1, 5, 12, 3.0f, 0.0f, 2, q, t, exchange(3600)));
}

TEST_F(UrbanStep, WaterBalanceOverARunCloses) {
  groundwater_stubs();
  // Both forms over 72 hourly steps with a changing inflow: what came in
  // is what left plus the change of the store.
  for (const std::string mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    urban_reset();
    g_urb_grw = {};
    g_urb_grw.available = 0.2f;
    UrbRec r;
    r.mode = mode;
    r.zumean = mode == "0" ? "0.8" : "0.7";
    r.qm = "1.2";
    r.useshare = "0.4";
    r.gwmode = "4";
    r.gwshare = "0.5";
    r.splitkind = "1";
    r.threshold = "0.5";
    r.sharpness = "2";
    r.retention = "3";
    urb_file({r.line()});
    ASSERT_TRUE(read("U001", "", "G001"));
    ASSERT_TRUE(URB_START(last_));
    double in = 0.0, out = 0.0, s0 = 0.0;
    for (int32_t n = 1; n <= 72; ++n) {
      const float q = 1.0f + std::sin(static_cast<float>(n) / 6.0f);
      const Out o = step(q, n);
      const URB_RECORD& u = rec();
      if (n == 1) s0 = u.SURB0;
      if (mode == "0") {
        in += u.Q1ZU + u.ZUS;
        EXPECT_EQ(u.ZGW, 0.0f);
      } else {
        // The unkept inflow and the consumed water leave the system.
        in += u.Q1ZU + u.ZGW;
        out += (u.Q1ZU - u.ZUS) + (u.ZUS + u.ZGW) * u.USESHARE;
      }
      out += o.q[0] + o.q[1];
      commit();
    }
    const double ds = (rec().SURB - s0) / 3600.0;  // [m3/s over one step]
    EXPECT_NEAR(in, out + ds, 1e-4 * in);
  }
}

}  // namespace

namespace {

using qx::test::UrbanTest;
using qx::test::UrbRec;

class UrbanStepShort : public UrbanTest {};

TEST_F(UrbanStepShort, AStepTooShortForTheStoreKeepsItsInflow) {
  // 99999 h against a minute: the store cannot pass anything on in the step,
  // so all of the 0.001 m3/s entering it stays in it.
  UrbRec r;
  r.zumean = "0.001";
  r.retention = "99999";
  urb_file({r.line()});
  ASSERT_TRUE(read("U001"));
  ASSERT_TRUE(qx::URB_START(last_));
  const Out o = step(0.0f, 1, 0, 60);
  EXPECT_EQ(o.q[0], 0.0f);
  EXPECT_EQ(o.q[1], 0.0f);
  EXPECT_NEAR(rec().SURB - rec().SURB0, 0.001f * 60.0f, 0.05f);
}

}  // namespace

namespace {

class UrbanStepSeries : public qx::test::UrbanTest {
 protected:
  void TearDown() override {
    qx::system_series_reset();
    UrbanTest::TearDown();
  }
  // Input series of the numbers with their current values.
  static void series(const std::vector<std::pair<int32_t, float>>& values) {
    using namespace qx;
    system_series_reset();
    ASSERT_TRUE(ZRE_ALLOCATE(static_cast<int32_t>(values.size())));
    for (const auto& [number, value] : values) {
      const int32_t slot = ZRE_NEWSLOT();
      ZRE_DEFINITION z;
      z.number = number;
      z.unit = 1000 + slot;
      z.name = "S";
      ASSERT_TRUE(ZRE_CREATE(slot, z));
      ZRE_SETVALUE(number, value);
    }
  }
};

TEST_F(UrbanStepSeries, SupplyAndDemandFromSeries) {
  using namespace qx;
  series({{5, -0.5f}, {6, 0.75f}});
  // Supply series 5 (negative: the supply takes water away), demand series
  // 6 scaled by 2.
  test::UrbRec r;
  r.zukind = "2";
  r.zu_series = "5";
  r.zumean = "9";
  r.dekind = "2";
  r.de_series = "6";
  r.zrefactor = "2";
  urb_file({r.line()});
  ASSERT_TRUE(read("U001"));
  ASSERT_TRUE(URB_START(last_));
  EXPECT_EQ(URB_GETSUPPLY(last_)->IZRE, 1);
  EXPECT_EQ(URB_GETDEMAND(last_)->IZRE, 2);
  const Out o = step(2.0f, 1);
  EXPECT_EQ(rec().ZUS, -0.5f);
  EXPECT_EQ(rec().BED, 1.5f);
  EXPECT_EQ(rec().DEF, 0.0f);  // 1.5 available
  EXPECT_NEAR(o.q[0] + o.q[1], 1.5f, 1e-5f);

  // A series number that names no series: the supply's mean with its
  // cycles, the demand 0.
  urban_reset();
  r.zu_series = "7";
  r.de_series = "8";
  urb_file({r.line()});
  ASSERT_TRUE(read("U001"));
  ASSERT_TRUE(URB_START(last_));
  EXPECT_EQ(URB_GETSUPPLY(last_)->IZRE, 0);
  step(0.0f, 1);
  EXPECT_EQ(rec().ZUS, 9.0f);
  EXPECT_EQ(rec().BED, 0.0f);
}

}  // namespace
