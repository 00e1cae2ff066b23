// Edges of the hydrotope step without flow network: the layer-inflow
// switch of each crop-water sub-area, the irrigation backlog of a repeated
// pass, hydrotopes without soil thickness and the land-use values each
// hydrotope keeps for the run.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/console.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

class HydrotopeEdges : public HydrotopeTest {
 protected:
  // Catchment A001: hydrotope 1 (40 %, land use 1) and 2 (60 %, land use 2),
  // both with irrigation object 1 when `irrigated`, steps of one day.
  void catchment(bool irrigated) {
    fresh(irrigated);
    hydrotope_run_reset();
    if (irrigated) irrigation_object(1000.0f);
    HruText h1, h2;
    h1.key = "A001";
    h1.share = "40.0";
    h1.irr = irrigated ? 1 : 0;
    h2.share = "60.0";
    h2.lnz = 2;
    h2.irr = irrigated ? 1 : 0;
    load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(h1), hru_line(h2)}));
    ASSERT_TRUE(aggregate("A001")) << error_text();
    run_context_fill().dtsec = 86400;
    EflStartArgs s = hydrotope_start_args("A001", 0.8);
    ASSERT_TRUE(EFL_START(s));
    ASSERT_EQ(s.nhru, 2);
    first_ = s.ifirst;
  }
  EflStepArgs step(double layer_inflow) const {
    EflStepArgs a = june_step_args("A001", first_, 2, 86400, "20200615 00:00:00");
    a.irrigation = true;
    a.rirrsurf = 1.0f;
    a.pbrutto = 2.0;
    a.pnet = 2.0f;
    a.epot = 3.0f;
    a.quplayer = {layer_inflow, layer_inflow, layer_inflow};
    return a;
  }
  int32_t first_ = 0;
};

std::vector<double> soil(const EFL_RECORD& h) {
  std::vector<double> v = {h.BFSUM, h.INFIL, h.DINT1, h.DBAS1};
  for (const auto& b : h.BF) v.push_back(b[0]);
  return v;
}

TEST_F(HydrotopeEdges, EachSubAreaTakesLayerInflowsByItsOwnIrrigation) {
  catchment(true);
  EFL_RECORD& h1 = *EFL_GET(first_);
  EFL_RECORD& h2 = *EFL_GET(first_ + 1);
  ASSERT_GE(h1.NCWR, 1);
  ASSERT_GE(h2.NCWR, 1);
  // Hydrotope 2 keeps its sub-areas but is not irrigated: no call of the
  // irrigation for it, so its layers take no inflows, whatever hydrotope 1
  // (computed before it and irrigated) found.
  h2.LIRR = false;
  EflStepArgs dry = step(0.0);
  ASSERT_TRUE(EFL_STEP(dry));
  const auto h1_dry = soil(h1), h2_dry = soil(h2);
  EflStepArgs wet = step(5.0);
  ASSERT_TRUE(EFL_STEP(wet));
  EXPECT_EQ(soil(h2), h2_dry);
  EXPECT_NE(soil(h1), h1_dry);
  // The 5 mm per layer reach hydrotope 1's soil.
  EXPECT_GT(h1.BFSUM, h1_dry[0]);
}

// A hydrotope without sub-areas after an irrigated one with them takes the
// catchment's layer inflows, uptake factors and inflow switch, not those of
// the last sub-area: the plain form (no console lines) and the general one
// give its soil the same bits, with the soils interconnected or not.
TEST_F(HydrotopeEdges, AHydrotopeAfterSubAreasTakesTheCatchmentsLayerInflows) {
  for (const bool interconnected : {false, true}) {
    SCOPED_TRACE(interconnected);
    catchment(true);
    EFL_RECORD& h1 = *EFL_GET(first_);
    EFL_RECORD& h2 = *EFL_GET(first_ + 1);
    ASSERT_GE(h1.NCWR, 1);
    h2.NCWR = 0;
    std::array<std::vector<double>, 2> v;
    for (const bool general : {false, true}) {
      std::ostringstream console;
      console_redirect(console, false);
      EflStepArgs a = step(5.0);
      a.quplayer = {0.5, -0.0, 1.5};
      a.flayer = {0.5f, 0.25f, 0.75f};
      a.soil_interconnected = interconnected;
      a.simstepmsg = general;
      const bool ok = EFL_STEP(a);
      console_reset();
      ASSERT_TRUE(ok);
      v[general] = soil(h2);
      v[general].push_back(h2.SUMMEUIS[0]);
    }
    EXPECT_EQ(std::memcmp(v[0].data(), v[1].data(), v[0].size() * sizeof(double)), 0);
  }
}

TEST_F(HydrotopeEdges, ARepeatedPassTakesTheBacklogOnce) {
  catchment(true);
  EFL_RECORD& h1 = *EFL_GET(first_);
  EFL_GET(first_ + 1)->LIRR = false;
  CWR_RECORD& g = *h1.PTRCWR[0];
  ASSERT_EQ(g.AREA, 40.0f);
  // The day's capacity of 1000 m3 on the 40 ha sub-area is
  // 1000 / 400000 m2 = 2.5 mm. The last step left a backlog of 2 mm
  // (800 m3) and a demand of 1 mm: the spare 1.5 mm deliver backlog, so the
  // step applies 2.5 mm and still owes 0.5 mm = 200 m3.
  const double owed = 2.0 * 10.0 * 40.0;
  g.VOL = {owed, owed};
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    g.IRD = 1.0;  // the demand the last step left, in every pass
    EflStepArgs a = step(0.0);
    a.first_pass = pass == 1;
    ASSERT_TRUE(EFL_STEP(a));
    EXPECT_NEAR(g.IRA, 2.5, 1e-6);
    EXPECT_NEAR(g.VOL[0], 200.0, 1e-6);
    EXPECT_EQ(g.VOL[1], owed);
  }
}

TEST_F(HydrotopeEdges, NoSoilThicknessAddsNothingToTheMeanMoisture) {
  catchment(false);
  EFL_RECORD& h1 = *EFL_GET(first_);
  EFL_RECORD& h2 = *EFL_GET(first_ + 1);
  EflStepArgs a = step(0.0);
  a.irrigation = false;
  ASSERT_TRUE(EFL_STEP(a));
  const double only2 = 0.6 * h2.BFSUM / static_cast<double>(h2.DICKESUM);
  h1.DICKESUM = 0.0f;
  EflStepArgs b = step(0.0);
  b.irrigation = false;
  ASSERT_TRUE(EFL_STEP(b));
  EXPECT_NEAR(b.sumbf, only2, 1e-6 * only2);
  // Its "BOF" output is 0.
  run_context_fill().out_hru = true;
  std::vector<float> v(26, -1.0f);
  ASSERT_EQ(EFL_OUTVALUES_HRU(1, 26, v), 26);
  EXPECT_EQ(v[4], 0.0f);
  EXPECT_GT(v[13 + 4], 0.0f);
}

TEST_F(HydrotopeEdges, TheStepReadsTheHydrotopesOwnLandUseValues) {
  catchment(false);
  const EFL_RECORD& h1 = *EFL_GET(first_);
  const auto once = [&] {
    EflStepArgs a = step(0.0);
    a.irrigation = false;
    a.pbrutto = 6.0;
    a.pnet = 6.0f;
    EXPECT_TRUE(EFL_STEP(a));
    return std::vector<double>{h1.INTC[0], h1.ETINTC, h1.TRANSP, h1.EVASOIL, h1.BFSUM};
  };
  const auto before = once();
  // Land use 1 as the run holds it for everyone else changes (leaf area and
  // coverage): the hydrotope keeps the values its start gave it.
  LandUseValuesState& lnz = land_use_values_state();
  ASSERT_TRUE(lnz.run_started);
  lnz.run[0].LAI = 6.0f;
  lnz.run[0].BEDGRAD = 20.0f;
  EXPECT_EQ(once(), before);
  // The next start takes the run values as read again, not the changed ones.
  EflStartArgs s = hydrotope_start_args("A001", 0.8);
  ASSERT_TRUE(EFL_START(s));
  EXPECT_EQ(lnz.run[0].LAI, 3.0f);
  EXPECT_EQ(hydrotope_run_state().land_use[static_cast<size_t>(first_)].LAI, 3.0f);
}

}  // namespace
}  // namespace qx::test
