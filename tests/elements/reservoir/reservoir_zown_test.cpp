// The reservoir's own balance over functions taken two at a time: a
// closed form by hand for an odd count of functions, the storage solver's
// bits for two to seven functions without a table of one point, and the
// check of the tables it keeps, which follows a new place, length or
// generation of the table of any function.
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

constexpr double kZownCapacity = 1e7;  // [m3]

struct ZownTable {
  std::vector<double> X, Y, M;
};

// Y = k·V through the given volumes, with its slopes.
ZownTable zown_linear(std::vector<double> X, double k) {
  ZownTable t;
  t.X = std::move(X);
  for (const double x : t.X) t.Y.push_back(k * x);
  t.M.assign(t.X.size(), 0.0);
  for (size_t j = 1; j < t.X.size(); ++j)
    t.M[j] = t.X[j] == t.X[j - 1] ? 0.0 : (t.Y[j] - t.Y[j - 1]) / (t.X[j] - t.X[j - 1]);
  return t;
}

// A reservoir of releases (sign −1) on the given tables with one inflow.
struct ZownSetup {
  TAL_RECORD r;
  std::unique_ptr<TalWork> w = std::make_unique<TalWork>();
  std::vector<double> bela;
  ZownSetup(const std::vector<ZownTable>& tables, double inflow, const std::vector<double>& factors) {
    const size_t nf = tables.size();
    r.NFUN = static_cast<int32_t>(nf);
    r.NPRE = 1;
    r.VOLMAX = kZownCapacity;
    r.KENSYS = "T001";
    w->BELA.fill(1.0);
    w->BELAX.fill(1.0);
    bela.assign(1 + nf, 0.0);
    bela[0] = inflow;
    for (size_t i = 0; i < nf; ++i) use(i, tables[i], static_cast<int32_t>(tables[i].X.size()));
    for (size_t i = 0; i < nf; ++i) w->VORZFUN[i] = -1;
    for (size_t i = 0; i < nf; ++i) bela[1 + i] = factors[i];
  }
  void use(size_t i, const ZownTable& t, int32_t n) {
    w->ANZSTZ[i] = n;
    w->tables.X[i] = t.X.data();
    w->tables.Y[i] = t.Y.data();
    w->tables.M[i] = t.M.data();
    w->tables.size[i] = static_cast<int32_t>(t.X.size());
  }
  bool route(double VOL0, double& VOL1, std::vector<double>& rates, int32_t dt = 3600) const {
    TalStepInput in;
    in.DT = dt;
    rates.assign(static_cast<size_t>(r.NFUN), -1.0);
    return tal_route_own(r, in, *w, bela, VOL0, VOL1, rates);
  }
};

bool zown_same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ReservoirZown : public ::testing::Test {
 protected:
  void SetUp() override { storage_solver_reset(); }
  void TearDown() override {
    storage_solver_reset();
    run_error_reset();
  }
};

// Three releases Q_i = b_i·k_i·V on one interval each, k = 1e-6, 2e-6 and
// 0.5e-6 per second with factors 1, 1 and 2, and an inflow of 20 m3/s:
// dV/dt = 20 − c·V with c = 4e-6 per second, so V∞ = 5e6 m3 and from
// V0 = 2e6 over a day (c·dt = 0.3456, e^−0.3456 = 0.7077955487)
//   V1 = 5e6 − 3e6·0.7077955487 = 2,876,613.354 m3,
//   mean V = 5e6 − 3e6·(1 − 0.7077955487)/0.3456 = 2,463,503.027 m3,
// and the mean releases b_i·k_i·mean V = 2.463503027, 4.927006054 and
// 2.463503027 m3/s (outflows, so negative).
TEST_F(ReservoirZown, ThreeLinearReleasesFollowTheClosedForm) {
  const std::vector<double> X = {0.0, kZownCapacity};
  const std::vector<ZownTable> tables = {zown_linear(X, 1e-6), zown_linear(X, 2e-6), zown_linear(X, 0.5e-6)};
  ZownSetup s(tables, 20.0, {1.0, 1.0, 2.0});
  double VOL1 = 0.0;
  std::vector<double> rates;
  ASSERT_TRUE(s.route(2e6, VOL1, rates, 86400));
  EXPECT_NEAR(VOL1, 2876613.3538703, 1e-9 * 2876613.35);
  EXPECT_NEAR(rates[0], -2.4635030269956, 1e-9 * 2.46);
  EXPECT_NEAR(rates[1], -4.9270060539912, 1e-9 * 4.93);
  EXPECT_NEAR(rates[2], -2.4635030269956, 1e-9 * 2.46);
  // The balance closes: inflow less the releases over the day.
  EXPECT_NEAR(2e6 + 86400.0 * (20.0 + rates[0] + rates[1] + rates[2]), VOL1, 1e-6);
}

// Two to seven functions, every table of several points (the lines two at
// a time, an odd last one alone), contents from empty to above the tables
// and steps of several sub-steps: the storage solver's content and rates
// to the last bit.
TEST_F(ReservoirZown, PairsOfFunctionsGiveTheSolversBits) {
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int32_t routed = 0;
  for (int32_t c = 0; c < 1200; ++c) {
    const size_t nf = 2 + static_cast<size_t>(c % 6);
    std::vector<ZownTable> tables;
    std::vector<double> factors;
    for (size_t i = 0; i < nf; ++i) {
      const size_t n = 2 + static_cast<size_t>(30.0 * unit(rng));
      ZownTable t;
      for (size_t j = 0; j < n; ++j) {
        const double v = std::pow(static_cast<double>(j) / static_cast<double>(n - 1), 1.3);
        t.X.push_back(v * kZownCapacity);
        t.Y.push_back(std::pow(v, 1.0 + 0.4 * static_cast<double>(i)));
      }
      t.M.assign(n, 0.0);
      for (size_t j = 1; j < n; ++j) t.M[j] = (t.Y[j] - t.Y[j - 1]) / (t.X[j] - t.X[j - 1]);
      tables.push_back(std::move(t));
      factors.push_back(40.0 * unit(rng));
    }
    ZownSetup s(tables, c % 5 == 0 ? 0.0 : 150.0 * unit(rng), factors);
    // Some functions add water (a sign of +1) on either lane of a pair.
    for (size_t i = 0; i < nf; ++i)
      if ((c + static_cast<int32_t>(i)) % 4 == 0) s.w->VORZFUN[i] = 1;
    const double VOL0 = c % 7 == 0 ? 0.0 : 1.05 * kZownCapacity * unit(rng);
    const int32_t dt = c % 2 == 0 ? 3600 : 86400;
    const StorageStep step{.KENSYS = "T001", .kind = 10, .AKTDATUM = "", .dt = dt, .capacity = s.r.VOLMAX,
                         .slope_square_test = false, .jump_test = true, .pulse_mode = true};
    const StorageTerms terms{.load_flag = true, .NB = 1,
                             .VORZZREI = std::span<const int32_t>(s.w->VORZZREI.data(), 1), .NFUN = s.r.NFUN,
                             .ANZSTZ = std::span<const int32_t>(s.w->ANZSTZ.data(), nf),
                             .VORZFUN = std::span<const int32_t>(s.w->VORZFUN.data(), nf), .tables = &s.w->tables,
                             .BELA = s.bela, .BELAX = std::span<const double>(s.w->BELAX.data(), 1 + nf)};
    std::vector<double> want(nf, 0.0);
    StorageResults out{.PROZMIT = want};
    double S = VOL0, want_VOL1 = VOL0;
    const int32_t rc = STORAGE_ROUTE(step, terms, S, want_VOL1, out);
    double VOL1 = -1.0;
    std::vector<double> rates;
    if (!s.route(VOL0, VOL1, rates, dt)) continue;  // the solver's own cases
    ++routed;
    EXPECT_EQ(rc, 0) << c;
    EXPECT_TRUE(zown_same_bits(VOL1, want_VOL1)) << c << ": " << VOL1 << " " << want_VOL1;
    for (size_t i = 0; i < nf; ++i)
      EXPECT_TRUE(zown_same_bits(rates[i], want[i])) << c << " " << i << ": " << rates[i] << " " << want[i];
  }
  EXPECT_GT(routed, 1000);
}

// Five functions with generations: the check made holds while every
// table keeps its place, length and generation, and a change of any of
// the three for any function (both of a pair and the odd last one) checks
// the tables again, which then finds the vertical step the change brings.
TEST_F(ReservoirZown, ChecksTheTablesAgainWhenAnyPlaceLengthOrGenerationChanges) {
  // Four rising points; a fifth repeats the fourth's volume (a vertical
  // step that counts only with five points).
  const std::vector<double> X = {0.0, 2.5e6, 5e6, 7.5e6, 7.5e6};
  const std::vector<double> Xstep = {0.0, 2.5e6, 2.5e6, 7.5e6, 7.5e6};  // a step among the first four
  for (int32_t field = 0; field < 3; ++field) {
    for (size_t p = 0; p < 5; ++p) {
      std::vector<ZownTable> tables;
      for (size_t i = 0; i < 5; ++i) tables.push_back(zown_linear(X, 1e-6 * static_cast<double>(i + 1)));
      const ZownTable stepped = zown_linear(Xstep, 1e-6);
      ZownSetup s(tables, 10.0, {1.0, 1.0, 1.0, 1.0, 1.0});
      for (size_t i = 0; i < 5; ++i) {
        s.use(i, tables[i], 4);
        s.w->table_generation[i] = 700 + i;
      }
      double VOL1 = 0.0;
      std::vector<double> rates;
      ASSERT_TRUE(s.route(3e6, VOL1, rates)) << field << " " << p;
      ASSERT_TRUE(s.route(3e6, VOL1, rates)) << field << " " << p;
      if (field == 0) {
        s.use(p, stepped, 4);  // another place, same length and generation
      } else if (field == 1) {
        s.w->ANZSTZ[p] = 5;  // the same table with its fifth point
      } else {
        tables[p].X[2] = tables[p].X[1];  // changed in place under a new generation
        s.w->table_generation[p] = 800 + p;
      }
      EXPECT_FALSE(s.route(3e6, VOL1, rates)) << "field " << field << " of function " << p + 1;
    }
  }
}

}  // namespace
