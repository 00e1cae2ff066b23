// The start of a run, the mixing of each element's inflow and the outflow
// temperatures of the three rules. The expected values are hand
// calculations with rho(T) = 1000.6878 - 0.18272194 T [kg/m3] and
// c(T) = 4213.2373 - 1.2579534 T [J/(kg K)].
#include <gtest/gtest.h>

#include "model/system_series.h"
#include "network/kind_traits.h"
#include "temperature_fixture.h"

namespace qx {
namespace {

constexpr int32_t DT = 3600;
const std::array<float, 3> kNoFlow{};

class TemperatureStep : public test::TemperatureTest {
 protected:
  // An outlet's outflow of system i.
  void outlet(int32_t i, int32_t k, float q, float t) {
    sys(i).QAB[0][static_cast<size_t>(k - 1)] = q;
    sys(i).TAB[0][static_cast<size_t>(k - 1)] = t;
  }
  void outflow(int32_t i, float inflow, std::array<float, 3> q, std::optional<float> volume = std::nullopt) {
    TEMP_STEP_OUTFLOW(i, DT, 6, 15, 3, 12, inflow, q, volume);
  }
  // A given-temperature relation on system i.
  TEMP_TQAB& given(int32_t i, double tval, int32_t series = 0) {
    sys(i).PTRTQAB = std::make_unique<TEMP_TQAB>();
    sys(i).PTRTQAB->R8TVAL = tval;
    sys(i).PTRTQAB->IZRE = series;
    sys(i).ITYP = 1;
    return *sys(i).PTRTQAB;
  }
  // A reach passage on system i: alpha 10, equilibrium 20 degC, surface
  // 5000 m2, the length and velocity given, two outlets.
  TEMP_TTRS& passage(int32_t i, float length, float velocity) {
    sys(i).PTRTTRS = std::make_unique<TEMP_TTRS>();
    TEMP_TTRS& r = *sys(i).PTRTTRS;
    r.R8ALPHA = 10.0;
    r.R8TVAL = 20.0;
    sys(i).ITYP = 2;
    TEMP_TRS_START(i, 2, length, 0.0f);
    TEMP_TRS_STEP(i, 5000.0f, velocity);
    return r;
  }
};

// Feeders 1 and 2 (outlet 3 of feeder 1 leads to 4) into 3, which drains to 4.
const std::vector<test::TempElement> kTwoFeeders = {{"F001", KSYS_EIN, {}, {3, 3, 4}},
                                                    {"F002", KSYS_EIN, {}, {3, 0, 0}},
                                                    {"V001", KSYS_VER, {1, 2}, {4, 0, 0}},
                                                    {"P001", KSYS_P, {1, 3}, {}}};

TEST_F(TemperatureStep, InflowMixesTheFeedersByTheirMass) {
  const struct {
    const char* name;
    std::array<float, 2> q1;  // outlets 1 and 2 of feeder 1 [m3/s]
    std::array<float, 2> t1;
    float q2, t2;             // feeder 2
    float expected;
  } cases[] = {
      // 20 rho(20) / (rho(0) + rho(20)) = 9.981707: the denser cold water weighs more.
      {"0 and 20 degC", {1.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 20.0f, 9.981707f},
      // Without water the plain mean of the three contributions.
      {"dry", {0.0f, 0.0f}, {0.0f, 20.0f}, 0.0f, 40.0f, 20.0f},
      // Both outlets of feeder 1 count: 60 rho(20) / (rho(0) + 3 rho(20)) = 14.98627.
      {"two outlets of one feeder", {1.0f, 3.0f}, {0.0f, 20.0f}, 0.0f, 50.0f, 14.986268f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temperature_reset();
    build(kTwoFeeders);
    outlet(1, 1, c.q1[0], c.t1[0]);
    outlet(1, 2, c.q1[1], c.t1[1]);
    outlet(1, 3, 5.0f, 100.0f);  // feeds P001 only
    outlet(2, 1, c.q2, c.t2);
    sys(3).LTABSET = true;
    TEMP_STEP(3, DT, 2.0f);
    EXPECT_NEAR(sys(3).TZU[0], c.expected, 2e-6f);
    EXPECT_EQ(sys(3).QZU[0], 2.0f);
    EXPECT_FALSE(sys(3).LTABSET);
  }
}

TEST_F(TemperatureStep, ElementWithoutFeedersKeepsItsInflowTemperature) {
  temperature_state().STARTTEMP = 6.0;
  build(kTwoFeeders);
  sys(1).TZU[1] = 7.5f;
  TEMP_STEP(1, DT, 0.0f);
  EXPECT_EQ(sys(1).TZU[0], 7.5f);
}

// Eight feeders with three outlets each bring 24 contributions: 21 dry ones
// at 10 degC and 3 at 34 degC have the mean (210 + 102) / 24 = 13.
TEST_F(TemperatureStep, AllTwentyFourContributionsCount) {
  std::vector<test::TempElement> net;
  for (int i = 0; i < 8; ++i) net.push_back({"F", KSYS_EIN, {}, {9, 9, 9}});
  net.push_back({"V001", KSYS_VER, {1, 2, 3, 4, 5, 6, 7, 8}, {}});
  build(net);
  for (int32_t i = 1; i <= 8; ++i)
    for (int32_t k = 1; k <= 3; ++k) outlet(i, k, 0.0f, i == 8 ? 34.0f : 10.0f);
  TEMP_STEP(9, DT, 0.0f);
  EXPECT_FLOAT_EQ(sys(9).TZU[0], 13.0f);
}

TEST_F(TemperatureStep, MixedTemperatureLeavesThroughEveryFeedingOutlet) {
  const struct {
    const char* name;
    std::array<int32_t, 3> down;
    std::array<bool, 3> mixed;  // outlets that take the mixed 12 degC; the others keep 4
  } cases[] = {
      {"outlets 1 and 2", {5, 6, 0}, {true, true, false}},
      {"outlets 1 and 3", {5, 0, 6}, {true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temperature_reset();
    temperature_state().STARTTEMP = 4.0;
    build({{"A", KSYS_EIN, {}, {2, 0, 0}}, {"V001", KSYS_VER, {1}, c.down}, {"B", KSYS_P, {2}, {}}});
    // A diversion without storage whose counted outflows take all of its
    // inflow (3 + 1 m3/s of 4): its volume stays 0 and its inflow
    // temperature passes on.
    sys(2).TZU[0] = 12.0f;
    outflow(2, 4.0f, {3.0f, 1.0f, 1.0f});
    EXPECT_EQ(sys(2).VOL[0], 0.0f);
    for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(sys(2).TAB[0][k], c.mixed[k] ? 12.0f : 4.0f) << k;
    EXPECT_FLOAT_EQ(sys(2).T[0][0], 12.0f);
    EXPECT_FLOAT_EQ(sys(2).TVOL[0], 12.0f);
    EXPECT_EQ(sys(2).QAB[0], (std::array<float, 3>{3.0f, 1.0f, 1.0f}));
  }
}

// Without feeders and volume both masses are 0: the mean of the stored
// water's and the inflow's temperature, both the start temperature.
TEST_F(TemperatureStep, DryCatchmentDeliversTheStartTemperature) {
  temperature_state().STARTTEMP = 4.0;
  build({{"A001", KSYS_EZG, {}, {2, 0, 0}}, {"P001", KSYS_P, {1}, {}}});
  TEMP_START();
  for (int step = 0; step < 3; ++step) {
    TEMP_STEP(1, DT, 0.0f);
    outflow(1, 0.0f, kNoFlow);
    TEMP_STATE_WRITE(false);
  }
  EXPECT_EQ(sys(1).TAB[0][0], 4.0f);
}

// A reach holding 14400 m3 with 4 m3/s at 14.98627 degC flowing through,
// from 4 degC: T_t = (rho(T_t-1) V T_t-1 + dt Q rho(Tin) Tin) / (rho(T_t-1) V
// + dt Q rho(Tin)) gives 9.4876, 12.2356, 13.6106, 14.2983.
TEST_F(TemperatureStep, StoredWaterGainsTheHeatBroughtIn) {
  temperature_state().STARTTEMP = 4.0;
  build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 0, 0}}, {"P001", KSYS_P, {2}, {}}});
  TEMP_START();
  const float expected[] = {9.487615f, 12.235558f, 13.610566f, 14.298330f};
  for (const float t : expected) {
    outlet(1, 1, 4.0f, 14.986268f);
    TEMP_STEP(2, DT, 4.0f);
    outflow(2, 4.0f, {4.0f, 0.0f, 0.0f}, 14400.0f);
    EXPECT_NEAR(sys(2).T[0][0], t, 1e-4f);
    EXPECT_EQ(sys(2).TAB[0][0], sys(2).T[0][0]);
    EXPECT_EQ(sys(2).VOL[0], 14400.0f);
    TEMP_STATE_WRITE(false);
  }
}

TEST_F(TemperatureStep, GivenTemperatureGoesToEveryOutlet) {
  build({{"E001", KSYS_EIN, {}, {2, 0, 3}}, {"P001", KSYS_P, {1}, {}}, {"P002", KSYS_P, {1}, {}}});
  given(1, 12.5);
  TEMP_START();
  sys(1).VOL[1] = 100.0f;
  outflow(1, 2.0f, {1.0f, 0.5f, 0.25f});
  EXPECT_EQ(sys(1).TAB[0], (std::array<float, 3>{12.5f, 12.5f, 12.5f}));
  // Outlet 2 feeds nothing: no discharge.
  EXPECT_EQ(sys(1).QAB[0], (std::array<float, 3>{1.0f, 0.0f, 0.25f}));
  EXPECT_EQ(sys(1).T[0][0], 12.5f);
  EXPECT_EQ(TEMP_GETTQAB(1)->R8TAB, 12.5);
  EXPECT_TRUE(sys(1).LTABSET);
  // (2 - 1.25) m3/s over 3600 s on top of 100 m3.
  EXPECT_EQ(sys(1).VOL[0], 2800.0f);
}

// The series of a relation is found by its number (7, in slot 1) at the
// run's start; its value is corrected by 0.6 K per 100 m between the
// series' station and the relation's elevation when both are known.
TEST_F(TemperatureStep, GivenTemperatureFromASeries) {
  const struct {
    const char* name;
    float station, elevation;
    float expected;
  } cases[] = {
      {"no elevations", -9999.999f, TEMP_MISSING_ELEVATION, 8.0f},
      {"relation elevation missing", 500.0f, TEMP_MISSING_ELEVATION, 8.0f},
      {"station elevation missing", -9999.999f, 700.0f, 8.0f},
      {"200 m higher", 500.0f, 700.0f, 6.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::fresh_job();
    ASSERT_TRUE(ZRE_ALLOCATE(1));
    ZRE_DEFINITION d;
    d.number = 7;
    d.active = true;
    d.elevation = c.station;
    d.file_name = "water.zre";
    ASSERT_TRUE(ZRE_CREATE(ZRE_NEWSLOT(), d));
    ZRE_GETRECORD(1)->VALUE = 8.0f;
    build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"P001", KSYS_P, {1}, {}}});
    given(1, 0.0, 7).R4HOEHE = c.elevation;
    TEMP_START();
    outflow(1, 1.0f, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(sys(1).TAB[0][0], c.expected, 1e-5f);
  }
}

// Travel time 1000 m / 0.4 m/s = 2500 s; Tmix = (10 Mv + 15 Min) / (Mv + Min)
// = 12.498856 with Mv = 14400 rho(10), Min = 3600 * 4 rho(15); the heat
// 10 * 5000 * (20 - Tmix) * 2500 over c(Tmix) Mv warms it to 12.514386.
TEST_F(TemperatureStep, ReachPassageExchangesHeatDuringTheTravelTime) {
  const struct {
    const char* name;
    float length, velocity;
    float expected;
  } cases[] = {
      {"2500 s", 1000.0f, 0.4f, 12.514386f},
      // No velocity: the whole step, 3600 s.
      {"still water", 1000.0f, 0.0f, 12.521220f},
      // 1.25 m / 0.5 m/s = 2.5 s count as 3 s (2 s would give 12.498869).
      {"2.5 s", 1.25f, 0.5f, 12.498875f},
      // Longer than the step: 3600 s.
      {"10000 s", 4000.0f, 0.4f, 12.521220f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temperature_reset();
    build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 0, 0}}, {"P001", KSYS_P, {2}, {}}});
    passage(2, c.length, c.velocity);
    sys(2).TZU[0] = 15.0f;
    sys(2).T[1][0] = 10.0f;
    outflow(2, 4.0f, {4.0f, 0.0f, 0.0f}, 14400.0f);
    EXPECT_NEAR(sys(2).TAB[0][0], c.expected, 2e-6f);
    EXPECT_EQ(sys(2).TAB[0][1], sys(2).TAB[0][0]);
    EXPECT_EQ(sys(2).T[0][0], sys(2).TAB[0][0]);
    EXPECT_EQ(sys(2).QZU[0], 4.0f);
    EXPECT_TRUE(sys(2).LTABSET);
  }
}

// No stored mass: no exchange; the mean of 0 and 0 degC is raised to 0.1.
// The volume without VOLNOW never drops below 0.
TEST_F(TemperatureStep, EmptyReachPassesAtLeastATenthOfADegree) {
  build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 0, 0}}, {"P001", KSYS_P, {2}, {}}});
  passage(2, 1000.0f, 0.4f);
  sys(2).TZU[0] = 0.0f;
  sys(2).T[1][0] = 0.0f;
  sys(2).VOL[1] = 100.0f;
  outflow(2, 0.0f, {5.0f, 0.0f, 0.0f});
  EXPECT_EQ(sys(2).VOL[0], 0.0f);
  EXPECT_FLOAT_EQ(sys(2).TAB[0][0], 0.1f);
  EXPECT_FLOAT_EQ(sys(2).TAB[0][1], 0.1f);
}

// The start: every temperature the start temperature, flows and volumes of
// the run before cleared, so that a second pre-run starts alike.
TEST_F(TemperatureStep, StartPutsEverySystemBackAlike) {
  temperature_state().STARTTEMP = 4.0;
  build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 0, 0}}, {"P001", KSYS_P, {2}, {}}});
  auto run = [&] {
    EXPECT_TRUE(TEMP_START());
    const TEMP_SYSTEM& s = sys(2);
    for (size_t j = 0; j < 2; ++j) {
      EXPECT_EQ(s.QZU[j], 0.0f);
      EXPECT_EQ(s.VOL[j], 0.0f);
      EXPECT_EQ(s.QAB[j], (std::array<float, 3>{}));
      EXPECT_EQ(s.TAB[j], (std::array<float, 3>{4.0f, 4.0f, 4.0f}));
      EXPECT_EQ(s.T[j][11], 4.0f);
    }
    outlet(1, 1, 2.0f, 18.0f);
    TEMP_STEP(2, DT, 2.0f);
    outflow(2, 2.0f, {1.0f, 0.0f, 0.0f});
    TEMP_STATE_WRITE(false);
    return sys(2).T[0][0];
  };
  const float first = run();
  EXPECT_EQ(sys(2).VOL[1], 3600.0f);  // (2 - 1) m3/s over 3600 s
  EXPECT_EQ(run(), first);
  // With the switch off the start changes nothing.
  temp_set_switch(false);
  EXPECT_TRUE(TEMP_START());
  EXPECT_EQ(sys(2).VOL[1], 3600.0f);
}

}  // namespace
}  // namespace qx
