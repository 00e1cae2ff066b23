// The reservoir's own balance against the storage solver it stands for:
// releases and a surface function on tables of their own, one to seven
// functions, contents from empty to full and any remembered interval give
// the solver's content and rates to the last bit; and the cases it leaves
// to the solver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_run.h"
#include "model/run_error.h"
#include "model/storage_solver.h"

namespace {

using namespace qx;

constexpr double kCapacity = 1e7;  // [m3]

// Function i: a release rising as (V / capacity)^(1 + i/2) over n points,
// every third one a constant (a surface function's one-point table).
struct RouteFunctions {
  std::vector<std::vector<double>> X, Y, M;
  RouteFunctions(size_t nf, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (size_t i = 0; i < nf; ++i) {
      const size_t n = i % 3 == 2 ? 1 : 3 + static_cast<size_t>(47.0 * unit(rng));
      std::vector<double> x(n), y(n), m(n, 0.0);
      for (size_t j = 0; j < n; ++j) {
        const double v = n == 1 ? 0.0 : std::pow(static_cast<double>(j) / static_cast<double>(n - 1), 1.2);
        x[j] = v * kCapacity;
        y[j] = n == 1 ? 0.5 : std::pow(v, 1.0 + 0.5 * static_cast<double>(i));
      }
      for (size_t j = 1; j < n; ++j) m[j] = (y[j] - y[j - 1]) / (x[j] - x[j - 1]);
      X.push_back(x);
      Y.push_back(y);
      M.push_back(m);
    }
  }
};

struct RouteSetup {
  TAL_RECORD r;
  std::unique_ptr<TalWork> w = std::make_unique<TalWork>();
  std::vector<double> bela;
  RouteSetup(const RouteFunctions& f, double inflow, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const size_t nf = f.X.size();
    r.NFUN = static_cast<int32_t>(nf);
    r.NPRE = 1;
    r.VOLMAX = kCapacity;
    r.KENSYS = "T001";
    w->BELA.fill(1.0);
    w->BELAX.fill(1.0);
    bela.assign(1 + nf, 0.0);
    bela[0] = inflow;
    for (size_t i = 0; i < nf; ++i) {
      w->ANZSTZ[i] = static_cast<int32_t>(f.X[i].size());
      w->VORZFUN[i] = i % 3 == 2 && i % 2 == 0 ? 1 : -1;
      w->tables.X[i] = f.X[i].data();
      w->tables.Y[i] = f.Y[i].data();
      w->tables.M[i] = f.M[i].data();
      w->tables.size[i] = static_cast<int32_t>(f.X[i].size());
      bela[1 + i] = 40.0 * unit(rng);
    }
  }
};

struct Balance {
  int32_t rc = 0;
  double VOL1 = 0.0;
  std::vector<double> rates;
};

Balance by_solver(const RouteSetup& s, int32_t dt, double VOL0) {
  const size_t nf = static_cast<size_t>(s.r.NFUN);
  const StorageStep step{.KENSYS = "T001", .kind = 10, .AKTDATUM = "", .dt = dt, .capacity = s.r.VOLMAX,
                         .slope_square_test = false, .jump_test = true, .pulse_mode = true};
  const StorageTerms terms{.load_flag = true, .NB = 1, .VORZZREI = std::span<const int32_t>(s.w->VORZZREI.data(), 1),
                           .NFUN = s.r.NFUN, .ANZSTZ = std::span<const int32_t>(s.w->ANZSTZ.data(), nf),
                           .VORZFUN = std::span<const int32_t>(s.w->VORZFUN.data(), nf), .tables = &s.w->tables,
                           .BELA = s.bela, .BELAX = std::span<const double>(s.w->BELAX.data(), 1 + nf)};
  Balance b;
  b.rates.assign(nf, 0.0);
  StorageResults out{.PROZMIT = b.rates};
  double S = VOL0;
  b.VOL1 = VOL0;
  b.rc = STORAGE_ROUTE(step, terms, S, b.VOL1, out);
  return b;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ReservoirRoute : public ::testing::Test {
 protected:
  void SetUp() override { storage_solver_reset(); }
  // An overflow of the solver sets the run's error code.
  void TearDown() override {
    storage_solver_reset();
    run_error_reset();
  }
};

TEST_F(ReservoirRoute, SameBitsAsTheSolver) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int32_t c = 0; c < 3000; ++c) {
    const RouteFunctions f(1 + static_cast<size_t>(c % 7), rng);
    const double inflow = c % 6 == 0 ? 0.0 : 200.0 * unit(rng) * unit(rng);
    RouteSetup s(f, inflow, rng);
    const int32_t pick = c % 5;
    const double VOL0 = pick == 0 ? 0.0 : pick == 1 ? f.X[0][f.X[0].size() / 2] : 1.1 * kCapacity * unit(rng);
    const int32_t dt = c % 3 == 0 ? 3600 : c % 3 == 1 ? 900 : 86400;
    for (size_t i = 0; i < f.X.size(); ++i) s.r.route_hint[i] = static_cast<int32_t>(rng() % 60);
    TalStepInput in;
    in.DT = dt;
    const Balance want = by_solver(s, dt, VOL0);
    double VOL1 = -1.0;
    std::vector<double> rates(f.X.size(), -1.0);
    if (!tal_route_own(s.r, in, *s.w, s.bela, VOL0, VOL1, rates)) {
      // Left to the solver here: an overflow, or a content above every
      // table that turns at its top until the explicit evaluation (75
      // reversals).
      EXPECT_TRUE(want.rc == -1 || storage_solver_state().substeps > 75) << c << " from " << VOL0;
      continue;
    }
    EXPECT_EQ(want.rc, 0) << c;
    EXPECT_TRUE(same_bits(VOL1, want.VOL1)) << c << ": " << VOL1 << " " << want.VOL1;
    for (size_t i = 0; i < f.X.size(); ++i)
      EXPECT_TRUE(same_bits(rates[i], want.rates[i])) << c << " " << i << ": " << rates[i] << " " << want.rates[i];
  }
}

TEST_F(ReservoirRoute, LeavesTheSolversOwnCasesToIt) {
  std::mt19937_64 rng(3);
  const RouteFunctions f(3, rng);
  TalStepInput in;
  in.DT = 3600;
  double VOL1 = 0.0;
  std::vector<double> rates(3, 0.0);
  struct Case {
    const char* what;
    void (*change)(RouteSetup&, std::vector<double>& x);  // x: the axis of function 1
    bool routed;
  };
  const Case cases[] = {
      {"a plain balance", [](RouteSetup&, std::vector<double>&) {}, true},
      {"a vertical step in a table", [](RouteSetup&, std::vector<double>& x) { x[2] = x[1]; }, false},
      // The last two points, as the test takes the points in pairs and a last one alone.
      {"a vertical step at the last point", [](RouteSetup&, std::vector<double>& x) { x[x.size() - 1] = x[x.size() - 2]; },
       false},
      {"a vertical step before the last point",
       [](RouteSetup&, std::vector<double>& x) { x[x.size() - 2] = x[x.size() - 3]; }, false},
      {"a point not a number", [](RouteSetup&, std::vector<double>& x) { x[1] = std::nan(""); }, false},
      {"a falling table", [](RouteSetup&, std::vector<double>& x) { x[2] = x[1] - 1.0; }, false},
      {"a scaled axis", [](RouteSetup& s, std::vector<double>&) { s.w->BELAX[2] = 2.0; }, false},
      {"the explicit evaluation", [](RouteSetup& s, std::vector<double>&) { s.r.LSOLVEJN = true; }, false},
      {"the storage-indication method", [](RouteSetup&, std::vector<double>&) { storage_solver_state().TAL_PULSMODE = 1; }, false},
      {"the test table", [](RouteSetup&, std::vector<double>&) { storage_solver_set_test_output(true, ""); }, false},
      {"more inflow entries than the solver takes", [](RouteSetup& s, std::vector<double>&) { s.r.NPRE = 6; }, false},
  };
  for (const Case& c : cases) {
    storage_solver_reset();
    RouteFunctions g = f;
    RouteSetup s(g, 10.0, rng);
    c.change(s, g.X[0]);
    s.w->tables.X[0] = g.X[0].data();
    const bool routed = tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates);
    EXPECT_EQ(routed, c.routed) << c.what;
  }
}

TEST_F(ReservoirRoute, FindsAVerticalStepAtEveryPointOfTheAxis) {
  // The axis is checked several points a round: a step at any position,
  // in tables of every length up to 50 points, leaves the balance to the
  // solver, and the same tables without it are routed.
  std::mt19937_64 rng(11);
  TalStepInput in;
  in.DT = 3600;
  double VOL1 = 0.0;
  std::vector<double> rates(1, 0.0);
  for (size_t n = 2; n <= 50; ++n) {
    RouteFunctions f(1, rng);
    f.X[0].resize(n);
    for (size_t j = 0; j < n; ++j) f.X[0][j] = kCapacity * static_cast<double>(j) / static_cast<double>(n - 1);
    f.Y[0].assign(n, 1.0);
    f.M[0].assign(n, 0.0);
    for (size_t k = 0; k <= n; ++k) {
      RouteFunctions g = f;
      if (k > 0 && k < n) g.X[0][k] = g.X[0][k - 1];  // k == n: no step
      RouteSetup s(g, 10.0, rng);
      const bool routed = tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates);
      EXPECT_EQ(routed, k == 0 || k == n) << n << " points, step at " << k;
    }
  }
}

TEST_F(ReservoirRoute, ChecksATableChangedInPlaceUnlessItsGenerationIsKept) {
  std::mt19937_64 rng(5);
  TalStepInput in;
  in.DT = 3600;
  double VOL1 = 0.0;
  std::vector<double> rates(3, 0.0);
  {
    // Tables without a generation are checked at every balance: a vertical
    // step made in the same table leaves the balance to the solver.
    RouteFunctions f(3, rng);
    RouteSetup s(f, 10.0, rng);
    EXPECT_TRUE(tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates));
    f.X[0][2] = f.X[0][1];
    EXPECT_FALSE(tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates));
  }
  {
    // With generations the check made once holds for the same tables; the
    // table with a new generation is checked again and its step found.
    RouteFunctions f(3, rng);
    RouteSetup s(f, 10.0, rng);
    for (size_t i = 0; i < 3; ++i) s.w->table_generation[i] = 100 + i;
    EXPECT_TRUE(tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates));
    const double kept = f.X[0][2];
    f.X[0][2] = f.X[0][1];
    EXPECT_TRUE(tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates)) << "the check made holds under the same generation";
    s.w->table_generation[0] = 200;
    EXPECT_FALSE(tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates));
    // The same place and generation in another reservoir's record is no
    // check of its own.
    f.X[0][2] = kept;
    s.w->table_generation[0] = 201;
    EXPECT_TRUE(tal_route_own(s.r, in, *s.w, s.bela, 5e6, VOL1, rates));
    f.X[0][2] = f.X[0][1];
    TAL_RECORD other = s.r;
    other.route_axes = {};
    EXPECT_FALSE(tal_route_own(other, in, *s.w, s.bela, 5e6, VOL1, rates));
  }
}

// A run of steps on tables with generations, each starting from the
// content the last one left: the intervals of one balance serve the next
// while the content stays in them. Every step has the solver's bits while
// the content rises through several intervals and falls back, the factors
// change now and then, and a table is given other points in place under a
// new generation (its intervals are sought anew).
TEST_F(ReservoirRoute, KeptIntervalsGiveTheSolversBitsStepAfterStep) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  RouteFunctions f(5, rng);
  RouteSetup s(f, 0.0, rng);
  for (size_t i = 0; i < 5; ++i) s.w->table_generation[i] = 300 + i;
  TalStepInput in;
  in.DT = 3600;
  double VOL = 0.3 * kCapacity;
  int32_t routed = 0;
  for (int32_t k = 0; k < 300; ++k) {
    // Phases of 100 steps with much inflow, then little, then much.
    s.bela[0] = (k / 100) % 2 == 0 ? 40.0 * unit(rng) : 2.0 * unit(rng);
    if (k % 7 == 0)
      for (size_t i = 0; i < 5; ++i) s.bela[1 + i] = 10.0 * unit(rng);
    if (k == 150 || k == 250) {
      std::vector<double>& x = f.X[1];
      for (size_t j = 1; j < x.size(); ++j) x[j] *= k == 150 ? 0.93 : 1.05;
      for (size_t j = 1; j < x.size(); ++j) f.M[1][j] = (f.Y[1][j] - f.Y[1][j - 1]) / (x[j] - x[j - 1]);
      s.w->table_generation[1] = 400 + static_cast<uint64_t>(k);
    }
    const Balance want = by_solver(s, in.DT, VOL);
    double VOL1 = -1.0;
    std::vector<double> rates(5, -1.0);
    if (!tal_route_own(s.r, in, *s.w, s.bela, VOL, VOL1, rates)) {
      VOL = want.VOL1;
      continue;
    }
    ++routed;
    EXPECT_TRUE(same_bits(VOL1, want.VOL1)) << k << ": " << VOL1 << " " << want.VOL1;
    for (size_t i = 0; i < 5; ++i)
      EXPECT_TRUE(same_bits(rates[i], want.rates[i])) << k << " " << i << ": " << rates[i] << " " << want.rates[i];
    VOL = VOL1;
  }
  EXPECT_GT(routed, 290);
}

// One record routed step after step while one of its tables changes
// between several points and one point (a constant) under new
// generations: each balance has the solver's bits, so the record's note
// of a one-point table follows the tables it checked.
TEST_F(ReservoirRoute, FollowsATableBetweenOnePointAndSeveral) {
  std::mt19937_64 rng(23);
  RouteFunctions f(3, rng);  // the third a constant of one point
  RouteFunctions many(1, rng);
  RouteSetup s(f, 20.0, rng);
  for (size_t i = 0; i < 3; ++i) s.w->table_generation[i] = 500 + i;
  const auto use_table = [&](const RouteFunctions& from, size_t j, size_t i, uint64_t generation) {
    s.w->ANZSTZ[i] = static_cast<int32_t>(from.X[j].size());
    s.w->tables.X[i] = from.X[j].data();
    s.w->tables.Y[i] = from.Y[j].data();
    s.w->tables.M[i] = from.M[j].data();
    s.w->tables.size[i] = s.w->ANZSTZ[i];
    s.w->table_generation[i] = generation;
  };
  TalStepInput in;
  in.DT = 3600;
  double VOL = 0.4 * kCapacity;
  for (int32_t k = 0; k < 6; ++k) {
    // Steps 0, 2, 4 with the one-point table; 1, 3, 5 with several points
    // (another function's table of 3 to 50).
    if (k % 2 == 0)
      use_table(f, 2, 2, 600 + static_cast<uint64_t>(k));
    else
      use_table(many, 0, 2, 600 + static_cast<uint64_t>(k));
    ASSERT_EQ(s.w->ANZSTZ[2] == 1, k % 2 == 0);
    const Balance want = by_solver(s, in.DT, VOL);
    double VOL1 = -1.0;
    std::vector<double> rates(3, -1.0);
    ASSERT_TRUE(tal_route_own(s.r, in, *s.w, s.bela, VOL, VOL1, rates)) << k;
    EXPECT_TRUE(same_bits(VOL1, want.VOL1)) << k << ": " << VOL1 << " " << want.VOL1;
    for (size_t i = 0; i < 3; ++i)
      EXPECT_TRUE(same_bits(rates[i], want.rates[i])) << k << " " << i << ": " << rates[i] << " " << want.rates[i];
    VOL = VOL1;
  }
}

}  // namespace
