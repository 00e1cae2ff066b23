// The wide forms of the storage solver's lanes (core/lanes_solver.h)
// against their plain forms, bit for bit, over values of a seeded
// generator: random bit patterns (NaNs with payloads among them), ordinary
// magnitudes and the awkward values (signed zeros, denormals, infinities,
// the extremes); and the operations by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/lanes_solver.h"
#include "tests/core/lane_values.h"

namespace qx::lanes_solver_testing {
namespace {

using lane_values::dbits;
using lane_values::fbits;
using lane_values::Values;

// The inputs of every operation of a form: seven values each (eight read
// where a form reads a group of four at once), and the splat values.
struct SevenCase {
  double scale[8], slope[8], base[8], offset[8], v[8];
  int32_t signs[8];
  double r, shape, tau, share, len;
};

// Every result of a form on a case: the eighth entry of each array stays
// the filler unless a form stores beyond the seven values.
struct SevenResults {
  double scale[8], m[8], f[8], part[8], path[8], held[8], fixed[8], kept[8], rate[8], offset[8], high[8], low[8],
      magnitude[8], lanes[8];
  double sum, magnitude_sum, zero;
  double both_sum, both_magnitude_sum;  // layer_sums7
};

namespace plain_form {
using namespace lanes::plain::layer;
#include "core/lanes_solver_forms.inc"
}  // namespace plain_form

namespace pair_form {
using namespace lanes::wide::layer2;
#include "core/lanes_solver_forms.inc"
}  // namespace pair_form

#if QX_LANES_X86
QX_LANES_AVX2_BEGIN
namespace quad_form {
using namespace lanes::wide::layer4;
#include "core/lanes_solver_forms.inc"
}  // namespace quad_form
QX_LANES_AVX2_END
#endif

SevenResults filled() {
  SevenResults r;
  const double filler = std::nan("0x5eed");
  double* d = reinterpret_cast<double*>(&r);
  for (size_t k = 0; k < sizeof r / sizeof(double); ++k) d[k] = filler;
  return r;
}

bool is_nan(double x) { return x != x; }

// The NaNs among the inputs of lane k (the splat values with them).
int nans_of_lane(const SevenCase& c, size_t k) {
  return is_nan(c.scale[k]) + is_nan(c.slope[k]) + is_nan(c.base[k]) + is_nan(c.offset[k]) + is_nan(c.v[k]) +
         is_nan(c.r) + is_nan(c.shape) + is_nan(c.tau) + is_nan(c.share) + is_nan(c.len);
}

// Bit for bit, but where two NaNs meet in one operation either payload
// may come out: two NaNs of a result where the lane holds two NaN inputs.
void expect_same(const SevenCase& c, const SevenResults& got, const SevenResults& want, const std::string& form) {
  const double* g = reinterpret_cast<const double*>(&got);
  const double* w = reinterpret_cast<const double*>(&want);
  const size_t arrays = offsetof(SevenResults, sum) / sizeof(double);
  for (size_t k = 0; k < sizeof got / sizeof(double); ++k) {
    if (dbits(g[k]) == dbits(w[k])) continue;
    const bool sums = k >= arrays;
    int nans = 0;
    if (sums) {
      for (size_t l = 0; l < 7; ++l) nans += is_nan(c.v[l]);
    } else {
      nans = nans_of_lane(c, k % 8);
    }
    ASSERT_TRUE(is_nan(g[k]) && is_nan(w[k]) && nans >= 2)
        << form << ": result " << k / 8 << " entry " << k % 8 << " " << g[k] << " against " << w[k];
  }
}

SevenCase random_case(Values& v) {
  SevenCase c{};
  for (size_t k = 0; k < 8; ++k) {
    c.scale[k] = v.next_double();
    c.slope[k] = v.next_double();
    c.base[k] = v.next_double();
    c.offset[k] = v.next_double();
    c.v[k] = v.next_double();
    // The solver's signs are +1 and -1; any count converts alike.
    c.signs[k] = v.gen() % 4 == 0 ? static_cast<int32_t>(v.gen()) : (v.gen() % 2 == 0 ? 1 : -1);
  }
  c.r = v.next_double();
  c.shape = v.next_double();
  c.tau = v.next_double();
  c.share = v.next_double();
  c.len = v.next_double();
  return c;
}

TEST(LanesSolver, EveryFormOfTheSevenValuesGivesThePlainFormsBits) {
  Values v;
  const bool quads = lanes::layer4_available();
  for (int round = 0; round < 20000; ++round) {
    const SevenCase c = random_case(v);
    SevenResults plain = filled(), pairs = filled();
    plain_form::run_case(c, plain);
    pair_form::run_case(c, pairs);
    // Both sums at once are the two sums alone.
    ASSERT_EQ(dbits(plain.both_sum), dbits(plain.sum));
    ASSERT_EQ(dbits(plain.both_magnitude_sum), dbits(plain.magnitude_sum));
    expect_same(c, pairs, plain, "pairs");
#if QX_LANES_X86
    if (quads) {
      SevenResults wide = filled();
      quad_form::run_case(c, wide);
      expect_same(c, wide, plain, "quads");
    }
#endif
    if (HasFatalFailure()) return;
  }
}

TEST(LanesSolver, TheOperationsOfTheSevenValuesByHand) {
  // Every lane the same case: scale 2 with sign -1, slope 3, base 5,
  // offset 0.5, r 4: m = -2 * 3 = -6, f = 5 * -2 + 0.5 * -6 = -13, part =
  // -13 - (-6 * 4) = 11; v = -4: path -4 + (-6 * 0.5 + -13) * 2 = -36 (shape
  // 0.5, tau 2), held -4 + 2 * -13 = -30, share-out with share 0.25 -4 - 1
  // = -5, its rate over 2 -2.5. The sums of the v of 1..7:
  // ((1 + 3) + (5 + 7)) + ((2 + 4) + (6 + 0)) = 28.
  SevenCase c{};
  for (size_t k = 0; k < 8; ++k) {
    c.scale[k] = 2.0;
    c.signs[k] = -1;
    c.slope[k] = 3.0;
    c.base[k] = 5.0;
    c.offset[k] = 0.5;
    c.v[k] = -4.0;
  }
  c.r = 4.0;
  c.shape = 0.5;
  c.tau = 2.0;
  c.share = 0.25;
  c.len = 2.0;
  SevenResults r = filled();
  pair_form::run_case(c, r);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(r.scale[k], -2.0);
    EXPECT_EQ(r.m[k], -6.0);
    EXPECT_EQ(r.f[k], -13.0);
    EXPECT_EQ(r.part[k], 11.0);
    EXPECT_EQ(r.path[k], -36.0);
    EXPECT_EQ(r.held[k], -30.0);
    EXPECT_EQ(r.fixed[k], -5.0);
    EXPECT_EQ(r.kept[k], -4.0);
    EXPECT_EQ(r.rate[k], -2.5);
    EXPECT_EQ(r.offset[k], 3.5);
    EXPECT_EQ(r.high[k], 5.0);
    EXPECT_EQ(r.low[k], -4.0);
    EXPECT_EQ(r.magnitude[k], 4.0);
  }
  // No form stores beyond the seven values.
  EXPECT_TRUE(is_nan(r.m[7]) && is_nan(r.rate[7]));
  EXPECT_EQ(r.sum, -28.0);
  EXPECT_EQ(r.magnitude_sum, 28.0);
  EXPECT_EQ(r.both_sum, -28.0);
  EXPECT_EQ(r.both_magnitude_sum, 28.0);
  EXPECT_EQ(dbits(r.zero), dbits(0.0));
  for (size_t k = 0; k < 7; ++k) c.v[k] = static_cast<double>(k + 1);
  // A NaN in the eighth lane is not summed (the lane is cleared first).
  c.v[7] = std::numeric_limits<double>::quiet_NaN();
  pair_form::run_case(c, r);
  EXPECT_EQ(r.sum, 28.0);
#if QX_LANES_X86
  if (lanes::layer4_available()) {
    SevenResults q = filled();
    quad_form::run_case(c, q);
    EXPECT_EQ(q.sum, 28.0);
    EXPECT_EQ(q.both_sum, 28.0);
    EXPECT_TRUE(is_nan(q.held[7]));
  }
#endif
  // The order of the sum shows in its rounding: 1 + 2^-53 + ... added as
  // ((v1 + v3) + (v5 + v7)) + ((v2 + v4) + (v6 + 0)) keeps the small ones
  // together: v2 = v4 = 2^-53 make 2^-52, which 1 + ... then keeps.
  const double tiny = std::ldexp(1.0, -53);
  for (size_t k = 0; k < 7; ++k) c.v[k] = 0.0;
  c.v[0] = 1.0;
  c.v[1] = tiny;
  c.v[3] = tiny;
  pair_form::run_case(c, r);
  EXPECT_EQ(r.sum, 1.0 + 2.0 * tiny);
#if QX_LANES_X86
  if (lanes::layer4_available()) {
    SevenResults q = filled();
    quad_form::run_case(c, q);
    EXPECT_EQ(q.both_sum, 1.0 + 2.0 * tiny);
  }
#endif
}

TEST(LanesSolver, TheQuotientsTheChecksAndTheShareOutGiveThePlainFormsBits) {
  Values v;
  for (int round = 0; round < 20000; ++round) {
    const float n0 = v.next_float(), n1 = v.next_float(), d = v.next_float();
    float w0, w1, p0, p1;
    lanes::wide::quotients2(n0, n1, d, w0, w1);
    lanes::plain::quotients2(n0, n1, d, p0, p1);
    if (!(std::isnan(n0) && std::isnan(d))) ASSERT_EQ(fbits(w0), fbits(p0)) << n0 << " / " << d;
    if (!(std::isnan(n1) && std::isnan(d))) ASSERT_EQ(fbits(w1), fbits(p1)) << n1 << " / " << d;

    double in[2] = {v.next_double(), v.next_double()}, wv[2], wq[2], pv[2], pq[2];
    const double sum = v.next_double(), err = v.next_double(), len = v.next_double();
    const bool fix = v.gen() % 2 == 0;
    lanes::wide::share_out2(in, sum, err, fix, len, wv, wq);
    lanes::plain::share_out2(in, sum, err, fix, len, pv, pq);
    for (size_t k = 0; k < 2; ++k) {
      const int nans = is_nan(in[k]) + is_nan(sum) + is_nan(err) + is_nan(len);
      if (nans < 2) {
        ASSERT_EQ(dbits(wv[k]), dbits(pv[k])) << in[k];
        ASSERT_EQ(dbits(wq[k]), dbits(pq[k])) << in[k];
      } else {
        ASSERT_EQ(is_nan(wv[k]), is_nan(pv[k]));
      }
    }

    // Counts, views and signs near the edges of the tests, scales near 1.
    int32_t counts[7], made[7], views[7], signs[7];
    double scales[7];
    for (size_t k = 0; k < 7; ++k) {
      made[k] = static_cast<int32_t>(v.gen() % 5);
      counts[k] = v.gen() % 8 == 0 ? made[k] + 1 : made[k];
      views[k] = made[k] + static_cast<int32_t>(v.gen() % 9) / 8 * (v.gen() % 2 == 0 ? 1 : -1);
      const int32_t pick[] = {1, -1, 1, -1, 0, 2, INT32_MIN};
      signs[k] = v.gen() % 6 == 0 ? pick[v.gen() % std::size(pick)] : (v.gen() % 2 == 0 ? 1 : -1);
      scales[k] = v.gen() % 10 == 0 ? v.next_double() : 1.0;
    }
    ASSERT_EQ(lanes::wide::counts_fit7(counts, made, views, signs), lanes::plain::counts_fit7(counts, made, views, signs));
    ASSERT_EQ(lanes::wide::all_one7(scales), lanes::plain::all_one7(scales));
  }
  // By hand: every count made and held, the signs +1 and -1, the scales 1.
  const int32_t same[7] = {3, 4, 5, 6, 7, 8, 9}, more[7] = {3, 4, 5, 6, 7, 8, 10};
  const int32_t signs[7] = {1, -1, -1, 1, -1, -1, -1}, zero_sign[7] = {1, -1, -1, 1, -1, -1, 0};
  EXPECT_TRUE(lanes::counts_fit7(same, same, same, signs));
  EXPECT_TRUE(lanes::counts_fit7(same, same, more, signs));
  EXPECT_FALSE(lanes::counts_fit7(same, same, more, zero_sign));
  EXPECT_FALSE(lanes::counts_fit7(more, same, more, signs));
  EXPECT_FALSE(lanes::counts_fit7(same, more, same, signs));
  const double ones[7] = {1, 1, 1, 1, 1, 1, 1}, last_two[7] = {1, 1, 1, 1, 1, 1, 2};
  EXPECT_TRUE(lanes::all_one7(ones));
  EXPECT_FALSE(lanes::all_one7(last_two));
  float q0, q1;
  lanes::quotients2(3.0f, -1.0f, 4.0f, q0, q1);
  EXPECT_EQ(q0, 0.75f);
  EXPECT_EQ(q1, -0.25f);
  // |v / sum| err off each value: 4 - |4 / 8| 2 = 3, -2 - |-2 / 8| 2 =
  // -2.5; over 2: 1.5 and -1.25.
  const double in[2] = {4.0, -2.0};
  double out_v[2], out_q[2];
  lanes::share_out2(in, 8.0, 2.0, true, 2.0, out_v, out_q);
  EXPECT_EQ(out_v[0], 3.0);
  EXPECT_EQ(out_v[1], -2.5);
  EXPECT_EQ(out_q[0], 1.5);
  EXPECT_EQ(out_q[1], -1.25);
}

}  // namespace
}  // namespace qx::lanes_solver_testing
