// A whole run of a reservoir with a layered model of type 3 (circulation
// on), through the reservoir's own start, passes and commit: T001 holds
// 10^6 m3 (10 ha from 100 to 110 mNN), takes 2 m3/s at 20 degC and
// releases 2 m3/s from 108.75 mNN, the top layer's mid level. Four layers
// start at 4 degC, the bed's temperature, with no exchange coefficients:
// the initial circulation (layers 1 and 2 in the first two steps) mixes
// water of one temperature, and only the top layer warms.
//
// The balances by hand, per step t with m_in = dt Q rho(20): the volume
// stays 10^6 m3 in the reservoir and in the layers; the top layer's heat
// rho(T_t-1) V4 T_t-1 + m_in 20 = (rho(T_t-1) V4 + m_in) T_t (the release
// takes the mass that came in at the new temperature), V4 = 2.5 * 10^5 m3.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "elements/reservoir/reservoir_run_fixture.h"
#include "elements/reservoir/reservoir_temperature.h"
#include "elements/temperature/hypolimnion.h"
#include "elements/temperature/temperature.h"
#include "network/kind_traits.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

double rho_run(double t) { return static_cast<double>(1000.6878f) - static_cast<double>(0.18272194f) * t; }

class HypolimnionRun : public ReservoirRunTest {
 protected:
  void SetUp() override {
    ReservoirRunTest::SetUp();
    // The reservoir's table of the layered model, as the program fills it.
    TalTemperatureOps& t = tal_temperature_ops();
    t.TEMP_HASHYPO = TEMP_HASHYPO;
    t.TEMP_HYPO_START = [](int32_t e, float a, float b, int32_t c, int32_t n, std::span<const FixedText<3>> k,
                           std::span<const int32_t> o, std::span<const float> z) {
      TEMP_HYPO_START(e, a, b, c, n, k, o, z);
    };
    t.TEMP_HYPO_LAYERS = [](int32_t e, const TAL_RECORD& r) { return TEMP_HYPO_LAYERS(e, r.VOLTAL[0]); };
    t.TEMP_HYPO_STARTTEMP = TEMP_HYPO_STARTTEMP;
    t.TEMP_HYPO_INFLOW = TEMP_HYPO_INFLOW;
    t.TEMP_HYPO_STEP = [](int32_t e, std::string_view date, int32_t dt, int32_t month, int32_t day,
                          int32_t weekday, int32_t hour) {
      return TEMP_HYPO_STEP(e, HypoStepDate{run_context().date, 1, date}, dt, month, day, weekday, hour);
    };
    t.TEMP_HYPO_STEPEND = [](int32_t e, const TAL_RECORD& r) { return TEMP_HYPO_STEPEND(e, r.VOLTAL[0]); };
  }
  void TearDown() override {
    tal_temperature_ops() = TalTemperatureOps{};
    ReservoirRunTest::TearDown();
  }
};

TEST_F(HypolimnionRun, HeatAndVolumeBalancesClose) {
  TAL_RECORD& r = reservoir(1e6, 1e6, 1, 10.0);
  r.WSPMIN = 100.0f;
  r.WSPMAX = 110.0f;
  tables({constant(1e6)});
  TalFunctionInput f = release(1, "QAA", 2.0f, 1);
  f.ZFKT = 108.75f;
  function(f);

  ASSERT_TRUE(TEMP_ALLOCATE(1));
  ASSERT_EQ(TEMP_CREATE(), 1);
  ASSERT_TRUE(TEMP_SYS_ALLOCATE(1, 2));
  const std::array<int32_t, 8> up{};
  const std::array<int32_t, 3> down{2, 0, 0}, none{};
  ASSERT_TRUE(TEMP_BUILDSYS(1, 1, 1, "T001", "Lake", true, 1, KSYS_TAL, up, down));
  ASSERT_TRUE(TEMP_BUILDSYS(1, 2, 2, "ZPG1", "Outlet", false, 0, KSYS_ZPG, up, none));
  temp_set_switch(true);
  run_context_fill().temperature_on = true;
  TempRelationLine line;
  line.key = "T001";
  line.active = 1;
  line.type = 3;
  line.t_top = line.t_bottom = 4.0;
  line.n_layers = 4;
  line.mode = 1;
  auto h = std::make_unique<Hypolimnion_Objekt>();
  ASSERT_TRUE(TEMP_HYPO_CREATE(*h, line, 4.0));
  TEMP_GETSYS(1)->PTRHYP = std::move(h);
  TEMP_GETSYS(1)->ITYP = 3;

  ASSERT_TRUE(start());
  ASSERT_TRUE(r.LHYPO);
  const Hypolimnion_Objekt& m = *TEMP_GETHYP(1);
  const double V4 = 2.5e5, m_in = 3600.0 * 2.0 * rho_run(20.0);
  double t_prev = 4.0, residual = 0.0, heat_in = 0.0, volume_in = 0.0, volume_out = 0.0;
  std::string report;
  for (int32_t n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    run_context_fill().date = DATE_JOIN(2001, 1, 1, 0, 0) + (n - 1);
    TEMP_GETSYS(1)->TZU[0] = 20.0f;
    // Every other step has a repeated pass, as controls make it.
    ASSERT_TRUE(step(n, 2.0f));
    if (n % 2 == 0) {
      ASSERT_TRUE(step(n, 2.0f, true));
    }
    if (!m.pending_report.empty()) report += m.pending_report + "\n";
    ASSERT_TRUE(TAL_STATE_WRITE(1, false));
    const double t = m.PTRLAM[4].R8TMITTE;
    residual += rho_run(t_prev) * V4 * t_prev + m_in * 20.0 - (rho_run(t_prev) * V4 + m_in) * t;
    heat_in += m_in * 20.0;
    volume_in += 3600.0 * 2.0;
    volume_out += 3600.0 * static_cast<double>(q_[0]);
    EXPECT_NEAR(TEMP_GETSYS(1)->TAB[0][0], t, 1e-5);
    EXPECT_EQ(TEMP_GETSYS(1)->QAB[0][0], q_[0]);
    double layers = 0.0;
    for (int32_t i = 1; i <= 4; ++i) layers += m.PTRLAM[static_cast<size_t>(i)].R8VOL;
    EXPECT_NEAR(layers, r.VOLTAL[0], 1e-6);
    EXPECT_NEAR(TEMP_GETSYS(1)->VOL[0], r.VOLTAL[0], 0.1);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(m.PTRLAM[static_cast<size_t>(i)].R8TMITTE, 4.0);
    t_prev = t;
  }
  EXPECT_LT(std::fabs(residual) / heat_in, 1e-12);
  EXPECT_NEAR(r.VOLTAL[0] - 1e6, volume_in - volume_out, 1e-6);
  EXPECT_NEAR(volume_in, volume_out, 1e-3);
  // The top layer by hand after 12 steps from 4 degC: 8.610217 degC.
  double t12 = 4.0;
  for (int k = 0; k < 12; ++k) t12 = (rho_run(t12) * V4 * t12 + m_in * 20.0) / (rho_run(t12) * V4 + m_in);
  EXPECT_NEAR(t_prev, t12, 1e-9);
  EXPECT_EQ(report,
            "Hypolimnion-Objekt; T001; Init; 20010101 00:00:00\n"
            "Hypolimnion-Objekt; T001; 20010101 00:00:00; Durchmischung fuer Lamelle   1\n"
            "Hypolimnion-Objekt; T001; 20010101 00:00:00; Durchmischung fuer Lamelle   2\n");
}

}  // namespace
}  // namespace qx::test
