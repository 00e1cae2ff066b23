// The short columns of result rows in lanes (core/lanes.h: the lane types,
// and why the small operations are always_inline): a separator and the
// F15.D field of each float of a row, D from 0 to 7, for every value whose
// |v| * 10^D, a product exact in double precision, lies below 99999999.5.
// Such a value is rounded to the integer q < 10^8 by the sum with 2^52 and
// its difference (to nearest, ties to even), and its column is
//   the separator, blanks, a minus for a value with the sign bit (-0.0 and a
//   negative value that rounds to zero keep it), the integer digits of
//   q / 10^D (at least one), the point and the D decimals of q,
// right-adjusted in the 16 bytes. The other values (beyond, the
// infinities, NaN) are "misfits" that the caller writes by its general
// forms. As in core/lanes.h each pass has a `plain::` form in ordinary
// scalar code and `wide::` forms in vector instructions that give the same
// bytes (tests/core/lanes_columns_test.cpp compares them).
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/lanes.h"

namespace qx::lanes {

// Where short_quotients puts a value's sign: below it q (below 10^8 < 2^27).
inline constexpr int kQuotientSignBit = 27;

// The most values of one call of the column passes below.
inline constexpr size_t kColumnBlock = 256;

namespace plain {

// For each of v[0..n): q = |v| * scale rounded to an integer by the sum with
// 2^52 and its difference, with the value's sign bit in bit 27, where
// |v| * scale < 99999999.5 (scale = 10^D, D up to 7); -1 for every other
// value and for NaN.
[[gnu::always_inline]] inline void short_quotients(const float* v, size_t n, double scale, int32_t* q) {
  constexpr double kRound = 4503599627370496.0;  // 2^52
  for (size_t k = 0; k < n; ++k) {
    const double scaled = std::fabs(static_cast<double>(v[k])) * scale;
    q[k] = scaled < 99999999.5
               ? static_cast<int32_t>((scaled + kRound) - kRound) | (std::signbit(v[k]) ? 1 << kQuotientSignBit : 0)
               : -1;
  }
}

// The columns of v[0..n) (n up to kColumnBlock) at out, 16 bytes a value,
// for d from 0 to 7: the column of each value the short form takes, the
// index of each other one into misfits (in rising order; their bytes are
// left unspecified), their count into misfit_count. Returns n, the values
// formed.
size_t short_columns(char* out, const float* v, size_t n, int d, char sep, uint16_t* misfits, size_t& misfit_count);

}  // namespace plain

namespace wide {

// Two values a round: the rounded magnitude below 2^52 is read from the low
// bits of its sum with 2^52 (the sum rounds as the plain form's
// (x + 2^52) - 2^52 does), below 10^8 < 2^27 the sign's bit beside it; the
// last value short of a round by the plain form.
[[gnu::always_inline]] inline void short_quotients(const float* v, size_t n, double scale, int32_t* q) {
  constexpr double kRound = 4503599627370496.0;
  const PairBits magnitude = {INT64_MAX, INT64_MAX};
  const PairBits round_bits = {std::bit_cast<int64_t>(kRound), std::bit_cast<int64_t>(kRound)};
  const Pair scales = {scale, scale}, limit = {99999999.5, 99999999.5}, round = {kRound, kRound};
  size_t k = 0;
  for (; k + 2 <= n; k += 2) {
    Pair a = {static_cast<double>(v[k]), static_cast<double>(v[k + 1])};
    const PairBits sign =
        reinterpret_cast<PairBits>(reinterpret_cast<PairUBits>(a) >> 63 << kQuotientSignBit);
    a = reinterpret_cast<Pair>(reinterpret_cast<PairBits>(a) & magnitude) * scales;
    const PairBits fits = a < limit;
    const Pair kept = reinterpret_cast<Pair>(reinterpret_cast<PairBits>(a) & fits);
    const PairBits rounded = (reinterpret_cast<PairBits>(kept + round) ^ round_bits) & fits;
    const PairBits out = rounded | sign | ~fits;
    q[k] = static_cast<int32_t>(out[0]);
    q[k + 1] = static_cast<int32_t>(out[1]);
  }
  plain::short_quotients(v + k, n - k, scale, q + k);
}

// plain::short_columns in rounds of four values in 256-bit vectors, for a
// processor with AVX2 (else the plain form); the values short of a round
// are left to the caller: returns the values formed, n less n % 4, and
// their misfits as the plain form.
size_t short_columns_avx2(char* out, const float* v, size_t n, int d, char sep, uint16_t* misfits,
                          size_t& misfit_count);
// The same in rounds of eight values in 512-bit vectors, for a processor
// with AVX-512F and AVX-512BW (else the plain form); a last round of four
// by short_columns_avx2.
size_t short_columns_avx512(char* out, const float* v, size_t n, int d, char sep, uint16_t* misfits,
                            size_t& misfit_count);

}  // namespace wide

using wide::short_quotients;

}  // namespace qx::lanes
