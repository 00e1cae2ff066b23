// The catchment time step: the storage cascade, the curve-number and
// antecedent-precipitation formulas, the receiving soil's factor, the loss
// options, the outlets, the wind height of each catchment and repeated
// passes of one time step.
#include "elements/catchment/catchment_step.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "elements/catchment/catchment_fixture.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_forecast.h"
#include "elements/catchment/catchment_kind.h"
#include "elements/catchment/catchment_states.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrology/design_storm_tables.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_pairs.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "model/design_storm.h"
#include "model/run_error.h"
#include "model/system_series.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

double balance_of(const EZG_RECORD& r, std::string_view name) {
  for (size_t k = 0; k < EZG_BALANCE_NAMES.size(); ++k)
    if (EZG_BALANCE_NAMES[k] == name) return r.BALANCE[k][0];
  ADD_FAILURE() << name;
  return 0.0;
}

// A record of the hydrological-objects file in its fixed columns: object 1
// of mode `mode` at 51 degN, humidity 70 %, sunshine 8 h, wind 3 m/s.
std::string etp_line(int mode) {
  char b[256];
  int n = std::snprintf(b, sizeof b, "   %3d   %3d  %7.2f", 1, mode, 51.0);
  for (float mean : {70.0f, 8.0f, 3.0f})
    n += std::snprintf(b + n, sizeof b - static_cast<size_t>(n), "   %3d %5.1f %3d %3d %3d %5d", 1,
                       static_cast<double>(mean), 0, 0, 0, 0);
  std::snprintf(b + n, sizeof b - static_cast<size_t>(n), "  %s", "Station");
  return b;
}

// --- Formulas ------------------------------------------------------------------

TEST(CatchmentCascade, TwoEmptyStoragesTakeTenMillimetres) {
  // dh 1 h, K 2 h: e = exp(-0.5) = 0.606531, c = 2 (1 - e) = 0.786939.
  // Storage 1: mean (1 - c) 10 = 2.130613, new (1 - e) 10 = 3.934693.
  // Storage 2: mean (1 - c) 2.130613 = 0.453951, new (1 - e) 2.130613 = 0.838331.
  std::array<float, 10> s{};
  const float mean = EZG_CASCADE_ROUTE(1.0f, 10.0f, 2, 2.0f, s);
  EXPECT_NEAR(mean, 0.4540f, 5e-5f);
  EXPECT_NEAR(s[0], 3.9347f, 5e-5f);
  EXPECT_NEAR(s[1], 0.8383f, 5e-5f);
  EXPECT_EQ(s[2], 0.0f);  // the storages beyond n stay untouched
  EXPECT_EQ(s[5], 0.0f);  // the committed half is read only
}

TEST(CatchmentCascade, EdgesOfTheChain) {
  struct Case {
    const char* what;
    float k;
    int32_t n;
    float old1, q;
    float mean, new1;
  };
  const std::vector<Case> cases = {
      // No retention: the inflow passes within the step, no 0/0.
      {"constant 0", 0.0f, 2, 5.0f, 10.0f, 10.0f, 10.0f},
      {"constant below 0", -1.0f, 1, 5.0f, 4.0f, 4.0f, 4.0f},
      // No storage: the inflow is the result.
      {"no storage", 2.0f, 0, 5.0f, 10.0f, 10.0f, 0.0f},
      // An empty storage without inflow keeps the floor 1e-15.
      {"floor", 2.0f, 1, 0.0f, 0.0f, 0.0f, 1e-15f},
  };
  for (const Case& c : cases) {
    std::array<float, 10> s{};
    s[5] = c.old1;
    const float mean = EZG_CASCADE_ROUTE(1.0f, c.q, c.n, c.k, s);
    EXPECT_FALSE(std::isnan(mean)) << c.what;
    EXPECT_FLOAT_EQ(mean, c.mean) << c.what;
    EXPECT_FLOAT_EQ(s[0], c.new1) << c.what;
  }
  // A constant far above the step: e and c near 1, the mean follows the
  // committed outflow (c 5 + (1 - c) 0 with c = 1 - 1/2000 + ...).
  std::array<float, 10> s{};
  s[5] = 5.0f;
  EXPECT_NEAR(EZG_CASCADE_ROUTE(1.0f, 0.0f, 1, 1000.0f, s), 5.0f, 5e-3f);
}

TEST(CatchmentFormulas, CurveNumberEighty) {
  // CN' = 80 / (2.334 - 1.0672) = 63.1512; S = (1000/CN' - 10) 25.4 = 148.209;
  // Ia = 0.05 S = 7.41045; CVW = -100 / ln(0.5/Ia) = 37.0915. At VWERT 100
  // the loss is Ia exp(-100/CVW) = 0.5 mm.
  float hva0u = 0.0f, cvw = 0.0f;
  EZG_SCSPARAM(2, 80.0f, hva0u, cvw);
  EXPECT_NEAR(hva0u, 7.41045f, 5e-4f);
  EXPECT_NEAR(cvw, 37.0915f, 5e-3f);
  EXPECT_NEAR(hva0u * std::exp(-100.0f / cvw), 0.5f, 1e-4f);
  // Any other option value forms nothing.
  EZG_SCSPARAM(1, 80.0f, hva0u, cvw);
  EXPECT_EQ(hva0u, 0.0f);
  EXPECT_EQ(cvw, 0.0f);
  // 2.334 / 0.01334 = 174.96: the divisor vanishes, error -9.
  run_error_reset();
  EZG_SCSPARAM(2, 2.334f / 0.01334f, hva0u, cvw);
  EXPECT_EQ(hva0u, 0.0f);
  EXPECT_EQ(SIM_ERRCODE(), -9);
  test::fresh_job();
}

TEST(CatchmentFormulas, AntecedentPrecipitation) {
  std::array<float, 21> vrg{};
  vrg[0] = vrg[1] = 10.0f;
  EXPECT_EQ(EZG_VORREGEN(91, 0, vrg), 0.0f);
  EXPECT_EQ(EZG_VORREGEN(91, -3, vrg), 0.0f);
  // Day 91: k = 0.85 + 0.05 sin(2 3.14159 91.75 / 365) = 0.899998;
  // k 10 + k^2 10 = 17.09995.
  EXPECT_NEAR(EZG_VORREGEN(91, 21, vrg), 17.0999f, 2e-3f);
  EXPECT_NEAR(EZG_VORREGEN(91, 1, vrg), 8.99998f, 1e-3f);
}

// --- Steps of whole catchments ---------------------------------------------------

class CatchmentStep : public CatchmentTest {
 protected:
  void SetUp() override {
    CatchmentTest::SetUp();
    RunContext& c = run_context_fill();
    hourly_june_step(c);
    c.step_no = 1;
    c.pass = 1;
  }
  // Catchments E001.. of loss option `mode`, read from the data file, then
  // put on design-storm input: N [mm] in one step of an hour, air 10 degC,
  // no evapotranspiration; no depressions; every component to outlet 1.
  EZG_RECORD* make(const std::string& mode, int32_t n = 1) {
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= n; ++i) {
      EzgText t;
      t.key = "E00" + std::to_string(i);
      t.mode = mode;
      lines.push_back(t.line());
    }
    setup_file(lines, n);
    for (int32_t i = 1; i <= n; ++i) {
      EXPECT_TRUE(read("E00" + std::to_string(i))) << error_text();
      EZG_RECORD* r = EZG_GET(i);
      if (r == nullptr) return nullptr;
      design_storm_input(*r, 0.0f, 0.0f);
      r->VMULD = r->UNVMULD = {};
    }
    return EZG_GET(1);
  }
  bool step(int32_t idx, std::array<float, 7> components = {}) {
    components_ = components;
    return step_catchment(idx, components_, element_, args_);
  }
  void repeat_pass() {
    run_context_fill().pass = 2;
    run_context_fill().repeated = true;
  }
  double balance(const EZG_RECORD& r, std::string_view name) const { return balance_of(r, name); }
  std::array<float, 7> components_{};
  ElementStepArgs args_;
  ELEMENT_RECORD element_;
};

TEST_F(CatchmentStep, IndexOutsideTheContainerIsNoCatchment) {
  make("1");
  ElementStepArgs a;
  EXPECT_TRUE(EZG_STEP(0, a));
  EXPECT_TRUE(EZG_STEP(2, a));
  EXPECT_EQ(a.outflows, (std::array<float, 3>{}));
  EZG_CASCADE_CONSTANTS(0);  // nothing to touch
  EXPECT_EQ(EZG_SOILLAYER(0, 6, 1, 60.0f), 1.0f);
}

TEST_F(CatchmentStep, ReceivingSoilFactor) {
  make("1", 2);
  EZG_RECORD* r = EZG_GET(2);
  ASSERT_NE(r, nullptr);
  r->EZGGPV[0] = 200.0;
  r->EZGWP[0] = 190.0;
  struct Case {
    int32_t pass;
    double bf;
    float factor;
  };
  // Pass 1: x = 0.99 190 = 188.1, (200 - 195) / (200 - 188.1) = 0.420168.
  // Later: x = min(0.9 200, 188.1) = 180, (200 - 195) / 20 = 0.25.
  // At or below x: 1.
  for (const Case& c : {Case{1, 195.0, 0.420168f}, Case{2, 195.0, 0.25f}, Case{1, 150.0, 1.0f}, Case{2, 180.0, 1.0f}}) {
    run_context_fill().pass = c.pass;
    r->BFLAYER[0] = c.bf;
    EXPECT_NEAR(EZG_SOILLAYER(2, 6, 1, 60.0f), c.factor, 1e-5f) << c.pass << " " << c.bf;
  }
  EXPECT_EQ(EZG_SOILLAYER(3, 6, 1, 60.0f), 1.0f);  // no such catchment
  EXPECT_EQ(EZG_SOILLAYER(2, 6, 4, 60.0f), 1.0f);  // no such layer
}

TEST_F(CatchmentStep, TheKindsStepReportsItsBudget) {
  // Through the kind's row, as the element pass calls it: a dry step with
  // empty cascades and the base flow QBasis 2 m3/s; 3 m3/s flow in from
  // upstream (the catchment keeps it as Q1ZU, no outlet of its own carries
  // it). The budget is that inflow and the outflows of the three outlets,
  // 2 + 0.5 (component 7 handed on) at outlet 1; a catchment has no volume.
  ElementKindTable& kinds = element_kind_table();
  ModuleUpdateOps updates;
  register_catchment_kind(kinds, updates);
  EZG_RECORD* r = make("1");
  ASSERT_NE(r, nullptr);
  r->QBasis = 2.0f;
  r->QbJGG = 0;
  components_ = {0, 0, 0, 0, 0, 0, 0.5f};
  args_ = ElementStepArgs{};
  args_.element = &element_;
  args_.component_inflows = components_;
  args_.inflow = 3.0f;
  args_.budget.has_volume = true;  // what the step leaves behind is its own
  ASSERT_TRUE(kinds.of(KSYS_EZG).STEP(1, args_));
  EXPECT_FLOAT_EQ(args_.budget.inflow, 3.0f);
  EXPECT_EQ(args_.budget.outflows, args_.outflows);
  EXPECT_FLOAT_EQ(args_.budget.outflows[0], 2.5f);
  EXPECT_FALSE(args_.budget.has_volume);
  EXPECT_EQ(args_.budget.volume_start, 0.0);
  EXPECT_EQ(args_.budget.volume_end, 0.0);
  element_kind_table_reset();
}

TEST_F(CatchmentStep, BaseFlowToGroundwaterIsHandedOnOnly) {
  // A dry step with empty cascades: the only flow is the base flow
  // QBasis 2 m3/s plus the upstream component 7 of 0.5 m3/s.
  struct Case {
    bool to_groundwater;
    float outlet1, comp5, comp7;
  };
  for (const Case& c : {Case{false, 2.5f, 2.5f, 2.5f}, Case{true, 0.0f, 0.0f, 2.5f}}) {
    SetUp();
    EZG_RECORD* r = make("1");
    ASSERT_NE(r, nullptr);
    r->QBasis = 2.0f;
    r->QbJGG = 0;
    r->BGWABLAUF[4] = c.to_groundwater;
    if (c.to_groundwater) r->IQAB[4] = 7;  // a groundwater object, not an outlet
    ASSERT_TRUE(step(1, {0, 0, 0, 0, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(args_.outflows[0], c.outlet1);
    EXPECT_FLOAT_EQ(element_.RKOMPAB[4][0], c.comp5);
    EXPECT_FLOAT_EQ(element_.RKOMPAB[6][0], c.comp7);
    for (size_t k = 0; k < 7; ++k) {
      EXPECT_EQ(element_.RKOMPAB[k][1], 0.0f);
      EXPECT_EQ(element_.RKOMPAB[k][2], 0.0f);
    }
    EXPECT_FLOAT_EQ(r->QEZG[0][0], c.outlet1);
    // The base flow of 2.5 m3/s is recorded for storage 7 in the step's
    // exchange, which the element pass applies.
    const std::span<const GroundwaterTransfer> given = args_.groundwater.transfers();
    ASSERT_EQ(given.size(), c.to_groundwater ? 1u : 0u);
    if (c.to_groundwater) {
      EXPECT_EQ(given[0].storage, 7);
      EXPECT_FLOAT_EQ(given[0].discharge, 2.5f);
      EXPECT_FALSE(given[0].withdrawal);
    }
  }
}

TEST_F(CatchmentStep, OptionOneLossStoreStaysWithinZeroToFour) {
  struct Case {
    const char* what;
    float hvau_old, rain, etp;
    float hvau;     // expected store
    double runoff;  // natural runoff Ens
  };
  const std::vector<Case> cases = {
      // Dry: the store recovers by ETa = 10 but stops at 4.
      {"dry", 3.0f, 0.0f, 10.0f, 4.0f, 0.0},
      // Wet, En = 50 (no depressions, ETa 0): store 3 - 50 -> 0;
      // Ens = PSI (En - old store) = 0.3 (50 - 3) = 14.1.
      {"wet", 3.0f, 50.0f, 0.0f, 0.0f, 14.1},
  };
  for (const Case& c : cases) {
    SetUp();
    EZG_RECORD* r = make("1");
    ASSERT_NE(r, nullptr);
    r->PSI = 0.3f;
    r->HVAU = {99.0f, c.hvau_old};  // the current half is what a pass before left
    r->PROGN = c.rain;
    r->PROGETP = c.etp;
    ASSERT_TRUE(step(1));
    EXPECT_FLOAT_EQ(r->HVAU[0], c.hvau) << c.what;
    EXPECT_NEAR(balance(*r, "RunoffNat"), c.runoff, 1e-4) << c.what;
    EXPECT_FLOAT_EQ(r->HN[0], c.rain) << c.what;
  }
}

TEST_F(CatchmentStep, OptionTwoCoefficient) {
  struct Case {
    const char* what;
    float rain, psi_end;
    double runoff;
  };
  // The loss store is the committed 5 mm (the switch keeps it).
  const std::vector<Case> cases = {
      // SumREG = En = 3 <= 5: coefficient 0.
      {"below the loss", 3.0f, 1.0f, 0.0},
      {"at the loss", 5.0f, 1.0f, 0.0},
      // SumREG 100: 1 - (5 / (5 + 4.75))^2 = 0.737015; Ens = 73.7015.
      {"above the loss", 100.0f, 1.0f, 73.7015},
      // The same bounded by PsiEndScs 0.5: Ens = 50.
      {"bounded", 100.0f, 0.5f, 50.0},
  };
  for (const Case& c : cases) {
    SetUp();
    EZG_RECORD* r = make("2");
    ASSERT_NE(r, nullptr);
    r->EZG_SCSVerlustansatz = 1;
    r->HVAU = {0.5f, 5.0f};
    r->PROGN = c.rain;
    catchment_state().PsiEndScs = c.psi_end;
    ASSERT_TRUE(step(1));
    EXPECT_NEAR(balance(*r, "RunoffNat"), c.runoff, 2e-3) << c.what;
    EXPECT_FLOAT_EQ(r->SumREG[0], c.rain) << c.what;
  }
}

// The step forms the curve number's initial loss and decay constant as
// EZG_SCSPARAM does, from the curve number it finds: again after the record's
// copies were changed, after a change of the curve number and back, and a
// curve number without constants reports its error at every step.
TEST_F(CatchmentStep, TheCurveNumberConstantsFollowTheCurveNumber) {
  EZG_RECORD* r = make("2");
  ASSERT_NE(r, nullptr);
  const float failing = 2.334f / 0.01334f;
  for (const float cnii : {80.0f, 80.0f, 60.0f, 80.0f, failing, failing, 80.0f}) {
    SCOPED_TRACE(cnii);
    r->CNII = cnii;
    r->HVA0U = r->CVW = 1.0f;
    run_error_reset();
    step(1);
    const int32_t code = SIM_ERRCODE();
    float hva0u = 0.0f, cvw = 0.0f;
    run_error_reset();
    EZG_SCSPARAM(2, cnii, hva0u, cvw);
    EXPECT_EQ(code, SIM_ERRCODE());
    EXPECT_EQ(code, cnii == failing ? -9 : 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(r->HVA0U), std::bit_cast<uint32_t>(hva0u));
    EXPECT_EQ(std::bit_cast<uint32_t>(r->CVW), std::bit_cast<uint32_t>(cvw));
  }
  test::fresh_job();
}

TEST_F(CatchmentStep, OptionTwoLossFollowsTheAntecedentIndex) {
  // Switch 0: HVAU = Ia exp(-VWERT/CVW) with CNII 80; VWERT = 100 (committed
  // 100, a dry step adds nothing) gives 0.5 mm.
  EZG_RECORD* r = make("2");
  ASSERT_NE(r, nullptr);
  r->CNII = 80.0f;
  r->EZG_SCSVerlustansatz = 0;
  r->VWERT = {0.0f, 100.0f};
  ASSERT_TRUE(step(1));
  EXPECT_FLOAT_EQ(r->VWERT[0], 100.0f);
  EXPECT_NEAR(r->HVAU[0], 0.5f, 1e-4f);
}

TEST_F(CatchmentStep, ForecastStormKeepsItsLastPartStep) {
  // 12 mm uniformly over 90 minutes in steps of an hour: two steps, the
  // second taking the last half hour; the storm's whole depth arrives.
  EZG_RECORD* r = make("1");
  ASSERT_NE(r, nullptr);
  r->PROGN = 12.0f;
  r->PROGDAUER = 90;
  double total = 0.0;
  for (int32_t k = 1; k <= 4; ++k) {
    run_context_fill().step_no = k;
    ASSERT_TRUE(step(1));
    total += r->HN[0];
    if (k > 2) {
      EXPECT_EQ(r->HN[0], 0.0f);
    }
  }
  EXPECT_NEAR(total, 12.0, 1e-4);
}

TEST_F(CatchmentStep, SnowReleaseSeriesReplacesTheSnowModel) {
  // Rain 2 mm; a series value of 0.001 is 0.001 1000 3600 / 10000 = 0.36 mm
  // released. Above the snowfall threshold the rain comes on top (W = 2.36,
  // melt beyond rain 0.36); below it W = 0.36 and 1.64 mm count as
  // accumulated. A missing value leaves the snow model: no cover, warm air,
  // W = P; cold air holds all 2 mm as snow.
  struct Case {
    const char* what;
    bool series;
    float value, air;
    bool sta;
    double melt, acc;
  };
  const std::vector<Case> cases = {
      {"series, warm", true, 0.001f, 10.0f, true, 0.36, 0.0},
      {"series, cold", true, 0.001f, -5.0f, true, 0.0, 1.64},
      {"missing value, warm", true, -9999.999f, 10.0f, false, 0.0, 0.0},
      {"no series, cold", false, 0.0f, -5.0f, false, 0.0, 2.0},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.series) {
      ASSERT_TRUE(ZRE_ALLOCATE(1));
      ZRE_DEFINITION d;
      d.number = 9;
      d.active = true;
      d.file_name = "snow.zre";
      ASSERT_TRUE(ZRE_CREATE(ZRE_NEWSLOT(), d));
      ZRE_GETRECORD(1)->VALUE = c.value;
    }
    EZG_RECORD* r = make("1");
    ASSERT_NE(r, nullptr);
    r->IZRESNOW = c.series ? 1 : 0;
    r->PROGN = 2.0f;
    r->PROGTEMP = c.air;
    // A new day that begins with snowfall is wet: the day's sum is not moved.
    run_context_fill().day_changed = true;
    r->SumHN = {0.0f, 4.0f};
    ASSERT_TRUE(step(1));
    EXPECT_EQ(r->STA, c.sta) << c.what;
    EXPECT_NEAR(balance(*r, "hNSnowAb"), c.melt, 1e-5) << c.what;
    EXPECT_NEAR(balance(*r, "hNSnowAkk"), c.acc, 1e-5) << c.what;
    EXPECT_NEAR(balance(*r, "hNBrutto"), 2.0, 1e-6) << c.what;
    EXPECT_EQ(r->VRG[0], 0.0f) << c.what;
    if (c.sta) {
      EXPECT_NEAR(SNOW_GET(r->SNOWID)->SNOWABG[0], 0.36f, 1e-5f) << c.what;
    }
  }
}

TEST_F(CatchmentStep, TabulatedStormFollowsItsTable) {
  // Type 7 of forecast 1: cumulative depth 10, 40, 80, 100 % at 25, 50, 75,
  // 100 % of the duration. N 40 mm over 60 min in steps of 15 min: the
  // steps take 10, 30, 40 and 20 % of 40 mm = 4, 12, 16, 8 mm.
  run_context_fill().dtsec = 900;
  run_context_fill().dtmin = 15;
  EZG_RECORD* r = make("1");
  ASSERT_NE(r, nullptr);
  auto nw = [](int dt, int value) {
    char b[64];
    std::snprintf(b, sizeof b, "   %4d %3d   %6.1f %6.2f", 1, 7, static_cast<double>(dt), static_cast<double>(value));
    return std::string(b);
  };
  char line[128];
  std::snprintf(line, sizeof line, "   %4d %-4s   %4d %6.2f %6d %6.2f %6.2f", 1, "E001", 7, 1.0, 1, 10.0, 0.0);
  const std::string text = "[NWERTE]\r\nN=1\r\n" + nw(25, 10) + "\r\n" + nw(50, 40) + "\r\n" + nw(75, 80) +
                           "\r\n" + nw(100, 100) + "\r\n[EZG]\r\nN=1\r\n" + line + "\r\n";
  std::string name;
  ASSERT_TRUE(storm_file_on(42, text, name));
  ASSERT_EQ(EZG_READPROG(forecast_read_args(42, name, 40.0f, 60, 7, 1, 20)), EZG_PROG_OK);
  ASSERT_EQ(r->PROGTYP, 7);
  const std::array<float, 5> expected = {4.0f, 12.0f, 16.0f, 8.0f, 0.0f};
  for (int32_t k = 1; k <= 5; ++k) {
    run_context_fill().step_no = k;
    ASSERT_TRUE(step(1));
    EXPECT_NEAR(r->HN[0], expected[static_cast<size_t>(k - 1)], 1e-4f) << k;
  }
  FILE_CLOSE(42);
}

TEST_F(CatchmentStep, WindHeightBelongsToEachCatchment) {
  // A Penman object; catchment 1 takes its air temperature from a series
  // whose station lies 500 m below it (wind height 2 + 5 = 7 m), catchment 2
  // from its annual mean, so its own height is 2 m.
  const std::string hyo = "[SETTINGS]\nVERSION=1.0\n[ETP]\n" + etp_line(ETP_PENMAN) + "\n";
  FILE_CLOSE(ETP_UNIT);
  open(ETP_UNIT, "Sys.HYO", hyo);
  bool error = false;
  ASSERT_TRUE(ETP_READ(ETP_UNIT, false, false, false, error));
  FILE_CLOSE(ETP_UNIT);
  etp_start();
  ASSERT_TRUE(ETP_STEP(6, 15, 167, 1, 12));
  ASSERT_NE(ETP_CALC(1, 3600, 10.0f, 7.0f), ETP_CALC(1, 3600, 10.0f, 2.0f));  // the height matters

  ASSERT_TRUE(ZRE_ALLOCATE(1));
  ZRE_DEFINITION d;
  d.number = 5;
  d.active = true;
  d.file_name = "temp.zre";
  ASSERT_TRUE(ZRE_CREATE(ZRE_NEWSLOT(), d));
  ZRE_GETRECORD(1)->VALUE = 10.0f;
  make("1", 2);
  for (int32_t i = 1; i <= 2; ++i) {
    EZG_RECORD* r = EZG_GET(i);
    ASSERT_NE(r, nullptr);
    r->ISPROG = false;
    r->IZREN = 0;
    r->ETPID = 1;
    r->TempM = 10.0f;
    r->JGGTEm = r->TGGTem = 0;
    r->HMEAN = 500.0f;
  }
  EZG_GET(1)->IZRET = 1;
  ZRE_GETRECORD(1)->ELEVATION = 0.0f;
  EZG_GET(2)->IZRET = 0;

  ASSERT_TRUE(step(2));
  const float alone = EZG_GET(2)->ETpot[0];
  ASSERT_TRUE(step(1));
  ASSERT_TRUE(step(2));
  EXPECT_EQ(EZG_GET(2)->ETpot[0], alone);
  EXPECT_GT(alone, 0.0f);
  // Catchment 2 at 2 m: the object's amount times the hour's share of day 227.
  EXPECT_FLOAT_EQ(alone, ETP_CALC(1, 3600, 10.0f, 2.0f) * ETP_HOURFACTOR(12, 227) / ETP_HOURFACTOR(9, 227));
}

// The state and outputs a pass leaves, in one list.
std::vector<double> pass_values(const EZG_RECORD& r, const ElementStepArgs& a, const ELEMENT_RECORD& e) {
  std::vector<double> v = {r.HN[0], r.NEF, r.SumHN[0], r.SumREG[0], r.ETpot[0], r.TEM, r.ETa[0], r.Inc[0],
                           r.Bof[0], r.Runoff[0], r.Inf[0], r.Int[0], r.Int2[0], r.Exx[0], r.UiS[0], r.r4Irr[0],
                           r.Del[0], r.VWERT[0], r.PSI, r.HVAU[0], r.QOB, r.QNO, r.QIN, r.QIT, r.QBA, r.QGW,
                           r.QUO, r.Q1ZU};
  v.insert(v.end(), r.VRG.begin(), r.VRG.end());
  for (size_t i = 0; i < 3; ++i) {
    v.push_back(r.SVAB[i][0]);
    v.push_back(r.SUNVAB[i][0]);
    v.push_back(r.QEZG[i][0]);
    v.push_back(r.BFLAYER[i]);
    v.push_back(a.outflows[i]);
  }
  for (size_t i = 0; i < 5; ++i) {
    for (size_t k = 0; k < 3; ++k) v.push_back(r.UFFLA[i][k][0]);
    v.push_back(r.UFVG[i][0][0]);
    for (const Float5Pair* s : {&r.UFINT, &r.UFINT2, &r.UFBAS, &r.UFBAS2}) v.push_back((*s)[i][0]);
  }
  for (const DoublePair& b : r.BALANCE) v.push_back(b[0]);
  for (const auto& c : e.RKOMPAB) v.insert(v.end(), c.begin(), c.end());
  return v;
}

TEST_F(CatchmentStep, ASecondPassGivesTheFirstPassValues) {
  struct Case {
    const char* what;
    const char* mode;
    float rain;
    bool new_day;
  };
  const std::vector<Case> cases = {
      // A dry first step of a day moves the day's sum into the daily sums.
      {"option 1, dry new day", "1", 0.0f, true},
      {"option 1, wet", "1", 20.0f, false},
      {"option 2, dry new day", "2", 0.0f, true},
      // No surface runoff before: the loss restarts; the kept loss is the
      // committed one.
      {"option 2, wet after no runoff", "2", 20.0f, false},
  };
  for (const Case& c : cases) {
    SetUp();
    EZG_RECORD* r = make(c.mode);
    ASSERT_NE(r, nullptr);
    run_context_fill().day_changed = c.new_day;
    r->PSI = 0.3f;
    r->EZG_SCSVerlustansatz = 1;
    r->HVAU = {0.0f, 5.0f};
    r->SumHN = {0.0f, 7.0f};
    r->VWERT = {0.0f, 30.0f};
    for (size_t i = 0; i < 21; ++i) r->VRG[i] = static_cast<float>(i + 1);
    r->QOB = 0.0f;
    r->PROGN = c.rain;
    r->PROGETP = 0.2f;
    r->UFFLA[0][1][1] = r->UFVG[0][0][1] = 1.0f;  // something in the cascades
    const std::array<float, 7> up = {0.0f, 0.0f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f};
    ASSERT_TRUE(step(1, up));
    const std::vector<double> first = pass_values(*r, args_, element_);
    if (c.new_day) {
      // VRG(1) = the committed day sum 7, the rest shifted by one day.
      EXPECT_EQ(r->VRG[0], 7.0f) << c.what;
      EXPECT_EQ(r->VRG[1], 1.0f) << c.what;
      EXPECT_EQ(r->VRG[20], 20.0f) << c.what;
      EXPECT_EQ(r->SumHN[0], 0.0f) << c.what;
    }
    if (c.rain > 0.0f) {
      EXPECT_GT(r->QOB, 0.0001f) << c.what;
    }
    repeat_pass();
    ASSERT_TRUE(step(1, up));
    EXPECT_EQ(pass_values(*r, args_, element_), first) << c.what;
  }
}

// --- Catchments with hydrotopes ---------------------------------------------------

class CatchmentStepHydrotopes : public HydrotopeCatchmentTest {
 protected:
  void SetUp() override {
    HydrotopeCatchmentTest::SetUp();
    RunContext& c = run_context_fill();
    hourly_june_step(c);
    c.step_no = 1;
    c.pass = 1;
  }
  // Catchment E001 with hydrotopes of 60 % (land use 1) and 40 % (land use
  // 2), started at 0.8 of field capacity, on design-storm input.
  EZG_RECORD* make(const std::string& mode, const std::string& withsoil) {
    two_hydrotopes("E001", 2);
    EzgText t;
    t.mode = mode;
    t.withsoil = withsoil;
    EXPECT_TRUE(read_one_catchment(t)) << error_text();
    EZG_RECORD* r = EZG_GET(1);
    if (r == nullptr) return nullptr;
    EflStartArgs s = hydrotope_start_args("E001", 0.8, false, r->UNVMULD);
    EXPECT_TRUE(EFL_START(s));
    r->NEFL = s.nhru;
    r->EFLFIRST = s.ifirst;
    design_storm_input(*r, 0.0f, 0.1f);
    return r;
  }
  bool step() { return step_catchment(1, components_, element_, args_); }
  std::array<float, 7> components_{};
  ElementStepArgs args_;
  ELEMENT_RECORD element_;
};

TEST_F(CatchmentStepHydrotopes, ASecondPassGivesTheFirstPassValues) {
  for (const char* mode : {"3", "2"}) {
    if (mode[0] == '2') {
      TearDown();
      SetUp();
    }
    EZG_RECORD* r = make(mode, "1");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->NEFL, 2) << mode;
    r->PROGN = 30.0f;
    components_ = {0.0f, 0.0f, 0.2f, 0.1f, 0.1f, 0.0f, 0.0f};
    ASSERT_TRUE(step()) << mode;
    const std::vector<double> first = pass_values(*r, args_, element_);
    EXPECT_GT(r->Runoff[0] + r->Int[0] + r->Exx[0], 0.0) << mode;  // the hydrotopes computed
    run_context_fill().pass = 2;
    run_context_fill().repeated = true;
    ASSERT_TRUE(step()) << mode;
    EXPECT_EQ(pass_values(*r, args_, element_), first) << mode;
  }
}

// Both halves of every pair a list names, one after the other.
struct PairHalves {
  std::vector<double>* v;
  template <typename T>
  void pair(const char*, const std::array<T, 2>& p, PairUse = {}) {
    v->push_back(static_cast<double>(p[0]));
    v->push_back(static_cast<double>(p[1]));
  }
  template <typename T, size_t N>
  void pairs(const char* name, const std::array<std::array<T, 2>, N>& p, PairUse = {}) {
    for (const auto& x : p) pair(name, x);
  }
  template <typename H>
  void hook(const H&) {}
};

// Both halves of every two-level value of the catchment's hydrotopes, in
// the order of their list.
std::vector<double> hydrotope_halves(const EZG_RECORD& r) {
  std::vector<double> v;
  PairHalves c{&v};
  for (int32_t s = r.EFLFIRST; s < r.EFLFIRST + r.NEFL; ++s)
    if (EFL_RECORD* h = EFL_GET(EFL_GET(s)->IEFLVAL)) EflStatePairs::fields(*h, c, r.HRUNETWORK);
  return v;
}

TEST_F(CatchmentStepHydrotopes, CommitRightAfterTheStepEqualsTheCommitAfterThePass) {
  // Three steps of 30, 0 and 10 mm, each ended by the catchment's commit:
  // once with the hydrotopes moved on at the end of the step only, once
  // with them moved on right after the catchment's step. Both give the
  // same values, bit for bit, and the second has moved them on before the
  // end of the step (the start half equal to the new one), which the end
  // of the step then leaves alone.
  std::vector<std::vector<double>> ends[2];
  for (int after_step = 0; after_step < 2; ++after_step) {
    TearDown();
    SetUp();
    run_context_fill().commit_after_step = after_step != 0;
    EZG_RECORD* r = make("3", "1");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->NEFL, 2);
    components_ = {0.0f, 0.0f, 0.2f, 0.1f, 0.1f, 0.0f, 0.0f};
    for (float rain : {30.0f, 0.0f, 10.0f}) {
      r->PROGN = rain;
      ASSERT_TRUE(step());
      const std::vector<double> v = hydrotope_halves(*r);
      bool moved = true;
      for (size_t k = 0; k < v.size(); k += 2) moved = moved && v[k] == v[k + 1];
      EXPECT_EQ(moved, after_step != 0) << rain;
      ASSERT_TRUE(EZG_STATE_WRITE(1, false, 0.0, 0.0));
      ends[after_step].push_back(hydrotope_halves(*r));
      ++run_context_fill().step_no;
    }
  }
  EXPECT_EQ(ends[1], ends[0]);
}

TEST_F(CatchmentStepHydrotopes, OptionTwoWithSoilRoutesTheRunoffOnce) {
  // Wet step, empty natural cascades: the first storage of natural cascade
  // k takes (1 - e_k) q with e_k = exp(-1 h / K_k); q must be the hydrotopes'
  // runoff Ens (= Runoff), not twice it.
  EZG_RECORD* r = make("2", "1");
  ASSERT_NE(r, nullptr);
  r->PROGN = 60.0f;
  ASSERT_TRUE(step());
  ASSERT_GT(r->Runoff[0], 0.0);
  EXPECT_NEAR(balance_of(*r, "RunoffNat"), r->Runoff[0], 1e-9);
  for (size_t k = 1; k < 3; ++k) {
    const double e = std::exp(-1.0 / static_cast<double>(r->CASC_K[EZG_CASC_NAT1 + k]));
    EXPECT_NEAR(r->UFFLA[0][k][0], (1.0 - e) * r->Runoff[0], 1e-4 * r->Runoff[0]) << k;
  }
}

TEST_F(CatchmentStepHydrotopes, SubsurfaceInflowsOfOptionThree) {
  // From empty cascades the first storage holds (1 - e) q, e = exp(-1 h / K):
  // K of the interflow 10 h and of the base flow 100 h as read, 0 for the
  // deep ones (e = 0, the storage takes q). Upstream depths over the
  // unsealed part: R = 6 60 Q / ((1 - VG) Aezg). Without the deep switches,
  // deep interflow and deep base flow take R(4) and R(6); with interconnected
  // soils the receiving hydrotopes took R(3..5) and the cascades do not.
  for (bool si : {false, true}) {
    if (si) {
      TearDown();
      SetUp();
    }
    EZG_RECORD* r = make("3", "1");
    ASSERT_NE(r, nullptr);
    run_context_fill().soil_interconnected = si;
    r->PROGN = 30.0f;
    components_ = {0.0f, 0.0f, 0.2f, 0.1f, 0.1f, 0.05f, 0.0f};
    ASSERT_TRUE(step()) << si;
    const double unsealed = (1.0 - static_cast<double>(r->VG)) * static_cast<double>(r->Aezg);
    auto depth = [&](size_t z) { return 360.0 * components_[z] / unsealed; };
    const double qint = r->Int[0] + (si ? 0.0 : depth(2));
    const double qint2 = si ? r->Int2[0] : depth(3);
    const double qbas = r->Exx[0] + (si ? 0.0 : depth(4));
    const double qbas2 = si ? 0.0 : depth(5);
    ASSERT_EQ(r->kINT2, 0.0f);
    ASSERT_EQ(r->kBAS2, 0.0f);
    EXPECT_NEAR(r->UFINT[0][0], (1.0 - std::exp(-1.0 / r->kINT)) * qint, 1e-5) << si;
    EXPECT_NEAR(r->UFINT2[0][0], std::max(qint2, 1e-15), 1e-5) << si;
    EXPECT_NEAR(r->UFBAS[0][0], (1.0 - std::exp(-1.0 / r->kBAS)) * qbas, 1e-6) << si;
    EXPECT_NEAR(r->UFBAS2[0][0], std::max(qbas2, 1e-15), 1e-6) << si;
  }
}

// The layer statistics of the hydrotopes go to the soil output and to the
// uptake of interconnected soils: a run without soil output whose soils are
// not interconnected forms none (the catchment's stay 0); every other value
// of the step is the same.
TEST_F(CatchmentStepHydrotopes, LayerStatisticsOnlyWhereTheyAreRead) {
  struct Case {
    int32_t level;
    bool interconnected;
    bool formed;
  };
  std::vector<double> with_output;
  for (const Case c : {Case{1, false, true}, Case{0, false, false}, Case{0, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.interconnected);
    TearDown();
    SetUp();
    EZG_RECORD* r = make("3", "1");
    ASSERT_NE(r, nullptr);
    RunContext& ctx = run_context_fill();
    ctx.soil_output_level = c.level;
    ctx.soil_interconnected = c.interconnected;
    r->PROGN = 30.0f;
    ASSERT_TRUE(step());
    for (const std::array<double, 3>* q : {&r->BFLAYER, &r->BFLAYERMM, &r->BFLAYERPROZ})
      for (double v : *q) {
        if (c.formed)
          EXPECT_GT(v, 0.0);
        else
          EXPECT_EQ(v, 0.0);
      }
    if (c.interconnected) continue;
    std::array<double, 3> bf = r->BFLAYER;
    r->BFLAYER = {};
    const std::vector<double> v = pass_values(*r, args_, element_);
    r->BFLAYER = bf;
    if (with_output.empty())
      with_output = v;
    else
      EXPECT_EQ(v, with_output);
  }
}

TEST_F(CatchmentStepHydrotopes, SubsurfaceCascadesFeedTheOutlets) {
  // Option 3: interflow and base flow leave through their cascades; outlet 1
  // carries the sum of components 1 to 6 and component 7 is the base flow.
  EZG_RECORD* r = make("3", "1");
  ASSERT_NE(r, nullptr);
  r->PROGN = 30.0f;
  ASSERT_TRUE(step());
  const float sum = r->QUO + r->QNO + r->QIN + r->QIT + r->QBA + r->QGW;
  EXPECT_FLOAT_EQ(args_.outflows[0], sum);
  EXPECT_EQ(element_.RKOMPAB[6][0], r->QBA);
  EXPECT_EQ(element_.RKOMPAB[2][0], r->QIN);
  EXPECT_GT(r->QIN, 0.0f);
}

}  // namespace
}  // namespace qx::test
