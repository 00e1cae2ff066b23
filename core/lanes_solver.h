// The lanes of the storage solver (model/storage_solver*): the operations
// of a soil layer's call with a layout on the values of its seven
// functions side by side, the quotients of its bound test and the checks
// of whether a call takes that form. As in core/lanes.h every operation has
// a `plain::` form in ordinary scalar code and `wide::` forms in the
// processor's vector instructions, which give the same bits on every input
// (tests/core/lanes_solver_test.cpp compares them over random and awkward
// values).
//
// A form of the seven values is a namespace that gives
//   Lanes     W doubles side by side,
//   W         the count of lanes,
// and the same operations on them: plain::layer (one double, W 1),
// wide::layer2 (two doubles, any x86-64 processor) and wide::layer4 (four
// doubles in the wider registers: only for callers compiled for AVX2, the
// region QX_LANES_AVX2_BEGIN ... QX_LANES_AVX2_END, where the processor
// has it, layer4_available()). Each operation on a group is the IEEE operation on
// every lane, rounded alone, so that every width gives the same bits. A
// caller writes its arithmetic once over a form (model/storage_solver_layer.inc)
// and compiles it for each.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/lanes.h"

// A region of functions compiled for AVX2 (beside a form of the same code
// compiled for the baseline processor, chosen at run time by layer4_available()):
// gcc takes the target pragma, clang an attribute applied to every function
// of the region.
#if defined(__clang__)
#define QX_LANES_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define QX_LANES_AVX2_END _Pragma("clang attribute pop")
#elif defined(__GNUC__)
#define QX_LANES_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define QX_LANES_AVX2_END _Pragma("GCC pop_options")
#else
#define QX_LANES_AVX2_BEGIN
#define QX_LANES_AVX2_END
#endif

namespace qx::lanes {

// Whether the processor the program runs on has AVX2, the instructions
// of the form wide::layer4 (callable before main: the processor's
// description is read first).
inline bool layer4_available() {
#if QX_LANES_X86
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

namespace plain {

// n0 / d and n1 / d in single precision.
[[gnu::always_inline]] inline void quotients2(float n0, float n1, float d, float& q0, float& q1) {
  q0 = n0 / d;
  q1 = n1 / d;
}

// Whether, for each k of 0..6, counts[k] == made[k], views[k] >= made[k]
// and signs[k] is 1 or -1.
[[gnu::always_inline]] inline bool counts_fit7(const int32_t* counts, const int32_t* made, const int32_t* views,
                                               const int32_t* signs) {
  bool ok = true;
  for (int k = 0; k < 7; ++k) ok &= (counts[k] == made[k]) & (views[k] >= made[k]) & ((signs[k] == 1) | (signs[k] == -1));
  return ok;
}

// Whether the seven values at p are all 1.
[[gnu::always_inline]] inline bool all_one7(const double* p) {
  bool ok = true;
  for (int k = 0; k < 7; ++k) ok &= p[k] == 1.0;
  return ok;
}

// The balance's share-out of two volumes: v - |v / sum| err where fix,
// else v, into v_out; that over len into q_out.
[[gnu::always_inline]] inline void share_out2(const double* v, double sum, double err, bool fix, double len,
                                              double* v_out, double* q_out) {
  for (int k = 0; k < 2; ++k) {
    double x = v[k];
    if (fix) x -= std::fabs(x / sum) * err;
    v_out[k] = x;
    q_out[k] = x / len;
  }
}

}  // namespace plain

namespace wide {

[[gnu::always_inline]] inline void quotients2(float n0, float n1, float d, float& q0, float& q1) {
  const Floats q = Floats{n0, n1, 1.0f, 1.0f} / Floats{d, d, 1.0f, 1.0f};
  q0 = q[0];
  q1 = q[1];
}

// Four counts at a time, the second group overlapping the first; the
// scales two at a time, the last pair overlapping the one before.
[[gnu::always_inline]] inline bool counts_fit7(const int32_t* counts, const int32_t* made, const int32_t* views,
                                               const int32_t* signs) {
  Quad ok = Quad{} == Quad{};
#pragma GCC unroll 4
  for (size_t at : {size_t{0}, size_t{3}}) {
    const Quad c = load_quad(counts + at), m = load_quad(made + at), v = load_quad(views + at);
    const Quad s = load_quad(signs + at);
    ok &= (c == m) & (v >= m) & ((s == 1) | (s == -1));
  }
  const PairBits all = reinterpret_cast<PairBits>(ok);
  return (all[0] & all[1]) == -1;
}

[[gnu::always_inline]] inline bool all_one7(const double* p) {
  PairBits all = PairBits{} == PairBits{};
#pragma GCC unroll 4
  for (size_t at : {size_t{0}, size_t{2}, size_t{4}, size_t{5}}) all &= load_pair(p + at) == Pair{1.0, 1.0};
  return (all[0] & all[1]) == -1;
}

[[gnu::always_inline]] inline void share_out2(const double* v, double sum, double err, bool fix, double len,
                                              double* v_out, double* q_out) {
  Pair x = load_pair(v);
  if (fix) x -= magnitude(x / sum) * err;
  const Pair q = x / len;
  store_pair(v_out, x);
  store_pair(q_out, q);
}

}  // namespace wide

using wide::all_one7;
using wide::counts_fit7;
using wide::quotients2;
using wide::share_out2;

// --- The forms of the seven values of a soil layer --------------------------
//
// Every form gives, on groups of W lanes (n of them used, 1 <= n <= W):
//   load(p, n)             n doubles and +0 behind them,
//   load_in(p, n)          the same of the n doubles at p within a record
//                          that holds W doubles from p where n > 2,
//   signs(p, n)            n counts as doubles and +0 behind them,
//   store(p, v, n)         the first n lanes stored,
//   splat(x), zeros()      x, +0 in every lane,
//   lane(v, k)             lane k,
//   magnitude(v)           the sign bits cleared (a NaN keeps its payload),
//   clear_beyond(v, n)     the first n lanes as they are, the others +0,
//   max_of(a, b)           b where a < b, else a (lane by lane),
//   min_of(a, b)           b where b < a, else a,
//   minus(a, b)            a - b,
//   scaled(signs, scale)   signs times scale,
//   line_terms(scale, slope, base, offset, r, m, f)
//                          m = scale slope, f = base scale + offset m and
//                          f - m r returned,
//   add_path(v, m, f, shape, tau)   v + (m shape + f) tau,
//   add_held(v, f, tau)             v + tau f,
//   share_out(v, share, fix)        v - |v| share where fix, else v,
//   per(v, len)                     v / len,
//   layer_sum7(v)          the sum of seven values (the lanes beyond them
//                          +0) as ((v1 + v3) + (v5 + v7)) + ((v2 + v4) +
//                          (v6 + 0)),
//   layer_sums7(v, sum, magnitude_sum)
//                          layer_sum7 of v and of its magnitudes,
// shape, tau, share and len splat by the caller.

namespace plain::layer {
using Lanes = double;
constexpr size_t W = 1;
[[gnu::always_inline]] inline Lanes load(const double* p, size_t) { return p[0]; }
[[gnu::always_inline]] inline Lanes load_in(const unsigned char* p, size_t) {
  double x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
[[gnu::always_inline]] inline Lanes signs(const int32_t* p, size_t) { return static_cast<double>(p[0]); }
[[gnu::always_inline]] inline void store(double* p, Lanes v, size_t) { p[0] = v; }
[[gnu::always_inline]] inline Lanes splat(double x) { return x; }
[[gnu::always_inline]] inline Lanes zeros() { return 0.0; }
[[gnu::always_inline]] inline double lane(Lanes v, size_t) { return v; }
[[gnu::always_inline]] inline Lanes magnitude(Lanes v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  u &= ~(uint64_t{1} << 63);
  std::memcpy(&v, &u, sizeof v);
  return v;
}
[[gnu::always_inline]] inline Lanes clear_beyond(Lanes v, size_t n) { return n >= 1 ? v : 0.0; }
[[gnu::always_inline]] inline Lanes max_of(Lanes a, Lanes b) { return a < b ? b : a; }
[[gnu::always_inline]] inline Lanes min_of(Lanes a, Lanes b) { return b < a ? b : a; }
[[gnu::always_inline]] inline Lanes minus(Lanes a, Lanes b) { return a - b; }
[[gnu::always_inline]] inline Lanes scaled(Lanes signs, Lanes scale) { return signs * scale; }
[[gnu::always_inline]] inline Lanes line_terms(Lanes scale, Lanes slope, Lanes base, Lanes offset, Lanes r, Lanes& m,
                                               Lanes& f) {
  m = scale * slope;
  f = base * scale + offset * m;
  return f - m * r;
}
[[gnu::always_inline]] inline Lanes add_path(Lanes v, Lanes m, Lanes f, Lanes shape, Lanes tau) {
  return v + (m * shape + f) * tau;
}
[[gnu::always_inline]] inline Lanes add_held(Lanes v, Lanes f, Lanes tau) { return v + tau * f; }
[[gnu::always_inline]] inline Lanes share_out(Lanes v, Lanes share, bool fix) {
  return fix ? v - magnitude(v) * share : v;
}
[[gnu::always_inline]] inline Lanes per(Lanes v, Lanes len) { return v / len; }
[[gnu::always_inline]] inline double layer_sum7(const Lanes (&v)[7]) {
  return ((v[0] + v[2]) + (v[4] + v[6])) + ((v[1] + v[3]) + (v[5] + 0.0));
}
[[gnu::always_inline]] inline void layer_sums7(const Lanes (&v)[7], double& sum, double& magnitude_sum) {
  const Lanes a[7] = {magnitude(v[0]), magnitude(v[1]), magnitude(v[2]), magnitude(v[3]),
                      magnitude(v[4]), magnitude(v[5]), magnitude(v[6])};
  sum = layer_sum7(v);
  magnitude_sum = layer_sum7(a);
}
}  // namespace plain::layer

namespace wide::layer2 {
using Lanes = Pair;
using LaneBits = PairBits;
constexpr size_t W = 2;
[[gnu::always_inline]] inline Lanes load(const double* p, size_t n) {
  return n == 2 ? Pair{p[0], p[1]} : Pair{p[0], 0.0};
}
[[gnu::always_inline]] inline Lanes load_in(const unsigned char* p, size_t n) {
  double x[2];
  std::memcpy(x, p, n * sizeof(double));
  return n == 2 ? Pair{x[0], x[1]} : Pair{x[0], 0.0};
}
[[gnu::always_inline]] inline Lanes signs(const int32_t* p, size_t n) {
  return n == 2 ? two_signs(p) : Pair{static_cast<double>(p[0]), 0.0};
}
[[gnu::always_inline]] inline void store(double* p, Lanes v, size_t n) {
  p[0] = v[0];
  if (n == 2) p[1] = v[1];
}
[[gnu::always_inline]] inline Lanes splat(double x) { return Pair{x, x}; }
[[gnu::always_inline]] inline Lanes zeros() { return Lanes{}; }
[[gnu::always_inline]] inline double lane(Lanes v, size_t k) { return v[k]; }
[[gnu::always_inline]] inline Lanes magnitude(Lanes v) { return lanes::magnitude(v); }
[[gnu::always_inline]] inline Lanes clear_beyond(Lanes v, size_t n) {
  const LaneBits mask = {-1, n > 1 ? -1 : 0};
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & mask);
}
[[gnu::always_inline]] inline Lanes max_of(Lanes a, Lanes b) { return a < b ? b : a; }
[[gnu::always_inline]] inline Lanes min_of(Lanes a, Lanes b) { return b < a ? b : a; }
[[gnu::always_inline]] inline Lanes minus(Lanes a, Lanes b) { return a - b; }
[[gnu::always_inline]] inline Lanes scaled(Lanes signs, Lanes scale) { return signs * scale; }
[[gnu::always_inline]] inline Lanes line_terms(Lanes scale, Lanes slope, Lanes base, Lanes offset, Lanes r, Lanes& m,
                                               Lanes& f) {
  m = scale * slope;
  f = base * scale + offset * m;
  return f - m * r;
}
[[gnu::always_inline]] inline Lanes add_path(Lanes v, Lanes m, Lanes f, Lanes shape, Lanes tau) {
  return v + (m * shape + f) * tau;
}
[[gnu::always_inline]] inline Lanes add_held(Lanes v, Lanes f, Lanes tau) { return v + tau * f; }
[[gnu::always_inline]] inline Lanes share_out(Lanes v, Lanes share, bool fix) {
  if (fix) v -= magnitude(v) * share;
  return v;
}
[[gnu::always_inline]] inline Lanes per(Lanes v, Lanes len) { return v / len; }
// Functions 1 and 2, 3 and 4, 5 and 6, 7 and a zero side by side, the
// pairs added two by two and the two lanes last.
[[gnu::always_inline]] inline double layer_sum7(const Lanes (&v)[4]) {
  const Lanes s = (v[0] + v[1]) + (v[2] + v[3]);
  return s[0] + s[1];
}
[[gnu::always_inline]] inline void layer_sums7(const Lanes (&v)[4], double& sum, double& magnitude_sum) {
  const Lanes a[4] = {magnitude(v[0]), magnitude(v[1]), magnitude(v[2]), magnitude(v[3])};
  sum = layer_sum7(v);
  magnitude_sum = layer_sum7(a);
}
}  // namespace wide::layer2

#if QX_LANES_X86
QX_LANES_AVX2_BEGIN
namespace wide::layer4 {
using Lanes = Doubles;
using LaneBits = int64_t __attribute__((vector_size(32)));
constexpr size_t W = 4;
// Four values, or three and a zero (a masked read: the fourth lane is
// not read, so that it may lie beyond the values' end).
[[gnu::always_inline]] inline Lanes load(const double* p, size_t n) {
  if (n == 4) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  if (n == 3) {
    using Mask = long long __attribute__((vector_size(32)));
    return __builtin_ia32_maskloadpd256(reinterpret_cast<const Lanes*>(p), Mask{-1, -1, -1, 0});
  }
  Lanes v{};
  for (size_t k = 0; k < n; ++k) v[k] = p[k];
  return v;
}
// Three or four values read at once (the fourth lane of three the
// record's next value, replaced by +0: a blend with zeros, which asks for
// no mask in a register).
[[gnu::always_inline]] inline Lanes load_in(const unsigned char* p, size_t n) {
  if (n < 3) {
    double x[2] = {};
    std::memcpy(x, p, n * sizeof(double));
    return load(x, n);
  }
  Lanes x;
  std::memcpy(&x, p, sizeof x);
  if (n == 4) return x;
  return __builtin_ia32_blendpd256(Lanes{}, x, 0x7);
}
// The counts read as four (or three and a zero) and converted at once.
[[gnu::always_inline]] inline Lanes signs(const int32_t* p, size_t n) { return four_signs_avx(p, n); }
[[gnu::always_inline]] inline void store(double* p, Lanes v, size_t n) {
  if (n == 4) {
    std::memcpy(p, &v, sizeof v);
    return;
  }
  const Pair lo = __builtin_shufflevector(v, v, 0, 1);
  if (n >= 2) {
    store_pair(p, lo);
  } else {
    p[0] = v[0];
  }
  if (n >= 3) p[2] = v[2];
}
[[gnu::always_inline]] inline Lanes splat(double x) { return Lanes{x, x, x, x}; }
[[gnu::always_inline]] inline Lanes zeros() { return Lanes{}; }
[[gnu::always_inline]] inline double lane(Lanes v, size_t k) { return v[k]; }
[[gnu::always_inline]] inline Lanes magnitude(Lanes v) {
  constexpr int64_t m = INT64_MAX;
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & LaneBits{m, m, m, m});
}
// (Three lanes by a blend with zeros, as load_in.)
[[gnu::always_inline]] inline Lanes clear_beyond(Lanes v, size_t n) {
  if (n == 3) return __builtin_ia32_blendpd256(Lanes{}, v, 0x7);
  const LaneBits mask = {-1, n > 1 ? -1 : 0, n > 2 ? -1 : 0, n > 3 ? -1 : 0};
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & mask);
}
[[gnu::always_inline]] inline Lanes max_of(Lanes a, Lanes b) { return a < b ? b : a; }
[[gnu::always_inline]] inline Lanes min_of(Lanes a, Lanes b) { return b < a ? b : a; }
[[gnu::always_inline]] inline Lanes minus(Lanes a, Lanes b) { return a - b; }
[[gnu::always_inline]] inline Lanes scaled(Lanes signs, Lanes scale) { return signs * scale; }
[[gnu::always_inline]] inline Lanes line_terms(Lanes scale, Lanes slope, Lanes base, Lanes offset, Lanes r, Lanes& m,
                                               Lanes& f) {
  m = scale * slope;
  f = base * scale + offset * m;
  return f - m * r;
}
[[gnu::always_inline]] inline Lanes add_path(Lanes v, Lanes m, Lanes f, Lanes shape, Lanes tau) {
  return v + (m * shape + f) * tau;
}
[[gnu::always_inline]] inline Lanes add_held(Lanes v, Lanes f, Lanes tau) { return v + tau * f; }
[[gnu::always_inline]] inline Lanes share_out(Lanes v, Lanes share, bool fix) {
  if (fix) v -= magnitude(v) * share;
  return v;
}
[[gnu::always_inline]] inline Lanes per(Lanes v, Lanes len) { return v / len; }
// The halves of each group added lane by lane give (v1 + v3, v2 + v4) and
// (v5 + v7, v6 + 0); their sum the two brackets.
[[gnu::always_inline]] inline double layer_sum7(const Lanes (&v)[2]) {
  const Pair a = Pair{v[0][0], v[0][1]} + Pair{v[0][2], v[0][3]};
  const Pair b = Pair{v[1][0], v[1][1]} + Pair{v[1][2], v[1][3]};
  const Pair s = a + b;
  return s[0] + s[1];
}
// Both sums in the lanes of one register: the values' brackets in the
// lower half, the magnitudes' in the upper, and the two lanes of each
// half added last.
[[gnu::always_inline]] inline void layer_sums7(const Lanes (&v)[2], double& sum, double& magnitude_sum) {
  const Lanes a0 = magnitude(v[0]), a1 = magnitude(v[1]);
  // (v1 + v3, v2 + v4, |v1| + |v3|, |v2| + |v4|) and the same of v5..v7.
  const Lanes p0 = __builtin_shufflevector(v[0], a0, 0, 1, 4, 5) + __builtin_shufflevector(v[0], a0, 2, 3, 6, 7);
  const Lanes p1 = __builtin_shufflevector(v[1], a1, 0, 1, 4, 5) + __builtin_shufflevector(v[1], a1, 2, 3, 6, 7);
  const Lanes s = p0 + p1;
  const Lanes t = s + __builtin_shufflevector(s, s, 1, 0, 3, 2);
  sum = t[0];
  magnitude_sum = t[2];
}
}  // namespace wide::layer4
QX_LANES_AVX2_END
#endif

}  // namespace qx::lanes
