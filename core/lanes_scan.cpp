/*
 * Scans packed records, each an eight-byte date followed by a four-byte float, in rounds of a
 * fixed width: the date bits are compared with an expected grid, the values tested for range and
 * for the missing value, and the leading ones written out. A second pair of passes turns columns
 * into rows of sixteen. The plain forms set the result the wide forms must match bit for bit. A
 * pass handles whole rounds only and returns how far it came, so the caller finishes the rest.
 * Differences are gathered without an early exit, so output may already be written when a scan
 * reports `off`.
 */
#include "core/lanes_scan.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "core/missing_values.h"

namespace qx::lanes {

namespace {

// |x| of a float: its sign bit cleared (a NaN keeps its payload).
float scan_magnitude(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  u &= 0x7fffffffu;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// The copy through memcpy allows any address: records of three 32-bit words put every second date
// off an eight-byte boundary. The result is the date's bits, so dates are compared as integers and
// 0.0 differs from -0.0.
uint64_t scan_word(const char* p) {
  uint64_t u;
  std::memcpy(&u, p, sizeof u);
  return u;
}

float scan_value(const char* record) {
  float v;
  std::memcpy(&v, record + 8, sizeof v);
  return v;
}

// Whether the value of a record is out of range (a NaN included) or the
// missing value.
bool scan_value_off(float v) {
  // The range test is a negated `<=` because a NaN fails every ordered comparison; written as `>
  // FLT_MAX` it would let a NaN through.
  return !(scan_magnitude(v) <= FLT_MAX) || scan_magnitude(v - MISSING_VALUE) <= TOL_REAL;
}

// The value put for a record.
float scan_value_put(float v, float minutes) {
  // The test is on the value times `minutes`, but the value itself is stored, unscaled. Adding
  // 0.0f turns -0.0 into +0.0 and leaves other numbers as they are. A NaN fails the `<` and is
  // stored as a NaN; scan_value_off has flagged it by then.
  return scan_magnitude(v * minutes - MISSING_VALUE) < TOL_MIXED ? MISSING_VALUE : v + 0.0f;
}

// The plain rounds, with expected(i) the bits of the date of record i.
template <class Expected>
RecordRounds plain_rounds(const char* rec, int32_t m, float minutes, int32_t put, bool check_rest, int32_t width,
                          float* to, Expected expected) {
  bool off = false;
  int32_t i = 0;
  // With m = 30, width = 8 and put = 16, check_rest gives end = 24: two rounds checked and put,
  // one only checked, records 24 to 29 left to the caller. Without check_rest the end is 16 and m
  // is not consulted, so put must not exceed the records there are.
  const int32_t end = check_rest ? m / width * width : put;
  for (; i < end; i += width) {
    for (int32_t k = i; k < i + width; ++k) {
      const char* r = rec + static_cast<size_t>(k) * kRecordBytes;
      const float v = scan_value(r);
      off |= scan_word(r) != expected(k);
      off |= scan_value_off(v);
      // The test is on the start i of the round, not on k, so a round is put whole or not at all.
      // put must therefore be a multiple of width, or values past it would be written.
      if (i < put) to[k] = scan_value_put(v, minutes);
    }
  }
  return RecordRounds{i, off};
}

// The expected date is formed from the index each time, not by adding h repeatedly, so rounding
// errors do not pile up along the grid. Since the bits are compared, a wide form has to take the
// same product and sum; a difference in the last bit counts as off.
uint64_t grid_date_bits(double S0, double h, int32_t i) {
  const double d = S0 + static_cast<double>(i) * h;
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

}  // namespace

RecordRounds plain::grid_rounds(const char* rec, int32_t m, double S0, double h, float minutes, int32_t put,
                                bool check_rest, int32_t width, float* to) {
  return plain_rounds(rec, m, minutes, put, check_rest, width, to,
                      [S0, h](int32_t i) { return grid_date_bits(S0, h, i); });
}

RecordRounds plain::grid_rounds_records(const char* rec, const char* grid, int32_t m, float minutes, int32_t put,
                                        bool check_rest, int32_t width, float* to) {
  // Record i is held against the date of record i of `grid`, which must have the same layout and
  // at least as many records as are scanned. The values in `grid` play no part.
  return plain_rounds(rec, m, minutes, put, check_rest, width, to,
                      [grid](int32_t i) { return scan_word(grid + static_cast<size_t>(i) * kRecordBytes); });
}

RecordRounds plain::grid_rounds_linear(const char* rec, uint64_t first_bits, uint64_t step_bits, int32_t m,
                                       float minutes, int32_t put, bool check_rest, int32_t width, float* to) {
  // The bits of evenly spaced doubles rise by a constant integer only between two neighbouring
  // powers of two. From 1.0 in steps of 0.25 the bits rise by 2^50 up to 2.0, but from 2.0 to 2.25
  // by 2^49. The caller has to give a first and a step that hold for the whole run.
  return plain_rounds(rec, m, minutes, put, check_rest, width, to, [first_bits, step_bits](int32_t i) {
    return first_bits + static_cast<uint64_t>(i) * step_bits;
  });
}

// `rec` points at record `from`, while `to` and the dates are indexed from record 0; hence the k -
// from for reading and the plain k for writing. `from` should be a multiple of 4, so that the
// rounds meet put4 exactly.
RecordRounds plain::grid_rounds4(const char* rec, int32_t from, int32_t m, double S0, double h, float minutes,
                                 int32_t put_to, float* to) {
  bool off = false;
  int32_t i = from;
  const auto check = [&](int32_t k) {
    const char* r = rec + static_cast<size_t>(k - from) * kRecordBytes;
    off |= scan_word(r) != grid_date_bits(S0, h, k);
    off |= scan_value_off(scan_value(r));
  };
  const int32_t put4 = std::min(put_to, m) / 4 * 4;
  for (; i < put4; i += 4) {
    for (int32_t k = i; k < i + 4; ++k) {
      check(k);
      to[k] = scan_value_put(scan_value(rec + static_cast<size_t>(k - from) * kRecordBytes), minutes);
    }
  }
  // Checking goes on only if no value is left to put. With from = 16 and m = 30, put_to = 20 puts
  // one round, checks 20 to 27 and returns 28; put_to = 22 also puts one round but returns 20, so
  // that the caller can put 20 and 21 itself.
  if (i >= put_to) {
    for (; i + 4 <= m; i += 4)
      for (int32_t k = i; k < i + 4; ++k) check(k);
  }
  return RecordRounds{i, off};
}

// Column c starts at values + c * rows and row r at to + r * stride; only the first sixteen floats
// of a row are written. The return is rows less rows % 4, and the last rows are the caller's.
int64_t plain::rows_of_columns16(const float* values, int64_t rows, float* to, int64_t stride) {
  int64_t k = 0;
  for (; k + 4 <= rows; k += 4)
    for (int64_t r = k; r < k + 4; ++r)
      for (int64_t c = 0; c < 16; ++c) to[r * stride + c] = values[c * rows + r];
  return k;
}

// As rows_of_columns16, but `values` holds only `count` columns: those from count on are never
// read and come out as MISSING_VALUE.
int64_t plain::lines_of_columns16(const float* values, int32_t count, float* to, int64_t rows, int64_t stride) {
  int64_t k = 0;
  for (; k + 4 <= rows; k += 4)
    for (int64_t r = k; r < k + 4; ++r)
      for (int64_t c = 0; c < 16; ++c) to[r * stride + c] = c < count ? values[c * rows + r] : MISSING_VALUE;
  return k;
}

// --- The wide forms ---------------------------------------------------------

RecordRounds wide::grid_rounds4(const char* __restrict rec, int32_t from, int32_t m, double S0, double h,
                                float minutes, int32_t put_to, float* __restrict to) {
  const Pair base = {S0, S0}, step = {h, h}, four = {4.0, 4.0};
  const Floats missing = {MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
  const Floats mins = {minutes, minutes, minutes, minutes};
  const Floats largest = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  const Floats tol = {TOL_REAL, TOL_REAL, TOL_REAL, TOL_REAL};
  const Floats tol_mixed = {TOL_MIXED, TOL_MIXED, TOL_MIXED, TOL_MIXED};
  const Quad magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  const auto abs4 = [magnitude](Floats x) { return reinterpret_cast<Floats>(reinterpret_cast<Quad>(x) & magnitude); };
  PairBits off_date = {0, 0};
  Quad off_value = {0, 0, 0, 0};
  int32_t i = from;
  // The indices of the four records are kept as doubles and stepped by 4.0. Every int32_t is exact
  // in a double, so they equal the converted index of the plain form and give the same dates.
  Pair ia = {static_cast<double>(i), static_cast<double>(i) + 1.0},
       ib = {static_cast<double>(i) + 2.0, static_cast<double>(i) + 3.0};
  // Four records: their dates as two pairs, their values side by side.
  const auto check = [&](const char* r4) {
    double d0, d1, d2, d3;
    std::memcpy(&d0, r4, 8);
    std::memcpy(&d1, r4 + kRecordBytes, 8);
    std::memcpy(&d2, r4 + 2 * kRecordBytes, 8);
    std::memcpy(&d3, r4 + 3 * kRecordBytes, 8);
    const Pair da = {d0, d1}, db = {d2, d3};
    float v0, v1, v2, v3;
    std::memcpy(&v0, r4 + 8, 4);
    std::memcpy(&v1, r4 + kRecordBytes + 8, 4);
    std::memcpy(&v2, r4 + 2 * kRecordBytes + 8, 4);
    std::memcpy(&v3, r4 + 3 * kRecordBytes + 8, 4);
    const Floats v = {v0, v1, v2, v3};
    off_date |= (reinterpret_cast<PairBits>(da) ^ reinterpret_cast<PairBits>(base + ia * step)) |
                (reinterpret_cast<PairBits>(db) ^ reinterpret_cast<PairBits>(base + ib * step));
    // The lambda moves the indices on itself, so it must be called exactly once a round, in record
    // order, and `rec` must advance with it.
    ia += four;
    ib += four;
    // A comparison gives all ones in a lane where it holds. For a NaN `<=` gives zero, and the
    // complement turns that into a set lane, as the negated test of scan_value_off does.
    off_value |= ~(abs4(v) <= largest) | (abs4(v - missing) <= tol);
    return v;
  };
  const int32_t put4 = std::min(put_to, m) / 4 * 4;
  for (; i < put4; i += 4, rec += 4 * kRecordBytes) {
    const Floats v = check(rec);
    const Quad gone = abs4(v * mins - missing) < tol_mixed;
    const Floats kept = v + 0.0f;
    // A choice without a branch: `gone` is all ones or all zeros in a lane, so each lane takes its
    // bits from either `missing` or `kept`.
    const Floats out =
        reinterpret_cast<Floats>((reinterpret_cast<Quad>(missing) & gone) | (reinterpret_cast<Quad>(kept) & ~gone));
    std::memcpy(to + i, &out, sizeof out);
  }
  // Past the values put, the records are only checked.
  if (i >= put_to) {
    for (; i + 4 <= m; i += 4, rec += 4 * kRecordBytes) check(rec);
  }
  const bool off = (off_date[0] | off_date[1]) != 0 || (off_value[0] | off_value[1] | off_value[2] | off_value[3]) != 0;
  return RecordRounds{i, off};
}

int64_t wide::rows_of_columns16(const float* __restrict values, int64_t rows, float* __restrict to,
                                int64_t stride) {
  int64_t k = 0;
  for (; k + 4 <= rows; k += 4) {
    float* r0 = to + k * stride;
    for (int32_t g = 0; g < 16; g += 4) {
      Floats a, b, c, d;
      std::memcpy(&a, values + static_cast<size_t>(g * rows + k), sizeof a);
      std::memcpy(&b, values + static_cast<size_t>((g + 1) * rows + k), sizeof b);
      std::memcpy(&c, values + static_cast<size_t>((g + 2) * rows + k), sizeof c);
      std::memcpy(&d, values + static_cast<size_t>((g + 3) * rows + k), sizeof d);
      // A 4 by 4 transposition in two steps, a to d being four columns of rows k to k + 3. First
      // columns are interleaved: lo_ab = a0 b0 a1 b1, lo_cd = c0 d0 c1 d1. Then halves are joined:
      // w0 = a0 b0 c0 d0 is row k, w1 = a1 b1 c1 d1 row k + 1; the hi halves give the other two.
      const Floats lo_ab = __builtin_shufflevector(a, b, 0, 4, 1, 5);
      const Floats hi_ab = __builtin_shufflevector(a, b, 2, 6, 3, 7);
      const Floats lo_cd = __builtin_shufflevector(c, d, 0, 4, 1, 5);
      const Floats hi_cd = __builtin_shufflevector(c, d, 2, 6, 3, 7);
      const Floats w0 = __builtin_shufflevector(lo_ab, lo_cd, 0, 1, 4, 5);
      const Floats w1 = __builtin_shufflevector(lo_ab, lo_cd, 2, 3, 6, 7);
      const Floats w2 = __builtin_shufflevector(hi_ab, hi_cd, 0, 1, 4, 5);
      const Floats w3 = __builtin_shufflevector(hi_ab, hi_cd, 2, 3, 6, 7);
      std::memcpy(r0 + g, &w0, sizeof w0);
      std::memcpy(r0 + stride + g, &w1, sizeof w1);
      std::memcpy(r0 + 2 * stride + g, &w2, sizeof w2);
      std::memcpy(r0 + 3 * stride + g, &w3, sizeof w3);
    }
  }
  return k;
}

#if QX_LANES_X86

int64_t wide::lines_of_columns16(const float* __restrict values, int32_t count, float* __restrict to, int64_t rows,
                                 int64_t stride) {
  int64_t k = 0;
  const __m128 missing = _mm_set1_ps(MISSING_VALUE);
  const auto four = [values, count, rows, missing](int32_t c, int64_t row) {
    // A column from count on is replaced without forming a load, so `values` need not extend past
    // its count columns.
    return c < count ? _mm_loadu_ps(values + static_cast<size_t>(c * rows + row)) : missing;
  };
  for (; k + 4 <= rows; k += 4) {
    float* r0 = to + k * stride;
    for (int32_t g = 0; g < 16; g += 4) {
      __m128 a = four(g, k), b = four(g + 1, k), c = four(g + 2, k), d = four(g + 3, k);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      // Streaming stores bypass the caches and fault on an address that is not a multiple of 16
      // bytes. So `to` must be aligned to 16 bytes and `stride` be a multiple of 4 floats; the
      // plain form has no such need.
      _mm_stream_ps(r0 + g, a);
      _mm_stream_ps(r0 + stride + g, b);
      _mm_stream_ps(r0 + 2 * stride + g, c);
      _mm_stream_ps(r0 + 3 * stride + g, d);
    }
  }
  // Streaming stores are weakly ordered; the fence makes them visible before any store that
  // follows, such as a flag telling another thread that the rows are ready.
  _mm_sfence();
  return k;
}

namespace {

// The magnitudes of sixteen values.
__attribute__((target("avx512f"))) inline __m512 grid_abs16(__m512 x) {
  // The mask is applied as an integer operation because the float form, _mm512_and_ps, needs
  // AVX-512DQ, while this function is compiled for AVX-512F alone.
  return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(0x7fffffff)));
}

// The magnitudes of eight values.
__attribute__((target("avx2"))) inline __m256 grid_abs8(__m256 x) {
  return _mm256_castsi256_ps(_mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7fffffff)));
}

// The values' part of a round of eight records, the same in every form of
// the rounds: the eight values gathered from the three loads (24 words, the
// values in words 3k + 2), each tested for the range and the missing value,
// and put where the round lies before `put8`.
struct ValueRound8 {
  // One index vector serves all three loads. Words 2 and 5 of the first go to lanes 0 and 1; words
  // 8, 11, 14 are words 0, 3, 6 of the second, for lanes 2 to 4; words 17, 20, 23 are words 1, 4,
  // 7 of the third, for lanes 5 to 7.
  __m256i values;
  __m256 missing, mins, largest, tol, tol_mixed, zero, off_value;
  __attribute__((target("avx2"), always_inline)) explicit ValueRound8(float minutes)
      : values(_mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7)),  // lanes 0, 1 | 2 to 4 | 5 to 7
        missing(_mm256_set1_ps(MISSING_VALUE)),
        mins(_mm256_set1_ps(minutes)),
        largest(_mm256_set1_ps(FLT_MAX)),
        tol(_mm256_set1_ps(TOL_REAL)),
        tol_mixed(_mm256_set1_ps(TOL_MIXED)),
        zero(_mm256_setzero_ps()),
        off_value(_mm256_setzero_ps()) {}
  __attribute__((target("avx2"), always_inline)) __m256 gather(__m256i a, __m256i b, __m256i c) const {
    // The blend masks pick the lanes that belong to each load: 0x1C is lanes 2 to 4 from b, 0xE0
    // lanes 5 to 7 from c, and the others stay from a.
    return _mm256_castsi256_ps(_mm256_blend_epi32(
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, values), _mm256_permutevar8x32_epi32(b, values), 0x1C),
        _mm256_permutevar8x32_epi32(c, values), 0xE0));
  }
  __attribute__((target("avx2"), always_inline)) void test_and_put(__m256 v, bool put, float* __restrict to) {
    // Not within the range (a not-a-number included), or the missing value.
    const __m256 beyond = _mm256_cmp_ps(grid_abs8(v), largest, _CMP_NLE_UQ);
    const __m256 gap = _mm256_cmp_ps(grid_abs8(_mm256_sub_ps(v, missing)), tol, _CMP_LE_OQ);
    // off_value gathers over all rounds and is read once after the loop, so each scan needs a
    // ValueRound8 of its own.
    off_value = _mm256_or_ps(off_value, _mm256_or_ps(beyond, gap));
    if (put) {
      const __m256 gone = _mm256_cmp_ps(grid_abs8(_mm256_sub_ps(_mm256_mul_ps(v, mins), missing)), tol_mixed,
                                        _CMP_LT_OQ);
      _mm256_storeu_ps(to, _mm256_blendv_ps(_mm256_add_ps(v, zero), missing, gone));
    }
  }
};

}  // namespace

// Nothing here asks what the processor can do: the caller must have established AVX-512F. put16
// must be a multiple of 16, and without check_rest at most m.
__attribute__((target("avx512f"))) RecordRounds wide::grid_rounds16(const char* __restrict rec, int32_t m,
                                                                    double S0, double h, float minutes,
                                                                    int32_t put16, bool check_rest,
                                                                    float* __restrict to) {
  // Sixteen records are 48 words in three loads, a date taking words 3k and 3k + 1. An index of 16
  // or more selects from the second operand. dates_lo works on loads a and b; dates_hi on b and c,
  // so its indices are 16 lower: record 8 has words 24 and 25, hence 8 and 9.
  const __m512i dates_lo = _mm512_setr_epi32(0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22);
  const __m512i dates_hi = _mm512_setr_epi32(8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30);
  // Values of records 0 to 9 lie in words 2 to 29, within a and b. Record 10 has word 32, the
  // first of c, so lanes 10 to 15 come from c under the mask 0xFC00; the zeros fill lanes that are
  // not used.
  const __m512i values_ab = _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0);
  const __m512i values_c = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 6, 9, 12, 15);
  const __m512d base = _mm512_set1_pd(S0), step = _mm512_set1_pd(h), sixteen = _mm512_set1_pd(16.0);
  const __m512 missing = _mm512_set1_ps(MISSING_VALUE), mins = _mm512_set1_ps(minutes);
  const __m512 largest = _mm512_set1_ps(FLT_MAX), tol = _mm512_set1_ps(TOL_REAL);
  const __m512 tol_mixed = _mm512_set1_ps(TOL_MIXED), zero = _mm512_setzero_ps();
  __m512d ia = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7), ib = _mm512_setr_pd(8, 9, 10, 11, 12, 13, 14, 15);
  __m512i off_date = _mm512_setzero_si512();
  uint32_t off_value = 0;
  int32_t i = 0;
  const int32_t end = check_rest ? m / 16 * 16 : put16;
  for (; i < end; i += 16, rec += 16 * kRecordBytes) {
    const __m512i a = _mm512_loadu_si512(rec), b = _mm512_loadu_si512(rec + 64), c = _mm512_loadu_si512(rec + 128);
    const __m512i da = _mm512_permutex2var_epi32(a, dates_lo, b), db = _mm512_permutex2var_epi32(b, dates_hi, c);
    const __m512 v = _mm512_castsi512_ps(
        _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(a, values_ab, b), 0xFC00, values_c, c));
    const __m512d ea = _mm512_add_pd(base, _mm512_mul_pd(ia, step));
    const __m512d eb = _mm512_add_pd(base, _mm512_mul_pd(ib, step));
    off_date = _mm512_or_si512(off_date, _mm512_or_si512(_mm512_xor_si512(da, _mm512_castpd_si512(ea)),
                                                         _mm512_xor_si512(db, _mm512_castpd_si512(eb))));
    ia = _mm512_add_pd(ia, sixteen);
    ib = _mm512_add_pd(ib, sixteen);
    // `~` widens the 16-bit mask to int and sets the upper bits; the cast drops them, without
    // which every round would count as off.
    off_value |= static_cast<uint32_t>(static_cast<__mmask16>(~_mm512_cmp_ps_mask(grid_abs16(v), largest, _CMP_LE_OQ)) |
                                       _mm512_cmp_ps_mask(grid_abs16(_mm512_sub_ps(v, missing)), tol, _CMP_LE_OQ));
    if (i < put16) {
      const __mmask16 gone =
          _mm512_cmp_ps_mask(grid_abs16(_mm512_sub_ps(_mm512_mul_ps(v, mins), missing)), tol_mixed, _CMP_LT_OQ);
      _mm512_storeu_ps(to + i, _mm512_mask_blend_ps(gone, _mm512_add_ps(v, zero), missing));
    }
  }
  return RecordRounds{i, _mm512_test_epi64_mask(off_date, off_date) != 0 || off_value != 0};
}

__attribute__((target("avx2"))) RecordRounds wide::grid_rounds8(const char* __restrict rec, int32_t m, double S0,
                                                                double h, float minutes, int32_t put8,
                                                                bool check_rest, float* __restrict to) {
  // Dates 0 to 3 are words 0, 1, 3, 4, 6, 7 of the first load and 9, 10, which are words 1, 2 of
  // the second; the mask 0xC0 takes those two lanes from b.
  const __m256i dates_a = _mm256_setr_epi32(0, 1, 3, 4, 6, 7, 1, 2);  // lanes 6, 7 from the second load
  // The date of record 5 is split over words 15 and 16, the last of the second load and the first
  // of the third. This is why dates are moved as 32-bit words and not as whole doubles.
  const __m256i dates_b = _mm256_setr_epi32(4, 5, 7, 0, 2, 3, 5, 6);  // lanes 3 to 7 from the third load
  const __m256d base = _mm256_set1_pd(S0), step = _mm256_set1_pd(h), eight = _mm256_set1_pd(8.0);
  ValueRound8 vr(minutes);
  __m256d ia = _mm256_setr_pd(0, 1, 2, 3), ib = _mm256_setr_pd(4, 5, 6, 7);
  __m256i off_date = _mm256_setzero_si256();
  int32_t i = 0;
  const int32_t end = check_rest ? m / 8 * 8 : put8;
  for (; i < end; i += 8, rec += 8 * kRecordBytes) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 64));
    const __m256i da =
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, dates_a), _mm256_permutevar8x32_epi32(b, dates_a), 0xC0);
    const __m256i db =
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(b, dates_b), _mm256_permutevar8x32_epi32(c, dates_b), 0xF8);
    const __m256 v = vr.gather(a, b, c);
    const __m256d ea = _mm256_add_pd(base, _mm256_mul_pd(ia, step));
    const __m256d eb = _mm256_add_pd(base, _mm256_mul_pd(ib, step));
    off_date = _mm256_or_si256(off_date, _mm256_or_si256(_mm256_xor_si256(da, _mm256_castpd_si256(ea)),
                                                         _mm256_xor_si256(db, _mm256_castpd_si256(eb))));
    ia = _mm256_add_pd(ia, eight);
    ib = _mm256_add_pd(ib, eight);
    vr.test_and_put(v, i < put8, to + i);
  }
  // testz gives 1 when all bits are zero, so its negation means that some lane of some round
  // differed.
  return RecordRounds{i, !_mm256_testz_si256(off_date, off_date) ||
                             !_mm256_testz_si256(_mm256_castps_si256(vr.off_value), _mm256_castps_si256(vr.off_value))};
}

// Loads and exclusive ors take the place of computing and gathering eight
// dates a round.
__attribute__((target("avx2"))) RecordRounds wide::grid_rounds8_records(const char* __restrict rec,
                                                                        const char* __restrict grid, int32_t m,
                                                                        float minutes, int32_t put8, bool check_rest,
                                                                        float* __restrict to) {
  ValueRound8 vr(minutes);
  // Whole loads are compared, values included, and the value words are masked out once after the
  // loop. They lie at different places in each load, so the three differences must be kept apart
  // until then.
  __m256i off_a = _mm256_setzero_si256(), off_b = off_a, off_c = off_a;
  int32_t i = 0;
  const int32_t end = check_rest ? m / 8 * 8 : put8;
  for (; i < end; i += 8, rec += 8 * kRecordBytes, grid += 8 * kRecordBytes) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 64));
    off_a = _mm256_or_si256(off_a, _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grid))));
    off_b = _mm256_or_si256(
        off_b, _mm256_xor_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grid + 32))));
    off_c = _mm256_or_si256(
        off_c, _mm256_xor_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grid + 64))));
    const __m256 v = vr.gather(a, b, c);
    vr.test_and_put(v, i < put8, to + i);
  }
  // The date words of the three loads: words 3k and 3k + 1 of the 24.
  const __m256i dates_a = _mm256_setr_epi32(-1, -1, 0, -1, -1, 0, -1, -1);
  const __m256i dates_b = _mm256_setr_epi32(0, -1, -1, 0, -1, -1, 0, -1);
  const __m256i dates_c = _mm256_setr_epi32(-1, 0, -1, -1, 0, -1, -1, 0);
  const __m256i off_date =
      _mm256_or_si256(_mm256_and_si256(off_a, dates_a),
                      _mm256_or_si256(_mm256_and_si256(off_b, dates_b), _mm256_and_si256(off_c, dates_c)));
  return RecordRounds{i, !_mm256_testz_si256(off_date, off_date) ||
                             !_mm256_testz_si256(_mm256_castps_si256(vr.off_value), _mm256_castps_si256(vr.off_value))};
}

// Eight loads and integer operations a round take the place of computing
// and gathering the dates in the vector registers, which then only gather
// and test the values. The dates stay eight scalar loads: gathered into
// vector registers they would cost the shuffles these rounds avoid.
#if defined(__GNUC__) && !defined(__clang__)
#define QX_SCALAR_DATES __attribute__((optimize("no-tree-vectorize", "no-tree-slp-vectorize")))
#else
#define QX_SCALAR_DATES
#endif
// The attribute is for GCC only; Clang also defines __GNUC__, hence the second test above. It
// changes how the dates are compiled, not the result.
QX_SCALAR_DATES __attribute__((target("avx2"))) RecordRounds
wide::grid_rounds8_linear(const char* __restrict rec, uint64_t first_bits, uint64_t step_bits, int32_t m,
                          float minutes, int32_t put8, bool check_rest, float* __restrict to) {
  ValueRound8 vr(minutes);
  uint64_t off_date = 0, e0 = first_bits;
  // The multiples of the step are formed once, leaving one addition for each date. Unsigned
  // arithmetic wraps modulo 2^64, so e0 plus a multiple equals first_bits + i * step_bits of the
  // plain form, and falling bits work as a wrapped step.
  const uint64_t s1 = step_bits, s2 = 2 * step_bits, s3 = 3 * step_bits, s4 = 4 * step_bits, s5 = 5 * step_bits,
                 s6 = 6 * step_bits, s7 = 7 * step_bits, s8 = 8 * step_bits;
  const auto date = [](const char* r) {
    uint64_t d;
    std::memcpy(&d, r, 8);
    return d;
  };
  int32_t i = 0;
  const int32_t end = check_rest ? m / 8 * 8 : put8;
  for (; i < end; i += 8, rec += 8 * kRecordBytes, e0 += s8) {
    off_date |= (date(rec) ^ e0) | (date(rec + kRecordBytes) ^ (e0 + s1)) | (date(rec + 2 * kRecordBytes) ^ (e0 + s2)) |
                (date(rec + 3 * kRecordBytes) ^ (e0 + s3));
    off_date |= (date(rec + 4 * kRecordBytes) ^ (e0 + s4)) | (date(rec + 5 * kRecordBytes) ^ (e0 + s5)) |
                (date(rec + 6 * kRecordBytes) ^ (e0 + s6)) | (date(rec + 7 * kRecordBytes) ^ (e0 + s7));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 64));
    const __m256 v = vr.gather(a, b, c);
    vr.test_and_put(v, i < put8, to + i);
  }
  return RecordRounds{i, off_date != 0 ||
                             !_mm256_testz_si256(_mm256_castps_si256(vr.off_value), _mm256_castps_si256(vr.off_value))};
}
#undef QX_SCALAR_DATES

#else

// Without the vector instructions the wide forms are the plain ones.
int64_t wide::lines_of_columns16(const float* values, int32_t count, float* to, int64_t rows, int64_t stride) {
  return plain::lines_of_columns16(values, count, to, rows, stride);
}

RecordRounds wide::grid_rounds16(const char* rec, int32_t m, double S0, double h, float minutes, int32_t put16,
                                 bool check_rest, float* to) {
  // The width 16 is passed on so that the scan stops at the same record as the vector form would,
  // and the caller's handling of the rest stays the same.
  return plain::grid_rounds(rec, m, S0, h, minutes, put16, check_rest, 16, to);
}

RecordRounds wide::grid_rounds8(const char* rec, int32_t m, double S0, double h, float minutes, int32_t put8,
                                bool check_rest, float* to) {
  return plain::grid_rounds(rec, m, S0, h, minutes, put8, check_rest, 8, to);
}

RecordRounds wide::grid_rounds8_records(const char* rec, const char* grid, int32_t m, float minutes, int32_t put8,
                                        bool check_rest, float* to) {
  return plain::grid_rounds_records(rec, grid, m, minutes, put8, check_rest, 8, to);
}

RecordRounds wide::grid_rounds8_linear(const char* rec, uint64_t first_bits, uint64_t step_bits, int32_t m,
                                       float minutes, int32_t put8, bool check_rest, float* to) {
  return plain::grid_rounds_linear(rec, first_bits, step_bits, m, minutes, put8, check_rest, 8, to);
}

#endif

}  // namespace qx::lanes
