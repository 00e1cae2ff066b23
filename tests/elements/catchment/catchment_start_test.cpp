// Start conditions of the catchments: emptied and preset states, the
// depressions and loss stores from the start fraction, the hydrotopes'
// start and layer values, the subsurface cascade presets, the run values of
// the module and runs that start alike.
#include "elements/catchment/catchment_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "elements/catchment/catchment_fixture.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "model/system_series.h"

namespace qx::test {
namespace {

// Start values compared between two runs.
struct Snapshot {
  std::vector<double> values;
  std::vector<int32_t> ints;
  bool operator==(const Snapshot&) const = default;
};

template <size_t N>
void add(std::vector<double>& v, const std::array<FloatPair, N>& a) {
  for (const FloatPair& p : a) v.insert(v.end(), {p[0], p[1]});
}

Snapshot snapshot(const EZG_RECORD& e) {
  Snapshot s;
  std::vector<double>& v = s.values;
  for (const FloatPair* p : {&e.HN, &e.SumHN, &e.SumREG, &e.ETpot, &e.Del, &e.Sbas, &e.Sbas2, &e.Sint, &e.Sint2,
                             &e.VWERT, &e.HVAU, &e.r4Irr})
    v.insert(v.end(), {(*p)[0], (*p)[1]});
  for (const DoublePair* p : {&e.ETa, &e.Inc, &e.Bof, &e.Runoff, &e.Inf, &e.Int, &e.Int2, &e.Exx, &e.UiS})
    v.insert(v.end(), {(*p)[0], (*p)[1]});
  for (const DoublePair& b : e.BALANCE) v.insert(v.end(), {b[0], b[1]});
  add(v, e.QEZG);
  add(v, e.SVAB);
  add(v, e.SUNVAB);
  for (const Float53Pair* c : {&e.UFFLA, &e.UFVG})
    for (const Float3Pair& x : *c) add(v, x);
  for (const Float5Pair* c : {&e.UFINT, &e.UFINT2, &e.UFBAS, &e.UFBAS2, &e.UFZUURB, &e.UFZUNAT, &e.UFZUINT,
                              &e.UFZUINT2, &e.UFZUBAS, &e.UFZUBAS2})
    add(v, *c);
  for (const std::array<double, 3>* a : {&e.BFLAYER, &e.BFLAYERMM, &e.BFLAYERPROZ, &e.BFLAYERX, &e.EZGWP, &e.EZGFK,
                                         &e.EZGGPV, &e.EZGKF})
    v.insert(v.end(), a->begin(), a->end());
  for (const std::array<float, 8>* a : {&e.CASC_K, &e.CASC_E, &e.CASC_C}) v.insert(v.end(), a->begin(), a->end());
  v.insert(v.end(), e.VRG.begin(), e.VRG.end());
  v.insert(v.end(), e.VRGOLD.begin(), e.VRGOLD.end());
  v.insert(v.end(), {e.Q1ZU, e.QOB, e.QNO, e.QUO, e.STARTLOSSF, catchment_state().PsiEndScs,
                     hydrotope_state().cal.EFL_AEMINPROZ});
  s.ints = {e.IZREN, e.IZREETP, e.IZRET, e.IZRESNOW, e.NEFL, e.EFLFIRST, e.EZG_SCSVerlustansatz, e.INFLOWIRRIG};
  return s;
}

// What a run leaves in a record: every state something else than its start.
void run_over(EZG_RECORD& e) {
  for (FloatPair* p : {&e.HN, &e.SumHN, &e.SumREG, &e.ETpot, &e.Del, &e.Sbas, &e.Sbas2, &e.Sint, &e.Sint2,
                       &e.VWERT, &e.HVAU, &e.r4Irr})
    *p = {3.5f, 4.5f};
  for (DoublePair* p : {&e.ETa, &e.Inc, &e.Bof, &e.Runoff, &e.Inf, &e.Int, &e.Int2, &e.Exx, &e.UiS}) *p = {1.5, 2.5};
  for (DoublePair& b : e.BALANCE) b = {7.0, 8.0};
  for (FloatPair& p : e.QEZG) p = {9.0f, 9.5f};
  for (Float3Pair* c : {&e.SVAB, &e.SUNVAB})
    for (FloatPair& p : *c) p = {0.25f, 0.75f};
  for (Float53Pair* c : {&e.UFFLA, &e.UFVG})
    for (Float3Pair& x : *c)
      for (FloatPair& p : x) p = {2.0f, 3.0f};
  for (Float5Pair* c : {&e.UFINT, &e.UFINT2, &e.UFZUURB, &e.UFZUNAT, &e.UFZUINT, &e.UFZUINT2})
    for (FloatPair& p : *c) p = {5.0f, 6.0f};
  for (std::array<double, 3>* a : {&e.BFLAYER, &e.BFLAYERMM, &e.BFLAYERPROZ, &e.BFLAYERX, &e.EZGWP, &e.EZGFK,
                                   &e.EZGGPV, &e.EZGKF})
    a->fill(11.0);
  e.VRG.fill(1.0f);
  e.VRGOLD.fill(2.0f);
  e.Q1ZU = e.QOB = e.QNO = e.QUO = 1.25f;
  e.IZREN = e.IZREETP = e.IZRET = e.IZRESNOW = 7;
  e.CASC_E.fill(0.5f);
  e.CASC_DTSEC = 3600;
  catchment_state().PsiEndScs = 0.123f;
  hydrotope_state().cal.EFL_AEMINPROZ = 0.456f;
}

// Catchments with hydrotopes read from their files, or made by hand.
class CatchmentStart : public HydrotopeCatchmentTest {
 protected:
  void SetUp() override {
    HydrotopeCatchmentTest::SetUp();
    RunContext& rc = run_context_fill();
    rc.dtsec = 3600;
    rc.dtmin = 60;
    rc.urban_loss = 4.0f;
    CatchmentOptions& o = catchment_options();
    o.start_loss = 1.0f;
    o.soil_moisture = 1.0;
    o.scs_loss_option = 1;
    o.psi_end_scs = 0.9f;
    o.efl_threshold = 0.05f;
    rc.start_hydro_day = 1;
  }
  // n catchments "A001" ... made by hand with option `mode`, 100 ha, 20 %
  // sealed; the hydrotope arrays of n catchments exist.
  void by_hand(int32_t n, int32_t mode) {
    ASSERT_TRUE(EFL_ALLOCATE(0, n, 43));
    ASSERT_TRUE(EZG_ALLOCATE(n, dir_.file("Sys.KAL")));
    for (int32_t i = 1; i <= n; ++i) {
      EzgDeriveInput in;
      in.LOSSOPTION = mode;
      in.Aezg = 100.0f;
      in.VG = 0.2f;
      in.CNII = 80.0f;
      in.UrbanLoss = 4.0f;
      in.Muld = 3.0f;
      ASSERT_TRUE(EZG_DERIVE(EZG_FIND(), "A00" + std::to_string(i), EZG_KSYS, in));
    }
  }
  // Catchment E001 of option 3 read with two hydrotopes of soil profile 1
  // (layers of WP 40, FK 110, GPV 420, kf 12), 60 % and 40 % of the area.
  void with_hydrotopes(const std::string& mode = "3", const std::string& withsoil = "0") {
    two_hydrotopes("E001", 2);
    EzgText t;
    t.mode = mode;
    t.withsoil = withsoil;
    t.bfanf = "0";
    t.qbasis = "0.5";
    t.kint = "10";
    t.kbas = "100";
    ASSERT_TRUE(read_one_catchment(t)) << error_text();
  }
  bool start(int32_t idx = 1) { return EZG_START(idx, ElementStartArgs{}); }
  EZG_RECORD& rec(int32_t idx = 1) { return *EZG_GET(idx); }
};

TEST_F(CatchmentStart, DepressionsAndLossStoreFromTheStartFraction) {
  const struct {
    float f;
    std::array<float, 3> sealed, unsealed;
    float hvau;  // option 1: UrbanLoss 4 mm times f
  } cases[] = {
      {1.0f, {0, 0, 0}, {0, 0, 0}, 4.0f},  // StartLoss 100 %: empty depressions
      // f = 0: sealed at capacity + 0.5 mm, unsealed at capacity.
      {0.0f, {5.5f, 3.5f, 1.5f}, {6, 3, 0}, 0.0f},
      {0.25f, {4.125f, 2.625f, 1.125f}, {4.5f, 2.25f, 0}, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    SetUp();
    by_hand(1, 1);
    EZG_RECORD& e = rec();
    e.VMULD = {5, 3, 1};
    e.UNVMULD = {6, 3, 0};
    catchment_options().start_loss = c.f;
    ASSERT_TRUE(start());
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(e.SVAB[i][0], c.sealed[i]);
      EXPECT_FLOAT_EQ(e.SVAB[i][1], c.sealed[i]);
      EXPECT_FLOAT_EQ(e.SUNVAB[i][0], c.unsealed[i]);
      EXPECT_FLOAT_EQ(e.SUNVAB[i][1], c.unsealed[i]);
    }
    EXPECT_FLOAT_EQ(e.HVAU[0], c.hvau);
    EXPECT_FLOAT_EQ(e.HVAU[1], c.hvau);
    EXPECT_FLOAT_EQ(e.STARTLOSSF, c.f);
    TearDown();
  }
}

TEST_F(CatchmentStart, StatesStartEmptyAndTheRunValuesAreSet) {
  by_hand(1, 1);
  // Series 11 and 12 exist; 99 does not.
  ASSERT_TRUE(ZRE_ALLOCATE(2));
  for (int32_t number : {11, 12}) {
    ZRE_DEFINITION z;
    z.number = number;
    const int32_t slot = ZRE_NEWSLOT();
    z.unit = ZRE_UNIT_BASE + slot;
    ASSERT_TRUE(ZRE_CREATE(slot, z));
  }
  EZG_RECORD& e = rec();
  e.ZreIDN = 12;
  e.ZreIDEtp = 11;
  e.ZreIDT = 99;
  e.ZreIDSnow = 0;
  e.VorregenAnf = 42.0f;
  e.QBasis = 2.0f;
  e.kINT = e.kBAS = 10.0f;
  run_over(e);
  ASSERT_TRUE(start());
  EXPECT_EQ(e.IZREN, 2);
  EXPECT_EQ(e.IZREETP, 1);
  EXPECT_EQ(e.IZRET, 0);
  EXPECT_EQ(e.IZRESNOW, 0);
  EXPECT_FLOAT_EQ(catchment_state().PsiEndScs, 0.9f);
  EXPECT_FLOAT_EQ(hydrotope_state().cal.EFL_AEMINPROZ, 0.05f);
  for (size_t d = 0; d < 21; ++d) {
    EXPECT_FLOAT_EQ(e.VRG[d], 2.0f);  // 42 mm over 21 days
    EXPECT_FLOAT_EQ(e.VRGOLD[d], 2.0f);
  }
  // Option 1 has no subsurface cascades: every state but the depressions,
  // the loss store and the antecedent days is 0.
  EZG_RECORD states = e;  // without the cascade constants of the run
  states.CASC_K = states.CASC_E = states.CASC_C = {};
  const Snapshot s = snapshot(states);
  size_t nonzero = 0;
  for (size_t i = 0; i < s.values.size(); ++i) nonzero += s.values[i] != 0.0 ? 1 : 0;
  // HVAU (2), VRG (21), VRGOLD (21), STARTLOSSF, PsiEndScs, EFL_AEMINPROZ.
  EXPECT_EQ(nonzero, 2u + 21u + 21u + 3u);
}

TEST_F(CatchmentStart, CurveNumberLossAtTheStart) {
  // VorregenAnf 21 mm: 1 mm on each of the 21 days. On hydrological day 1
  // k = 0.85 + 0.05 sin(2 * 3.14159 * 1.75 / 365) and VWERT = sum of k^i,
  // i = 1..21, = k (1 - k^21) / (1 - k).
  const double k = 0.85 + 0.05 * std::sin(2.0 * 3.14159 * 1.75 / 365.0);
  const double vwert21 = k * (1.0 - std::pow(k, 21)) / (1.0 - k);
  const struct {
    int32_t scsraw, omega, scs;
    float vorregen;
    double vwert;
    bool no_decay;  // the derivation left no initial loss and no decay constant
  } cases[] = {
      {0, 0, 0, 0.0f, 0.0, false},  // VorregenAnf 0: VWERT 0 and HVAU = HVA0U
      {0, 1, 1, 0.0f, 0.0, false},
      {-1, 0, 1, 0.0f, 0.0, false},  // the catchment's own switch "J"
      {0, 0, 0, 21.0f, vwert21, false},
      // HVA0U 0 and CVW 0: HVAU 0, not 0 * exp(-0/0).
      {0, 0, 0, 0.0f, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scsraw * 10 + c.omega);
    SetUp();
    by_hand(1, 2);
    EZG_RECORD& e = rec();
    if (c.no_decay) e.HVA0U = e.CVW = 0.0f;
    e.SCSRAW = c.scsraw;
    e.VorregenAnf = c.vorregen;
    catchment_options().scs_loss_option = c.omega;
    ASSERT_TRUE(start());
    EXPECT_EQ(e.EZG_SCSVerlustansatz, c.scs);
    EXPECT_NEAR(e.VWERT[0], c.vwert, 1e-4);
    EXPECT_EQ(e.VWERT[1], e.VWERT[0]);
    if (c.no_decay) {
      EXPECT_EQ(e.HVAU[0], 0.0f);
    } else {
      // CN 80: S = (1000 / (80 / 1.2668) - 10) * 25.4 = 148.2 mm, Ia = 7.41 mm.
      EXPECT_NEAR(e.HVA0U, 7.41f, 0.01f);
      EXPECT_NEAR(e.HVAU[0], e.HVA0U * std::exp(-c.vwert / e.CVW), 1e-4);
    }
    EXPECT_EQ(e.HVAU[1], e.HVAU[0]);
    TearDown();
  }
}

TEST_F(CatchmentStart, SubsurfaceCascadesPresetToTheBaseFlow) {
  // Step 1 h, 100 ha, QBasis 0.5 m3/s: d = 0.5 * 1000 * 3600 / 1e6 = 1.8 mm.
  // kINT 10 h: c = 10 (1 - e^-0.1) = 0.9516258, Sint = d / c = 1.8914820.
  // kBAS 100 h: c = 100 (1 - e^-0.01) = 0.9950166, Sbas = 1.8090150, times
  // the calibration's SBas 2 = 3.6180300. kINT2 and kBAS2 of 0 give 0.
  const double sint = 1.8 / (10.0 * (1.0 - std::exp(-0.1)));
  const double sbas = 2.0 * 1.8 / (100.0 * (1.0 - std::exp(-0.01)));
  const struct {
    const char* what;
    float qbasis;
    bool qbasset;
    double sint, sbas;
  } cases[] = {
      {"base flow", 0.5f, false, sint, sbas},
      {"no base flow", 0.0f, false, 0.0, 0.0},
      // An update set the base-flow storages before the start: kept.
      {"updated base flow", 0.5f, true, sint, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    dir_.write("Sys.KAL", "[EZGKALIB]\nSBas=2\n");
    by_hand(1, 3);
    EZG_RECORD& e = rec();
    e.QBasis = c.qbasis;
    e.kINT = 10.0f;
    e.kBAS = 100.0f;
    e.kINT2 = e.kBAS2 = 0.0f;
    e.QBASSET = c.qbasset;
    for (FloatPair& p : e.UFBAS) p = {7.0f, 7.5f};
    for (FloatPair& p : e.UFZUBAS) p = {6.0f, 6.5f};
    ASSERT_TRUE(start());
    // The run's cascade constants: interflow e = exp(-1 h / 10 h).
    EXPECT_EQ(e.CASC_DTSEC, 3600);
    EXPECT_NEAR(e.CASC_E[EZG_CASC_INT], std::exp(-0.1), 1e-6);
    EXPECT_NEAR(e.Sint[0], c.sint, 1e-5);
    EXPECT_NEAR(e.Sint[1], c.sint, 1e-5);
    EXPECT_NEAR(e.Sbas[1], c.sbas, 1e-5);
    for (size_t k = 0; k < 5; ++k) {
      for (const Float5Pair* s : {&e.UFINT, &e.UFZUURB, &e.UFZUNAT, &e.UFZUINT}) {
        EXPECT_NEAR((*s)[k][0], c.sint / 5.0, 1e-6);
        EXPECT_NEAR((*s)[k][1], c.sint / 5.0, 1e-6);
      }
      for (const Float5Pair* s : {&e.UFINT2, &e.UFZUINT2, &e.UFBAS2, &e.UFZUBAS2}) {
        EXPECT_EQ((*s)[k][0], 0.0f);
        EXPECT_EQ((*s)[k][1], 0.0f);
      }
      if (c.qbasset) {
        EXPECT_EQ(e.UFBAS[k], (FloatPair{7.0f, 7.5f}));
        EXPECT_EQ(e.UFZUBAS[k], (FloatPair{6.0f, 6.5f}));
      } else {
        EXPECT_NEAR(e.UFBAS[k][0], c.sbas / 5.0, 1e-6);
        EXPECT_NEAR(e.UFZUBAS[k][1], c.sbas / 5.0, 1e-6);
      }
    }
    TearDown();
  }
}

TEST_F(CatchmentStart, OptionOneKeepsAnUpdatedBaseFlowAndPresetsNothing) {
  by_hand(1, 1);
  EZG_RECORD& e = rec();
  e.QBasis = 0.5f;
  e.kINT = e.kBAS = 10.0f;
  e.QBASSET = true;
  for (FloatPair& p : e.UFBAS) p = {7.0f, 7.5f};
  ASSERT_TRUE(start());
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(e.UFBAS[k], (FloatPair{7.0f, 7.5f}));
    EXPECT_EQ(e.UFINT[k], (FloatPair{0.0f, 0.0f}));
  }
  EXPECT_EQ(e.Sint, (FloatPair{0.0f, 0.0f}));
}

TEST_F(CatchmentStart, RatiosHandedToTheHydrotopes) {
  // KSP 1, 2, 4 h: m = (2 + 4) / 2 = 3 h.
  const struct {
    float gwshare, betabasis, deep;
  } cases[] = {{1.0f, 0.5f, 0.5f}, {3.0f, 0.5f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gwshare);
    SetUp();
    by_hand(2, 3);
    catchment_state().cal.GWShare = c.gwshare;
    catchment_state().cal.RetKonFakInt = 2.0f;
    EZG_RECORD& e = rec(2);
    e.KSP = {1, 2, 4};
    e.kINT = 6.0f;
    e.kINT2 = 3.0f;
    e.kBAS = 30.0f;
    e.kBAS2 = 60.0f;
    e.BetaBasis = c.betabasis;
    EZG_STARTRATIOS(e);
    const HydrotopeState& h = hydrotope_state();
    EXPECT_FLOAT_EQ(h.EFL_EZG_AE_HA[1], 100.0f);
    EXPECT_FLOAT_EQ(h.EFL_NAT_RATIO[1], 3.0f);
    EXPECT_FLOAT_EQ(h.EFL_INT1_RATIO[1], 4.0f);  // 6 * 2 / 3
    EXPECT_FLOAT_EQ(h.EFL_INT2_RATIO[1], 1.0f);
    EXPECT_FLOAT_EQ(h.EFL_BAS1_RATIO[1], 10.0f);
    EXPECT_FLOAT_EQ(h.EFL_BAS2_RATIO[1], 20.0f);
    // Above 1 the share would leave a negative part to the base flow.
    EXPECT_FLOAT_EQ(h.EFL_BAS2_FRACTION[1], c.deep);
    EXPECT_EQ(h.EFL_NAT_RATIO[0], 0.0f);
    TearDown();
  }
}

TEST_F(CatchmentStart, NoCatchmentAndIncompleteContainer) {
  by_hand(2, 1);
  EXPECT_TRUE(start(0));  // a kind that shares the operations
  EXPECT_TRUE(start(3));
  EXPECT_TRUE(start(1));
  // A third catchment allocated but never read: no catchment starts.
  SetUp();
  ASSERT_TRUE(EZG_ALLOCATE(3, dir_.file("Sys.KAL")));
  for (int i = 0; i < 2; ++i) {
    EzgDeriveInput in;
    in.LOSSOPTION = 1;
    in.Aezg = 10.0f;
    ASSERT_TRUE(EZG_DERIVE(EZG_FIND(), "B00" + std::to_string(i), EZG_KSYS, in));
  }
  EXPECT_FALSE(start(1));
  EXPECT_FALSE(start(3));
  EXPECT_TRUE(start(0));
}

TEST_F(CatchmentStart, HydrotopesStartWithTheirLayerValues) {
  with_hydrotopes();
  EZG_RECORD& e = rec();
  ASSERT_TRUE(start());
  // Both hydrotopes have soil profile 1: every layer WP 40, FK 110, GPV 420,
  // kf 12; the start moisture is SoilMoisture 1.0 of FK = 110 mm/m.
  EXPECT_EQ(e.NEFL, 2);
  EXPECT_GT(e.EFLFIRST, 0);
  EXPECT_EQ(e.Bof[0], 1.0);  // the fraction of field capacity used
  EXPECT_EQ(e.Bof[1], 1.0);
  for (size_t l = 0; l < 3; ++l) {
    SCOPED_TRACE(l);
    EXPECT_NEAR(e.EZGWP[l], 40.0, 1e-4);
    EXPECT_NEAR(e.EZGFK[l], 110.0, 1e-4);
    EXPECT_NEAR(e.EZGGPV[l], 420.0, 1e-4);
    EXPECT_NEAR(e.EZGKF[l], 12.0, 1e-4);
    EXPECT_NEAR(e.BFLAYER[l], 110.0, 1e-4);
  }
  // The water of each computation layer: 110 mm/m times its thickness.
  const EFL_RECORD& h = *EFL_GET(e.EFLFIRST);
  for (size_t l = 0; l < 3; ++l) EXPECT_NEAR(e.BFLAYERMM[l], 110.0 * h.DICKE[l], 1e-4);
}

TEST_F(CatchmentStart, ASecondRunStartsAsTheFirst) {
  const struct {
    const char* mode;
    const char* withsoil;
  } cases[] = {{"1", "0"}, {"2", "0"}, {"2", "1"}, {"3", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + c.withsoil);
    SetUp();
    with_hydrotopes(c.mode, c.withsoil);
    EZG_RECORD& e = rec();
    e.VorregenAnf = 21.0f;
    ASSERT_TRUE(start());
    const Snapshot first = snapshot(e);
    run_over(e);
    ASSERT_TRUE(start());
    EXPECT_TRUE(snapshot(e) == first);
    if (c.withsoil[0] == '1' || c.mode[0] == '3') {
      EXPECT_EQ(e.NEFL, 2);
      EXPECT_NEAR(e.EZGWP[0], 40.0, 1e-4);  // not doubled
    }
    TearDown();
  }
}

}  // namespace
}  // namespace qx::test
