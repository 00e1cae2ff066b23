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

namespace qx::lanes {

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

}  // namespace plain

namespace wide {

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
#else
using plain::band_counts;
using plain::duplicate_firsts;
using plain::magnitudes_below;
using plain::two_signs;
#endif

}  // namespace wide

using wide::band_counts;
using wide::duplicate_firsts;
using wide::magnitudes_below;
using wide::two_signs;

}  // namespace qx::lanes
