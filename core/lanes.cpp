#include "core/lanes.h"

#include <algorithm>

namespace qx::lanes {

int32_t line_first_above_halving(const float* x, int32_t lo, int32_t hi, float v) {
  const float* base = x + lo;
  int32_t len = hi - lo + 1;
  while (len > 1) {
    const int32_t half = len / 2;
    base = base[half] <= v ? base + half : base;
    len -= half;
  }
  return static_cast<int32_t>(base - x) + (*base <= v ? 1 : 0);
}

namespace {

constexpr size_t kLineChunk = 256;

// The plain pass takes the values in chunks: first the segment of every
// value of a chunk, then the values on their segments. Apart, each loop
// holds few operations a value, so that the processor works on many values
// at once while the reads of the function's points come from its caches.
template <bool kScale>
void pass(const LineCurve& curve, const LineLimits& limits, const float* in, float* out, size_t count) {
  // Copies of their own, which no write to out can change.
  const LineCurve c = curve;
  const LineLimits l = limits;
  int32_t segment[kLineChunk];
  for (size_t i0 = 0; i0 < count; i0 += kLineChunk) {
    const size_t m = std::min(kLineChunk, count - i0);
    const float* v = in + i0;
    float* r = out + i0;
    for (size_t k = 0; k < m; ++k) segment[k] = line_segment(c, v[k]);
    for (size_t k = 0; k < m; ++k) {
      const float x = v[k];
      float y = line_segment_value(c, segment[k], x);
      if (y >= l.max_y) y = l.max_y;
      if (y <= l.min_y) y = l.min_y;
      float t = kScale ? x * y : y;
      if (t >= l.max_r) t = l.max_r;
      if (t <= l.min_r) t = l.min_r;
      r[k] = t;
    }
  }
}

#if QX_LANES_X86
// The pass in eight lanes, for a function with its search aid: the same
// operations on each value in the same order (single precision, no fused
// products), so that every result has the bits of the plain pass. A value
// whose bucket holds more than three points takes its segment from the
// halving search; the last values short of eight lanes take the plain pass.
template <bool kScale>
__attribute__((target("avx2"))) void line_pass_avx2(const LineCurve& curve, const LineLimits& limits,
                                                     const float* in, float* out, size_t count) {
  const LineCurve c = curve;
  const float* x = c.x;
  const float* y = c.y;
  const int32_t n = c.n;
  const __m256 x_first = _mm256_set1_ps(x[0]);
  const __m256 x_last = _mm256_set1_ps(x[n - 1]);
  // The end segments' slopes, divided first as every value divides them.
  const __m256 slope_low = _mm256_set1_ps((y[1] - y[0]) / (x[1] - x[0]));
  const __m256 slope_high = _mm256_set1_ps((y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  const __m256 y_first = _mm256_set1_ps(y[0]);
  const __m256 y_last = _mm256_set1_ps(y[n - 1]);
  const __m256 x0 = _mm256_set1_ps(c.x0);
  const __m256 scale = _mm256_set1_ps(c.scale);
  const __m256 buckets = _mm256_set1_ps(static_cast<float>(c.buckets));
  const __m256i last_bucket = _mm256_set1_epi32(c.buckets - 1);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i two = _mm256_set1_epi32(2);
  const __m256i three = _mm256_set1_epi32(3);
  const __m256 max_y = _mm256_set1_ps(limits.max_y), min_y = _mm256_set1_ps(limits.min_y);
  const __m256 max_r = _mm256_set1_ps(limits.max_r), min_r = _mm256_set1_ps(limits.min_r);
  const auto* first = reinterpret_cast<const int*>(c.first);
  alignas(32) int32_t lanes[8];
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 v = _mm256_loadu_ps(in + i);
    const __m256 below = _mm256_cmp_ps(v, x_first, _CMP_LT_OQ);
    const __m256 beyond = _mm256_cmp_ps(v, x_last, _CMP_GE_OQ);
    // The bucket: truncated, 0 below the first x, the last from its end on
    // (and for a value that is no number).
    const __m256 t = _mm256_mul_ps(_mm256_sub_ps(v, x0), scale);
    __m256i b = _mm256_and_si256(_mm256_cvttps_epi32(t),
                                 _mm256_castps_si256(_mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_GT_OQ)));
    b = _mm256_blendv_epi8(last_bucket, b, _mm256_castps_si256(_mm256_cmp_ps(t, buckets, _CMP_LT_OQ)));
    const __m256i lo = _mm256_max_epi32(_mm256_i32gather_epi32(first, b, 4), one);
    const __m256i hi = _mm256_i32gather_epi32(first + 1, b, 4);
    // The points lo..hi-1 at or below v (a true comparison is -1).
    const __m256i i1 = _mm256_min_epi32(_mm256_add_epi32(lo, one), hi);
    const __m256i i2 = _mm256_min_epi32(_mm256_add_epi32(lo, two), hi);
    __m256i j = _mm256_sub_epi32(lo, _mm256_castps_si256(_mm256_cmp_ps(_mm256_i32gather_ps(x, lo, 4), v, _CMP_LE_OQ)));
    j = _mm256_sub_epi32(j, _mm256_castps_si256(_mm256_cmp_ps(_mm256_i32gather_ps(x, i1, 4), v, _CMP_LE_OQ)));
    j = _mm256_sub_epi32(j, _mm256_castps_si256(_mm256_cmp_ps(_mm256_i32gather_ps(x, i2, 4), v, _CMP_LE_OQ)));
    const __m256 ends = _mm256_or_ps(below, beyond);
    const int crowded = _mm256_movemask_ps(_mm256_andnot_ps(
        ends, _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_sub_epi32(hi, lo), three))));
    if (crowded != 0) {
      alignas(32) int32_t lo_lanes[8], hi_lanes[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), j);
      _mm256_store_si256(reinterpret_cast<__m256i*>(lo_lanes), lo);
      _mm256_store_si256(reinterpret_cast<__m256i*>(hi_lanes), hi);
      for (int k = 0; k < 8; ++k)
        if ((crowded >> k) & 1) lanes[k] = line_first_above_halving(x, lo_lanes[k], hi_lanes[k], in[i + k]);
      j = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    // The value on segment j; the end segments' lanes read segment 1.
    const __m256i jj = _mm256_blendv_epi8(j, one, _mm256_castps_si256(ends));
    const __m256i ja = _mm256_sub_epi32(jj, one);
    const __m256 xa = _mm256_i32gather_ps(x, ja, 4);
    const __m256 xb = _mm256_i32gather_ps(x, jj, 4);
    const __m256 ya = _mm256_i32gather_ps(y, ja, 4);
    const __m256 yb = _mm256_i32gather_ps(y, jj, 4);
    __m256 f = _mm256_add_ps(
        _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(yb, ya), _mm256_sub_ps(v, xa)), _mm256_sub_ps(xb, xa)), ya);
    f = _mm256_blendv_ps(f, _mm256_add_ps(_mm256_mul_ps(slope_low, _mm256_sub_ps(v, x_first)), y_first), below);
    f = _mm256_blendv_ps(f, _mm256_add_ps(_mm256_mul_ps(slope_high, _mm256_sub_ps(v, x_last)), y_last), beyond);
    f = _mm256_blendv_ps(f, max_y, _mm256_cmp_ps(f, max_y, _CMP_GE_OQ));
    f = _mm256_blendv_ps(f, min_y, _mm256_cmp_ps(f, min_y, _CMP_LE_OQ));
    if constexpr (kScale) f = _mm256_mul_ps(v, f);
    f = _mm256_blendv_ps(f, max_r, _mm256_cmp_ps(f, max_r, _CMP_GE_OQ));
    f = _mm256_blendv_ps(f, min_r, _mm256_cmp_ps(f, min_r, _CMP_LE_OQ));
    _mm256_storeu_ps(out + i, f);
  }
  pass<kScale>(c, limits, in + i, out + i, count - i);
}
#endif

}  // namespace

void plain::line_pass(const LineCurve& c, const LineLimits& limits, bool scale, const float* in, float* out,
                      size_t count) {
  (scale ? pass<true> : pass<false>)(c, limits, in, out, count);
}

void wide::line_pass(const LineCurve& c, const LineLimits& limits, bool scale, const float* in, float* out,
                     size_t count) {
#if QX_LANES_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && c.buckets > 0) {
    (scale ? line_pass_avx2<true> : line_pass_avx2<false>)(c, limits, in, out, count);
    return;
  }
#endif
  plain::line_pass(c, limits, scale, in, out, count);
}

}  // namespace qx::lanes
