// The wide form of each operation of core/lanes.h against its plain form,
// bit for bit, over values of a seeded generator: random bit patterns
// (NaNs with payloads among them), ordinary magnitudes and the awkward
// values (signed zeros, denormals, infinities, the extremes).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/lanes.h"
#include "tests/core/lane_values.h"

namespace qx {
namespace {

using lane_values::dbits;
using lane_values::fbits;
using lane_values::Values;

constexpr int kRounds = 20000;

TEST(Lanes, TwoSignsConvertBothCountsAsThePlainForm) {
  Values v;
  const int32_t edges[] = {0, 1, -1, INT32_MAX, INT32_MIN, 1 << 24, -(1 << 24) - 1};
  for (int r = 0; r < kRounds; ++r) {
    const int32_t p[2] = {r % 3 == 0 ? edges[v.gen() % std::size(edges)] : static_cast<int32_t>(v.gen()),
                          static_cast<int32_t>(v.gen())};
    const lanes::Pair w = lanes::wide::two_signs(p);
    const lanes::Pair s = lanes::plain::two_signs(p);
    ASSERT_EQ(dbits(w[0]), dbits(s[0])) << p[0];
    ASSERT_EQ(dbits(w[1]), dbits(s[1])) << p[1];
  }
  // -1 and 1 exactly, as the signs of the solver's functions are used.
  const int32_t signs[2] = {-1, 1};
  EXPECT_EQ(lanes::two_signs(signs)[0], -1.0);
  EXPECT_EQ(lanes::two_signs(signs)[1], 1.0);
}

TEST(Lanes, MagnitudesBelowALimitAsThePlainForm) {
  Values v;
  for (int r = 0; r < kRounds; ++r) {
    float f[4];
    for (float& x : f) x = v.next_float();
    for (const float limit : {1e14f, 1.0f, std::numeric_limits<float>::infinity()})
      ASSERT_EQ(lanes::wide::magnitudes_below(f, limit), lanes::plain::magnitudes_below(f, limit))
          << f[0] << " " << f[1] << " " << f[2] << " " << f[3] << " " << limit;
  }
  // A NaN, a value at the limit and -0 against the limit 1e14 by hand.
  const float nan4[4] = {0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f};
  const float at4[4] = {0.0f, -1e14f, 1.0f, 1.0f};
  const float ok4[4] = {-0.0f, std::nextafter(-1e14f, 0.0f), FLT_MIN * 0.5f, 1.0f};
  EXPECT_FALSE(lanes::magnitudes_below(nan4, 1e14f));
  EXPECT_FALSE(lanes::magnitudes_below(at4, 1e14f));
  EXPECT_TRUE(lanes::magnitudes_below(ok4, 1e14f));
}

#if QX_LANES_X86
[[gnu::target("avx")]] void duplicate_firsts_avx(double* d) { lanes::wide::duplicate_firsts_avx(d); }
[[gnu::target("avx")]] void duplicate_firsts8_avx(float* f) { lanes::wide::duplicate_firsts8_avx(f); }
[[gnu::target("avx")]] void four_signs_avx(const int32_t* p, size_t n, double* out) {
  const lanes::Doubles v = lanes::wide::four_signs_avx(p, n);
  std::memcpy(out, &v, sizeof v);
}
#endif

TEST(Lanes, DuplicatedFirstsMoveEveryBit) {
  Values v;
  for (int r = 0; r < kRounds; ++r) {
    float f[4], g[4];
    for (float& x : f) x = v.next_float();
    std::memcpy(g, f, sizeof g);
    lanes::wide::duplicate_firsts(f);
    lanes::plain::duplicate_firsts(g);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(fbits(f[k]), fbits(g[k])) << k;
    ASSERT_EQ(fbits(g[1]), fbits(g[0]));
    ASSERT_EQ(fbits(g[3]), fbits(g[2]));
  }
#if QX_LANES_X86
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX on this processor";
  for (int r = 0; r < kRounds; ++r) {
    double d[4], e[4];
    for (double& x : d) x = v.next_double();
    std::memcpy(e, d, sizeof e);
    duplicate_firsts_avx(d);
    lanes::plain::duplicate_firsts(e);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(dbits(d[k]), dbits(e[k])) << k;
    ASSERT_EQ(dbits(e[1]), dbits(e[0]));
    ASSERT_EQ(dbits(e[3]), dbits(e[2]));
  }
  for (int r = 0; r < kRounds; ++r) {
    float f[8], g[8];
    for (float& x : f) x = v.next_float();
    std::memcpy(g, f, sizeof g);
    duplicate_firsts8_avx(f);
    lanes::plain::duplicate_firsts(g);
    lanes::plain::duplicate_firsts(g + 4);
    for (int k = 0; k < 8; ++k) ASSERT_EQ(fbits(f[k]), fbits(g[k])) << k;
    for (int k = 0; k < 8; k += 2) ASSERT_EQ(fbits(g[k + 1]), fbits(g[k])) << k;
  }
#endif
}

TEST(Lanes, BoundedFirstsOfThreePairsAsThePlainForm) {
  Values v;
  for (int r = 0; r < kRounds; ++r) {
    float f[6], g[6];
    alignas(16) float cap[4];
    for (float& x : f) x = v.next_float();
    for (float& x : cap) x = v.next_float();
    std::memcpy(g, f, sizeof g);
    const float add = v.next_float(), sub = v.next_float();
    lanes::wide::bounded_firsts3(f, add, sub, cap);
    lanes::plain::bounded_firsts3(g, add, sub, cap);
    for (int k = 0; k < 6; ++k) {
      if (std::isnan(f[k]) && std::isnan(g[k])) continue;
      ASSERT_EQ(fbits(f[k]), fbits(g[k])) << k;
    }
  }
  // By hand: (1 + 1) - 0.5 = 1.5 within 2; (3 + 1) - 0.5 = 3.5 above 3;
  // (-4 + 1) - 0.5 = -3.5 below 0. A NaN sum takes the cap (it is not
  // below it), a NaN cap gives 0 (the sum is not below it, and NaN is not
  // above 0), and an old -0 gives +0 (-0 + 0 - 0 is +0) while its own half
  // keeps -0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  alignas(16) const float caps[4] = {2.0f, 3.0f, 5.0f, 5.0f};
  float p[6] = {9.0f, 1.0f, 9.0f, 3.0f, 9.0f, -4.0f};
  lanes::bounded_firsts3(p, 1.0f, 0.5f, caps);
  EXPECT_EQ(p[0], 1.5f);
  EXPECT_EQ(p[2], 3.0f);
  EXPECT_EQ(fbits(p[4]), fbits(0.0f));
  EXPECT_EQ(p[1], 1.0f);
  EXPECT_EQ(p[3], 3.0f);
  EXPECT_EQ(p[5], -4.0f);
  alignas(16) const float odd[4] = {2.0f, nan, 2.0f, 2.0f};
  float q[6] = {9.0f, nan, 9.0f, 1.0f, 9.0f, -0.0f};
  lanes::bounded_firsts3(q, 0.0f, 0.0f, odd);
  EXPECT_EQ(q[0], 2.0f);
  EXPECT_EQ(fbits(q[2]), fbits(0.0f));
  EXPECT_EQ(fbits(q[4]), fbits(0.0f));
  EXPECT_EQ(fbits(q[5]), fbits(-0.0f));
}

TEST(Lanes, BlocksDifferInEveryBitAsThePlainForm) {
  // Four blocks of sixteen bytes, the second set a copy of the first: the
  // same blocks give 0 in both forms; one bit flipped anywhere, or values
  // that are equal as numbers but not as bits (+0 and -0, NaNs of other
  // payloads), give the flipped bits.
  Values v;
  for (int r = 0; r < kRounds / 10; ++r) {
    double a[4][2], b[4][2];
    for (auto& block : a)
      for (double& x : block) x = v.next_double();
    std::memcpy(b, a, sizeof b);
    const void* const pa[4] = {a[0], a[1], a[2], a[3]};
    const void* const pb[4] = {b[0], b[1], b[2], b[3]};
    ASSERT_EQ(lanes::wide::blocks_differ(pa, pb), 0u);
    ASSERT_EQ(lanes::plain::blocks_differ(pa, pb), 0u);
    const int word = r % 8, bit = (r / 8) % 64;
    uint64_t w;
    std::memcpy(&w, &b[word / 2][word % 2], sizeof w);
    w ^= uint64_t{1} << bit;
    std::memcpy(&b[word / 2][word % 2], &w, sizeof w);
    ASSERT_EQ(lanes::plain::blocks_differ(pa, pb), uint64_t{1} << bit) << word;
    ASSERT_EQ(lanes::wide::blocks_differ(pa, pb), uint64_t{1} << bit) << word;
  }
  const double zero[2] = {0.0, 1.0}, negative_zero[2] = {-0.0, 1.0};
  const void* const pz[1] = {zero};
  const void* const pn[1] = {negative_zero};
  EXPECT_EQ(lanes::plain::blocks_differ(pz, pn), uint64_t{1} << 63);
  EXPECT_EQ(lanes::wide::blocks_differ(pz, pn), uint64_t{1} << 63);
}

TEST(Lanes, FourSignsAsThePlainForm) {
#if QX_LANES_X86
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX on this processor";
  std::mt19937 gen(161);
  std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  for (int r = 0; r < kRounds; ++r) {
    // The signs of the storage solver and any other counts; a count behind
    // the first n is never read into the result.
    int32_t p[4];
    for (int32_t& x : p) x = r % 2 == 0 ? (any(gen) < 0 ? -1 : 1) : any(gen);
    for (size_t n = 1; n <= 4; ++n) {
      double wide[4], plain[4];
      four_signs_avx(p, n, wide);
      lanes::plain::four_signs(p, n, plain);
      for (int k = 0; k < 4; ++k) ASSERT_EQ(dbits(wide[k]), dbits(plain[k])) << n << " " << k;
    }
  }
  // By hand: 1, -1, 3 and a zero behind them.
  const int32_t three[4] = {1, -1, 3, 99};
  double got[4];
  four_signs_avx(three, 3, got);
  EXPECT_EQ(got[0], 1.0);
  EXPECT_EQ(got[1], -1.0);
  EXPECT_EQ(got[2], 3.0);
  EXPECT_EQ(dbits(got[3]), dbits(0.0));
#endif
}

TEST(Lanes, BandCountsAsThePlainForm) {
  Values v;
  for (int r = 0; r < 2000; ++r) {
    // Dates mostly one hour apart (1/24 of a day), some off, some awkward.
    const size_t n = v.gen() % 12;
    std::vector<double> d(n);
    double t = 45000.0;
    for (double& x : d) {
      const uint64_t pick = v.gen() % 8;
      t += pick < 5 ? 1.0 / 24.0 : (pick < 7 ? 2.0 / 24.0 : v.next_double());
      x = t;
    }
    int64_t same_w = -7, same_p = -7;
    bool above_w = false, above_p = true;
    ASSERT_EQ(lanes::wide::band_counts(d.data(), n, 3599.5, 3600.5, 24.0 * 3600.0, same_w, above_w), n);
    ASSERT_EQ(lanes::plain::band_counts(d.data(), n, 3599.5, 3600.5, 24.0 * 3600.0, same_p, above_p), n);
    ASSERT_EQ(same_w, same_p) << n;
    ASSERT_EQ(above_w, above_p) << n;
  }
  // By hand: intervals 1, 1, 2, NaN, 1 (scale 1, band [0.5, 1.5)): three
  // in the band, one above, the NaN neither.
  const double d[] = {0.0, 1.0, 2.0, 4.0, std::numeric_limits<double>::quiet_NaN(), 5.0};
  int64_t same = 0;
  bool above = false;
  lanes::band_counts(d, 4, 0.5, 1.5, 1.0, same, above);
  EXPECT_EQ(same, 2);
  EXPECT_TRUE(above);
  lanes::band_counts(d, 6, 0.5, 1.5, 1.0, same, above);
  EXPECT_EQ(same, 2);  // 4 -> NaN and NaN -> 5 are no number
  const double e[] = {0.0, 1.0, 2.0, 3.0, 4.0};
  lanes::band_counts(e, 5, 0.5, 1.5, 1.0, same, above);
  EXPECT_EQ(same, 4);
  EXPECT_FALSE(above);
}

TEST(Lanes, RatioSumsAsThePlainForm) {
  Values v;
  for (int r = 0; r < kRounds; ++r) {
    // Ranges mostly ordered (lo < a < b), some empty, some awkward.
    float lo[4], a[4], b[4], w[3];
    double x[3];
    for (int l = 0; l < 4; ++l) {
      const uint64_t pick = v.gen() % 8;
      lo[l] = pick == 0 ? v.next_float() : static_cast<float>(v.gen() % 300) / 1000.0f;
      a[l] = pick == 1 ? lo[l] : lo[l] + static_cast<float>(1 + v.gen() % 300) / 1000.0f;
      b[l] = pick == 2 ? v.next_float() : a[l] + static_cast<float>(v.gen() % 300) / 1000.0f;
      if (l < 3) {
        w[l] = pick == 3 ? v.next_float() : static_cast<float>(1 + v.gen() % 2000);
        x[l] = pick == 4 ? v.next_double() : static_cast<double>(v.gen() % 1000) / 1000.0;
      }
    }
    const double share = r % 7 == 0 ? v.next_double() : static_cast<double>(v.gen() % 1000) / 1000.0;
    double rw[3][4], rp[3][4];
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 4; ++k) rw[l][k] = rp[l][k] = v.next_double();
    double* const wide_rows[3] = {rw[0], rw[1], rw[2]};
    double* const plain_rows[3] = {rp[0], rp[1], rp[2]};
    const bool w_ok = lanes::wide::ratio_sums3(lo, a, b, x, w, share, wide_rows);
    const bool p_ok = lanes::plain::ratio_sums3(lo, a, b, x, w, share, plain_rows);
    ASSERT_EQ(w_ok, p_ok);
    // Where both operands of an operation are NaN, which of the two it
    // passes on is the compiler's choice of operand order, in either form:
    // there both must be NaN; every other result has the same bits.
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(dbits(rw[l][k]) == dbits(rp[l][k]) || (std::isnan(rw[l][k]) && std::isnan(rp[l][k])))
            << r << " row " << l << " " << k << ": " << rw[l][k] << " " << rp[l][k];
  }
  // By hand: lo 0.25, a 0.5, b 1.25 (spans 0.25 and 1), v 0.5 and share 2:
  // row 0 += 1, row 1 += 1 * 3, ratio 1 clamped 1 and 0.25 -> 2 and 0.5.
  // Below the range v = 0 gives -1 and -0.25, clamped to 0.
  const float lo[4] = {0.25f, 0.25f, 0.25f, 0.0f}, a[4] = {0.5f, 0.5f, 0.5f, 0.0f}, b[4] = {1.25f, 1.25f, 1.25f, 0.0f};
  const float w[3] = {3.0f, 3.0f, 3.0f};
  const double x[3] = {0.5, 0.0, 0.5};
  double rows[3][4] = {};
  double* const out[3] = {rows[0], rows[1], rows[2]};
  ASSERT_TRUE(lanes::ratio_sums3(lo, a, b, x, w, 2.0, out));
  EXPECT_EQ(rows[0][0], 1.0);
  EXPECT_EQ(rows[0][1], 3.0);
  EXPECT_EQ(rows[0][2], 2.0);
  EXPECT_EQ(rows[0][3], 0.5);
  EXPECT_EQ(rows[1][2], 0.0);
  EXPECT_EQ(rows[1][3], 0.0);
  // An empty range of the three adds nothing.
  const float a0[4] = {0.5f, 0.25f, 0.5f, 0.0f};
  EXPECT_FALSE(lanes::ratio_sums3(lo, a0, b, x, w, 2.0, out));
  EXPECT_EQ(rows[0][0], 1.0);
}

TEST(Lanes, CountsSignsAndMagnitudeSumsAsThePlainForm) {
  Values v;
  for (int r = 0; r < kRounds; ++r) {
    int32_t a[7], b[7];
    for (int k = 0; k < 7; ++k) {
      a[k] = static_cast<int32_t>(v.gen() % 5) - 2;
      b[k] = r % 2 == 0 ? a[k] - static_cast<int32_t>(v.gen() % 2) : static_cast<int32_t>(v.gen() % 5) - 2;
    }
    if (r % 5 == 0) a[v.gen() % 7] = INT32_MIN;
    ASSERT_EQ(lanes::wide::any_less7(a, b), lanes::plain::any_less7(a, b));
    double p[2], w2[2], p2[2];
    p[0] = v.next_double();
    p[1] = v.next_double();
    lanes::wide::put_signed2<false, true>(w2, p);
    lanes::plain::put_signed2<false, true>(p2, p);
    ASSERT_EQ(dbits(w2[0]), dbits(p2[0]));
    ASSERT_EQ(dbits(w2[1]), dbits(p2[1]));
    lanes::wide::put_signed2<true, true>(w2, p);
    lanes::plain::put_signed2<true, true>(p2, p);
    ASSERT_EQ(dbits(w2[0]), dbits(p2[0]));
    ASSERT_EQ(dbits(w2[1]), dbits(p2[1]));
    double rows[5 * 7];
    for (double& x : rows) x = v.next_double();
    const auto n = static_cast<int32_t>(v.gen() % 6);
    const double scale = r % 3 == 0 ? v.next_double() : 0.001;
    double w_a = 0, w_b = 0, p_a = 0, p_b = 0;
    lanes::wide::magnitude_sums2(rows + 4, 7, n, scale, w_a, w_b);
    lanes::plain::magnitude_sums2(rows + 4, 7, n, scale, p_a, p_b);
    ASSERT_EQ(dbits(w_a), dbits(p_a));
    ASSERT_EQ(dbits(w_b), dbits(p_b));
  }
  // By hand: the counts 1..7 against themselves are not less; one count
  // below its bound (the last, which only the overlapping group sees) is.
  const int32_t c[7] = {1, 2, 3, 4, 5, 6, 7};
  int32_t d[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_FALSE(lanes::any_less7(c, d));
  d[6] = 8;
  EXPECT_TRUE(lanes::any_less7(c, d));
  // Signs: -0.0 and 2 with (+, -) give +0.0 and -2; |-1| + |3| = 4 and
  // |2| + |-5| = 7 of two rows, times 0.5.
  const double p[2] = {-0.0, 2.0};
  double q[2];
  lanes::put_signed2<false, true>(q, p);
  EXPECT_EQ(dbits(q[0]), dbits(0.0));
  EXPECT_EQ(q[1], -2.0);
  const double rows[4] = {-1.0, 2.0, 3.0, -5.0};
  double e = 0, t = 0;
  lanes::magnitude_sums2(rows, 2, 2, 0.5, e, t);
  EXPECT_EQ(e, 2.0);
  EXPECT_EQ(t, 3.5);
}

// A function of n rising points, crowded towards its first point when
// `crowded` (buckets that the halving search takes), with its search aid:
// first[b] the first point whose bucket is b or more.
struct Curve {
  std::vector<float> x, y;
  std::vector<int32_t> first;
  lanes::LineCurve line{};
  Curve(Values& v, int32_t n, bool crowded) {
    float at = static_cast<float>(static_cast<int64_t>(v.gen() % 2000) - 1000) / 10.0f;
    for (int32_t k = 0; k < n; ++k) {
      x.push_back(at);
      y.push_back(static_cast<float>(static_cast<int64_t>(v.gen() % 20001) - 10000) / 7.0f);
      at += crowded && k < n / 2 ? 1e-3f * static_cast<float>(1 + v.gen() % 5)
                                 : static_cast<float>(1 + v.gen() % 400) / 8.0f;
    }
    const float scale = static_cast<float>(n) / (x.back() - x.front());
    first.resize(static_cast<size_t>(n) + 1);
    int32_t j = 0;
    for (int32_t b = 0; b < n; ++b) {
      while (j < n - 1 && lanes::line_bucket(x[0], scale, n, x[static_cast<size_t>(j)]) < b) ++j;
      first[static_cast<size_t>(b)] = j;
    }
    first[static_cast<size_t>(n)] = n - 1;
    line = {.x = x.data(), .y = y.data(), .first = first.data(), .n = n, .buckets = n, .x0 = x[0], .scale = scale};
  }
};

TEST(Lanes, LinePassInLanesGivesTheBitsOfThePlainPass) {
  Values v;
  const float big = std::numeric_limits<float>::max();
  for (int r = 0; r < 60; ++r) {
    const auto n = static_cast<int32_t>(2 + v.gen() % 40);
    const Curve c(v, n, r % 3 == 0);
    // Values around the points, on them, beyond both ends and awkward; a
    // count that leaves a rest short of eight lanes.
    const size_t count = 1000 + v.gen() % 8;
    std::vector<float> in(count), wide(count, -1.0f), plain(count, -2.0f);
    const float lo = c.x.front(), hi = c.x.back();
    for (size_t i = 0; i < count; ++i) {
      const uint64_t pick = v.gen() % 6;
      in[i] = pick == 0   ? v.next_float()
              : pick == 1 ? c.x[v.gen() % c.x.size()]
                          : lo - 10.0f + (hi - lo + 20.0f) * static_cast<float>(v.gen() % 100000) / 100000.0f;
    }
    for (const lanes::LineLimits l : {lanes::LineLimits{-big, big, -big, big}, lanes::LineLimits{-60.0f, 400.0f, -2000.0f, 3000.0f}})
      for (const bool scale : {false, true}) {
        lanes::wide::line_pass(c.line, l, scale, in.data(), wide.data(), count);
        lanes::plain::line_pass(c.line, l, scale, in.data(), plain.data(), count);
        for (size_t i = 0; i < count; ++i)
          ASSERT_EQ(fbits(wide[i]), fbits(plain[i])) << "points " << n << " value " << in[i] << " scale " << scale;
      }
  }
  // By hand: the points (0, 0), (2, 4), (4, 0): 1 lies on the rising
  // segment (2), 3 on the falling one (2), -1 on the first extended (-2),
  // 5 on the last extended (-2); with the scale 3 * 2 = 6, bounded to 5.
  const float x[] = {0.0f, 2.0f, 4.0f}, y[] = {0.0f, 4.0f, 0.0f};
  const int32_t first[] = {0, 1, 2, 2};
  const lanes::LineCurve c{.x = x, .y = y, .first = first, .n = 3, .buckets = 3, .x0 = 0.0f, .scale = 0.75f};
  const float in[] = {1.0f, 3.0f, -1.0f, 5.0f, 1.0f, 3.0f, -1.0f, 5.0f, 2.0f};
  float out[9];
  lanes::line_pass(c, {-big, big, -big, 5.0f}, true, in, out, 9);
  const float expect[] = {2.0f, 5.0f, 2.0f, -10.0f, 2.0f, 5.0f, 2.0f, -10.0f, 5.0f};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(out[i], expect[i]) << i;
}

}  // namespace
}  // namespace qx
