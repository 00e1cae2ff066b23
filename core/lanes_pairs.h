// Passes over short arrays of doubles two at a time: the checks of a
// storage's tables and the per-function arithmetic of a storage balance
// (its functions' volumes, the terms of the line of an interval, the
// error shared out over the functions). As in core/lanes.h every
// operation has a `plain::` form in scalar code and a `wide::` form in
// pairs that gives the same bits on every input (each lane one IEEE
// operation rounded alone, in the plain form's order; sums over the
// functions still taken one term at a time in the functions' order), and
// the unqualified name is the wide form (tests/core/lanes_pairs_test.cpp
// compares the two).
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/lanes.h"

namespace qx::lanes {

namespace plain {

// Whether x[j] - x[j-1] >= step for every j of 1..n-1 (a difference that
// is no number is not).
bool rises_by(const double* x, int32_t n, double step);

// Whether each of x[0..n) equals value (no number does not).
[[gnu::always_inline]] inline bool all_equal(const double* x, size_t n, double value) {
  bool differ = false;
  for (size_t k = 0; k < n; ++k) differ |= !(x[k] == value);
  return !differ;
}

// Whether a[k] and b[k], c[k] and d[k] or e[k] and f[k] differ in any bit
// for any k of 0..n-1. a to d hold words of 64 bits (numbers, pointers,
// counts), e and f of 32 bits.
template <class A, class C, class E>
[[gnu::always_inline]] inline bool words_differ(const A* a, const A* b, const C* c, const C* d, const E* e,
                                                    const E* f, size_t n) {
  static_assert(sizeof(A) == 8 && sizeof(C) == 8 && sizeof(E) == 4);
  static_assert(std::is_trivially_copyable_v<A> && std::is_trivially_copyable_v<C> && std::is_trivially_copyable_v<E>);
  uint64_t differ = 0;
  for (size_t k = 0; k < n; ++k) {
    uint64_t x[2], y[2];
    uint32_t u, v;
    std::memcpy(x, a + k, 8);
    std::memcpy(y, b + k, 8);
    std::memcpy(x + 1, c + k, 8);
    std::memcpy(y + 1, d + k, 8);
    std::memcpy(&u, e + k, 4);
    std::memcpy(&v, f + k, 4);
    differ |= (x[0] ^ y[0]) | (x[1] ^ y[1]) | (u ^ v);
  }
  return differ != 0;
}

// v[0..n) := +0.0.
[[gnu::always_inline]] inline void clear(double* v, size_t n) {
  for (size_t k = 0; k < n; ++k) v[k] = 0.0;
}

// v[k] += tau * (sign[k] * f[k]): the volumes of a sub-step of length tau
// at constant signed rates.
[[gnu::always_inline]] inline void add_signed(double* v, const double* f, const int32_t* sign, size_t n,
                                              double tau) {
  for (size_t k = 0; k < n; ++k) v[k] += tau * (static_cast<double>(sign[k]) * f[k]);
}

// v[k] += sign[k] * (m[k] * shape + f[k]) * tau: the volumes of a sub-step
// along the lines m[k] s + f[k].
[[gnu::always_inline]] inline void add_signed_line(double* v, const double* m, const double* f, const int32_t* sign,
                                                   size_t n, double shape, double tau) {
  for (size_t k = 0; k < n; ++k) v[k] += static_cast<double>(sign[k]) * (m[k] * shape + f[k]) * tau;
}

// The lines of n functions scaled by b[k] on an interval from `lower`:
// each function's slope mak[k] = b[k] slope[k] and value at lower
// fun[k] = ylow[k] b[k] + (lower - low[k]) mak[k] (low[k] the lower point
// of its own interval, ylow[k] its table value there); and the balance's
// line terms c1 += sign[k] (fun[k] - mak[k] lower), c2 -= sign[k] mak[k],
// in the functions' order.
[[gnu::always_inline]] inline void line_terms(const double* b, const double* slope, const double* ylow,
                                              const double* low, const int32_t* sign, size_t n, double lower,
                                              double* mak, double* fun, double& c1, double& c2) {
  double C1 = c1, C2 = c2;
  for (size_t k = 0; k < n; ++k) {
    const double m = b[k] * slope[k];
    const double f = ylow[k] * b[k] + (lower - low[k]) * m;
    mak[k] = m;
    fun[k] = f;
    const double s = static_cast<double>(sign[k]);
    C1 += s * (f - m * lower);
    C2 -= s * m;
  }
  c1 = C1;
  c2 = C2;
}

// The sum of v[0..n) and the sum of their magnitudes (the sign bit
// cleared, as fabs does), each from 0 in that order.
[[gnu::always_inline]] inline void sums_and_magnitudes(const double* v, size_t n, double& sum, double& magnitudes) {
  double s = 0.0, a = 0.0;
  for (size_t k = 0; k < n; ++k) {
    s += v[k];
    a += std::fabs(v[k]);
  }
  sum = s;
  magnitudes = a;
}

// The mean rates of volumes v[0..n) over a step dt into rate, an error
// shared out first where `share`: rate[k] = (v[k] - |v[k] / total| err) / dt.
[[gnu::always_inline]] inline void shared_rates(const double* v, size_t n, double total, double err, bool share,
                                                double dt, double* rate) {
  for (size_t k = 0; k < n; ++k) {
    double x = v[k];
    if (share) x -= std::fabs(x / total) * err;
    rate[k] = x / dt;
  }
}

}  // namespace plain

namespace wide {

bool rises_by(const double* x, int32_t n, double step);

[[gnu::always_inline]] inline bool all_equal(const double* x, size_t n, double value) {
  const Pair want = splat(value);
  PairBits other = {0, 0};
  size_t k = 0;
  for (; k + 1 < n; k += 2) other |= load_pair(x + k) != want;
  bool differ = any(other);
  if (k < n) differ |= !(x[k] == value);
  return !differ;
}

// Two entries a round: the words of 64 bits in pairs, those of 32 bits as
// one word of 64; the last entry short of a pair alone.
template <class A, class C, class E>
[[gnu::always_inline]] inline bool words_differ(const A* a, const A* b, const C* c, const C* d, const E* e,
                                                    const E* f, size_t n) {
  static_assert(sizeof(A) == 8 && sizeof(C) == 8 && sizeof(E) == 4);
  static_assert(std::is_trivially_copyable_v<A> && std::is_trivially_copyable_v<C> && std::is_trivially_copyable_v<E>);
  PairUBits differ = {0, 0};
  uint64_t rest = 0;
  size_t k = 0;
  for (; k + 1 < n; k += 2) {
    PairUBits x0, y0, x1, y1;
    uint64_t u, v;
    std::memcpy(&x0, a + k, 16);
    std::memcpy(&y0, b + k, 16);
    std::memcpy(&x1, c + k, 16);
    std::memcpy(&y1, d + k, 16);
    std::memcpy(&u, e + k, 8);
    std::memcpy(&v, f + k, 8);
    differ |= (x0 ^ y0) | (x1 ^ y1);
    rest |= u ^ v;
  }
  if (k < n) {
    uint64_t x0, y0, x1, y1;
    uint32_t u, v;
    std::memcpy(&x0, a + k, 8);
    std::memcpy(&y0, b + k, 8);
    std::memcpy(&x1, c + k, 8);
    std::memcpy(&y1, d + k, 8);
    std::memcpy(&u, e + k, 4);
    std::memcpy(&v, f + k, 4);
    rest |= (x0 ^ y0) | (x1 ^ y1) | (u ^ v);
  }
  return (differ[0] | differ[1] | rest) != 0;
}

[[gnu::always_inline]] inline void clear(double* v, size_t n) {
  const Pair zero = {0.0, 0.0};
  size_t k = 0;
  for (; k + 1 < n; k += 2) store_pair(v + k, zero);
  if (k < n) v[k] = 0.0;
}

[[gnu::always_inline]] inline void add_signed(double* v, const double* f, const int32_t* sign, size_t n,
                                              double tau) {
  const Pair t = splat(tau);
  size_t k = 0;
  for (; k + 1 < n; k += 2) store_pair(v + k, load_pair(v + k) + t * (two_signs(sign + k) * load_pair(f + k)));
  if (k < n) v[k] += tau * (static_cast<double>(sign[k]) * f[k]);
}

[[gnu::always_inline]] inline void add_signed_line(double* v, const double* m, const double* f, const int32_t* sign,
                                                   size_t n, double shape, double tau) {
  const Pair t = splat(tau), s = splat(shape);
  size_t k = 0;
  for (; k + 1 < n; k += 2)
    store_pair(v + k, load_pair(v + k) + two_signs(sign + k) * (load_pair(m + k) * s + load_pair(f + k)) * t);
  if (k < n) v[k] += static_cast<double>(sign[k]) * (m[k] * shape + f[k]) * tau;
}

// Both functions' lines side by side; the two terms of each pair then
// added one by one.
[[gnu::always_inline]] inline void line_terms(const double* b, const double* slope, const double* ylow,
                                              const double* low, const int32_t* sign, size_t n, double lower,
                                              double* mak, double* fun, double& c1, double& c2) {
  double C1 = c1, C2 = c2;
  const Pair lower2 = splat(lower);
  size_t k = 0;
  for (; k + 1 < n; k += 2) {
    const Pair bk = load_pair(b + k);
    const Pair m = bk * load_pair(slope + k);
    const Pair f = load_pair(ylow + k) * bk + (lower2 - load_pair(low + k)) * m;
    store_pair(mak + k, m);
    store_pair(fun + k, f);
    const Pair s = two_signs(sign + k);
    const Pair t1 = s * (f - m * lower2);
    const Pair t2 = s * m;
    C1 += t1[0];
    C1 += t1[1];
    C2 -= t2[0];
    C2 -= t2[1];
  }
  if (k < n) {
    const double m = b[k] * slope[k];
    const double f = ylow[k] * b[k] + (lower - low[k]) * m;
    mak[k] = m;
    fun[k] = f;
    const double s = static_cast<double>(sign[k]);
    C1 += s * (f - m * lower);
    C2 -= s * m;
  }
  c1 = C1;
  c2 = C2;
}

// The magnitudes of a pair at once; both sums still one term at a time.
[[gnu::always_inline]] inline void sums_and_magnitudes(const double* v, size_t n, double& sum, double& magnitudes) {
  double s = 0.0, a = 0.0;
  size_t k = 0;
  for (; k + 1 < n; k += 2) {
    const Pair x = load_pair(v + k);
    const Pair m = magnitude(x);
    s += x[0];
    s += x[1];
    a += m[0];
    a += m[1];
  }
  if (k < n) {
    s += v[k];
    a += std::fabs(v[k]);
  }
  sum = s;
  magnitudes = a;
}

[[gnu::always_inline]] inline void shared_rates(const double* v, size_t n, double total, double err, bool share,
                                                double dt, double* rate) {
  const Pair t = splat(total), e = splat(err), d = splat(dt);
  size_t k = 0;
  for (; k + 1 < n; k += 2) {
    Pair x = load_pair(v + k);
    if (share) x -= magnitude(x / t) * e;
    store_pair(rate + k, x / d);
  }
  if (k < n) {
    double x = v[k];
    if (share) x -= std::fabs(x / total) * err;
    rate[k] = x / dt;
  }
}

}  // namespace wide

using wide::add_signed;
using wide::add_signed_line;
using wide::all_equal;
using wide::clear;
using wide::line_terms;
using wide::rises_by;
using wide::shared_rates;
using wide::sums_and_magnitudes;
using wide::words_differ;

}  // namespace qx::lanes
