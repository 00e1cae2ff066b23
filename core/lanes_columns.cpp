#include "core/lanes_columns.h"

#include <cstring>

namespace qx::lanes {

namespace {

// 10^D for the decimals of a short column.
constexpr double kShortColumnScale[8] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};

}  // namespace

// Digit by digit from the column's end: the decimals, the point, the
// integer digits, the sign before them.
size_t plain::short_columns(char* out, const float* v, size_t n, int d, char sep, uint16_t* misfits,
                            size_t& misfit_count) {
  int32_t q[kColumnBlock];
  plain::short_quotients(v, n, kShortColumnScale[d], q);
  size_t count = 0;
  for (size_t k = 0; k < n; ++k) {
    if (q[k] < 0) {
      misfits[count++] = static_cast<uint16_t>(k);
      continue;
    }
    char* c = out + 16 * k;
    uint32_t x = static_cast<uint32_t>(q[k]) & ((1u << kQuotientSignBit) - 1);
    c[0] = sep;
    std::memset(c + 1, ' ', 15);
    int at = 15;
    for (int i = 0; i < d; ++i, x /= 10) c[at--] = static_cast<char>('0' + x % 10);
    c[at--] = '.';
    do {
      c[at--] = static_cast<char>('0' + x % 10);
      x /= 10;
    } while (x != 0);
    if ((q[k] >> kQuotientSignBit) != 0) c[at] = '-';
  }
  misfit_count = count;
  return n;
}

#if QX_LANES_X86
namespace {

// The byte tables of the vector forms, one 16-byte lane per column: where
// each byte takes its digit from (the low byte of the 16-bit digit word, or
// -1 for none) and the bits added to it ('0' over a digit, the point).
struct ColumnLanes {
  alignas(16) signed char take[16];
  alignas(16) signed char add[16];
};
template <int D>
constexpr ColumnLanes make_column_lanes() {
  ColumnLanes t{};
  for (int b = 0; b < 16; ++b) {
    // Digit k of the 8 stands in byte 7 + k up to the last integer digit,
    // the point in byte 15 - D, the decimals after it.
    if (b >= 7 && b <= 14 - D) {
      t.take[b] = static_cast<signed char>(2 * (b - 7));
      t.add[b] = '0';
    } else if (b == 15 - D) {
      t.take[b] = -1;
      t.add[b] = '.';
    } else if (b >= 16 - D) {
      t.take[b] = static_cast<signed char>(2 * (b - 8));
      t.add[b] = '0';
    } else {
      t.take[b] = -1;
      t.add[b] = 0;
    }
  }
  return t;
}
template <int D>
constexpr ColumnLanes kColumnLanes = make_column_lanes<D>();

// The vector forms work on one 64-bit word per value: in its 16-bit words 0
// and 1 four times the high and the low four digits of q (q below 10^8), in
// byte 4 the last column of the lead and in byte 5 the column of the sign
// (beyond 15 for a value that shows none). A column's lane spreads the two
// halves over four words each and divides them by 1000, 100, 10 and 1 at
// once: x / 1000 = 4x * 8389 / 2^25, x / 100 = 4x * 5243 / 2^21, x / 10 =
// 4x * 13108 / 2^19, x = 4x * 2^15 / 2^17, as the high halves of two 16-bit
// products (exact for every x below 10^4); each quotient less ten times the
// one before it is a digit.
alignas(16) constexpr signed char kQuarterSpread[16] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3};
alignas(16) constexpr uint16_t kQuarterDiv[8] = {8389, 5243, 13108, 32768, 8389, 5243, 13108, 32768};
alignas(16) constexpr uint16_t kQuarterShift[8] = {1 << 7, 1 << 11, 1 << 13, 1 << 15, 1 << 7, 1 << 11, 1 << 13, 1 << 15};
alignas(16) constexpr signed char kColumnNo[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Four values a round in 256-bit vectors (core/lanes_columns.inc).
namespace columns_avx2 {
#define QX_COLUMNS_TARGET __attribute__((target("avx2")))
#define QX_VEC(op) _mm256_##op
#define QX_VEC_SI(op) _mm256_##op##_si256
constexpr int W = 4;
using Doubles = __m256d;
using Words = __m256i;
QX_COLUMNS_TARGET inline Words lanes(const void* bytes16) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(static_cast<const __m128i*>(bytes16)));
}
QX_COLUMNS_TARGET inline Words set1_64(int64_t x) { return _mm256_set1_epi64x(x); }
QX_COLUMNS_TARGET inline Doubles load_values(const float* v) { return _mm256_cvtps_pd(_mm_loadu_ps(v)); }
QX_COLUMNS_TARGET inline Doubles magnitude(Doubles x) {
  return _mm256_and_pd(x, _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX)));
}
QX_COLUMNS_TARGET inline unsigned fits_of(Doubles a, Doubles limit) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, limit, _CMP_LT_OQ)));
}
QX_COLUMNS_TARGET inline Words one_less_where_ge(Words lead, Doubles q, double power, Words /*one*/) {
  return _mm256_add_epi64(lead, _mm256_castpd_si256(_mm256_cmp_pd(q, _mm256_set1_pd(power), _CMP_GE_OQ)));
}
QX_COLUMNS_TARGET inline Words blend_lead(Words column_no, Words lead, Words fill, Words cell) {
  return _mm256_blendv_epi8(fill, cell, _mm256_cmpgt_epi8(column_no, lead));
}
QX_COLUMNS_TARGET inline Words blend_sign(Words column_no, Words sign_at, Words shown, Words minus) {
  return _mm256_blendv_epi8(shown, minus, _mm256_cmpeq_epi8(column_no, sign_at));
}
template <bool Second>
QX_COLUMNS_TARGET inline Words halves_of(Words words) {
  return Second ? _mm256_permute4x64_epi64(words, 0xFA) : _mm256_permute4x64_epi64(words, 0x50);
}
QX_COLUMNS_TARGET inline void store(char* out, Words v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }
// The values short of a round of four are the caller's.
template <int D>
size_t rest(char*, const float*, size_t, char, uint16_t*, size_t&, size_t) {
  return 0;
}
#include "core/lanes_columns.inc"
#undef QX_COLUMNS_TARGET
#undef QX_VEC
#undef QX_VEC_SI
}  // namespace columns_avx2

// GCC 12's 512-bit intrinsics start from an undefined vector that its
// warnings take for an uninitialised variable.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The same eight values a round in 512-bit vectors; the values after the
// last full round go to the 256-bit form.
namespace columns_avx512 {
#define QX_COLUMNS_TARGET __attribute__((target("avx512f,avx512bw")))
#define QX_VEC(op) _mm512_##op
#define QX_VEC_SI(op) _mm512_##op##_si512
constexpr int W = 8;
using Doubles = __m512d;
using Words = __m512i;
QX_COLUMNS_TARGET inline Words lanes(const void* bytes16) {
  return _mm512_broadcast_i32x4(_mm_load_si128(static_cast<const __m128i*>(bytes16)));
}
QX_COLUMNS_TARGET inline Words set1_64(int64_t x) { return _mm512_set1_epi64(x); }
QX_COLUMNS_TARGET inline Doubles load_values(const float* v) { return _mm512_cvtps_pd(_mm256_loadu_ps(v)); }
QX_COLUMNS_TARGET inline Doubles magnitude(Doubles x) {
  return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(INT64_MAX)));
}
QX_COLUMNS_TARGET inline unsigned fits_of(Doubles a, Doubles limit) { return _mm512_cmp_pd_mask(a, limit, _CMP_LT_OQ); }
QX_COLUMNS_TARGET inline Words one_less_where_ge(Words lead, Doubles q, double power, Words one) {
  return _mm512_mask_sub_epi64(lead, _mm512_cmp_pd_mask(q, _mm512_set1_pd(power), _CMP_GE_OQ), lead, one);
}
QX_COLUMNS_TARGET inline Words blend_lead(Words column_no, Words lead, Words fill, Words cell) {
  return _mm512_mask_blend_epi8(_mm512_cmpgt_epu8_mask(column_no, lead), fill, cell);
}
QX_COLUMNS_TARGET inline Words blend_sign(Words column_no, Words sign_at, Words shown, Words minus) {
  return _mm512_mask_mov_epi8(shown, _mm512_cmpeq_epi8_mask(column_no, sign_at), minus);
}
template <bool Second>
QX_COLUMNS_TARGET inline Words halves_of(Words words) {
  return _mm512_permutexvar_epi64(Second ? _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4) : _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0),
                                  words);
}
QX_COLUMNS_TARGET inline void store(char* out, Words v) { _mm512_storeu_si512(out, v); }
template <int D>
size_t rest(char* out, const float* v, size_t n, char sep, uint16_t* misfits, size_t& misfit_count, size_t first) {
  return columns_avx2::run<D>(out, v, n, sep, misfits, misfit_count, first);
}
#include "core/lanes_columns.inc"
#undef QX_COLUMNS_TARGET
#undef QX_VEC
#undef QX_VEC_SI
}  // namespace columns_avx512
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool columns_have_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool columns_have_avx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

}  // namespace
#endif

size_t wide::short_columns_avx2(char* out, const float* v, size_t n, int d, char sep, uint16_t* misfits,
                                size_t& misfit_count) {
#if QX_LANES_X86
  if (columns_have_avx2()) {
    misfit_count = 0;
    switch (d) {
      case 0: return columns_avx2::run<0>(out, v, n, sep, misfits, misfit_count, 0);
      case 1: return columns_avx2::run<1>(out, v, n, sep, misfits, misfit_count, 0);
      case 2: return columns_avx2::run<2>(out, v, n, sep, misfits, misfit_count, 0);
      case 3: return columns_avx2::run<3>(out, v, n, sep, misfits, misfit_count, 0);
      case 4: return columns_avx2::run<4>(out, v, n, sep, misfits, misfit_count, 0);
      case 5: return columns_avx2::run<5>(out, v, n, sep, misfits, misfit_count, 0);
      case 6: return columns_avx2::run<6>(out, v, n, sep, misfits, misfit_count, 0);
      default: return columns_avx2::run<7>(out, v, n, sep, misfits, misfit_count, 0);
    }
  }
#endif
  return plain::short_columns(out, v, n, d, sep, misfits, misfit_count);
}

size_t wide::short_columns_avx512(char* out, const float* v, size_t n, int d, char sep, uint16_t* misfits,
                                  size_t& misfit_count) {
#if QX_LANES_X86
  if (columns_have_avx512()) {
    misfit_count = 0;
    switch (d) {
      case 0: return columns_avx512::run<0>(out, v, n, sep, misfits, misfit_count, 0);
      case 1: return columns_avx512::run<1>(out, v, n, sep, misfits, misfit_count, 0);
      case 2: return columns_avx512::run<2>(out, v, n, sep, misfits, misfit_count, 0);
      case 3: return columns_avx512::run<3>(out, v, n, sep, misfits, misfit_count, 0);
      case 4: return columns_avx512::run<4>(out, v, n, sep, misfits, misfit_count, 0);
      case 5: return columns_avx512::run<5>(out, v, n, sep, misfits, misfit_count, 0);
      case 6: return columns_avx512::run<6>(out, v, n, sep, misfits, misfit_count, 0);
      default: return columns_avx512::run<7>(out, v, n, sep, misfits, misfit_count, 0);
    }
  }
#endif
  return plain::short_columns(out, v, n, d, sep, misfits, misfit_count);
}

}  // namespace qx::lanes
