#include "model/storage_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "model/storage_solver_internal.h"
#include "model_fixture.h"
#include "tests/core/lane_values.h"

namespace qx {
namespace {

// The bits of a double, for comparisons bit for bit.
uint64_t bits(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

using test::Fun;
using test::kind_choices;
using test::Storage;

class StorageSolver : public test::ModelTest {
 protected:
  // Switches the test table on, into the temporary folder.
  void test_table() { storage_solver_set_test_output(true, dir_.file("TSTSPEI.TMP")); }
  std::string table() {
    unit_table_reset();
    return test::TempDir::read(dir_.file("TSTSPEI.TMP"));
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  // The balance S end = S0 + loads + Σ VOLFUN.
  static void expect_balanced(const Storage& s, double s0, double tol) {
    EXPECT_NEAR(s.S_end, s0 + s.load_sum + s.volfun_sum(), tol);
    EXPECT_NEAR(s.residual, 0.0, tol);
    EXPECT_EQ(s.S, s0);  // the running volume is restored
  }
};

// Q = k·S with k = 1/36000 per second as a 2-point function.
Storage linear(bool with_load) {
  return Storage(with_load ? std::vector<double>{2.0} : std::vector<double>{}, {Fun{{0, 0}, {1e6, 1e6 / 36000.0}}},
                 {-1});
}

TEST_F(StorageSolver, LinearStorageFollowsItsClosedFormInOneSubStep) {
  test_table();
  Storage s = linear(true);
  ASSERT_EQ(s.route(10000.0), 0);
  // S end = I/k + (S0 - I/k)·e^(-k·dt) = 72000 - 62000·e^(-0.1).
  EXPECT_NEAR(s.S_end, 15900.0800817705, 1e-9);
  EXPECT_NEAR(s.PROZMIT[0], -0.361088866174858, 1e-12);
  EXPECT_EQ(s.limit, 0);
  EXPECT_DOUBLE_EQ(s.load_sum, 7200.0);
  expect_balanced(s, 10000.0, 1e-9);
  EXPECT_EQ(count(table(), "Bela(izr) fungun(ifun) randun"), 1u);
  EXPECT_EQ(count(table(), "normale Berechnung"), 1u);

  Storage d = linear(false);
  ASSERT_EQ(d.route(10000.0), 0);
  EXPECT_NEAR(d.S_end, 9048.37418035960, 1e-9);  // 10000·e^(-0.1)
  expect_balanced(d, 10000.0, 1e-9);
}

TEST_F(StorageSolver, FlatOutflowsAndAConstantInflowSplitAtTheSupportPoint) {
  test_table();
  // Outflows 1 below volume 50, 3 above (a steep segment 50..50.001), and a
  // flat 0.5; inflow 10. From 41.5 the storage rises at 8.5 for 1 s to 50,
  // then at 6.5 for the rest of the 2 s step.
  Storage s({10.0}, {Fun{{0, 1}, {50, 1}, {50.001, 3}, {1000, 3}}, Fun{{0, 0.5}, {1000, 0.5}}}, {-1, -1});
  s.kind = 5;
  s.dt = 2;
  ASSERT_EQ(s.route(41.5), 0);
  EXPECT_NEAR(s.S_end, 50.001 + 6.5 * 1.0, 2e-3);
  EXPECT_NEAR(s.PROZMIT[0], -(1.0 * 1.0 + 3.0 * 1.0) / 2.0, 2e-3);  // time-weighted mean
  EXPECT_NEAR(s.PROZMIT[1], -0.5, 1e-6);  // the balance error is shared by both
  expect_balanced(s, 41.5, 1e-9);
  EXPECT_EQ(count(table(), "C1 <> 0 (Belastung vorhanden) und C2 = 0"), 2u);
}

TEST_F(StorageSolver, InflowEqualToOutflowKeepsTheVolume) {
  test_table();
  Storage s({1.5}, {Fun{{0, 1}, {100, 1}}, Fun{{0, 0.5}, {100, 0.5}}}, {-1, -1});
  ASSERT_EQ(s.route(40.0), 0);
  EXPECT_EQ(s.S_end, 40.0);
  EXPECT_DOUBLE_EQ(s.PROZMIT[0], -1.0);
  EXPECT_DOUBLE_EQ(s.PROZMIT[1], -0.5);
  expect_balanced(s, 40.0, 1e-9);
  EXPECT_EQ(count(table(), "C1 = 0 (ZU = AB) und C2 = 0"), 1u);
}

TEST_F(StorageSolver, EmptyStorageUnderOutflowEndsAtOnce) {
  Storage s({}, {Fun{{0, 2}, {100, 3}}}, {-1});
  ASSERT_EQ(s.route(0.0), 0);
  EXPECT_EQ(s.limit, -1);
  EXPECT_EQ(s.S_end, 0.0);
  EXPECT_EQ(s.PROZMIT[0], 0.0);
  // With a load smaller than the outflow the reported loads cover no time.
  Storage l({1.0}, {Fun{{0, 2}, {100, 3}}}, {-1});
  ASSERT_EQ(l.route(0.0), 0);
  EXPECT_EQ(l.load_sum, 0.0);
  EXPECT_EQ(l.S_end, 0.0);
}

TEST_F(StorageSolver, NudgesGrowUntilTheVolumeLeavesTheBound) {
  const struct {
    double bound, offset;
  } cases[] = {{1.0, 1e-6}, {1e11, 1e-5}, {1e12, 1e-4}};
  for (const auto& c : cases) {
    const double down = STORAGE_NUDGE_DOWN(c.bound, STORAGE_EPS6);
    EXPECT_NEAR(storage_solver_state().nudge_offset, c.offset, c.offset * 1e-6) << c.bound;
    EXPECT_LT(down, c.bound);
    const double up = STORAGE_NUDGE_UP(c.bound, STORAGE_EPS6);
    EXPECT_NEAR(storage_solver_state().nudge_offset, c.offset, c.offset * 1e-6) << c.bound;
    EXPECT_GT(up, c.bound);
  }
}

TEST_F(StorageSolver, IterationSettingLimitsTheSubSteps) {
  // 400 support points one volume unit apart and an inflow that crosses far
  // more of them than the limits allow.
  Fun many{{0, 0}};
  many.X.clear();
  many.Y.clear();
  for (int i = 0; i < 400; ++i) {
    many.X.push_back(i);
    many.Y.push_back(0.001 * i + 0.0001 * (i % 2));
  }
  many.M.assign(400, 0.0);
  FUN_SLOPES(400, many.X, many.Y, many.M);
  const struct {
    const char* kal;  // nullptr: no file
    int kind;
    size_t substeps;
  } cases[] = {{nullptr, 3, 225}, {"[CALC]\nNLESolverMaxLoops=0\n", 3, 225}, {"[CALC]\nNLESolverMaxLoops=1\n", 3, 75},
               {"[CALC]\nNLESolverMaxLoops=1\n", 20, 5},  {"[CALC]\nNLESolverMaxLoops=x\n", 20, 15}};
  for (const auto& c : cases) {
    reset();
    const std::string kal = dir_.file("Sys.KAL");
    std::remove(kal.c_str());
    if (c.kal) dir_.write("Sys.KAL", c.kal);
    NLESOLVER_READMAXLOOPS(kal);
    EXPECT_FALSE(unit_is_connected(43));
    test_table();
    Storage s({1.0}, {many}, {-1});
    s.kind = c.kind;
    ASSERT_EQ(s.route(0.5), 0);
    EXPECT_EQ(count(table(), "Bela(izr) fungun(ifun) randun"), c.substeps) << c.kind << " " << (c.kal ? c.kal : "");
    // Finished by the explicit evaluation, balanced all the same.
    expect_balanced(s, 0.5, 1e-9);
  }
}

TEST_F(StorageSolver, OverflowSetsTheRunErrorAndWritesMessage51) {
  const struct {
    int kind;
    double capacity;
    int result, code;
    const char* entry;
  } cases[] = {{10, 100.0, -1, -2, "No. 2: Reservoir overtopping!"},
               {3, 1.0, 0, -3, "No. 3: River reach capacity too small!"},
               {5, 100.0, -1, -1, "No. 1: Storage overtopping!"}};
  for (const auto& c : cases) {
    reset();
    Storage s({100.0}, {Fun{{0, 0}, {1e9, 1}}}, {-1});
    s.kind = c.kind;
    s.capacity = c.capacity;
    EXPECT_EQ(s.route(150.0), c.result) << c.kind;
    EXPECT_EQ(SIM_ERRCODE(), c.code);
    EXPECT_GE(s.S, (c.kind == 3 ? 100.0 : 2.0) * c.capacity);  // the overflowing volume
    EXPECT_EQ(s.load_sum, 0.0);                                  // sums not updated
    const std::string err = errors();
    EXPECT_NE(err.find("Severe error at ........................  S001"), std::string::npos) << err;
    EXPECT_NE(err.find(std::to_string(c.code)), std::string::npos) << err;
    EXPECT_NE(err.find(c.entry), std::string::npos) << err;
  }
}

TEST_F(StorageSolver, ExplicitStepPassesTheInflowThroughInProportion) {
  // Values 1 and 3 at S = 40: the 3600·2 of inflow leave as 1/4 and 3/4.
  Storage s({2.0}, {Fun{{0, 1}, {100, 1}}, Fun{{0, 3}, {100, 3}}}, {-1, -1});
  s.explicit_flag = true;
  ASSERT_EQ(s.route(40.0), 0);
  EXPECT_EQ(s.S_end, 40.0);
  EXPECT_NEAR(s.PROZMIT[0] * s.dt, -7200.0 / 4.0, 1e-9);
  EXPECT_NEAR(s.PROZMIT[1] * s.dt, -7200.0 * 3.0 / 4.0, 1e-9);
  expect_balanced(s, 40.0, 1e-9);
}

// A reservoir release that jumps from 0 to 10 at volume 50, and an inflow
// of 5: the storage rises to 50 in 2 s and stays there, releasing the
// inflow for the remaining 8 s of the step.
Storage jump_reservoir() {
  Storage s({5.0}, {Fun{{0, 0}, {50, 0}, {50, 10}, {1000, 10}}}, {-1});
  s.kind = 10;
  s.dt = 10;
  return s;
}

TEST_F(StorageSolver, VerticalStepOfAReservoirHoldsTheStorageAtTheJump) {
  Storage s = jump_reservoir();
  EXPECT_EQ(FUN_HASJUMP(1, s.ANZSTZ, s.tables), -1);
  ASSERT_EQ(s.route(40.0), 0);
  // Held by the share-out after a few reversals, not by the sub-step limit.
  EXPECT_LT(storage_solver_state().substeps, 10);
  EXPECT_NEAR(s.S_end, 50.0, 1e-5);
  EXPECT_NEAR(s.PROZMIT[0], -40.0 / 10.0, 1e-5);
  expect_balanced(s, 40.0, 1e-9);
}

TEST_F(StorageSolver, ACallRepeatedAfterOthersGivesTheSameOutputs) {
  const auto outputs = [](const Storage& s) {
    std::vector<double> v{s.S_end, s.fun_sum, s.load_sum, s.residual, static_cast<double>(s.limit), s.S};
    v.insert(v.end(), s.PROZMIT.begin(), s.PROZMIT.end());
    return v;
  };
  Storage a({3.0}, {Fun{{0, 0}, {10, 1}, {30, 2}, {1000, 9}}, Fun{{0, 0.2}, {500, 4}}}, {-1, -1});
  a.kind = 10;
  ASSERT_EQ(a.route(12.0), 0);
  const std::vector<double> first = outputs(a);

  Storage over({100.0}, {Fun{{0, 0}, {1e9, 1}}}, {-1});
  over.kind = 10;
  over.capacity = 100.0;
  EXPECT_EQ(over.route(150.0), -1);
  Storage bad({}, {Fun{{0, 0}, {1, 1}}}, {-1});
  bad.ANZSTZ[0] = 0;
  EXPECT_EQ(bad.route(1.0), -1);
  storage_solver_state().TAL_PULSMODE = 1;
  Storage puls = linear(true);
  puls.kind = 10;
  std::array<float, 1> last{0.3f};
  EXPECT_EQ(puls.route_with(kind_choices({.KENSYS = "T001", .kind = 10, .AKTDATUM = "", .dt = 3600, .capacity = 1e12}),
                            {.load_flag = true,
                             .NB = 1,
                             .VORZZREI = puls.VORZZREI,
                             .NFUN = 1,
                             .ANZSTZ = puls.ANZSTZ,
                             .VORZFUN = puls.VORZFUN,
                             .tables = &puls.tables,
                             .BELA = puls.BELA,
                             .BELAX = puls.BELAX,
                             .last_inflow = 0.1f,
                             .last_outflows = last}),
            0);
  storage_solver_state().TAL_PULSMODE = 0;
  Storage j = jump_reservoir();
  EXPECT_EQ(j.route(40.0), 0);

  Storage again({3.0}, {Fun{{0, 0}, {10, 1}, {30, 2}, {1000, 9}}, Fun{{0, 0.2}, {500, 4}}}, {-1, -1});
  again.kind = 10;
  ASSERT_EQ(again.route(12.0), 0);
  const std::vector<double> second = outputs(again);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);
  expect_balanced(again, 12.0, 1e-9);
}

TEST_F(StorageSolver, BadCountsAndVolumesBelowTheFirstPoint) {
  Storage s({1.0}, {Fun{{10, 1}, {100, 2}}}, {-1});
  // A volume above 1e-6 below the first point extends the first segment
  // and reports it.
  ASSERT_EQ(s.route(5.0), 0);
  EXPECT_EQ(s.limit, -1);
  EXPECT_TRUE(std::isfinite(s.S_end));
  expect_balanced(s, 5.0, 1e-9);
  // Counts beyond the limits or the views, and functions without points.
  Storage b = s;
  b.bind();
  b.ANZSTZ[0] = 3;  // the view holds 2
  EXPECT_EQ(b.route(5.0), -1);
  b.ANZSTZ[0] = 0;
  EXPECT_EQ(b.route(5.0), -1);
  std::vector<double> x401(401), y401(401, 1.0), m401(401, 0.0);
  for (size_t j = 0; j < x401.size(); ++j) x401[j] = static_cast<double>(j);
  b.tables.set(1, x401, y401, m401);
  b.ANZSTZ[0] = 401;  // more than a function holds, although the view is longer
  EXPECT_EQ(b.route(5.0), -1);
  b.bind();
  b.ANZSTZ[0] = 2;
  b.NB = 6;
  EXPECT_EQ(b.route(5.0), -1);
  b.NB = 1;
  std::vector<int32_t> n21(21, 2), v21(21, -1);
  const std::vector<double> ones(26, 1.0);
  EXPECT_EQ(b.route_with(kind_choices({.KENSYS = "S001", .kind = 2, .AKTDATUM = "", .dt = 3600, .capacity = 1e12}),
                         {.load_flag = true,
                          .NB = 1,
                          .VORZZREI = b.VORZZREI,
                          .NFUN = 21,
                          .ANZSTZ = n21,
                          .VORZFUN = v21,
                          .tables = &b.tables,
                          .BELA = ones,
                          .BELAX = ones}),
            -1);
  // A one-point function is a constant.
  Storage c({1.0}, {Fun{{0, 1}}}, {-1});
  ASSERT_EQ(c.route(5.0), 0);
  EXPECT_EQ(c.S_end, 5.0);
  EXPECT_DOUBLE_EQ(c.PROZMIT[0], -1.0);
}

// The boundary time as the solver defines it, with every probe of the path
// formed by the closed form, the volume a step back too.
double boundary_time_probed(double C1, double C2, double B, double S0, int32_t dt, int32_t& fail) {
  fail = 0;
  const double D = B - S0;
  if (std::fabs(D) < STORAGE_EPS15) return 1.0;
  const double tol = std::max(B / 1e6, STORAGE_EPS6);
  const auto on_b_side = [&](double s) { return (D > 0.0 && s > S0) || (D < 0.0 && s < S0); };
  const double step = dt;
  if (on_b_side(STORAGE_VOLUME_AT(-step, C1, C2, S0))) {
    if (on_b_side(STORAGE_VOLUME_AT(step, C1, C2, S0))) {
      fail = -1;
      return 0.0;
    }
    return step;
  }
  const double s_dt = STORAGE_VOLUME_AT(step, C1, C2, S0);
  if (std::fabs(s_dt - B) < tol) return step;
  const double sign = on_b_side(s_dt) ? 1.0 : 0.0;
  double t0 = 0.0, t1 = step * sign;
  if (t1 * C2 < 0.0) t1 = std::fabs(200.0 / C2) * sign;
  const double s1 = STORAGE_VOLUME_AT(t1, C1, C2, S0);
  if ((D > 0.0 && s1 <= B) || (D < 0.0 && s1 >= B)) return step;
  double t = t0;
  for (int32_t k = 0; k < 200; ++k) {
    t = (t0 + t1) / 2.0;
    const double s = STORAGE_VOLUME_AT(t, C1, C2, S0);
    if (std::fabs(s - B) < tol || std::fabs(t1 - t0) <= 1e-6) break;
    if (D > 0.0) {
      if (s < B) t0 = t;
      else if (s > B) t1 = t;
    } else {
      if (s > B) t0 = t;
      else if (s < B) t1 = t;
    }
  }
  return t;
}

// The solver decides from which side the path comes without the volume a
// step back where the rounding of that volume cannot change the answer:
// the answers are those of the probe, bit for bit, also where the start
// lies on the path's equilibrium C1/C2 or within a few units of its last
// place, and for rates so slow that a step hardly moves the volume.
TEST_F(StorageSolver, BoundaryTimeIsThatOfEveryProbeFormed) {
  uint64_t seed = 12345;
  const auto uniform = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) * 0x1p-53;
  };
  for (int32_t k = 0; k < 20000; ++k) {
    const double C2 = (uniform() < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -14.0 + 13.0 * uniform());
    const double q = std::pow(10.0, -3.0 + 9.0 * uniform());
    const double C1 = q * C2;
    double S0 = std::pow(10.0, -3.0 + 9.0 * uniform());
    switch (k % 4) {
      case 0: S0 = C1 / C2; break;                                       // on the equilibrium
      case 1: S0 = std::nextafter(C1 / C2, S0) * (1.0 + 4e-16 * (k % 7)); break;  // next to it
      default: break;
    }
    const double B = S0 * (uniform() < 0.5 ? 0.5 + 0.5 * uniform() : 1.0 + uniform());
    const int32_t dt = k % 3 == 0 ? 86400 : 3600;
    int32_t fail = 5, fail_probed = 7;
    const double t = STORAGE_BOUNDTIME(C1, C2, B, S0, dt, fail);
    const double t_probed = boundary_time_probed(C1, C2, B, S0, dt, fail_probed);
    ASSERT_EQ(std::memcmp(&t, &t_probed, sizeof t), 0) << "C1 " << C1 << " C2 " << C2 << " B " << B << " S0 " << S0;
    ASSERT_EQ(fail, fail_probed);
  }
}

// The functions of a soil layer: infiltration falling with the storage,
// percolation and interflow rising, capillary rise falling, evaporation and
// transpiration rising to a plateau, and an overflow that starts at
// saturation [storage 0..500].
std::vector<Fun> soil_layer_functions() {
  return {Fun{{0, 1.0}, {100, 0.8}, {200, 0.5}, {300, 0.2}, {400, 0.05}, {500, 0.0}},
          Fun{{0, 0.0}, {150, 0.0}, {250, 0.01}, {350, 0.05}, {450, 0.2}, {500, 0.4}},
          Fun{{0, 0.0}, {200, 0.0}, {300, 0.005}, {400, 0.02}, {500, 0.06}},
          Fun{{0, 0.02}, {100, 0.01}, {200, 0.0}, {500, 0.0}},
          Fun{{0, 0.0}, {50, 0.01}, {150, 0.03}, {500, 0.03}},
          Fun{{0, 0.0}, {100, 0.0}, {250, 0.04}, {500, 0.05}},
          Fun{{0, 0.0}, {499, 0.0}, {500, 1.0}, {600, 10.0}}};
}

// The soil layer's functions with the first one's points crowded near the
// empty storage: four points within 1/4096 of the axis.
std::vector<Fun> crowded_layer_functions() {
  std::vector<Fun> f = soil_layer_functions();
  f[0] = Fun{{0, 1.0}, {0.01, 0.95}, {0.02, 0.9}, {0.03, 0.85}, {300, 0.2}, {500, 0.0}};
  return f;
}

// The entry of a volume is the number of the layout's points at or below
// it (the empty storage's at or below 1e-6), whether the layout finds it by
// its direct index or by a search: volumes on every point, a double either
// side, half-way between, below the first and beyond the last.
TEST_F(StorageSolver, TheLayoutsEntryOfAVolumeCountsThePointsAtOrBelowIt) {
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  for (const auto& funs : {soil_layer_functions(), crowded_layer_functions()}) {
    Storage s({}, funs, signs);
    StorageLayout layout;
    ASSERT_TRUE(storage_layout_make(layout, 7, s.ANZSTZ, s.tables));
    const std::vector<double>& p = layout.points;
    std::vector<double> volumes = {1e-7, 1e-6, 2e-6, p.back() * 2.0, std::numeric_limits<double>::infinity()};
    for (size_t j = 0; j < p.size(); ++j) {
      volumes.insert(volumes.end(), {p[j], std::nextafter(p[j], -1e300), std::nextafter(p[j], 1e300)});
      if (j + 1 < p.size()) volumes.push_back(p[j] + (p[j + 1] - p[j]) / 2.0);
    }
    for (const double S : volumes) {
      const size_t expected = S <= static_cast<double>(1e-6f)
                                  ? layout.entries.size() - 1
                                  : static_cast<size_t>(std::upper_bound(p.begin(), p.end(), S) - p.begin());
      EXPECT_EQ(storage_layout_entry(layout, S), expected) << S << (layout.cells.empty() ? " searched" : " indexed");
    }
  }
}

// The seven functions of a soil layer are solved by a form of their own
// (the count fixed, the rates in pairs, a path that moves away from its
// bound turned without its logarithm). A function that is zero everywhere
// adds nothing to the balance, so the same layer with an eighth such
// function, solved by the general form, must give the same path, the same
// end volume to the bit and the same rates: filling and draining, from
// nearly empty to beyond the last point. The form of seven sums the
// volumes in pairs and shares the balance error as |v| (err / ΣA), where
// the general one adds them one by one and shares |v / ΣA| err; each rate
// then lies within a few roundings of the largest term it is formed from,
// so the two agree to 1e-13 of the largest rate of the step, and the
// residuals to 1e-13 of the step's volumes.
TEST_F(StorageSolver, TheSoilLayerFormGivesTheGeneralFormsBits) {
  const std::vector<Fun> layer = soil_layer_functions();
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  std::vector<Fun> with_zero = layer;
  with_zero.push_back(Fun{{0, 0.0}, {1e9, 0.0}});
  std::vector<int32_t> zero_signs = signs;
  zero_signs.push_back(-1);
  for (const double load : {0.0, 0.002, 0.03, 0.3}) {
    for (const double s0 : {1e-7, 20.0, 99.5, 180.0, 260.0, 333.3, 420.0, 499.9, 550.0}) {
      Storage a({load}, layer, signs), b({load}, with_zero, zero_signs);
      a.kind = b.kind = 20;
      a.capacity = b.capacity = 600.0;
      ASSERT_EQ(a.route(s0), b.route(s0));
      const std::string at = "load " + std::to_string(load) + " start " + std::to_string(s0);
      double largest = 0.0;
      for (size_t i = 0; i < 7; ++i) largest = std::max(largest, std::fabs(b.PROZMIT[i]));
      const double volumes = std::max({1.0, std::fabs(s0), std::fabs(b.S_end), largest * b.dt});
      EXPECT_EQ(bits(a.S_end), bits(b.S_end)) << at;
      EXPECT_NEAR(a.residual, b.residual, 1e-13 * volumes) << at;
      EXPECT_EQ(a.limit, b.limit) << at;
      for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(a.PROZMIT[i], b.PROZMIT[i], 1e-13 * largest) << at << " function " << i + 1;
    }
  }
}

// The soil-layer tables of the layout tests: those of a soil layer, a set
// whose first points lie above 0 (volumes below them leave the tables)
// with a vertical step in the second function, a set of steep tables that
// a large inflow crosses in many sub-steps, and one with points crowded at
// the empty end, so that the layout has no direct index and its entries
// are searched.
std::vector<std::vector<Fun>> layout_test_sets() {
  return {soil_layer_functions(),
          {Fun{{10, 0.5}, {100, 0.8}, {300, 0.1}},
           Fun{{30, 0.0}, {150, 0.01}, {150, 0.05}, {400, 0.3}},
           Fun{{5, 0.0}, {200, 0.02}, {600, 0.09}},
           Fun{{0, 0.01}, {600, 0.0}},
           Fun{{20, 0.0}, {250, 0.04}, {500, 0.04}},
           Fun{{0, 0.0}, {100, 0.002}, {200, 0.006}, {300, 0.012}, {400, 0.02}, {500, 0.03}},
           Fun{{50, 0.0}, {450, 0.0}, {500, 0.5}}},
          {Fun{{0, 0.0}, {10, 0.001}, {20, 0.01}, {30, 0.05}, {40, 0.2}, {60, 1.0}, {100, 5.0}},
           Fun{{0, 0.0}, {15, 0.002}, {35, 0.03}, {70, 0.6}},
           Fun{{0, 0.0}, {25, 0.0}, {45, 0.1}, {90, 2.0}},
           Fun{{0, 0.0}, {5, 0.0005}, {55, 0.0}},
           Fun{{0, 0.0}, {12, 0.003}, {80, 0.01}},
           Fun{{0, 0.0}, {33, 0.004}, {66, 0.008}},
           Fun{{0, 0.0}, {95, 0.0}, {100, 3.0}}},
          crowded_layer_functions()};
}

TEST_F(StorageSolver, ALayoutOfTheIntervalsGivesTheSearchsBits) {
  const std::vector<std::vector<Fun>> sets = layout_test_sets();
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  // Besides the normal ends: the explicit evaluation after the sub-step
  // limit (one loop allowed) and the overflow (a small capacity).
  int32_t limited = 0, overflowed = 0;
  for (const auto& [loops, capacity] : {std::pair{3, 1e6}, {1, 1e6}, {3, 260.0}}) {
    storage_solver_state().NLESolverMaxLoops = loops;
    for (size_t set = 0; set < sets.size(); ++set) {
      for (const int32_t kind : {20, 2, 3}) {
        for (const double load : {0.0, 0.002, 0.03, 0.3, 3.0}) {
          // Volumes on support points (nudged on), between them, below the
          // first points, empty and beyond the last point.
          for (const double s0 : {0.0, 1e-7, 7.0, 10.0, 20.0, 99.5, 100.0, 150.0, 333.3, 499.9, 500.0, 650.0}) {
            // The layout alone, with the values of its tables, and with
            // them for a caller that reads no sums (which stay at 0).
            for (const int form : {0, 1, 2}) {
              const bool values = form > 0;
              Storage a({load}, sets[set], signs), b({load}, sets[set], signs);
              a.kind = b.kind = kind;
              a.capacity = b.capacity = capacity;
              StorageLayout layout;
              ASSERT_TRUE(storage_layout_make(layout, 7, b.ANZSTZ, b.tables));
              ASSERT_EQ(layout.cells.empty(), set == 3) << set;
              if (values) {
                ASSERT_TRUE(storage_layout_add_values(layout, b.tables));
              }
              b.layout = &layout;
              b.sums = form < 2;
              const int32_t rc_a = a.route(s0);
              const int32_t steps_a = storage_solver_state().substeps;
              const int32_t rc_b = b.route(s0);
              const std::string at = "set " + std::to_string(set) + " kind " + std::to_string(kind) + " load " +
                                     std::to_string(load) + " start " + std::to_string(s0) +
                                     (values ? " with values" : "") + (b.sums ? "" : " without sums");
              ASSERT_EQ(rc_a, rc_b) << at;
              EXPECT_EQ(steps_a, storage_solver_state().substeps) << at;
              EXPECT_EQ(a.limit, b.limit) << at;
              for (const auto& [x, y] : {std::pair{a.S_end, b.S_end}, {a.S, b.S}})
                EXPECT_EQ(bits(x), bits(y)) << at;
              // Kinds other than a soil layer's do not take the layout: they
              // are solved as without it, the sums written.
              if (b.sums || kind != 20) {
                for (const auto& [x, y] : {std::pair{a.residual, b.residual}, {a.fun_sum, b.fun_sum}, {a.load_sum, b.load_sum}})
                  EXPECT_EQ(bits(x), bits(y)) << at;
              } else {
                EXPECT_EQ(b.residual, 0.0) << at;
                EXPECT_EQ(b.fun_sum, 0.0) << at;
                EXPECT_EQ(b.load_sum, 0.0) << at;
              }
              for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bits(a.PROZMIT[i]), bits(b.PROZMIT[i])) << at << " function " << i + 1;
              if (steps_a > loops * (kind == 20 ? 5 : 75)) ++limited;
              if (a.S_end >= (kind == 3 ? 100.0 : 2.0) * capacity) ++overflowed;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(limited, 0);
  EXPECT_GT(overflowed, 0);
  storage_solver_state().NLESolverMaxLoops = 3;

  // A layout of other counts is not used: the call searches its tables.
  Storage first({0.03}, sets[0], signs), other({0.03}, sets[2], signs), alone({0.03}, sets[2], signs);
  StorageLayout of_first;
  ASSERT_TRUE(storage_layout_make(of_first, 7, first.ANZSTZ, first.tables));
  other.layout = &of_first;
  other.kind = alone.kind = 20;
  ASSERT_EQ(other.route(42.0), alone.route(42.0));
  EXPECT_EQ(bits(other.S_end), bits(alone.S_end));
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bits(other.PROZMIT[i]), bits(alone.PROZMIT[i])) << i + 1;
}

// A soil layer's call with a layout whose inflows are not a soil step's
// one (none, or two) is handed by the form of the common case to the one
// that takes every call: its results are still the search's, bit for bit,
// filling and draining, from empty to beyond the last point.
TEST_F(StorageSolver, ALayoutWithOtherInflowsGivesTheSearchsBits) {
  const std::vector<std::vector<Fun>> sets = layout_test_sets();
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  for (const std::vector<double>& loads : {std::vector<double>{}, std::vector<double>{0.002, 0.3}}) {
    for (size_t set = 0; set < sets.size(); ++set) {
      for (const double s0 : {0.0, 7.0, 20.0, 99.5, 333.3, 499.9, 650.0}) {
        Storage a(loads, sets[set], signs), b(loads, sets[set], signs);
        a.kind = b.kind = 20;
        StorageLayout layout;
        ASSERT_TRUE(storage_layout_make(layout, 7, b.ANZSTZ, b.tables));
        ASSERT_TRUE(storage_layout_add_values(layout, b.tables));
        b.layout = &layout;
        const int32_t rc_a = a.route(s0);
        const int32_t steps_a = storage_solver_state().substeps;
        const std::string at =
            "inflows " + std::to_string(loads.size()) + " set " + std::to_string(set) + " start " + std::to_string(s0);
        ASSERT_EQ(rc_a, b.route(s0)) << at;
        EXPECT_EQ(steps_a, storage_solver_state().substeps) << at;
        EXPECT_EQ(a.limit, b.limit) << at;
        for (const auto& [x, y] : {std::pair{a.S_end, b.S_end}, {a.S, b.S}, {a.residual, b.residual},
                                   {a.fun_sum, b.fun_sum}, {a.load_sum, b.load_sum}})
          EXPECT_EQ(bits(x), bits(y)) << at;
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bits(a.PROZMIT[i]), bits(b.PROZMIT[i])) << at << " function " << i + 1;
      }
    }
  }
}

// The soil layer's form with a layout in four lanes (where the processor
// has them) against the form in two, on the same calls: every layout set,
// inflows from none to one that crosses many intervals, starts empty, on
// and between support points, below the first and beyond the last, the
// functions' values scaled unevenly and signed both ways, with and
// without the layout's values and the sums, after the sub-step limit
// (the explicit evaluation) and at an overflow. Every operation on a lane
// is the scalar one and every sum keeps its order, so every result keeps
// its bits.
TEST_F(StorageSolver, TheSoilLayerFormInFourLanesGivesTheBitsOfTheFormInTwo) {
  if (!storage_layer_width_available(4)) GTEST_SKIP() << "the processor has no form in four lanes";
  ASSERT_TRUE(storage_layer_width_available(2));
  const std::vector<std::vector<Fun>> sets = layout_test_sets();
  const std::vector<std::vector<int32_t>> sign_sets = {{1, -1, -1, 1, -1, -1, -1}, {-1, 1, 1, -1, 1, -1, 1}};
  const std::array<double, 7> scales = {1.0, 0.5, 2.0, 1.0, 0.25, 1.0, 3.0};
  int32_t calls = 0, crossed = 0, limited = 0, overflowed = 0, emptied = 0;
  for (const auto& [loops, capacity] : {std::pair{3, 1e6}, {1, 1e6}, {3, 260.0}}) {
    storage_solver_state().NLESolverMaxLoops = loops;
    for (size_t set = 0; set < sets.size(); ++set) {
      for (const auto& signs : sign_sets) {
        for (const bool scaled : {false, true}) {
          for (const double load : {0.0, 0.002, 0.03, 0.3, 3.0}) {
            for (const double s0 : {0.0, 1e-7, 7.0, 10.0, 20.0, 99.5, 100.0, 150.0, 333.3, 499.9, 500.0, 650.0}) {
              for (const int form : {0, 1, 2}) {
                Storage layer({load}, sets[set], signs);
                layer.kind = 20;
                layer.capacity = capacity;
                if (scaled) {
                  for (size_t i = 0; i < 7; ++i) layer.BELA[1 + i] = scales[i];
                }
                StorageLayout layout;
                ASSERT_TRUE(storage_layout_make(layout, 7, layer.ANZSTZ, layer.tables));
                if (form > 0) {
                  ASSERT_TRUE(storage_layout_add_values(layout, layer.tables));
                }
                layer.layout = &layout;
                layer.sums = form < 2;
                const StorageStep step = kind_choices(
                    {.KENSYS = "S001", .kind = 20, .AKTDATUM = "01.01.2001 00:00 ", .dt = 3600, .capacity = capacity});
                const StorageTerms terms{.load_flag = true,
                                         .NB = 1,
                                         .VORZZREI = layer.VORZZREI,
                                         .NFUN = 7,
                                         .ANZSTZ = layer.ANZSTZ,
                                         .VORZFUN = layer.VORZFUN,
                                         .tables = &layer.tables,
                                         .BELA = layer.BELA,
                                         .BELAX = layer.BELAX,
                                         .layout = &layout,
                                         .sign_values = layer.sign_values.data()};
                struct Out {
                  double S = 0.0, S_end = 0.0;
                  std::array<double, 20> rates{};
                  StorageResults r;
                  int32_t rc = 0, substeps = 0;
                } two, four;
                for (auto& [width, out] : {std::pair<int32_t, Out*>{2, &two}, {4, &four}}) {
                  out->S = out->S_end = s0;
                  out->r = StorageResults{.limit_flag = 0, .PROZMIT = out->rates, .sums = layer.sums};
                  ASSERT_TRUE(storage_layout_form_fits(step, terms, out->r));
                  out->rc = storage_route_layer_width(width, step, terms, out->S, out->S_end, out->r);
                  out->substeps = storage_solver_state().substeps;
                }
                const std::string at = "set " + std::to_string(set) + " signs " + std::to_string(signs[0]) +
                                       (scaled ? " scaled" : "") + " load " + std::to_string(load) + " start " +
                                       std::to_string(s0) + " form " + std::to_string(form) + " loops " +
                                       std::to_string(loops) + " capacity " + std::to_string(capacity);
                ASSERT_EQ(two.rc, four.rc) << at;
                EXPECT_EQ(two.substeps, four.substeps) << at;
                EXPECT_EQ(two.r.limit_flag, four.r.limit_flag) << at;
                EXPECT_EQ(bits(two.S), bits(four.S)) << at;
                EXPECT_EQ(bits(two.S_end), bits(four.S_end)) << at;
                for (size_t i = 0; i < 7; ++i)
                  EXPECT_EQ(bits(two.rates[i]), bits(four.rates[i])) << at << " function " << i + 1;
                EXPECT_EQ(bits(two.r.residual), bits(four.r.residual)) << at;
                EXPECT_EQ(bits(two.r.fun_volume_sum), bits(four.r.fun_volume_sum)) << at;
                EXPECT_EQ(bits(two.r.load_volume_sum), bits(four.r.load_volume_sum)) << at;
                ++calls;
                if (two.substeps > 1) ++crossed;
                if (two.substeps > loops * 5) ++limited;
                if (two.rc != 0) ++overflowed;
                if (two.S_end == 0.0 && s0 > 0.0) ++emptied;
              }
            }
          }
        }
      }
    }
  }
  storage_solver_state().NLESolverMaxLoops = 3;
  // The calls reached every way out of the loop.
  EXPECT_GT(crossed, calls / 10);
  EXPECT_GT(limited, 0);
  EXPECT_GT(overflowed, 0);
  EXPECT_GT(emptied, 0);
}

// The form with a layout decides without the logarithm that a path's bound
// lies beyond the rest of the step only where the logarithm's last bits
// cannot change the answer. Where a path reaches its bound at about the
// end of the step, the general form goes from one sub-step to two: such
// start volumes are found by halving down to neighbouring doubles, and
// there and around them both forms give the same bits, for paths that
// settle (C2 > 0) and paths that run away (C2 < 0), up and down, over
// steps of a minute, an hour and a day.
TEST_F(StorageSolver, ABoundReachedAboutTheStepsEndIsDecidedAsByTheLogarithm) {
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  // A soil layer (it settles) and a storage whose first function feeds it
  // ever more as it fills (it runs away from its equilibrium).
  const std::vector<std::vector<Fun>> sets = {
      soil_layer_functions(),
      {Fun{{0, 0.0}, {100, 0.0004}, {200, 0.001}, {300, 0.0018}, {400, 0.003}, {500, 0.0045}},
       Fun{{0, 0.001}, {250, 0.0012}, {500, 0.0015}},
       Fun{{0, 0.0}, {500, 0.0002}},
       Fun{{0, 0.0}, {300, 0.0001}, {500, 0.0002}},
       Fun{{0, 0.0005}, {500, 0.0005}},
       Fun{{0, 0.0}, {250, 0.0001}, {500, 0.0003}},
       Fun{{0, 0.0}, {499, 0.0}, {500, 1.0}, {600, 10.0}}}};
  int32_t borders = 0;
  for (size_t set = 0; set < sets.size(); ++set) {
    for (const double load : {0.0, 0.0004, 0.003, 0.03}) {
      for (const int32_t dt : {60, 3600, 86400}) {
        Storage general({load}, sets[set], signs), with_layout({load}, sets[set], signs);
        general.kind = with_layout.kind = 20;
        general.capacity = with_layout.capacity = 1e6;
        general.dt = with_layout.dt = dt;
        StorageLayout layout;
        ASSERT_TRUE(storage_layout_make(layout, 7, with_layout.ANZSTZ, with_layout.tables));
        ASSERT_TRUE(storage_layout_add_values(layout, with_layout.tables));
        with_layout.layout = &layout;
        const auto substeps = [&](double s0) {
          general.route(s0);
          return storage_solver_state().substeps;
        };
        const auto expect_same = [&](double s0) {
          general.limit = with_layout.limit = 0;  // the solver only ever sets it
          const int32_t rc = general.route(s0);
          const int32_t n = storage_solver_state().substeps;
          const std::string at = "set " + std::to_string(set) + " load " + std::to_string(load) + " dt " +
                                 std::to_string(dt) + " start " + std::to_string(s0);
          EXPECT_EQ(rc, with_layout.route(s0)) << at;
          EXPECT_EQ(n, storage_solver_state().substeps) << at;
          EXPECT_EQ(bits(general.S_end), bits(with_layout.S_end)) << at;
          EXPECT_EQ(general.limit, with_layout.limit) << at;
          for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(bits(general.PROZMIT[i]), bits(with_layout.PROZMIT[i])) << at << " function " << i + 1;
        };
        // Start volumes 1 apart over the tables; between two whose
        // sub-step counts differ, the border is halved down to neighbours.
        for (double s0 = 1.0; s0 < 500.0; s0 += 1.0) {
          double lo = s0, hi = s0 + 1.0;
          const int32_t n_lo = substeps(lo);
          if (substeps(hi) == n_lo) continue;
          for (;;) {
            const double mid = lo + (hi - lo) / 2.0;
            if (mid <= lo || mid >= hi) break;
            (substeps(mid) == n_lo ? lo : hi) = mid;
          }
          ++borders;
          double s = lo;
          for (int32_t k = 0; k < 3; ++k) s = std::nextafter(s, 0.0);
          for (int32_t k = 0; k < 8; ++k, s = std::nextafter(s, 1e9)) expect_same(s);
          if (HasFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(borders, 50);
}

// The bound test of the call's own form, taken apart by the sign of the
// slope (C2 > 0 settles, anything else not), answers as the test of both
// signs for every quotient and slope, the awkward ones among them (signed
// zeros, denormals, infinities, NaNs), over steps of a second to a day.
TEST(StorageSolverBound, TheTestOfAKnownSignAnswersAsTheTestOfBoth) {
  lane_values::Values values;
  int32_t yes = 0, no = 0;
  const auto expect_same = [&](float q, double C2, double rest) {
    const bool both = storage_detail::bound_beyond_rest(q, C2, rest);
    const bool known = C2 > 0.0 ? storage_detail::bound_beyond_rest_of<true>(q, C2, rest)
                                : storage_detail::bound_beyond_rest_of<false>(q, C2, rest);
    EXPECT_EQ(both, known) << "q " << q << " C2 " << C2 << " rest " << rest;
    (both ? yes : no) += 1;
  };
  for (const double rest : {1.0, 60.0, 3600.0, 86400.0}) {
    for (const float q : lane_values::kAwkwardFloats)
      for (const double C2 : lane_values::kAwkwardDoubles) expect_same(q, C2, rest);
    // Quotients about 1 and slopes about the ones that just decide.
    for (const float q : {0.5f, 0.999f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 1.001f, 2.0f}) {
      const double edge = std::fabs(1.0 - static_cast<double>(q)) / rest;
      for (const double C2 : {edge, std::nextafter(edge, 0.0), edge * (1.0 - 0x1p-20), -edge, -edge * q})
        expect_same(q, C2, rest);
    }
    for (int32_t k = 0; k < 20000; ++k)
      expect_same(values.next_float(), values.next_double(), rest);
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(yes, 1000);
  EXPECT_GT(no, 1000);
}

TEST_F(StorageSolver, LayoutEntriesAndTheTablesThatHaveNone) {
  // Axes {0, 10, 30} and {5, 10, 20, 40}: the points 0, 5, 10, 20, 30, 40.
  // Below 5 the second function lies below its first point; from 30 the
  // first one is beyond its table (its last segment, upper point 3).
  Storage s({}, {Fun{{0, 0}, {10, 1}, {30, 2}}, Fun{{5, 0}, {10, 1}, {20, 2}, {40, 3}}}, {-1, -1});
  StorageLayout layout;
  ASSERT_TRUE(storage_layout_make(layout, 2, s.ANZSTZ, s.tables));
  EXPECT_EQ(layout.points, (std::vector<double>{0, 5, 10, 20, 30, 40}));
  // Per entry: upper point of function 1, of function 2, below-first flag.
  const std::vector<std::array<int, 3>> expected = {{2, 2, 1}, {2, 2, 1}, {2, 2, 0}, {3, 3, 0}, {3, 4, 0}, {3, 4, 0}, {3, 4, 0}, {2, 2, 0}};
  ASSERT_EQ(layout.entries.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(layout.entries[k][0], expected[k][0]) << k;
    EXPECT_EQ(layout.entries[k][1], expected[k][1]) << k;
    EXPECT_EQ(layout.entries[k][7], expected[k][2]) << k;
  }
  // The values of each entry: the common interval, RANDUN less each lower
  // point, the slopes (1/10 and 1/20 of the first function, 1/5, 1/10 and
  // 1/20 of the second) and the values at the lower points.
  ASSERT_TRUE(storage_layout_add_values(layout, s.tables));
  struct Values {
    double lower, upper, offset1, offset2, slope1, slope2, base1, base2;
  };
  const Values first{5, 10, 5, 0, 0.1, 0.2, 0, 0};    // segments 0..10 and 5..10
  const Values middle{10, 20, 0, 0, 0.05, 0.1, 1, 1};  // 10..30 and 10..20
  const Values last{20, 30, 10, 0, 0.05, 0.05, 1, 2};  // 10..30 and 20..40
  const std::vector<Values> values = {first, first, first, middle, last, last, last, first};
  ASSERT_EQ(layout.values.size(), values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    const StorageLayout::Segments& v = layout.values[k];
    const Values& e = values[k];
    EXPECT_EQ(v.lower, e.lower) << k;
    EXPECT_EQ(v.upper, e.upper) << k;
    EXPECT_EQ(v.offset[0], e.offset1) << k;
    EXPECT_EQ(v.offset[1], e.offset2) << k;
    EXPECT_EQ(v.slope[0], e.slope1) << k;
    EXPECT_EQ(v.slope[1], e.slope2) << k;
    EXPECT_EQ(v.base[0], e.base1) << k;
    EXPECT_EQ(v.base[1], e.base2) << k;
    EXPECT_EQ(v.below, expected[k][2]) << k;
  }
  StorageLayout none;
  EXPECT_FALSE(storage_layout_add_values(none, s.tables));
  EXPECT_TRUE(none.values.empty());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Fun> funs;
  };
  std::vector<Case> refused = {{"one point", {Fun{{0, 1}}}},
                               {"descending axis", {Fun{{0, 0}, {20, 1}, {10, 2}}}},
                               {"a point not a number", {Fun{{0, 0}, {nan, 1}}}},
                               {"eight functions", std::vector<Fun>(8, Fun{{0, 0}, {1, 1}})}};
  for (const Case& c : refused) {
    Storage r({}, c.funs, std::vector<int32_t>(c.funs.size(), -1));
    StorageLayout l;
    l.nfun = 3;
    EXPECT_FALSE(storage_layout_make(l, r.nfun(), r.ANZSTZ, r.tables)) << c.what;
    EXPECT_EQ(l.nfun, 0) << c.what;
    EXPECT_TRUE(l.points.empty()) << c.what;
  }
}

// A layer whose line settles at an equilibrium inside its interval ends in
// one sub-step at the closed form's volume, whether it drains or fills
// towards it: the bound of its way lies beyond the equilibrium (draining)
// or ahead of a path that never reaches it (filling). One outflow k·S
// (k = 1e-4/s) against an inflow of 0.01/s settles at c = 100; over an
// hour S = c + (S0 − c)·e^−0.36 with e^−0.36 = 0.697676326 and the
// outflow's mean rate (k·c·dt + (S0 − c)(1 − e^−0.36))/dt:
//   S0 = 300: 100 + 200·0.697676326 = 239.5352652, (36 + 60.4647348)/3600 = 0.0267957597
//   S0 = 20:  100 − 80·0.697676326  =  44.1858939, (36 − 24.1858939)/3600 = 0.0032816961
// The form with a layout gives the general form's bits.
TEST_F(StorageSolver, ALayerSettlingInsideItsIntervalEndsAtTheClosedForm) {
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  std::vector<Fun> funs(7, Fun{{0, 0.0}, {1000, 0.0}});
  funs[1] = Fun{{0, 0.0}, {1000, 0.1}};
  for (const auto& [s0, end, rate] : {std::tuple{300.0, 239.5352652, 0.0267957597}, {20.0, 44.1858939, 0.0032816961}}) {
    Storage general({0.01}, funs, signs), with_layout({0.01}, funs, signs);
    general.kind = with_layout.kind = 20;
    general.capacity = with_layout.capacity = 1e6;
    StorageLayout layout;
    ASSERT_TRUE(storage_layout_make(layout, 7, with_layout.ANZSTZ, with_layout.tables));
    ASSERT_TRUE(storage_layout_add_values(layout, with_layout.tables));
    with_layout.layout = &layout;
    ASSERT_EQ(with_layout.route(s0), 0);
    EXPECT_EQ(storage_solver_state().substeps, 1) << s0;
    EXPECT_NEAR(with_layout.S_end, end, 1e-7) << s0;
    EXPECT_NEAR(with_layout.PROZMIT[1], -rate, 1e-10) << s0;
    EXPECT_EQ(with_layout.limit, 0) << s0;
    ASSERT_EQ(general.route(s0), 0);
    EXPECT_EQ(bits(with_layout.S_end), bits(general.S_end)) << s0;
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bits(with_layout.PROZMIT[i]), bits(general.PROZMIT[i])) << s0 << " " << i;
  }
}

// Paths whose equilibrium c = C1/C2 lies on the bound of their way or
// beyond it: the form with a layout finds the way's quotient
// (B - c)/(S - c) at 0 or below and asks the search of the boundary time
// about that bound. The tables hold one function of the volume (k = 1e-3/s)
// and a point at 100, so that the intervals are [0, 100] and [100, 1000].
// Settling (an outflow k·S against an inflow L, c = L/k), S = c + (S0 − c)·e^−k·t:
//   c = 100 on the upper bound, S0 = 20, an hour:  100 −  80·e^−3.6 =  97.8141022042
//   c = 100 on the lower bound, S0 = 300, an hour: 100 + 200·e^−3.6 = 105.4647444895
//   c = 100.000001 (L = 0.100000001), S0 = 20, a day: the path passes
//     100 after ln(80/1e-6)/k = 18198 s and ends at c (e^−86.4 ≈ 3e-38), which
//     the quotient, in single precision, sees on the bound;
//   c = 99.999999 (L = 0.099999999), S0 = 300, a day: falling, ends at c.
// The outflow's mean rate is (L·dt − (S − S0))/dt. Running away (an inflow
// k·S against an outflow b, c = b/k), S = c + (S0 − c)·e^k·t, falling away
// from the upper bound at or above c:
//   c = 100, S0 = 20, a minute:  100 − 80·e^0.06 = 15.0530762764
//   c = 150, S0 = 120, a minute: 150 − 30·e^0.06 = 118.1449036036
// with the inflow's mean rate (S − S0 + b·dt)/dt; over an hour the same
// paths leave their intervals below (they pass 0 after ln(1.25)/k = 223 s,
// 100 after ln(5/3)/k = 511 s). The bound of the way is not reached within
// the step on any of these paths (a settling path stops short of it or
// ends within the search's tolerance of it, a running one moves away), and
// both forms give the same bits.
TEST_F(StorageSolver, APathWhoseEquilibriumLiesOnOrBeyondItsBoundGivesTheGeneralFormsBits) {
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool settles;
    double rate, s0;  // the inflow L (settling) or the outflow b (running away)
    int32_t dt;
    double end, mean;  // the closed form's volume and rate (NaN: not checked)
  };
  const Case cases[] = {
      {true, 0.1, 20.0, 3600, 97.8141022042, 0.0783849716},
      {true, 0.1, 300.0, 3600, 105.4647444895, 0.1540375710},
      {true, 0.100000001, 20.0, 86400, 100.000001, 0.0990740751},
      {true, 0.099999999, 300.0, 86400, 99.999999, 0.1023148138},
      {false, 0.1, 20.0, 60, 15.0530762764, 0.0175512713},
      {false, 0.15, 120.0, 60, 118.1449036036, 0.1190817267},
      {false, 0.1, 20.0, 3600, nan, nan},
      {false, 0.15, 120.0, 3600, nan, nan},
  };
  for (const Case& c : cases) {
    std::vector<Fun> funs(7, Fun{{0, 0.0}, {1000, 0.0}});
    funs[2] = Fun{{0, 0.0}, {100, 0.0}, {1000, 0.0}};
    if (c.settles) {
      funs[1] = Fun{{0, 0.0}, {1000, 1.0}};
    } else {
      funs[0] = Fun{{0, 0.0}, {1000, 1.0}};
      funs[1] = Fun{{0, c.rate}, {1000, c.rate}};
    }
    const double load = c.settles ? c.rate : 0.0;
    const size_t rated = c.settles ? 1 : 0;
    Storage general({load}, funs, signs), with_layout({load}, funs, signs);
    general.kind = with_layout.kind = 20;
    general.capacity = with_layout.capacity = 1e6;
    general.dt = with_layout.dt = c.dt;
    StorageLayout layout;
    ASSERT_TRUE(storage_layout_make(layout, 7, with_layout.ANZSTZ, with_layout.tables));
    ASSERT_TRUE(storage_layout_add_values(layout, with_layout.tables));
    with_layout.layout = &layout;
    const std::string at = std::string(c.settles ? "settling" : "running away") + " rate " +
                           std::to_string(c.rate) + " start " + std::to_string(c.s0) + " dt " + std::to_string(c.dt);
    const int32_t rc = general.route(c.s0);
    const int32_t substeps = storage_solver_state().substeps;
    ASSERT_EQ(with_layout.route(c.s0), rc) << at;
    EXPECT_EQ(storage_solver_state().substeps, substeps) << at;
    EXPECT_EQ(with_layout.limit, general.limit) << at;
    EXPECT_EQ(bits(with_layout.S_end), bits(general.S_end)) << at;
    for (size_t i = 0; i < 7; ++i)
      EXPECT_EQ(bits(with_layout.PROZMIT[i]), bits(general.PROZMIT[i])) << at << " function " << i + 1;
    if (!std::isnan(c.end)) {
      EXPECT_EQ(substeps, 1) << at;
      EXPECT_NEAR(general.S_end, c.end, 1e-9) << at;
      EXPECT_NEAR(std::fabs(general.PROZMIT[rated]), c.mean, 1e-10) << at;
    }
  }
}

TEST_F(StorageSolver, BoundaryTimeAndItsFailures) {
  int32_t fail = 7;
  // S(t) = 100·(1 - e^(-t/100)): reaches 50 at t = 100·ln 2.
  const double t = STORAGE_BOUNDTIME(1.0, 0.01, 50.0, 0.0, 3600, fail);
  EXPECT_EQ(fail, 0);
  EXPECT_NEAR(t, 100.0 * std::log(2.0), 1e-3);
  EXPECT_NEAR(STORAGE_BOUNDTIME_LOG(3600, 1.0, 0.01, 50.0, 0.0, fail), 100.0 * std::log(2.0), 1e-3);
  EXPECT_EQ(STORAGE_BOUNDTIME(1.0, 0.01, 5.0, 5.0, 3600, fail), 1.0);  // already there
  // Beyond the step: the limit 100 is never reached.
  EXPECT_EQ(STORAGE_BOUNDTIME(1.0, 0.01, 200.0, 0.0, 3600, fail), 3600.0);
  // A path of no numbers ends its search.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  STORAGE_BOUNDTIME(nan, 0.01, 50.0, 0.0, 3600, fail);
  STORAGE_BOUNDTIME(1.0, 1e-310, 50.0, 0.0, 3600, fail);
  // Volume after τ: the exponent is limited to 200.
  EXPECT_DOUBLE_EQ(STORAGE_VOLUME_AT(0.0, 1.0, 0.01, 7.0), 7.0);
  EXPECT_DOUBLE_EQ(STORAGE_VOLUME_AT(1e6, 1.0, -1.0, 0.0), -1.0 * (1.0 - std::exp(200.0)));
  // A table with a NaN value still ends within the sub-step limit.
  Storage s({1.0}, {Fun{{0, 0}, {10, nan}, {20, 1}}}, {-1});
  s.route(5.0);
}

TEST_F(StorageSolver, DirectionChangesAndBalanceFix) {
  int32_t changes = 0;
  double jump = -1.0;
  EXPECT_FALSE(STORAGE_DIRCHANGE(1, 1, changes, 5.0, jump));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(jump, 5.0);
  EXPECT_FALSE(STORAGE_DIRCHANGE(-1, 1, changes, 6.0, jump));
  EXPECT_FALSE(STORAGE_DIRCHANGE(1, -1, changes, 7.0, jump));
  EXPECT_TRUE(STORAGE_DIRCHANGE(-1, 1, changes, 8.0, jump));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(jump, 7.0);  // unchanged once the answer is true
  // An error of 6 shared 1:2 among volumes -10 and -20.
  std::array<double, 2> v{-10.0, -20.0};
  STORAGE_BALANCE_FIX(100.0, 100.0, 36.0, 2, v);  // err = 0 + 36 - 30
  EXPECT_DOUBLE_EQ(v[0], -12.0);
  EXPECT_DOUBLE_EQ(v[1], -24.0);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// The checks the layout form needs, made once by the caller: what
// STORAGE_ROUTE would decide call by call, and the unchecked call then
// gives STORAGE_ROUTE's results to the bit.
TEST_F(StorageSolver, TheLayoutFormCheckedOnceDecidesAndSolvesAsEveryCall) {
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  Storage s({0.003}, soil_layer_functions(), signs);
  s.kind = 20;
  s.capacity = 1e6;
  StorageLayout layout;
  ASSERT_TRUE(storage_layout_make(layout, 7, s.ANZSTZ, s.tables));
  ASSERT_TRUE(storage_layout_add_values(layout, s.tables));
  const StorageStep step = kind_choices({.KENSYS = "S001", .kind = 20, .dt = 3600, .capacity = s.capacity});
  std::array<int32_t, 20> counts = s.ANZSTZ, spoiled_signs = s.VORZFUN;
  std::array<double, 25> axis = s.BELAX;
  StorageTerms terms{.load_flag = true, .NB = 1, .VORZZREI = s.VORZZREI, .NFUN = 7, .ANZSTZ = counts,
                     .VORZFUN = spoiled_signs, .tables = &s.tables, .BELA = s.BELA, .BELAX = axis, .layout = &layout};
  std::array<double, 7> rates{};
  StorageResults results{.PROZMIT = rates, .sums = false};
  EXPECT_TRUE(storage_layout_form_fits(step, terms, results));
  for (const double s0 : {0.0, 37.5, 120.0, 260.0, 499.0, 620.0}) {
    s.limit = 0;
    const int32_t rc = s.route(s0);
    double S = s0, S_end = s0;
    results.limit_flag = 0;
    EXPECT_EQ(STORAGE_ROUTE_LAYOUT(step, terms, S, S_end, results), rc) << s0;
    EXPECT_EQ(bits(S_end), bits(s.S_end)) << s0;
    EXPECT_EQ(S, s0);
    EXPECT_EQ(results.limit_flag, s.limit) << s0;
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bits(rates[i]), bits(s.PROZMIT[i])) << s0 << " function " << i + 1;
  }
  // Each of these leaves the layout form to STORAGE_ROUTE's general form.
  StorageLayout other;
  ASSERT_TRUE(storage_layout_make(other, 2, s.ANZSTZ, s.tables));
  struct Case {
    const char* what;
    void (*spoil)(StorageStep&, StorageTerms&, std::array<int32_t, 20>&, std::array<int32_t, 20>&,
                  std::array<double, 25>&, const StorageLayout*);
  };
  const Case cases[] = {
      {"no layout", [](StorageStep&, StorageTerms& t, auto&, auto&, auto&, const StorageLayout*) { t.layout = nullptr; }},
      {"a layout of two functions",
       [](StorageStep&, StorageTerms& t, auto&, auto&, auto&, const StorageLayout* o) { t.layout = o; }},
      {"six functions", [](StorageStep&, StorageTerms& t, auto&, auto&, auto&, const StorageLayout*) { t.NFUN = 6; }},
      {"a count the layout was not made of",
       [](StorageStep&, StorageTerms&, auto& c, auto&, auto&, const StorageLayout*) { c[6] -= 1; }},
      {"a sign 0", [](StorageStep&, StorageTerms&, auto&, auto& g, auto&, const StorageLayout*) { g[4] = 0; }},
      {"an axis scale 2", [](StorageStep&, StorageTerms&, auto&, auto&, auto& x, const StorageLayout*) { x[3] = 2.0; }},
      {"the explicit flag", [](StorageStep& st, StorageTerms&, auto&, auto&, auto&, const StorageLayout*) {
         st.explicit_flag = true;
       }},
      {"a reservoir", [](StorageStep& st, StorageTerms&, auto&, auto&, auto&, const StorageLayout*) {
         st.kind = 10;
         st = kind_choices(st);
       }},
      {"no tables", [](StorageStep&, StorageTerms& t, auto&, auto&, auto&, const StorageLayout*) { t.tables = nullptr; }},
  };
  for (const Case& c : cases) {
    StorageStep st = step;
    StorageTerms t = terms;
    counts = s.ANZSTZ;
    spoiled_signs = s.VORZFUN;
    axis = s.BELAX;
    c.spoil(st, t, counts, spoiled_signs, axis, &other);
    EXPECT_FALSE(storage_layout_form_fits(st, t, results)) << c.what;
  }
  // Fewer rates than functions.
  counts = s.ANZSTZ;
  spoiled_signs = s.VORZFUN;
  axis = s.BELAX;
  const StorageResults short_rates{.PROZMIT = std::span<double>(rates.data(), 6), .sums = false};
  EXPECT_FALSE(storage_layout_form_fits(step, terms, short_rates));
}

}  // namespace
}  // namespace qx
