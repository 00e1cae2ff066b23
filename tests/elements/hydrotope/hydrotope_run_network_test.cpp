// The hydrotope flow network in a run: gathering of the upstream inflow,
// the surface storage of a hydrotope and its split, and the step of a
// catchment whose hydrotopes form a chain.
#include <gtest/gtest.h>

#include <cstring>

#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

class HydrotopeNetwork : public HydrotopeTest {
 protected:
  // Chain A (number 1, 1 %, ground 10 m) -> B (2, 1 %, 8 m) -> C (3, 98 %,
  // 5 m) in a catchment of 100 ha, listed downstream-first: slots C, B, A.
  void chain() {
    hydrotope_run_reset();
    HruText c, b, a;
    c.key = "A001";
    c.share = "98.0";
    c.z = "5.0";
    c.id = 3;
    b.share = "1.0";
    b.z = "8.0";
    b.id = 2;
    b.down = 3;
    b.outlet = 0;
    a.share = "1.0";
    a.z = "10.0";
    a.id = 1;
    a.down = 2;
    a.outlet = 0;
    a.qext = 1;
    load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(c), hru_line(b), hru_line(a)}));
    ASSERT_TRUE(aggregate("A001")) << error_text();
    ASSERT_TRUE(network_);
    EFL_RATIOS(1, 100.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f);
    run_context_fill().dtsec = 3600;
    EflStartArgs s = hydrotope_start_args("A001", 0.9, true, {1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(EFL_START(s));
    ASSERT_EQ(s.nhru, 3);
    first_ = s.ifirst;
    C = first_;
    B = first_ + 1;
    A = first_ + 2;
  }
  EflStepArgs step(double rain) const {
    EflStepArgs a = june_step_args("A001", first_, 3, 3600, "20200615 12:00:00");
    a.network = true;
    a.smuld = {1.0f, 2.0f, 3.0f};
    a.pbrutto = rain;
    a.pnet = static_cast<float>(rain);
    a.epot = 0.3f;
    a.qzuexternal[0] = 0.2f;
    return a;
  }
  void commit() { ASSERT_TRUE(EFL_STATE_WRITE(1, "A001", true, false, first_, 3)); }
  EFL_RECORD& rec(int32_t i) { return *EFL_GET(i); }
  int32_t first_ = 0, A = 0, B = 0, C = 0;
};

// Everything a step writes into a record of the network, as doubles.
std::vector<double> values(const EFL_RECORD& h) {
  std::vector<double> v = {h.RUNOFF, h.EXCESS, h.INFIL, h.DINT1, h.DINT2, h.DBAS1,
                           h.DBAS2, h.BFSUM, h.QSURFIN, h.QINT1, h.QINT2, h.QBAS1,
                           h.QBAS2, h.TCONC, h.WL_M[0], h.ETACT, h.INTC[0], h.SUMMEUIS[0],
                           h.SUMMEUPSTREAM[0], h.CSPTR->STORAGE[0], h.CSPTR->QOUT, h.CSPTR->QINF,
                           h.CSPTR->QEVAP};
  for (float q : h.SURFACEFLOW) v.push_back(q);
  for (const auto& b : h.BF) v.push_back(b[0]);
  for (const auto* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2}) v.push_back((*uf)[0][0]);
  return v;
}

TEST_F(HydrotopeNetwork, SurfaceStorageOfOneHydrotopeAndItsSplit) {
  chain();
  EFL_RECORD& a = rec(A);
  // A drains to C and branches to B; levels at the end of the last step:
  // A 10.5, C 5.0, B 9.5.
  a.IDOWN = C;
  a.NBRANCH = 1;
  a.BRANCHID[0] = B;
  a.WL_M = {99.0f, 10.5f};  // the own level is the one of the last step
  rec(C).WL_M = {0.0f, 5.0f};
  rec(B).WL_M = {0.0f, 9.5f};
  hydrotope_state().EFL_NAT_RATIO[0] = 0.0f;  // no concentration storage: QLIN = QIN
  // A rating table of one segment: volume 0 … 10000 m3, relative discharge
  // 0 … 1, depth 0 … 1 m, water surface 500 m2 throughout.
  EFL_CSTABLE& t = *a.CSPTR;
  t.NROW = 2;
  t.S = {0, 10000, 0, 10000, 0, 10000};
  t.Y = {0, 1, 0, 1, 500, 500};
  t.M = {0, 1e-4, 0, 1e-4, 0, 0};
  t.H = {0.0f, 1.0f};
  t.QMAX = 2.0f;
  t.STORAGE = {0.0, 1000.0};
  EFL_SURFACEFLOW(a, "A001", "20200615 12:00:00", 25.0f, 3.6f, 0.5f);
  // L = sqrt(1 ha) * 1.4142135 = 141.42135 m; I = (10.5 - 5) / L = 0.0388909.
  // Kerby: ((1/25) 2 (L/0.3048) / (sqrt(I) 3))^0.47 / 60 = 0.116599 h.
  EXPECT_NEAR(a.TCONC, 0.116599, 1e-5);
  // Evaporation 500 m2 * 3.6 mm / 1000 / 3600 s = 0.0005 m3/s; start volume
  // 1000 - 1.8 = 998.2 m3. Outflow 2 sqrt(I) S / 10000 = a S with
  // a = 3.94415e-5 /s; inflow 0.5: S_end = S_eq + (998.2 - S_eq) e^(-a 3600),
  // S_eq = 0.5 / a, = 2544.12 m3; mean outflow (998.2 + 1800 - 2544.12) / 3600.
  EXPECT_NEAR(t.QEVAP, 0.0005, 1e-9);
  EXPECT_NEAR(t.STORAGE[0], 2544.1176, 0.01);
  EXPECT_NEAR(t.QOUT, 0.0705785, 2e-6);
  EXPECT_EQ(t.QINF, 0.0f);  // no channel losses
  EXPECT_NEAR(a.WL_M[0], 10.254412, 1e-5);
  // Shares by the level differences 5.5 and 1.0 of 6.5.
  EXPECT_NEAR(a.SURFACEFLOW[0], 0.0705785 * 5.5 / 6.5, 2e-6);
  EXPECT_NEAR(a.SURFACEFLOW[1], 0.0705785 * 1.0 / 6.5, 1e-6);

  // Targets not below the own level share equally; a level difference below
  // the minimum slope gives the minimum slope; the level floor holds the
  // level at the downstream target's.
  rec(C).WL_M[1] = 11.0f;
  rec(B).WL_M[1] = 12.0f;
  t.STORAGE = {0.0, 0.0};
  EFL_SURFACEFLOW(a, "A001", "", 25.0f, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(a.SURFACEFLOW[0], a.SURFACEFLOW[1]);
  EXPECT_NEAR(a.SURFACEFLOW[0] + a.SURFACEFLOW[1], t.QOUT, 1e-7);
  // sqrt(1e-5): ((1/25) 2 (L/0.3048) / (sqrt(1e-5) 3))^0.47 / 60 = 0.813409 h.
  EXPECT_NEAR(a.TCONC, 0.813409, 2e-5);
  EXPECT_EQ(a.WL_M[0], 11.0f);
}

TEST_F(HydrotopeNetwork, UpstreamInflowOfAHydrotope) {
  chain();
  // C (98 ha) takes B (1 ha) as upstream: B's storages in mm become depths
  // on C times 1/98. A names C as well but drains elsewhere: skipped.
  EFL_RECORD& b = rec(B);
  EFL_RECORD& c = rec(C);
  b.SURFACEFLOW = {0.3f, 0.05f, 0.07f};
  b.QINT1 = 2.0f;
  b.QINT2 = 1.0f;
  b.QBAS1 = 0.5f;
  b.QBAS2 = 0.25f;
  c.NUPSTREAM = 2;
  c.UPSTREAMHRU = {B, A};
  struct Case {
    const char* name;
    std::array<int32_t, 8> upbranch;
    int32_t nbranch_b;
    bool losses;
    float qsurf;
    double dint1;
  };
  const Case cases[] = {
      // No branches: the downstream share only.
      {"plain", {}, 0, false, 0.3f, 2.0 / 98.0},
      // B branches to C with both of its slots: entered twice, counted once,
      // both shares; the list ends at the first entry below 1.
      {"branches", {B, B, 0, A}, 2, false, 0.3f + 0.05f + 0.07f, 2.0 / 98.0},
      // Channel losses: C's own QINF 0.098 m3/s over 3600 s on 98 ha
      // = 0.098 * 3600 / 980 = 0.36 mm more interflow 1.
      {"losses", {}, 0, true, 0.3f, 2.0 / 98.0 + 0.36},
  };
  for (const Case& k : cases) {
    c.UPBRANCHID = k.upbranch;
    b.NBRANCH = k.nbranch_b;
    b.BRANCHID = {C, C};
    EFLSET_GET(c.IEFLSET)->LCHANNELINF = k.losses;
    c.CSPTR->QINF = 0.098f;
    float q = -1.0f;
    double d1 = -1.0, d2 = -1.0, d3 = -1.0;
    EFL_UPSTREAMINFLOW(C, q, d1, d2, d3);
    EXPECT_NEAR(q, k.qsurf, 1e-7) << k.name;
    EXPECT_NEAR(d1, k.dint1, 1e-7) << k.name;  // QINF single
    EXPECT_NEAR(d2, 1.0 / 98.0, 1e-9) << k.name;
    EXPECT_NEAR(d3, 0.75 / 98.0, 1e-9) << k.name;
  }
  EFLSET_GET(c.IEFLSET)->LCHANNELINF = false;
  // The flows by code; codes outside 2 … 6 give 0.
  EXPECT_NEAR(EFL_GETFLOW(B, 3), 2.0 * 10.0 * 1.0 / 3600.0, 1e-9);
  EXPECT_NEAR(EFL_GETBRANCHFLOW(B, 2, 2), 0.07, 1e-7);
  EXPECT_EQ(EFL_GETFLOW(B, 7), 0.0);
  EXPECT_EQ(EFL_GETLEVEL(0), -9.0f);
}

TEST_F(HydrotopeNetwork, ChainPassesItsFlowsDownstream) {
  chain();
  EflStepArgs s1 = step(30.0);
  ASSERT_TRUE(EFL_STEP(s1));
  const EFL_RECORD &a = rec(A), &b = rec(B), &c = rec(C);
  // A takes the external inflow 0.2 m3/s besides its own surface runoff
  // (1 ha, 3600 s: 1 mm = 1/360 m3/s); B, computed before A, sees the flows
  // A had before the step (none).
  EXPECT_FLOAT_EQ(static_cast<float>(a.QSURFIN), static_cast<float>(a.RUNOFF + a.EXCESS) / 360.0f + 0.2f);
  EXPECT_FLOAT_EQ(static_cast<float>(b.QSURFIN), static_cast<float>(b.RUNOFF + b.EXCESS) / 360.0f);
  EXPECT_GT(a.SURFACEFLOW[0], 0.0f);
  // The catchment's base-flow fraction 0.5 splits the percolation evenly.
  EXPECT_NE(c.DBAS1, 0.0);
  EXPECT_EQ(c.DBAS1, c.DBAS2);
  // Only the outlet C hands over its flows; the catchment sums stay 0.
  EXPECT_EQ(s1.qoutsurf, c.SURFACEFLOW[0]);
  EXPECT_FLOAT_EQ(s1.qoutint1, c.QINT1 * 98.0f / 360.0f);
  EXPECT_FLOAT_EQ(s1.qoutbas2, c.QBAS2 * 98.0f / 360.0f);
  EXPECT_EQ(s1.sumrunoff + s1.sumexcess + s1.sumint1 + s1.sumint2 + s1.sumbas, 0.0);
  commit();

  // Next step: B gathers A's flows of the step before.
  const float a_surface = a.SURFACEFLOW[0];
  const double a_sub = static_cast<double>(a.QINT1) + a.QINT2 + a.QBAS1 + a.QBAS2;
  EflStepArgs s2 = step(0.0);
  ASSERT_TRUE(EFL_STEP(s2));
  EXPECT_FLOAT_EQ(static_cast<float>(b.QSURFIN), static_cast<float>(b.RUNOFF + b.EXCESS) / 360.0f + a_surface);
  // The areas are equal (1 ha each): A's storage outflows in mm enter B
  // unchanged as layer inflows, counted in SUMMEUIS.
  EXPECT_NEAR(b.SUMMEUIS[0] - b.SUMMEUIS[1], a_sub, 1e-6);
  // SUMMEUPSTREAM counts the surface inflow as a depth: A's flow on 1 ha.
  EXPECT_NEAR(b.SUMMEUPSTREAM[0] - b.SUMMEUPSTREAM[1], static_cast<double>(a_surface) * 360.0, 1e-4);
}

TEST_F(HydrotopeNetwork, ARepeatedPassGivesTheSameResult) {
  chain();
  EflStepArgs s1 = step(30.0);
  ASSERT_TRUE(EFL_STEP(s1));
  commit();
  // Second step, first pass, then a repeated pass of the same step: the
  // outlet C, computed first, must again see B's flows of the last step.
  EflStepArgs p1 = step(10.0);
  ASSERT_TRUE(EFL_STEP(p1));
  const auto va = values(rec(A)), vb = values(rec(B)), vc = values(rec(C));
  EflStepArgs p2 = step(10.0);
  p2.first_pass = false;
  ASSERT_TRUE(EFL_STEP(p2));
  for (const auto& [now, then] : {std::pair{values(rec(A)), va}, {values(rec(B)), vb}, {values(rec(C)), vc}}) {
    ASSERT_EQ(now.size(), then.size());
    EXPECT_EQ(std::memcmp(now.data(), then.data(), now.size() * sizeof(double)), 0);
  }
  EXPECT_EQ(p2.qoutsurf, p1.qoutsurf);
  EXPECT_EQ(p2.qoutint1, p1.qoutint1);
  EXPECT_EQ(p2.qoutbas1, p1.qoutbas1);
  EXPECT_EQ(p2.sumeta, p1.sumeta);
  EXPECT_EQ(p2.sumbf, p1.sumbf);
}

TEST_F(HydrotopeNetwork, ASecondRunRepeatsTheFirst) {
  chain();
  const auto run = [&] {
    std::vector<double> all;
    for (double rain : {30.0, 0.0, 5.0}) {
      EflStepArgs a = step(rain);
      EXPECT_TRUE(EFL_STEP(a));
      commit();
      all.push_back(a.qoutsurf);
      all.push_back(a.qoutint1);
    }
    for (int32_t i : {A, B, C}) {
      const auto v = values(rec(i));
      all.insert(all.end(), v.begin(), v.end());
    }
    return all;
  };
  const auto first = run();
  EflStartArgs s = hydrotope_start_args("A001", 0.9, true, {1.0f, 2.0f, 3.0f});
  ASSERT_TRUE(EFL_START(s));
  const auto second = run();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);
}

}  // namespace
}  // namespace qx::test
