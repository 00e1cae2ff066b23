// The sections' own route against the storage solver it stands for: over
// volumes from empty to beyond the table, inflows from none to floods and
// any remembered interval, the end volume and both rates are the solver's
// to the last bit; and the tables it leaves to the solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "elements/reach/reach.h"
#include "elements/reach/reach_route.h"
#include "model/storage_solver.h"

namespace {

using namespace qx;

constexpr int32_t kRows = 12;

// A channel-like table: areas rising ever faster, conveyance as A^(5/3),
// the loss function a share of it, an extension row of 100 times the area.
struct Tables {
  std::array<std::array<double, TRS_NROWS_MAX>, 2> X{}, Y{}, M{};
  StorageTables t;
  explicit Tables(double loss) {
    for (size_t j = 1; j < kRows - 1; ++j) {
      const double a = 6.0 * static_cast<double>(j) + 4.0 * static_cast<double>(j * j);
      X[0][j] = X[1][j] = a;
      Y[0][j] = std::pow(a, 5.0 / 3.0);
      Y[1][j] = loss * Y[0][j];
    }
    for (size_t f = 0; f < 2; ++f) {
      for (size_t j = 1; j < kRows - 1; ++j) M[f][j] = (Y[f][j] - Y[f][j - 1]) / (X[f][j] - X[f][j - 1]);
      const size_t e = kRows - 1;
      X[f][e] = 100.0 * X[f][e - 1];
      M[f][e] = M[f][e - 1];
      Y[f][e] = Y[f][e - 1] + (X[f][e] - X[f][e - 1]) * M[f][e];
    }
    t = StorageTables::block(X[0].data(), Y[0].data(), M[0].data(), TRS_NROWS_MAX, 2);
  }
};

struct Routed {
  double S_end = 0.0;
  double rates[2] = {0.0, 0.0};
};

// The solver's route of one section, as the cascade calls it.
Routed by_solver(const Tables& tb, double S, double inflow, double f1, double f2, double dx, int32_t dt,
                 double capacity) {
  static constexpr int32_t load_sign[1] = {1}, fun_signs[2] = {-1, -1};
  const int32_t counts[2] = {kRows, kRows};
  const double bela[3] = {inflow, f1, f2}, belax[3] = {1.0, dx, dx};
  const StorageStep step{.KENSYS = "S001", .kind = 3, .AKTDATUM = "", .dt = dt, .capacity = capacity,
                         .slope_square_test = false};
  const StorageTerms terms{.load_flag = true, .NB = 1, .VORZZREI = load_sign, .NFUN = 2, .ANZSTZ = counts,
                           .VORZFUN = fun_signs, .tables = &tb.t, .BELA = bela, .BELAX = belax};
  Routed r;
  double v = S;
  r.S_end = S;
  StorageResults out{.PROZMIT = r.rates};
  EXPECT_EQ(STORAGE_ROUTE(step, terms, v, r.S_end, out), 0);
  return r;
}

bool by_route(const Tables& tb, double S, double inflow, double f1, double f2, double dx, int32_t dt,
              double capacity, int32_t& hint, Routed& r) {
  TrsRouteCheck check;
  if (!trs_route_fits(tb.t, kRows, static_cast<float>(dx), check)) return false;
  const TrsRouteTerms terms{.Xs = check.Xs.data(), .Y = {tb.t.Y[0], tb.t.Y[1]}, .M = {tb.t.M[0], tb.t.M[1]},
                            .rows = kRows, .b = {f1, f2}, .b_per_dx = {f1 / dx, f2 / dx}, .inflow = inflow,
                            .dt = dt, .capacity = capacity};
  return trs_route_section(terms, S, r.S_end, r.rates, hint);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ReachRoute : public ::testing::Test {
 protected:
  void SetUp() override { storage_solver_reset(); }
  void TearDown() override { storage_solver_reset(); }
};

TEST_F(ReachRoute, SameBitsAsTheSolverOverRandomSectionsAndSteps) {
  std::mt19937_64 rng(125);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const double loss : {0.0, 0.05}) {
    const Tables tb(loss);
    const double top = tb.X[0][kRows - 2];
    for (int32_t c = 0; c < 4000; ++c) {
      // The section length as the record holds it, in single precision.
      const double dx = static_cast<float>(50.0 + 4000.0 * unit(rng));
      // Empty, nearly empty, on a table point, anywhere up to beyond the surveyed rows.
      const int32_t pick = c % 8;
      const double S = pick == 0   ? 0.0
                       : pick == 1 ? 1e-7
                       : pick == 2 ? tb.X[0][1 + static_cast<size_t>(c) % (kRows - 2)] * dx
                                   : 1.3 * top * dx * unit(rng) * unit(rng);
      const double inflow = c % 5 == 0 ? 0.0 : 1500.0 * unit(rng) * unit(rng);
      const double f1 = std::sqrt(1e-5 + 1e-2 * unit(rng)), f2 = std::sqrt(1e-3);
      const int32_t dt = c % 3 == 0 ? 3600 : c % 3 == 1 ? 900 : 86400;
      const Routed want = by_solver(tb, S, inflow, f1, f2, dx, dt, 1e30);
      // Any remembered interval gives the same route.
      int32_t hint = static_cast<int32_t>(static_cast<uint64_t>(c) % (kRows + 3));
      Routed got;
      ASSERT_TRUE(by_route(tb, S, inflow, f1, f2, dx, dt, 1e30, hint, got)) << c;
      EXPECT_TRUE(same_bits(got.S_end, want.S_end)) << c << ": " << got.S_end << " " << want.S_end;
      EXPECT_TRUE(same_bits(got.rates[0], want.rates[0])) << c << ": " << got.rates[0] << " " << want.rates[0];
      EXPECT_TRUE(same_bits(got.rates[1], want.rates[1])) << c << ": " << got.rates[1] << " " << want.rates[1];
    }
  }
}

TEST_F(ReachRoute, SameBitsAsTheSolverAlongAFloodWave) {
  // A section carried from step to step through a wave that fills it past
  // the surveyed rows and drains it again, the interval remembered.
  const Tables tb(0.05);
  double S = 0.0;
  int32_t hint = 0, highest = 0;
  for (int32_t k = 0; k < 400; ++k) {
    const double inflow = 2500.0 * std::pow(std::sin(static_cast<double>(k) * 0.0157), 4.0);
    const Routed want = by_solver(tb, S, inflow, 0.03, 0.03, 1000.0, 3600, 1e30);
    Routed got;
    ASSERT_TRUE(by_route(tb, S, inflow, 0.03, 0.03, 1000.0, 3600, 1e30, hint, got)) << k;
    ASSERT_TRUE(same_bits(got.S_end, want.S_end)) << k;
    ASSERT_TRUE(same_bits(got.rates[0], want.rates[0])) << k;
    ASSERT_TRUE(same_bits(got.rates[1], want.rates[1])) << k;
    S = got.S_end;
    highest = std::max(highest, hint);
  }
  // The wave reached the extension row and drained to the bottom rows.
  EXPECT_EQ(highest, kRows);
  EXPECT_LE(hint, 3);
}

TEST_F(ReachRoute, SameBitsWithTheIntervalTermsKeptFromStepToStep) {
  // Two sections of one reach share the kept terms of the intervals while
  // a wave fills and drains them; the flow scale of the outflow changes
  // every 7 steps and the step length every 50, which clears the terms.
  const Tables tb(0.05);
  const double dx = 1000.0;
  TrsRouteCheck check;
  ASSERT_TRUE(trs_route_fits(tb.t, kRows, static_cast<float>(dx), check));
  std::array<double, 2> S{};
  std::array<int32_t, 2> hint{};
  int32_t kept_exp = 0;
  for (int32_t k = 0; k < 600; ++k) {
    const double f1 = (k / 7) % 2 == 0 ? 0.03 : 0.021;
    const int32_t dt = (k / 50) % 2 == 0 ? 3600 : 900;
    double inflow = 2500.0 * std::pow(std::sin(static_cast<double>(k) * 0.0105), 4.0);
    for (size_t s = 0; s < 2; ++s) {
      const Routed want = by_solver(tb, S[s], inflow, f1, 0.03, dx, dt, 1e30);
      TrsRouteTerms terms{.Xs = check.Xs.data(), .Y = {tb.t.Y[0], tb.t.Y[1]}, .M = {tb.t.M[0], tb.t.M[1]},
                          .rows = kRows, .b = {f1, 0.03}, .b_per_dx = {f1 / dx, 0.03 / dx}, .inflow = inflow,
                          .dt = dt, .capacity = 1e30};
      trs_route_keep_intervals(check, terms);
      ASSERT_EQ(terms.interval, check.interval.data());
      Routed got;
      ASSERT_TRUE(trs_route_section(terms, S[s], got.S_end, got.rates, hint[s])) << k;
      ASSERT_TRUE(same_bits(got.S_end, want.S_end)) << k << " " << s;
      ASSERT_TRUE(same_bits(got.rates[0], want.rates[0])) << k << " " << s;
      ASSERT_TRUE(same_bits(got.rates[1], want.rates[1])) << k << " " << s;
      S[s] = got.S_end;
      inflow = -got.rates[0];
      for (const TrsIntervalTerms& it : check.interval) kept_exp += it.formed && it.has_exp ? 1 : 0;
    }
  }
  // The terms and their exponentials were kept and used.
  EXPECT_GT(kept_exp, 600);
}

TEST_F(ReachRoute, SameBitsWhereTheStepJustReachesABound) {
  // Where a section's step goes from ending inside its interval to
  // reaching a bound (and, from just below a table point, from two
  // sub-steps to three), the route decides without the logarithm on one
  // side: the inflows at which the solver changes its sub-step count are
  // found by halving down to neighbouring doubles, and there and 4 doubles
  // either side the route gives the solver's end volume, rates and count.
  // Rising and falling paths, one and two functions, steps of 60 s, 1 h
  // and 1 d, start volumes at 30 % and 99.99 % of six intervals.
  int32_t borders = 0;
  for (const double loss : {0.0, 0.05}) {
    const Tables tb(loss);
    const double dx = 1000.0;
    for (const int32_t dt : {60, 3600, 86400}) {
      for (size_t j = 2; j + 2 < kRows; j += 1) {
        for (const double at : {0.3, 0.9999}) {
          const double S = (tb.X[0][j] + at * (tb.X[0][j + 1] - tb.X[0][j])) * dx;
          const auto substeps = [&](double inflow) {
            by_solver(tb, S, inflow, 0.03, 0.03, dx, dt, 1e30);
            return storage_solver_state().substeps;
          };
          // The count at no inflow and at a flood that fills the interval.
          const double flood = 1e3 * (tb.X[0][j + 1] - tb.X[0][j]) * dx / dt + 1e4;
          const int32_t n_low = substeps(0.0), n_high = substeps(flood);
          if (n_low == n_high) continue;
          double lo = 0.0, hi = flood;
          while (std::nextafter(lo, hi) < hi) {
            const double mid = lo + (hi - lo) * 0.5;
            if (mid <= lo || mid >= hi) break;
            (substeps(mid) == n_low ? lo : hi) = mid;
          }
          ++borders;
          double inflow = lo;
          for (int32_t k = 0; k < 4; ++k) inflow = std::nextafter(inflow, 0.0);
          for (int32_t k = 0; k < 10; ++k, inflow = std::nextafter(inflow, flood)) {
            const Routed want = by_solver(tb, S, inflow, 0.03, 0.03, dx, dt, 1e30);
            const int32_t want_substeps = storage_solver_state().substeps;
            int32_t hint = static_cast<int32_t>(j) + 1;
            Routed got;
            ASSERT_TRUE(by_route(tb, S, inflow, 0.03, 0.03, dx, dt, 1e30, hint, got));
            ASSERT_EQ(storage_solver_state().substeps, want_substeps) << dt << " " << j << " " << at;
            ASSERT_TRUE(same_bits(got.S_end, want.S_end)) << dt << " " << j << " " << at << " " << inflow;
            ASSERT_TRUE(same_bits(got.rates[0], want.rates[0])) << dt << " " << j << " " << at << " " << inflow;
            ASSERT_TRUE(same_bits(got.rates[1], want.rates[1])) << dt << " " << j << " " << at << " " << inflow;
          }
        }
      }
    }
  }
  EXPECT_GT(borders, 50);
}

TEST_F(ReachRoute, LossOnlyInTheUpperRowsAlongAFloodWave) {
  // The loss function is 0 up to row 5 and rises above it, so that a step
  // crossing row 5 has sub-steps of one function and of two: the shares of
  // the balance's error then come from the means along the path, and the
  // route gives the solver's bits.
  Tables tb(0.05);
  for (size_t j = 0; j < kRows; ++j) tb.Y[1][j] = std::max(0.0, 0.05 * (tb.Y[0][j] - tb.Y[0][4]));
  for (size_t j = 1; j < kRows; ++j) tb.M[1][j] = (tb.Y[1][j] - tb.Y[1][j - 1]) / (tb.X[1][j] - tb.X[1][j - 1]);
  double S = 0.0;
  int32_t hint = 0, highest = 0, mixed = 0;
  for (int32_t k = 0; k < 400; ++k) {
    const double inflow = 2500.0 * std::pow(std::sin(static_cast<double>(k) * 0.0157), 4.0);
    const Routed want = by_solver(tb, S, inflow, 0.03, 0.03, 1000.0, 3600, 1e30);
    const int32_t want_substeps = storage_solver_state().substeps;
    Routed got;
    const int32_t before = hint;
    ASSERT_TRUE(by_route(tb, S, inflow, 0.03, 0.03, 1000.0, 3600, 1e30, hint, got)) << k;
    ASSERT_TRUE(same_bits(got.S_end, want.S_end)) << k;
    ASSERT_TRUE(same_bits(got.rates[0], want.rates[0])) << k;
    ASSERT_TRUE(same_bits(got.rates[1], want.rates[1])) << k;
    if (want_substeps > 1 && std::min(before, hint) <= 6 && std::max(before, hint) >= 7) ++mixed;
    S = got.S_end;
    highest = std::max(highest, hint);
  }
  // The wave crossed row 5 rising and falling, in steps of several sub-steps.
  EXPECT_GE(mixed, 2);
  EXPECT_EQ(highest, kRows);
}

TEST_F(ReachRoute, EverySectionsBalanceClosesThroughAWave) {
  // Five sections, each one's outflow the next one's inflow, through a wave
  // that fills them past several table points and drains them: over every
  // step the volume gained is the inflow less the outflow and the loss,
  // S_end - S = dt (I + r1 + r2) with the rates signed as outflows, to the
  // rounding of volumes of the size of S + dt I.
  for (const double loss : {0.0, 0.05}) {
    const Tables tb(loss);
    const double dx = 800.0;
    TrsRouteCheck check;
    ASSERT_TRUE(trs_route_fits(tb.t, kRows, static_cast<float>(dx), check));
    std::array<double, 5> S{};
    std::array<int32_t, 5> hint{};
    for (int32_t k = 0; k < 300; ++k) {
      double inflow = 1800.0 * std::pow(std::sin(static_cast<double>(k) * 0.021), 2.0);
      for (size_t s = 0; s < S.size(); ++s) {
        TrsRouteTerms terms{.Xs = check.Xs.data(), .Y = {tb.t.Y[0], tb.t.Y[1]}, .M = {tb.t.M[0], tb.t.M[1]},
                            .rows = kRows, .b = {0.03, 0.03}, .b_per_dx = {0.03 / dx, 0.03 / dx},
                            .inflow = inflow, .dt = 3600, .capacity = 1e30};
        trs_route_keep_intervals(check, terms);
        double S_end = 0.0, rates[2] = {0.0, 0.0};
        ASSERT_TRUE(trs_route_section(terms, S[s], S_end, rates, hint[s]));
        const double gained = S_end - S[s], moved = 3600.0 * (inflow + rates[0] + rates[1]);
        ASSERT_NEAR(gained, moved, 1e-12 * (S[s] + 3600.0 * inflow)) << loss << " " << k << " " << s;
        EXPECT_LE(rates[0], 0.0);
        S[s] = S_end;
        inflow = -rates[0];
      }
    }
  }
}

TEST_F(ReachRoute, TheCascadesInlineStepGivesTheSolversVolumesAndRates) {
  // Five sections of one function, each one's outflow the next one's
  // inflow, through a wave that crosses table rows upwards and downwards;
  // each step is taken first by the cascade's inline step, else by the
  // route. The end volume and the sub-step count are the solver's bits. A
  // step that crosses a row gives the solver's rate too; one that stays in
  // its interval gives the balance -((S - S_end) + dt I) / dt in another
  // arrangement of the same terms: each form rounds operands of the size of
  // |S| + |S_end| + dt |I| a few times, so that both agree to 1e-13 of that
  // size over dt.
  const Tables tb(0.0);
  const double dx = 800.0;
  const int32_t dt = 3600;
  TrsRouteCheck check;
  ASSERT_TRUE(trs_route_fits(tb.t, kRows, static_cast<float>(dx), check));
  std::array<double, 5> S{};
  std::array<int32_t, 5> hint{};
  int32_t inside = 0, across = 0;
  for (int32_t k = 0; k < 400; ++k) {
    double inflow = 1800.0 * std::pow(std::sin(static_cast<double>(k) * 0.021), 2.0);
    for (size_t s = 0; s < S.size(); ++s) {
      const Routed want = by_solver(tb, S[s], inflow, 0.03, 0.03, dx, dt, 1e30);
      const int32_t want_substeps = storage_solver_state().substeps;
      TrsRouteTerms terms{.Xs = check.Xs.data(), .Y = {tb.t.Y[0], tb.t.Y[1]}, .M = {tb.t.M[0], tb.t.M[1]},
                          .rows = kRows, .b = {0.03, 0.03}, .b_per_dx = {0.03 / dx, 0.03 / dx},
                          .inflow = inflow, .dt = dt, .capacity = 1e30};
      trs_route_keep_intervals(check, terms);
      Routed got;
      const int32_t substeps = trs_route_common(terms, S[s], got.S_end, got.rates[0], hint[s]);
      if (substeps == 0) {
        ASSERT_TRUE(trs_route_section(terms, S[s], got.S_end, got.rates, hint[s]));
      } else {
        ASSERT_EQ(substeps, want_substeps) << k << " " << s;
        ASSERT_EQ(got.rates[1], 0.0);
        (substeps == 1 ? inside : across) += 1;
      }
      ASSERT_TRUE(same_bits(got.S_end, want.S_end)) << k << " " << s;
      if (substeps == 1) {
        const double size = std::fabs(S[s]) + std::fabs(want.S_end) + dt * std::fabs(inflow);
        ASSERT_NEAR(got.rates[0], want.rates[0], 1e-13 * size / dt) << k << " " << s;
      } else {
        ASSERT_TRUE(same_bits(got.rates[0], want.rates[0])) << k << " " << s;
      }
      S[s] = want.S_end;
      inflow = -want.rates[0];
    }
  }
  // Most steps stay inline, and some of them cross a row.
  EXPECT_GT(inside, 1000);
  EXPECT_GT(across, 20);
}

TEST_F(ReachRoute, LeavesTheSolversOwnCasesToIt) {
  const Tables tb(0.0);
  int32_t hint = 3;
  Routed got;
  // An end volume of 100 times the capacity: the solver's overflow message.
  EXPECT_FALSE(by_route(tb, 500.0, 50.0, 0.03, 0.03, 100.0, 3600, 1.0, hint, got));
  // The test table is written by the solver.
  storage_solver_set_test_output(true, "");
  EXPECT_FALSE(by_route(tb, 500.0, 50.0, 0.03, 0.03, 100.0, 3600, 1e30, hint, got));
  EXPECT_EQ(hint, 3);
}

TEST_F(ReachRoute, TablesThatFitTheRoute) {
  struct Case {
    const char* what;
    int32_t rows;
    float dx;
    double x1_of_function2;  // point 2 of function 2's axis
    double x2;               // point 3 of both axes
    bool fits;
  };
  const Case cases[] = {
      {"a channel's tables", kRows, 100.0f, 10.0, 48.0, true},
      {"a flat step in the axis", kRows, 100.0f, 10.0, 10.0, true},
      {"one point", 1, 100.0f, 10.0, 48.0, false},
      {"more rows than the tables", TRS_NROWS_MAX + 1, 100.0f, 10.0, 48.0, false},
      {"no section length", kRows, 0.0f, 10.0, 48.0, false},
      {"axes of their own", kRows, 100.0f, 11.0, 48.0, false},
      {"a falling axis", kRows, 100.0f, 10.0, 9.0, false},
      {"a point not a number", kRows, 100.0f, 10.0, std::nan(""), false},
  };
  for (const Case& c : cases) {
    Tables tb(0.05);
    tb.X[1][1] = c.x1_of_function2;
    tb.X[0][2] = tb.X[1][2] = c.x2;
    TrsRouteCheck check;
    EXPECT_EQ(trs_route_fits(tb.t, c.rows, c.dx, check), c.fits) << c.what;
    EXPECT_EQ(check.fits, c.fits) << c.what;
  }
}

}  // namespace
