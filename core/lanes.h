// The program's one home of arithmetic in vector registers: the lane types,
// the small operations on them and the passes over arrays that other
// modules run in lanes. Every operation has two forms of the same
// arithmetic: `plain::` in ordinary scalar code and `wide::` in the
// processor's vector instructions, which give the same bits on every input
// (tests/core/lanes_test.cpp compares them over random and awkward values).
// The unqualified name (qx::lanes::f) is the wide form where the build's
// processor has its instructions, else the plain one.
//
// The small operations are always_inline, so that each is compiled inside
// its caller for the caller's own target: an out-of-line call from code
// compiled for the wider registers into code compiled for the baseline
// processor pays the switch between the two encodings on every call, far
// more than such an operation's work. An operation that needs more than
// the baseline (AVX) carries that target itself and is inlined only into
// callers compiled for it (gcc refuses any other caller at compile time).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QX_LANES_X86 1
#else
#define QX_LANES_X86 0
#endif

// A region of functions compiled for AVX (a second form of code compiled
// for the baseline processor beside it, chosen at run time by
// lanes::has_avx()): gcc takes the target pragma, clang an attribute
// applied to every function of the region.
#if defined(__clang__)
#define QX_LANES_AVX_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx\"))), apply_to = function)")
#define QX_LANES_AVX_END _Pragma("clang attribute pop")
#elif defined(__GNUC__)
#define QX_LANES_AVX_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx\")")
#define QX_LANES_AVX_END _Pragma("GCC pop_options")
#else
#define QX_LANES_AVX_BEGIN
#define QX_LANES_AVX_END
#endif

namespace qx::lanes {

// Whether the processor the program runs on has AVX.
inline bool has_avx() {
#if QX_LANES_X86
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
#else
  return false;
#endif
}

// Two doubles side by side: each operation on them is the IEEE operation
// on either, rounded alone, as the scalar one.
using Pair = double __attribute__((vector_size(16)));
// A comparison of two pairs: all ones in a lane where it holds.
using PairBits = int64_t __attribute__((vector_size(16)));
using PairUBits = uint64_t __attribute__((vector_size(16)));
// Four single-precision values side by side.
using Floats = float __attribute__((vector_size(16)));
// Four counts side by side; two counts.
using Quad = int32_t __attribute__((vector_size(16)));
using Duo = int32_t __attribute__((vector_size(8)));
// Four doubles side by side: the wider registers, for code compiled for
// them only.
using Doubles = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Pair splat(double x) { return Pair{x, x}; }

[[gnu::always_inline]] inline Pair load_pair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void store_pair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

[[gnu::always_inline]] inline Quad load_quad(const int32_t* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether any lane of a comparison holds.
[[gnu::always_inline]] inline bool any(PairBits m) { return (m[0] | m[1]) != 0; }

// |v| of both lanes: the sign bits cleared (a NaN keeps its payload).
[[gnu::always_inline]] inline Pair magnitude(Pair v) {
  const PairBits m = {INT64_MAX, INT64_MAX};
  return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & m);
}

namespace plain {

// Two counts as two doubles.
[[gnu::always_inline]] inline Pair two_signs(const int32_t* p) {
  return Pair{static_cast<double>(p[0]), static_cast<double>(p[1])};
}

// Whether the magnitudes of four floats all lie below limit (NaN does not).
[[gnu::always_inline]] inline bool magnitudes_below(const float* v, float limit) {
  bool all = true;
  for (int k = 0; k < 4; ++k) {
    float a;
    uint32_t bits;
    std::memcpy(&bits, v + k, sizeof bits);
    bits &= 0x7fffffffu;
    std::memcpy(&a, &bits, sizeof a);
    all &= a < limit;
  }
  return all;
}

// f[1] := f[0], f[3] := f[2]: the first of each pair of floats copied into
// the second, bit for bit.
[[gnu::always_inline]] inline void duplicate_firsts(float* f) {
  std::memcpy(f + 1, f, sizeof(float));
  std::memcpy(f + 3, f + 2, sizeof(float));
}

// The same for four doubles.
[[gnu::always_inline]] inline void duplicate_firsts(double* d) {
  std::memcpy(d + 1, d, sizeof(double));
  std::memcpy(d + 3, d + 2, sizeof(double));
}

// Of the intervals x = (d[i] - d[i-1]) * scale for i = 1..n-1: the count
// of those with low <= x < high into same and whether any x >= high into
// above (a NaN is neither). Returns n (every interval counted).
[[gnu::always_inline]] inline size_t band_counts(const double* d, size_t n, double low, double high, double scale,
                                                 int64_t& same, bool& above) {
  same = 0;
  above = false;
  for (size_t i = 1; i < n; ++i) {
    const double x = (d[i] - d[i - 1]) * scale;
    same += static_cast<int64_t>(x >= low) & static_cast<int64_t>(x < high);
    above |= x >= high;
  }
  return n;
}

// The first n of four counts (n from 1 to 4) as doubles into out, zeros
// behind them.
[[gnu::always_inline]] inline void four_signs(const int32_t* p, size_t n, double* out) {
  for (size_t k = 0; k < 4; ++k) out[k] = k < n ? static_cast<double>(p[k]) : 0.0;
}

// Three rows of four running sums, each row l from a value v[l] against
// its range: the spans sa = a[l] - lo[l] and sb = b[l] - lo[l] (single
// precision), the ratios (v[l] - lo[l]) / span in double precision, each
// clamped by max(0, r) then min(1, r) so that a -0.0 or a NaN is kept;
// then row[0] += share v, row[1] += share v w[l], row[2] += share ra,
// row[3] += share rb. False, with nothing added, when a span of the three
// is zero. a, b and lo are read four floats wide (the fourth not used).
[[gnu::always_inline]] inline bool ratio_sums3(const float* lo, const float* a, const float* b, const double* v,
                                               const float* w, double share, double* const rows[3]) {
  float sa[3], sb[3];
  for (int l = 0; l < 3; ++l) {
    sa[l] = a[l] - lo[l];
    sb[l] = b[l] - lo[l];
    if (sa[l] == 0.0f || sb[l] == 0.0f) return false;
  }
  for (int l = 0; l < 3; ++l) {
    const double sv = share * v[l];
    const double d = v[l] - static_cast<double>(lo[l]);
    double ra = d / static_cast<double>(sa[l]);
    double rb = d / static_cast<double>(sb[l]);
    ra = 0.0 > ra ? 0.0 : ra;
    rb = 0.0 > rb ? 0.0 : rb;
    ra = 1.0 < ra ? 1.0 : ra;
    rb = 1.0 < rb ? 1.0 : rb;
    double* row = rows[l];
    row[0] += sv;
    row[1] += sv * static_cast<double>(w[l]);
    row[2] += share * ra;
    row[3] += share * rb;
  }
  return true;
}

// Whether a[k] < b[k] for any k of 0..6.
[[gnu::always_inline]] inline bool any_less7(const int32_t* a, const int32_t* b) {
  bool less = false;
  for (int k = 0; k < 7; ++k) less |= a[k] < b[k];
  return less;
}

// The two values at p with the signs Neg0 and Neg1 (true: minus) on their
// magnitudes, bit for bit (a NaN keeps its payload).
template <bool Neg0, bool Neg1>
[[gnu::always_inline]] inline void put_signed2(double* to, const double* p) {
  constexpr uint64_t sign = uint64_t{1} << 63;
  for (int k = 0; k < 2; ++k) {
    uint64_t u;
    std::memcpy(&u, p + k, sizeof u);
    u = (k == 0 ? Neg0 : Neg1) ? u | sign : u & ~sign;
    std::memcpy(to + k, &u, sizeof u);
  }
}

// The sums of the magnitudes of the pairs p[k stride], p[k stride + 1]
// for k = 0..n-1, each from 0 in that order, then times scale.
[[gnu::always_inline]] inline void magnitude_sums2(const double* p, size_t stride, int32_t n, double scale,
                                                   double& first, double& second) {
  double a = 0.0, b = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const double* q = p + static_cast<size_t>(k) * stride;
    uint64_t u[2];
    std::memcpy(u, q, sizeof u);
    u[0] &= ~(uint64_t{1} << 63);
    u[1] &= ~(uint64_t{1} << 63);
    double m[2];
    std::memcpy(m, u, sizeof m);
    a += m[0];
    b += m[1];
  }
  first = a * scale;
  second = b * scale;
}

// The bits in which the sixteen bytes at a[i] and at b[i] differ, for each
// of the N blocks, folded into one word: 0 where every block is the same.
template <size_t N>
[[gnu::always_inline]] inline uint64_t blocks_differ(const void* const (&a)[N], const void* const (&b)[N]) {
  uint64_t differ = 0;
  for (size_t i = 0; i < N; ++i) {
    uint64_t x[2], y[2];
    std::memcpy(x, a[i], sizeof x);
    std::memcpy(y, b[i], sizeof y);
    differ |= (x[0] ^ y[0]) | (x[1] ^ y[1]);
  }
  return differ;
}

// Of three pairs of floats side by side (new, old), each new half made
// max(0, min(cap[j], old + add - sub)) with std::min's and std::max's
// choices (min(c, v) is v < c ? v : c, max(0, v) is 0 < v ? v : 0); the
// old halves keep their bits. cap holds four floats, 16-byte aligned (the
// fourth is not read).
[[gnu::always_inline]] inline void bounded_firsts3(float* p, float add, float sub, const float* cap) {
  for (int j = 0; j < 3; ++j) {
    float v = p[2 * j + 1] + add - sub;
    v = v < cap[j] ? v : cap[j];
    p[2 * j] = 0.0f < v ? v : 0.0f;
  }
}

}  // namespace plain

namespace wide {

// Both words of each block in one register, the blocks' differences joined
// there and folded once.
template <size_t N>
[[gnu::always_inline]] inline uint64_t blocks_differ(const void* const (&a)[N], const void* const (&b)[N]) {
  PairUBits differ = {0, 0};
  for (size_t i = 0; i < N; ++i) {
    PairUBits x, y;
    std::memcpy(&x, a[i], sizeof x);
    std::memcpy(&y, b[i], sizeof y);
    differ |= x ^ y;
  }
  return differ[0] | differ[1];
}

// The counts in two groups of four, the second overlapping the first.
[[gnu::always_inline]] inline bool any_less7(const int32_t* a, const int32_t* b) {
  const Quad short_of = (load_quad(a) < load_quad(b)) | (load_quad(a + 3) < load_quad(b + 3));
  uint64_t half[2];
  std::memcpy(half, &short_of, sizeof half);
  return (half[0] | half[1]) != 0;
}

// Both values in one register: the sign bits cleared, then set.
template <bool Neg0, bool Neg1>
[[gnu::always_inline]] inline void put_signed2(double* to, const double* p) {
  constexpr uint64_t sign = uint64_t{1} << 63;
  const PairUBits keep = {Neg0 ? ~uint64_t{0} : ~sign, Neg1 ? ~uint64_t{0} : ~sign};
  const PairUBits set = {Neg0 ? sign : 0, Neg1 ? sign : 0};
  PairUBits v;
  std::memcpy(&v, p, sizeof v);
  v = (v & keep) | set;
  std::memcpy(to, &v, sizeof v);
}

// Both sums side by side, each lane as alone.
[[gnu::always_inline]] inline void magnitude_sums2(const double* p, size_t stride, int32_t n, double scale,
                                                   double& first, double& second) {
  Pair sum = {0.0, 0.0};
#pragma GCC unroll 3
  for (int32_t k = 0; k < n; ++k) sum += magnitude(load_pair(p + static_cast<size_t>(k) * stride));
  sum *= splat(scale);
  first = sum[0];
  second = sum[1];
}

#if QX_LANES_X86
[[gnu::always_inline]] inline Pair two_signs(const int32_t* p) {
  return reinterpret_cast<Pair>(_mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

[[gnu::always_inline]] inline bool magnitudes_below(const float* v, float limit) {
  const __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(v));
  return _mm_movemask_ps(_mm_cmplt_ps(a, _mm_set1_ps(limit))) == 0xF;
}

[[gnu::always_inline]] inline void duplicate_firsts(float* f) {
  const __m128 v = _mm_loadu_ps(f);
  _mm_storeu_ps(f, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0)));
}

// plain::duplicate_firsts of four doubles in one register: only for
// callers compiled for AVX, so not the unqualified form.
[[gnu::always_inline, gnu::target("avx")]] inline void duplicate_firsts_avx(double* d) {
  _mm256_storeu_pd(d, _mm256_movedup_pd(_mm256_loadu_pd(d)));
}

// plain::duplicate_firsts of eight floats (of f and f + 4) in one
// register: only for callers compiled for AVX, so not the unqualified form.
[[gnu::always_inline, gnu::target("avx")]] inline void duplicate_firsts8_avx(float* f) {
  _mm256_storeu_ps(f, _mm256_moveldup_ps(_mm256_loadu_ps(f)));
}

// plain::four_signs in one conversion of the wider registers (four counts
// read at once, or two and the third put beside them): only for callers
// compiled for AVX, so not the unqualified form.
[[gnu::always_inline, gnu::target("avx")]] inline Doubles four_signs_avx(const int32_t* p, size_t n) {
  __m128i s;
  if (n == 4) {
    s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if (n == 3) {
    s = _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), p[2], 2);
  } else {
    const Quad q = {p[0], n > 1 ? p[1] : 0, 0, 0};
    s = reinterpret_cast<__m128i>(q);
  }
  return reinterpret_cast<Doubles>(_mm256_cvtepi32_pd(s));
}

// Two intervals at a time with the plain form's operations and
// comparisons; the last interval short of a pair by the plain form.
[[gnu::always_inline]] inline size_t band_counts(const double* d, size_t n, double low, double high, double scale,
                                                 int64_t& same, bool& above) {
  const __m128d lo = _mm_set1_pd(low);
  const __m128d hi = _mm_set1_pd(high);
  const __m128d per = _mm_set1_pd(scale);
  __m128i same2 = _mm_setzero_si128();
  __m128d above2 = _mm_setzero_pd();
  size_t i = 1;
  for (; i + 1 < n; i += 2) {
    const __m128d x = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(d + i), _mm_loadu_pd(d + i - 1)), per);
    const __m128d in = _mm_and_pd(_mm_cmpge_pd(x, lo), _mm_cmplt_pd(x, hi));
    same2 = _mm_sub_epi64(same2, _mm_castpd_si128(in));  // a true lane is all ones, -1
    above2 = _mm_or_pd(above2, _mm_cmpge_pd(x, hi));
  }
  int64_t counts[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), same2);
  same = counts[0] + counts[1];
  above = _mm_movemask_pd(above2) != 0;
  if (i < n) {
    const double x = (d[i] - d[i - 1]) * scale;
    same += static_cast<int64_t>(x >= low) & static_cast<int64_t>(x < high);
    above |= x >= high;
  }
  return n;
}
// The three pairs in one register: the old halves gathered with one
// shuffle, each lane by the plain form's operations (minps(v, c) is
// v < c ? v : c, maxps(v, 0) is v > 0 ? v : 0), the new halves put back
// beside the old ones.
[[gnu::always_inline]] inline void bounded_firsts3(float* p, float add, float sub, const float* cap) {
  const __m128 front = _mm_loadu_ps(p);                                                   // new0 old0 new1 old1
  const __m128 back = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p + 4)));  // new2 old2
  const __m128 old = _mm_shuffle_ps(front, back, _MM_SHUFFLE(1, 1, 3, 1));                  // old0 old1 old2 old2
  __m128 v = _mm_sub_ps(_mm_add_ps(old, _mm_set1_ps(add)), _mm_set1_ps(sub));
  v = _mm_min_ps(v, _mm_load_ps(cap));
  v = _mm_max_ps(v, _mm_setzero_ps());
  _mm_storeu_ps(p, _mm_unpacklo_ps(v, old));
  _mm_storel_pi(reinterpret_cast<__m64*>(p + 4), _mm_unpackhi_ps(v, old));
}

// Both ratios of a row side by side.
[[gnu::always_inline]] inline bool ratio_sums3(const float* lo, const float* a, const float* b, const double* v,
                                               const float* w, double share, double* const rows[3]) {
  const __m128 wp = _mm_loadu_ps(lo);
  const __m128 fa = _mm_sub_ps(_mm_loadu_ps(a), wp);
  const __m128 fb = _mm_sub_ps(_mm_loadu_ps(b), wp);
  const __m128 zf = _mm_setzero_ps();
  if ((_mm_movemask_ps(_mm_or_ps(_mm_cmpeq_ps(fa, zf), _mm_cmpeq_ps(fb, zf))) & 7) != 0) return false;
  const __m128 spans01 = _mm_unpacklo_ps(fa, fb);  // the two spans of rows 0 and 1
  const __m128 spans23 = _mm_unpackhi_ps(fa, fb);  // of row 2 (and a fourth not used)
  const __m128d span[3] = {_mm_cvtps_pd(spans01), _mm_cvtps_pd(_mm_movehl_ps(spans01, spans01)),
                           _mm_cvtps_pd(spans23)};
  const __m128d zero = _mm_setzero_pd();
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d s = _mm_set1_pd(share);
  for (size_t l = 0; l < 3; ++l) {
    const double sv = share * v[l];
    const __m128d d = _mm_set1_pd(v[l] - static_cast<double>(lo[l]));
    // max(0, r) keeps r unless 0 > r; min(1, r) keeps r unless 1 < r.
    const __m128d r = _mm_min_pd(one, _mm_max_pd(zero, _mm_div_pd(d, span[l])));
    double* row = rows[l];
    _mm_storeu_pd(row, _mm_add_pd(_mm_loadu_pd(row), _mm_set_pd(sv * static_cast<double>(w[l]), sv)));
    _mm_storeu_pd(row + 2, _mm_add_pd(_mm_loadu_pd(row + 2), _mm_mul_pd(s, r)));
  }
  return true;
}
#else
using plain::bounded_firsts3;
using plain::ratio_sums3;
using plain::band_counts;
using plain::duplicate_firsts;
using plain::magnitudes_below;
using plain::two_signs;
#endif

}  // namespace wide

using wide::any_less7;
using wide::blocks_differ;
using wide::band_counts;
using wide::bounded_firsts3;
using wide::duplicate_firsts;
using wide::magnitude_sums2;
using wide::magnitudes_below;
using wide::put_signed2;
using wide::ratio_sums3;
using wide::two_signs;

// --- A piecewise-linear function over an array of floats -------------------

// A function of n >= 2 points with rising x, extended along its end
// segments, and its search aid: the range from x0 cut into `buckets`
// buckets of equal width (bucket of v: (v - x0) * scale, truncated) and,
// for each bucket b, first[b], the first point whose bucket is b or more
// (buckets + 1 entries). Without the aid (first nullptr, buckets 0) a
// value's segment comes from a scan of the points. The pointers are the
// caller's; the values are copies a pass keeps in registers.
struct LineCurve {
  const float* x;
  const float* y;
  const int32_t* first;
  int32_t n;
  int32_t buckets;
  float x0;
  float scale;
};

// The bounds of a pass: the function's value is held within [min_y, max_y]
// (the upper bound first), then the result (the value, or the input times
// the value) within [min_r, max_r].
struct LineLimits {
  float min_y, max_y, min_r, max_r;
};

// The bucket of v >= x0: truncated, the last bucket also for anything beyond
// (and for a value that is no number).
[[gnu::always_inline]] inline int32_t line_bucket(float x0, float scale, int32_t buckets, float v) {
  const float t = (v - x0) * scale;
  if (!(t < static_cast<float>(buckets))) return buckets - 1;
  return t > 0.0f ? static_cast<int32_t>(t) : 0;
}

// The first of the points lo..hi whose x exceeds v, by halving: the bucket
// of a crowded stretch of the function.
int32_t line_first_above_halving(const float* x, int32_t lo, int32_t hi, float v);

// The first of the points lo..hi whose x exceeds v; the x of hi does.
[[gnu::always_inline]] inline int32_t line_first_above(const float* x, int32_t lo, int32_t hi, float v) {
  if (hi - lo > 3) return line_first_above_halving(x, lo, hi, v);
  // The points lo..hi-1 at or below v, counted without a branch; the
  // reads stay within lo..hi, and x of hi exceeds v.
  return lo + (x[lo] <= v ? 1 : 0) + (x[lo + 1 < hi ? lo + 1 : hi] <= v ? 1 : 0) +
         (x[lo + 2 < hi ? lo + 2 : hi] <= v ? 1 : 0);
}

// The segment of v: j with x[j-1] <= v < x[j] (1 <= j < n); 0 below the
// first x, -1 at or beyond the last, where the end segments are extended.
[[gnu::always_inline]] inline int32_t line_segment(const LineCurve& c, float v) {
  const float* x = c.x;
  if (v < x[0]) return 0;
  if (v >= x[c.n - 1]) return -1;
  if (c.buckets == 0) {
    int32_t j = 1;
    while (x[j] <= v) ++j;
    return j;
  }
  const auto b = static_cast<size_t>(line_bucket(c.x0, c.scale, c.buckets, v));
  const int32_t lo = c.first[b] > 1 ? c.first[b] : 1;
  return line_first_above(x, lo, c.first[b + 1], v);
}

// The function's value at v on its segment j.
[[gnu::always_inline]] inline float line_segment_value(const LineCurve& c, int32_t j, float v) {
  const float* x = c.x;
  const float* y = c.y;
  if (j == 0) return (y[1] - y[0]) / (x[1] - x[0]) * (v - x[0]) + y[0];
  if (j < 0) {
    const int32_t n = c.n;
    return (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]) * (v - x[n - 1]) + y[n - 1];
  }
  return (y[j] - y[j - 1]) * (v - x[j - 1]) / (x[j] - x[j - 1]) + y[j - 1];
}

[[gnu::always_inline]] inline float line_value(const LineCurve& c, float v) {
  return line_segment_value(c, line_segment(c, v), v);
}

namespace plain {
// The values in[0..count) through the function into out, times the value
// with `scale`, within the limits (single precision, no fused products).
void line_pass(const LineCurve& c, const LineLimits& limits, bool scale, const float* in, float* out, size_t count);
}  // namespace plain

namespace wide {
// plain::line_pass in eight lanes where the processor has AVX2 and the
// function its search aid, each value by the same operations in the same
// order (a value in a bucket of more than three points takes its segment
// from the halving search); else plain::line_pass.
void line_pass(const LineCurve& c, const LineLimits& limits, bool scale, const float* in, float* out, size_t count);
}  // namespace wide

using wide::line_pass;

}  // namespace qx::lanes
