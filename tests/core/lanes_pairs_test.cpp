// The pair forms of core/lanes_pairs.h against their plain forms, bit for
// bit, over values of a seeded generator (random bit patterns with NaN
// payloads among them, ordinary magnitudes, signed zeros, denormals,
// infinities and the extremes), at every length from 0 to 9 so that the
// last entry short of a pair is taken both ways; and hand cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "core/lanes_pairs.h"

namespace qx::lanes_pairs_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

uint64_t bits(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// The same bits, or NaN in both (where both operands of an operation are
// NaN, which payload it passes on is the compiler's choice of operand
// order, in either form).
::testing::AssertionResult same(double wide, double plain) {
  if (bits(wide) == bits(plain) || (std::isnan(wide) && std::isnan(plain))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wide " << wide << " (" << std::hex << bits(wide) << ") plain " << plain
                                       << " (" << bits(plain) << ")";
}

const double kAwkward[] = {0.0,     -0.0,     std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),  DBL_MIN * 0.5, DBL_MIN,
                           DBL_MAX, -DBL_MAX, kInf,
                           -kInf,   kNaN,     -kNaN,
                           1.0,     -1.0,     1e-6,
                           3600.0,  1e15,     -1e15};

struct Gen {
  std::mt19937_64 gen{161};
  double any() {
    switch (gen() % 3) {
      case 0:
        return kAwkward[gen() % std::size(kAwkward)];
      case 1: {
        const uint64_t u = gen();
        double d;
        std::memcpy(&d, &u, sizeof d);
        return d;
      }
      default:
        return ordinary();
    }
  }
  double ordinary() {
    return std::ldexp(static_cast<double>(gen() % 1000000) / 1000.0, static_cast<int>(gen() % 40) - 20) *
           ((gen() & 1) != 0 ? -1.0 : 1.0);
  }
  // Mostly ordinary, one value in eight any.
  double mostly() { return gen() % 8 == 0 ? any() : ordinary(); }
  // Mostly the signs of a storage's functions, some other counts.
  int32_t sign() {
    const uint64_t pick = gen() % 10;
    if (pick < 8) return (pick & 1) != 0 ? 1 : -1;
    const int32_t edge[] = {0, 2, INT32_MIN, INT32_MAX, (1 << 24) + 1};
    return pick == 8 ? edge[gen() % std::size(edge)] : static_cast<int32_t>(gen());
  }
};

constexpr int kRounds = 4000;
constexpr size_t kMax = 10;  // lengths 0..9, one entry behind them that no form may touch

TEST(LanesPairs, AxisChecksAsThePlainForm) {
  Gen g;
  for (int r = 0; r < kRounds; ++r) {
    const auto n = static_cast<int32_t>(g.gen() % kMax);
    double x[kMax];
    // Rising axes, mostly by more than the step, some by the step or just
    // below it, some falling or awkward.
    double at = g.ordinary();
    for (int32_t j = 0; j < n; ++j) {
      const uint64_t pick = g.gen() % 16;
      x[j] = pick == 0 ? g.any() : at;
      at += pick == 1 ? 1e-6 : pick == 2 ? std::nextafter(1e-6, 0.0) : pick == 3 ? -1.0 : 1.0 + g.gen() % 100;
    }
    ASSERT_EQ(lanes::wide::rises_by(x, n, 1e-6), lanes::plain::rises_by(x, n, 1e-6)) << r;
    // Scales mostly 1, some not, some -0.0, 0.0 and NaN against 0.
    const double want = r % 4 == 0 ? 0.0 : 1.0;
    double v[kMax];
    for (double& e : v) e = g.gen() % 6 == 0 ? g.any() : want;
    const auto m = static_cast<size_t>(n);
    ASSERT_EQ(lanes::wide::all_equal(v, m, want), lanes::plain::all_equal(v, m, want)) << r;
    // Tables: the same places, generations and lengths, or one bit off.
    const double* a[kMax];
    const double* b[kMax];
    uint64_t c[kMax], d[kMax];
    int32_t e[kMax], f[kMax];
    for (size_t k = 0; k < kMax; ++k) {
      a[k] = b[k] = x + g.gen() % kMax;
      c[k] = d[k] = g.gen();
      e[k] = f[k] = static_cast<int32_t>(g.gen());
      if (g.gen() % 16 == 0) b[k] = x + g.gen() % kMax;
      if (g.gen() % 16 == 0) d[k] ^= uint64_t{1} << (g.gen() % 64);
      if (g.gen() % 16 == 0) f[k] ^= static_cast<int32_t>(uint32_t{1} << (g.gen() % 32));
    }
    ASSERT_EQ(lanes::wide::words_differ(a, b, c, d, e, f, m), lanes::plain::words_differ(a, b, c, d, e, f, m)) << r;
  }
  // By hand: steps of exactly 1e-6 rise, a step of 0, a fall and a NaN do
  // not; one point or none always rises.
  const double rising[] = {0.0, 1e-6, 2e-6 + 1.0, 5.0, 7.0};
  EXPECT_TRUE(lanes::rises_by(rising, 5, 1e-6));
  // The bad point in a round of four differences (five points) and in the
  // last difference, short of a pair (four points).
  for (const int32_t n : {5, 4})
    for (const double bad : {5.0, 4.0, kNaN}) {
      double x[5] = {0.0, 1.0, 5.0, 6.0, 7.0};
      x[3] = bad;
      EXPECT_FALSE(lanes::rises_by(x, n, 1e-6)) << n << " " << bad;
    }
  EXPECT_TRUE(lanes::rises_by(rising, 1, 1e-6));
  EXPECT_TRUE(lanes::rises_by(rising, 0, 1e-6));
  // -0.0 equals 0.0, NaN equals nothing; entries beyond n are not read.
  const double ones[] = {1.0, 1.0, 1.0, kNaN};
  EXPECT_TRUE(lanes::all_equal(ones, 3, 1.0));
  EXPECT_FALSE(lanes::all_equal(ones, 4, 1.0));
  const double zeros[] = {0.0, -0.0, 0.0};
  EXPECT_TRUE(lanes::all_equal(zeros, 3, 0.0));
  // Bits, not values: -0.0 and 0.0 differ in the sign, NaNs of one payload
  // do not differ; each pair of arrays counts, the last entry short of a
  // pair too.
  const double p[] = {1.0, 0.0, kNaN}, q[] = {1.0, -0.0, kNaN};
  const int32_t s[] = {3, 7, 9}, t[] = {3, 7, 8};
  EXPECT_FALSE(lanes::words_differ(p, p, p, q, s, t, 1));
  EXPECT_TRUE(lanes::words_differ(p, p, p, q, s, t, 2));
  EXPECT_TRUE(lanes::words_differ(p, q, p, p, s, s, 2));
  EXPECT_FALSE(lanes::words_differ(p + 2, q + 2, p, p, s, s, 1));
  EXPECT_FALSE(lanes::words_differ(p, p, p, p, s, t, 2));
  EXPECT_TRUE(lanes::words_differ(p, p, p, p, s, t, 3));  // 9 and 8
  EXPECT_TRUE(lanes::words_differ(p, p, p, p, t, s, 3));
}

TEST(LanesPairs, SignedVolumesAsThePlainForm) {
  Gen g;
  for (int r = 0; r < kRounds; ++r) {
    const size_t n = g.gen() % kMax;
    double m[kMax], f[kMax], v[kMax], w1[kMax], p1[kMax], w2[kMax], p2[kMax];
    int32_t sign[kMax];
    for (size_t k = 0; k < kMax; ++k) {
      m[k] = g.mostly();
      f[k] = g.mostly();
      v[k] = w1[k] = p1[k] = w2[k] = p2[k] = g.mostly();
      sign[k] = g.sign();
    }
    const double tau = r % 5 == 0 ? g.any() : g.ordinary();
    const double shape = r % 7 == 0 ? g.any() : g.ordinary();
    lanes::wide::add_signed(w1, f, sign, n, tau);
    lanes::plain::add_signed(p1, f, sign, n, tau);
    lanes::wide::add_signed_line(w2, m, f, sign, n, shape, tau);
    lanes::plain::add_signed_line(p2, m, f, sign, n, shape, tau);
    for (size_t k = 0; k < kMax; ++k) {
      ASSERT_TRUE(same(w1[k], p1[k])) << r << " constant " << k << " of " << n;
      ASSERT_TRUE(same(w2[k], p2[k])) << r << " line " << k << " of " << n;
    }
    ASSERT_EQ(bits(w1[n]), bits(v[n]));
    ASSERT_EQ(bits(w2[n]), bits(v[n]));
    lanes::wide::clear(w1, n);
    lanes::plain::clear(p1, n);
    for (size_t k = 0; k < n; ++k) ASSERT_TRUE(bits(w1[k]) == 0 && bits(p1[k]) == 0);
    ASSERT_EQ(bits(w1[n]), bits(p1[n]));
  }
  // By hand, three functions: 1 + 0.5 (-1 * 2) = 0, 4 + 0.5 (1 * -6) = 1,
  // 0 + 0.5 (-1 * 1) = -0.5; along the lines m s + f with s = 2:
  // 1 + (-1)(3 * 2 + 2)(0.5) = -3, 4 + (1)(1 * 2 - 6)(0.5) = 2,
  // 0 + (-1)(0 * 2 + 1)(0.5) = -0.5.
  const double f[] = {2.0, -6.0, 1.0}, m[] = {3.0, 1.0, 0.0};
  const int32_t sign[] = {-1, 1, -1};
  double a[] = {1.0, 4.0, 0.0}, b[] = {1.0, 4.0, 0.0};
  lanes::add_signed(a, f, sign, 3, 0.5);
  lanes::add_signed_line(b, m, f, sign, 3, 2.0, 0.5);
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(a[1], 1.0);
  EXPECT_EQ(a[2], -0.5);
  EXPECT_EQ(b[0], -3.0);
  EXPECT_EQ(b[1], 2.0);
  EXPECT_EQ(b[2], -0.5);
}

TEST(LanesPairs, LineTermsAsThePlainForm) {
  Gen g;
  for (int r = 0; r < kRounds; ++r) {
    const size_t n = g.gen() % kMax;
    double b[kMax], slope[kMax], ylow[kMax], low[kMax];
    int32_t sign[kMax];
    for (size_t k = 0; k < kMax; ++k) {
      b[k] = g.mostly();
      slope[k] = g.mostly();
      ylow[k] = g.mostly();
      low[k] = g.mostly();
      sign[k] = g.sign();
    }
    const double lower = r % 5 == 0 ? g.any() : g.ordinary();
    double wm[kMax], wf[kMax], pm[kMax], pf[kMax];
    for (size_t k = 0; k < kMax; ++k) wm[k] = wf[k] = pm[k] = pf[k] = -7.0;
    double wc1 = g.mostly(), wc2 = r % 3 == 0 ? g.mostly() : 0.0;
    double pc1 = wc1, pc2 = wc2;
    lanes::wide::line_terms(b, slope, ylow, low, sign, n, lower, wm, wf, wc1, wc2);
    lanes::plain::line_terms(b, slope, ylow, low, sign, n, lower, pm, pf, pc1, pc2);
    for (size_t k = 0; k <= n; ++k) {
      ASSERT_TRUE(same(wm[k], pm[k])) << r << " slope " << k << " of " << n;
      ASSERT_TRUE(same(wf[k], pf[k])) << r << " value " << k << " of " << n;
    }
    ASSERT_EQ(wm[n], -7.0);
    ASSERT_TRUE(same(wc1, pc1)) << r << " of " << n;
    ASSERT_TRUE(same(wc2, pc2)) << r << " of " << n;
  }
  // By hand, from the interval's lower end 10: function 1 (b 2, slope 0.5,
  // value 3 at its own lower point 8, sign -1): slope 1, value at 10
  // 3 * 2 + 2 * 1 = 8; function 2 (b 1, slope 4, value 1 at 10, sign 1):
  // slope 4, value 1. From c1 = 5, c2 = 0: c1 = 5 - (8 - 10) + (1 - 40)
  // = -32, c2 = 0 + 1 - 4 = -3. A third function of sign 1 (b 0.5,
  // slope 2, value 6 at 9) adds (3 + 1 - 10) = -6 and -1: -38 and -4.
  const double b[] = {2.0, 1.0, 0.5}, slope[] = {0.5, 4.0, 2.0}, ylow[] = {3.0, 1.0, 6.0}, low[] = {8.0, 10.0, 9.0};
  const int32_t sign[] = {-1, 1, 1};
  double mak[3], fun[3], c1 = 5.0, c2 = 0.0;
  lanes::line_terms(b, slope, ylow, low, sign, 2, 10.0, mak, fun, c1, c2);
  EXPECT_EQ(mak[0], 1.0);
  EXPECT_EQ(fun[0], 8.0);
  EXPECT_EQ(mak[1], 4.0);
  EXPECT_EQ(fun[1], 1.0);
  EXPECT_EQ(c1, -32.0);
  EXPECT_EQ(c2, -3.0);
  c1 = 5.0;
  c2 = 0.0;
  lanes::line_terms(b, slope, ylow, low, sign, 3, 10.0, mak, fun, c1, c2);
  EXPECT_EQ(fun[2], 4.0);
  EXPECT_EQ(c1, -38.0);
  EXPECT_EQ(c2, -4.0);
}

TEST(LanesPairs, BalanceRatesAsThePlainForm) {
  Gen g;
  for (int r = 0; r < kRounds; ++r) {
    const size_t n = g.gen() % kMax;
    double v[kMax];
    for (double& x : v) x = g.mostly();
    double ws = 1, wa = 1, ps = 2, pa = 2;
    lanes::wide::sums_and_magnitudes(v, n, ws, wa);
    lanes::plain::sums_and_magnitudes(v, n, ps, pa);
    ASSERT_TRUE(same(ws, ps)) << r;
    ASSERT_TRUE(same(wa, pa)) << r;
    const double total = r % 6 == 0 ? g.any() : pa;
    const double err = r % 5 == 0 ? g.any() : g.ordinary();
    const double dt = r % 7 == 0 ? g.any() : 3600.0;
    for (const bool share : {false, true}) {
      double wr[kMax], pr[kMax];
      for (size_t k = 0; k < kMax; ++k) wr[k] = pr[k] = -7.0;
      lanes::wide::shared_rates(v, n, total, err, share, dt, wr);
      lanes::plain::shared_rates(v, n, total, err, share, dt, pr);
      for (size_t k = 0; k < n; ++k) ASSERT_TRUE(same(wr[k], pr[k])) << r << " " << share << " " << k << " of " << n;
      ASSERT_EQ(wr[n], -7.0);
    }
  }
  // By hand: volumes 3, -1, 0 and -0.0 sum to 2, their magnitudes to 4;
  // an error of 8 shared out: 3 - 3/4 8 = -3, -1 - 1/4 8 = -3, 0 and -0
  // keep their bits (0 - 0 * 8 = 0, -0 - 0 * 8 = -0), over dt 2: -1.5,
  // -1.5, 0, -0.
  const double v[] = {3.0, -1.0, 0.0, -0.0};
  double sum = 0, mags = 0;
  lanes::sums_and_magnitudes(v, 4, sum, mags);
  EXPECT_EQ(sum, 2.0);
  EXPECT_EQ(mags, 4.0);
  double rate[4];
  lanes::shared_rates(v, 4, 4.0, 8.0, true, 2.0, rate);
  EXPECT_EQ(rate[0], -1.5);
  EXPECT_EQ(rate[1], -1.5);
  EXPECT_EQ(bits(rate[2]), bits(0.0));
  EXPECT_EQ(bits(rate[3]), bits(-0.0));
  lanes::shared_rates(v, 3, 4.0, 8.0, false, 2.0, rate);
  EXPECT_EQ(rate[0], 1.5);
  EXPECT_EQ(rate[1], -0.5);
  // The magnitude of a NaN is a NaN; of -inf, inf.
  const double odd[] = {-kInf, 1.0, kNaN};
  lanes::sums_and_magnitudes(odd, 2, sum, mags);
  EXPECT_EQ(sum, -kInf);
  EXPECT_EQ(mags, kInf);
  lanes::sums_and_magnitudes(odd, 3, sum, mags);
  EXPECT_TRUE(std::isnan(sum) && std::isnan(mags));
}

}  // namespace
}  // namespace qx::lanes_pairs_test
