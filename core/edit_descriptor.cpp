#include "core/edit_descriptor.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/lanes_columns.h"

namespace qx {

namespace {

// Room for the fixed form of the largest double (309 integer digits) with the
// most decimals we let the converter produce; decimals beyond those are exact
// zeros (a double has at most 1074 binary, hence decimal, fraction digits).
constexpr int kMaxPrecision = 1100;
constexpr size_t kDigitBuf = 1500;

void append_blanks(std::string& out, int n) {
  if (n > 0) out.append(static_cast<size_t>(n), ' ');
}

void append_stars(std::string& out, int w) {
  if (w > 0) out.append(static_cast<size_t>(w), '*');
}

// Right-adjusts `text` in w columns, or writes w asterisks when it does not fit.
void put_right(std::string& out, std::string_view text, int w) {
  if (static_cast<int>(text.size()) > w) {
    append_stars(out, w);
    return;
  }
  append_blanks(out, w - static_cast<int>(text.size()));
  out.append(text);
}

// NaN and the infinities in a numeric field of w columns.
void put_special(std::string& out, double v, int w) {
  if (std::isnan(v)) {
    put_right(out, "NaN", w);
  } else if (v > 0) {
    put_right(out, w >= 8 ? std::string_view("Infinity") : std::string_view("Inf"), w);
  } else {
    put_right(out, w >= 9 ? std::string_view("-Infinity") : std::string_view("-Inf"), w);
  }
}

// Decimal digits of |v| in scientific form with `prec` digits after the
// first: fills `digits` (prec + 1 digits, no point) and returns the decimal
// exponent of the first digit. Zero gives all zeros and exponent 0.
int sci_digits(double a, int prec, char* digits) {
  char buf[kDigitBuf];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, prec);
  // Layout: d[.ddd]e(+|-)xx[x]
  const char* p = buf;
  int n = 0;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exp10 = 0;
  if (p < r.ptr) {
    ++p;  // 'e'
    bool neg = *p == '-';
    ++p;
    for (; p < r.ptr; ++p) exp10 = exp10 * 10 + (*p - '0');
    if (neg) exp10 = -exp10;
  }
  return exp10;
}

// Powers of ten that fit in 64 bits.
constexpr uint64_t kPow10[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// Fast path of the fixed form: |v| * 10^d rounded to an integer exactly as
// the decimal converter rounds (the exact binary value, ties to even), when
// the result fits in 64 bits. Returns false when it does not.
bool scaled_fixed(double a, int d, uint64_t& q) {
  if (d < 0 || d > 19) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e;
  if (biased == 0) {
    e = -1074;
  } else {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  // |v| = m * 2^e, and m * 10^d < 2^117.
  using u128 = unsigned __int128;
  u128 x = static_cast<u128>(m) * kPow10[d];
  if (e >= 0) {
    if (e > 11) return false;
    x <<= e;
  } else {
    const int sh = -e;
    if (sh >= 118) {
      q = 0;  // below half a unit of the last decimal
      return true;
    }
    const u128 whole = x >> sh;
    const u128 rem = x - (whole << sh);
    const u128 half = static_cast<u128>(1) << (sh - 1);
    x = whole;
    if (rem > half || (rem == half && (whole & 1) != 0)) ++x;
  }
  if (x > static_cast<u128>(UINT64_MAX)) return false;
  q = static_cast<uint64_t>(x);
  return true;
}

// Two decimal digits per entry, "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// q / 10^d for d <= 19, each case a division by a constant (a multiply).
uint64_t div_pow10(uint64_t q, int d) {
  switch (d) {
    case 0: return q;
    case 1: return q / 10u;
    case 2: return q / 100u;
    case 3: return q / 1000u;
    case 4: return q / 10000u;
    case 5: return q / 100000u;
    case 6: return q / 1000000u;
    case 7: return q / 10000000u;
    case 8: return q / 100000000u;
    case 9: return q / 1000000000u;
    case 10: return q / 10000000000ull;
    case 11: return q / 100000000000ull;
    case 12: return q / 1000000000000ull;
    case 13: return q / 10000000000000ull;
    case 14: return q / 100000000000000ull;
    case 15: return q / 1000000000000000ull;
    case 16: return q / 10000000000000000ull;
    case 17: return q / 100000000000000000ull;
    case 18: return q / 1000000000000000000ull;
    case 19: return q / 10000000000000000000ull;
    default: return 0;
  }
}

// Writes the k low decimal digits of q, leading zeros kept, leftwards from
// `end`; returns the first. (32-bit arithmetic where q allows it is cheaper.)
template <typename U>
char* digits_exactly(char* end, U q, int k) {
  char* p = end;
  for (; k >= 2; k -= 2) {
    const auto r = static_cast<size_t>(q % 100) * 2;
    q /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + r, 2);
  }
  if (k == 1) *--p = static_cast<char>('0' + q % 10);
  return p;
}

// Writes the decimal digits of q (one digit for 0) leftwards from `end`;
// returns the first.
template <typename U>
char* digits_of(char* end, U q) {
  char* p = end;
  while (q >= 100) {
    const auto r = static_cast<size_t>(q % 100) * 2;
    q /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + r, 2);
  }
  if (q >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + static_cast<size_t>(q) * 2, 2);
  } else {
    *--p = static_cast<char>('0' + q);
  }
  return p;
}


// The w columns of a field that does not fit.
void stars_at(char* f, int w) {
  if (w > 0) std::memset(f, '*', static_cast<size_t>(w));
}

// The w columns at f as blanks: fixed-length stores for the usual widths.
void blanks_at(char* f, int w) {
  constexpr char kBlanks[17] = "                ";
  const auto uw = static_cast<size_t>(w);
  if (uw >= 8 && uw <= 16) {
    std::memcpy(f, kBlanks, 8);
    std::memcpy(f + uw - 8, kBlanks, 8);
  } else if (uw >= 16 && uw <= 32) {
    std::memcpy(f, kBlanks, 16);
    std::memcpy(f + uw - 16, kBlanks, 16);
  } else {
    std::memset(f, ' ', uw);
  }
}

// The four columns of v < 10^4 as the bytes of a word in memory order, its
// leading zeros as blanks (0 is "   0"), and the number of digits shown.
uint32_t four_columns(uint32_t v, int& shown) {
  const uint32_t hi = v / 100;
  const uint32_t lo = v - hi * 100;
  // Joined in a register: two stores and a wider load of them would stall.
  uint16_t a;
  uint16_t b;
  std::memcpy(&a, kDigitPairs + 2 * hi, 2);
  std::memcpy(&b, kDigitPairs + 2 * lo, 2);
  const uint32_t word = std::endian::native == std::endian::little ? a | (static_cast<uint32_t>(b) << 16)
                                                                   : b | (static_cast<uint32_t>(a) << 16);
  shown = 1 + (v >= 10 ? 1 : 0) + (v >= 100 ? 1 : 0) + (v >= 1000 ? 1 : 0);
  const int lead = 4 - shown;  // 0 to 3 leading zeros
  uint32_t blanks;
  std::memcpy(&blanks, "    ", 4);
  // The mask of the leading bytes in memory order.
  const uint32_t mask = lead == 0 ? 0u
                        : std::endian::native == std::endian::little ? 0xFFFFFFFFu >> (32 - 8 * lead)
                                                                      : 0xFFFFFFFFu << (32 - 8 * lead);
  return (word & ~mask) | (blanks & mask);
}

// NaN and the infinities in the w columns at f.
void special_at(char* f, double v, int w) {
  std::string_view text = std::isnan(v) ? std::string_view("NaN")
                          : v > 0       ? (w >= 8 ? std::string_view("Infinity") : std::string_view("Inf"))
                                        : (w >= 9 ? std::string_view("-Infinity") : std::string_view("-Inf"));
  if (static_cast<int>(text.size()) > w) {
    stars_at(f, w);
    return;
  }
  const size_t pad = static_cast<size_t>(w) - text.size();
  std::memset(f, ' ', pad);
  std::memcpy(f + pad, text.data(), text.size());
}

// The four decimal digits of every n < 10^4 as the bytes of a word in
// memory order (most significant first), each byte the digit's value 0 to 9.
struct FourDigitTable {
  uint32_t word[10000];
};
constexpr FourDigitTable make_four_digit_table() {
  FourDigitTable t{};
  for (uint32_t n = 0; n < 10000; ++n) {
    const uint32_t d0 = n / 1000, d1 = n / 100 % 10, d2 = n / 10 % 10, d3 = n % 10;
    t.word[n] = std::endian::native == std::endian::little ? d0 | d1 << 8 | d2 << 16 | d3 << 24
                                                            : d3 | d2 << 8 | d1 << 16 | d0 << 24;
  }
  return t;
}
constexpr FourDigitTable kFourDigits = make_four_digit_table();

// The eight decimal digits of x < 10^8 as the bytes of a word in memory
// order (most significant first), each byte the digit's value 0 to 9.
[[gnu::always_inline]] inline uint64_t eight_digit_bytes(uint32_t x) {
  const uint32_t hi = x / 10000u;
  const uint32_t lo = x - hi * 10000u;
  return kFourDigits.word[hi] | (static_cast<uint64_t>(kFourDigits.word[lo]) << 32);
}

// How the lead of a column and its point lie over the two words of the
// composed forms below, by the leading zeros of its 16 digits (the short
// form's 8 digits are the last 8 of 16) and its sign: the bytes of each word
// that take the integer digits (moved one byte towards the start), the bytes
// that replace the others (the blanks, the sign, the point), and the blank
// columns of the F15.D field before its text (sign, digits, point,
// decimals), negative where the text takes all 16 columns. The separator's
// byte and the decimals are neither kept nor filled.
struct ColumnLead {
  uint64_t int_lo, int_hi, fill_lo, fill_hi;
  int32_t free;
};
struct ColumnLeads {
  ColumnLead at[17][2];  // [leading zeros of the 16 digits][negative]
  uint64_t decimals_lo, decimals_hi;
};
template <int D>
constexpr ColumnLeads make_column_leads() {
  ColumnLeads t{};
  for (int c = 16 - D; c < 16 && D > 0; ++c) {
    (c < 8 ? t.decimals_lo : t.decimals_hi) |= uint64_t{0xFF} << (8 * (c % 8));
  }
  for (int neg = 0; neg < 2; ++neg) {
    for (int zeros = 0; zeros <= 16; ++zeros) {
      // At least one integer digit shows; the integer digits lie in columns
      // lead + 1 to 14 - D, the point in column 15 - D.
      const int shown = 16 - D - zeros > 1 ? 16 - D - zeros : 1;
      const int lead = 14 - D - shown;
      ColumnLead& e = t.at[zeros][neg];
      e.free = lead - neg;
      for (int c = 1; c < 16; ++c) {
        const uint64_t fill = c == 15 - D ? '.' : c <= lead ? (neg == 1 && c == lead ? '-' : ' ') : 0;
        const uint64_t keep = c > lead && c < 15 - D ? 0xFF : 0;
        (c < 8 ? e.fill_lo : e.fill_hi) |= fill << (8 * (c % 8));
        (c < 8 ? e.int_lo : e.int_hi) |= keep << (8 * (c % 8));
      }
    }
  }
  return t;
}
template <int D>
constexpr ColumnLeads kColumnLeads = make_column_leads<D>();

// The short form of column16_at for q = |v| * 10^D rounded, below 10^8,
// and D up to 7: the 8 digits in one word, which the second half of the
// column holds but for its first digit. Column bytes 8 to 15: the integer
// digits 1 to 7 - D, the point, the D decimals; byte 7 takes digit 0. At
// most 8 - D integer digits, so the lead is at least 6 columns and the field
// always fits. `neg` is 1 for a negative value, else 0.
template <int D>
[[gnu::always_inline]] inline void column16_short(char* out, uint32_t q, int neg, char sep) {
  static_assert(D >= 0 && D <= 7, "the point and the decimals lie in the second half");
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  const uint64_t digits = eight_digit_bytes(q);
  const uint64_t ascii = digits + kZeros;
  // The leading zero digits of the 8: the zero bytes before the first digit
  // that is not 0 (7 for q = 0, whose lead is that of 8 zeros: a field
  // always shows at least one integer digit).
  const int zeros = std::countr_zero(digits | (uint64_t{1} << 63)) >> 3;
  constexpr uint64_t kDecimals = D == 0 ? 0 : ~uint64_t{0} << (8 * (8 - D));
  // The lead's blanks and sign over both halves, from the leading zeros of
  // the 16 digits whose last 8 these are.
  const ColumnLead& m = kColumnLeads<D>.at[zeros + 8][neg];
  const uint64_t high = ((ascii >> 8) & m.int_hi) | (ascii & kDecimals) | m.fill_hi;
  const uint64_t low = ((ascii << 56) & m.int_lo) | m.fill_lo | static_cast<unsigned char>(sep);
  std::memcpy(out, &low, 8);
  std::memcpy(out + 8, &high, 8);
}

// The column of q = |v| * 10^D rounded, below 10^15, as column16_short
// lays it out (D up to 9): the 16 digits of q in two words, most significant
// first; the decimals stay where they are, the integer digits move one byte
// towards the start to make room for the point, and the leading zeros become
// blanks, down to one digit before the point. Returns the blank columns of
// the F15.D field before its text, or a negative number, with nothing
// written, where the text takes all 16 columns.
template <int D>
[[gnu::always_inline]] inline int column16_long(char* out, uint64_t q, int neg, char sep) {
  static_assert(D >= 0 && D <= 9, "the point and the decimals lie in the field's 15 columns");
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  const auto hi = static_cast<uint32_t>(q / 100000000u);
  const auto lo = static_cast<uint32_t>(q - static_cast<uint64_t>(hi) * 100000000u);
  const uint64_t dh = eight_digit_bytes(hi);
  const uint64_t dl = eight_digit_bytes(lo);
  // Leading zero digits of the 16.
  const int zeros = dh != 0 ? std::countr_zero(dh) / 8 : dl != 0 ? 8 + std::countr_zero(dl) / 8 : 16;
  const ColumnLead& m = kColumnLeads<D>.at[zeros][neg];
  if (m.free < 0) return m.free;
  // Digits 0 to 7 and 8 to 15, and the same one byte towards the start.
  const uint64_t a_lo = dh + kZeros, a_hi = dl + kZeros;
  const uint64_t s_lo = (a_lo >> 8) | (a_hi << 56), s_hi = a_hi >> 8;
  const uint64_t low = (a_lo & kColumnLeads<D>.decimals_lo) | (s_lo & m.int_lo) | m.fill_lo |
                       static_cast<unsigned char>(sep);
  const uint64_t high = (a_hi & kColumnLeads<D>.decimals_hi) | (s_hi & m.int_hi) | m.fill_hi;
  std::memcpy(out, &low, 8);
  std::memcpy(out + 8, &high, 8);
  return m.free;
}

// The fixed field of q = |v| * 10^D rounded, from 10^8 to below 10^15, in
// w >= 10 columns, through the column of column16_long; false, with nothing
// written, where its text does not fit the w columns (the general writer
// then gives the asterisks).
template <int D>
[[gnu::always_inline]] inline bool fixed_long_at(char* f, uint64_t q, bool neg, int w) {
  if (w >= 16) {
    if (column16_long<D>(f + (w - 16), q, neg ? 1 : 0, ' ') < 0) return false;
    std::memset(f, ' ', static_cast<size_t>(w - 16));
    return true;
  }
  char cell[16];
  const int free = column16_long<D>(cell, q, neg ? 1 : 0, ' ');
  if (free < 0 || 15 - free > w) return false;
  std::memcpy(f, cell + 16 - w, 8);
  std::memcpy(f + w - 8, cell + 8, 8);
  return true;
}

// The fixed field of q = |v| * 10^D rounded, below 10^8, in w >= 10
// columns: the composed column of column16_short with a blank for its
// separator. Its text takes at most 10 columns (a sign, 8 - D integer digits
// or the lone 0, the point, D decimals), so a field of 10 columns or more
// always holds it: a wider field has further blanks before the column, a
// narrower one is the column without its first 16 - w blanks.
template <int D>
[[gnu::always_inline]] inline void fixed_short_at(char* f, uint32_t q, bool neg, int w) {
  if (w >= 16) {
    const auto lead = static_cast<size_t>(w - 16);
    if (lead > 0) std::memset(f, ' ', lead);
    column16_short<D>(f + lead, q, neg ? 1 : 0, ' ');
    return;
  }
  char cell[16];
  column16_short<D>(cell, q, neg ? 1 : 0, ' ');
  // Columns 16 - w to 15 of the cell, as two words that overlap.
  std::memcpy(f, cell + 16 - w, 8);
  std::memcpy(f + w - 8, cell + 8, 8);
}

// fixed_short_at (below 10^8) or fixed_long_at (from 10^8 to below 10^15)
// for the run-time number of decimals; false, with nothing written, where
// neither applies.
[[gnu::always_inline]] inline bool fixed_short(char* f, bool neg, uint64_t q, int w, int d) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (w < 10) return false;
  if (q >= 100000000u) {
    if (q >= 1000000000000000ull) return false;
    switch (d) {
      case 0: return fixed_long_at<0>(f, q, neg, w);
      case 1: return fixed_long_at<1>(f, q, neg, w);
      case 2: return fixed_long_at<2>(f, q, neg, w);
      case 3: return fixed_long_at<3>(f, q, neg, w);
      case 4: return fixed_long_at<4>(f, q, neg, w);
      case 5: return fixed_long_at<5>(f, q, neg, w);
      case 6: return fixed_long_at<6>(f, q, neg, w);
      case 7: return fixed_long_at<7>(f, q, neg, w);
      case 8: return fixed_long_at<8>(f, q, neg, w);
      case 9: return fixed_long_at<9>(f, q, neg, w);
      default: return false;
    }
  }
  const auto q32 = static_cast<uint32_t>(q);
  switch (d) {
    case 0: fixed_short_at<0>(f, q32, neg, w); return true;
    case 1: fixed_short_at<1>(f, q32, neg, w); return true;
    case 2: fixed_short_at<2>(f, q32, neg, w); return true;
    case 3: fixed_short_at<3>(f, q32, neg, w); return true;
    case 4: fixed_short_at<4>(f, q32, neg, w); return true;
    case 5: fixed_short_at<5>(f, q32, neg, w); return true;
    case 6: fixed_short_at<6>(f, q32, neg, w); return true;
    case 7: fixed_short_at<7>(f, q32, neg, w); return true;
    default: return false;
  }
}

// The fixed field of a value whose |v| * 10^d rounds to q (d <= 19): sign,
// integer digits (a lone 0 before the point only where there is room, except
// that a field without decimals needs it: "0."), point and d decimals,
// right-adjusted in the w columns at f, or w asterisks.
[[gnu::always_inline]] inline void fixed_at(char* f, bool neg, uint64_t q, int w, int d) {
  // The usual fields: composed in registers.
  if (fixed_short(f, neg, q, w, d)) return;
  const uint64_t ip = div_pow10(q, d);
  const uint64_t fp = q - ip * kPow10[d];
  // Columns left for the integer digits; the lone 0 of a value below 1 needs
  // none when there are decimals.
  const int room = w - 1 - d - (neg ? 1 : 0);
  const bool zero_optional = ip == 0 && d > 0;
  const bool fits = zero_optional ? room >= 0 : room >= 1 && (room >= 20 || ip < kPow10[room]);
  if (!fits) {
    stars_at(f, w);
    return;
  }
  blanks_at(f, w);
  // Right to left, straight into the field.
  char* p = fp <= UINT32_MAX ? digits_exactly(f + w, static_cast<uint32_t>(fp), d) : digits_exactly(f + w, fp, d);
  *--p = '.';
  if (room >= 4 && ip < 10000) {
    // The usual magnitudes: four columns at once, leading zeros as blanks
    // (a lone 0 stands, as there is room for it).
    int shown = 0;
    const uint32_t word = four_columns(static_cast<uint32_t>(ip), shown);
    std::memcpy(p - 4, &word, 4);
    p -= shown;
  } else if (zero_optional) {
    if (room >= 1) *--p = '0';
  } else {
    p = ip <= UINT32_MAX ? digits_of(p, static_cast<uint32_t>(ip)) : digits_of(p, ip);
  }
  if (neg) p[-1] = '-';
}

// The fixed field of |v| through the decimal converter: for values whose
// scaled digits do not fit in 64 bits and for more than 19 decimals.
void fixed_at_general(char* f, bool neg, double a, int w, int d) {
  const int prec = d < kMaxPrecision ? d : kMaxPrecision;
  char buf[kDigitBuf];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, prec);
  const char* dot = static_cast<const char*>(std::memchr(buf, '.', static_cast<size_t>(r.ptr - buf)));
  const size_t int_len = dot ? static_cast<size_t>(dot - buf) : static_cast<size_t>(r.ptr - buf);
  const bool int_zero = int_len == 1 && buf[0] == '0';
  const bool zero_optional = int_zero && d > 0;
  const int need = (neg ? 1 : 0) + (zero_optional ? 0 : static_cast<int>(int_len)) + 1 + d;
  if (need > w) {
    stars_at(f, w);
    return;
  }
  int pad = w - need;
  const bool with_zero = zero_optional && pad >= 1;
  if (with_zero) --pad;
  char* p = f;
  std::memset(p, ' ', static_cast<size_t>(pad));
  p += pad;
  if (neg) *p++ = '-';
  if (!zero_optional || with_zero) {
    std::memcpy(p, buf, int_len);
    p += int_len;
  }
  *p++ = '.';
  if (dot) {
    const size_t frac_len = static_cast<size_t>(r.ptr - dot - 1);
    std::memcpy(p, dot + 1, frac_len);
    p += frac_len;
  }
  if (d > prec) std::memset(p, '0', static_cast<size_t>(d - prec));
}

// Fw.d of a double into the w columns at f.
void fixed_into(char* f, double v, int w, int d) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  if (!std::isfinite(v)) {
    special_at(f, v, w);
    return;
  }
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  uint64_t q = 0;
  if (!scaled_fixed(a, d, q)) fixed_at_general(f, neg, a, w, d);
  else fixed_at(f, neg, q, w, d);
}

// Fw.d of a float into the w columns at f. The float times 10^d is exact in
// double precision for up to 9 decimals (24 significant bits times 5^d, at
// most 21 bits, times 2^d), so rounding it to an integer there (ties to even)
// rounds the exact binary value as the decimal converter does.
constexpr double kFloatScale[10] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// 2^52: adding and taking it away again rounds a smaller magnitude to an
// integer in the current rounding mode (to nearest, ties to even).
constexpr double kFloatRound = 4503599627370496.0;

// The fields of fixed_into below that its short form does not take.
[[gnu::noinline]] void fixed_into_float(char* f, float v, int w, int d) {
  const double a = std::fabs(static_cast<double>(v));
  if (w <= 0 || d < 0 || d > 9 || !std::isfinite(a)) {
    fixed_into(f, static_cast<double>(v), w, d);
    return;
  }
  const double scaled = a * kFloatScale[d];
  if (!(scaled < 1e15)) {
    fixed_into(f, static_cast<double>(v), w, d);
    return;
  }
  const auto q = static_cast<uint64_t>((scaled + kFloatRound) - kFloatRound);
  fixed_at(f, std::signbit(v), q, w, d);
}

// The usual fields (10 columns or more, up to 9 decimals, |v| * 10^d below
// 10^15) take the composed forms straight away: the short one below 10^8
// once rounded and up to 7 decimals, the long one above; the rest, and a
// text that does not fit, the general one.
[[gnu::always_inline]] inline void fixed_into(char* f, float v, int w, int d) {
  if (w >= 10 && d >= 0 && d <= 9) {
    const double scaled = std::fabs(static_cast<double>(v)) * kFloatScale[d];
    if (scaled < 1e15) {
      const auto q = static_cast<uint64_t>((scaled + kFloatRound) - kFloatRound);
      if (fixed_short(f, std::signbit(v), q, w, d)) return;
    }
  }
  fixed_into_float(f, v, w, d);
}

// 10^D for the decimals of a column.
constexpr double kColumnScale[10] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// One column of a result row in its 16 bytes at `out`: the separator and the
// F15.D field of v (D from 0 to 9), composed in registers and stored at once:
// by column16_short below 10^8 (and for D up to 7), else as follows. The digits of |v| * 10^D (at most 15, rounded to an integer as fixed_into
// rounds a float) stand in 16 bytes, most significant first; the decimals
// stay where they are, the integer digits move one byte towards the start to
// make room for the point, and the leading zeros become blanks, down to one
// 0 before the point (a field of 15 columns always has room for it). Returns
// false, with nothing written, for values beyond that: NaN, the infinities
// and magnitudes of 15 digits or more, which take the general writer.
template <int D>
[[gnu::always_inline]] inline bool column16_at(char* out, float v, char sep) {
  static_assert(D >= 0 && D <= 9, "a float times 10^D is exact in double precision up to 9 decimals");
  constexpr double kScale = kColumnScale[D];
  constexpr double kRound = 4503599627370496.0;  // 2^52, as in fixed_into
  constexpr uint64_t kLimit = 1000000000000000ull;  // 10^15
  const double scaled = std::fabs(static_cast<double>(v)) * kScale;
  if (!(scaled < 1e15)) return false;
  const auto q = static_cast<uint64_t>((scaled + kRound) - kRound);
  const bool neg = std::signbit(v);
  if constexpr (D <= 7) {
    if (q < 100000000u) {
      column16_short<D>(out, static_cast<uint32_t>(q), neg ? 1 : 0, sep);
      return true;
    }
  }
  if (q >= kLimit) return false;
  if (column16_long<D>(out, q, neg ? 1 : 0, sep) < 0) {
    out[0] = sep;
    std::memset(out + 1, '*', 15);
  }
  return true;
}

// A column the composed form does not cover, through the general writer.
[[gnu::noinline]] void column16_general(char* out, float v, int d, char sep) {
  out[0] = sep;
  fixed_into(out + 1, v, 15, d);
}

template <int D>
void columns16_run(char* out, std::span<const float> values, char sep) {
  if constexpr (D <= 7) {
    // First the scaled, rounded magnitudes of a block of values (-1 for a
    // value beyond the short form's 8 digits or not a number), a pass without
    // branches whose conversions overlap, then the columns.
    constexpr double kScale = kColumnScale[D];
    constexpr size_t kBlock = 64;
    int32_t q[kBlock];
    for (size_t start = 0; start < values.size(); start += kBlock) {
      const size_t n = std::min(kBlock, values.size() - start);
      const float* v = values.data() + start;
      lanes::short_quotients(v, n, kScale, q);
      for (size_t k = 0; k < n; ++k) {
        if (q[k] >= 0) {
          column16_short<D>(out, static_cast<uint32_t>(q[k]) & ((1u << lanes::kQuotientSignBit) - 1),
                            q[k] >> lanes::kQuotientSignBit, sep);
        } else if (!column16_at<D>(out, v[k], sep)) {
          column16_general(out, v[k], D, sep);
        }
        out += 16;
      }
    }
  } else {
    for (const float v : values) {
      if (!column16_at<D>(out, v, sep)) column16_general(out, v, D, sep);
      out += 16;
    }
  }
}

// A column beyond the vector forms, by the scalar ones.
template <int D>
[[gnu::always_inline]] inline void column16_scalar(char* out, float v, char sep) {
  if (!column16_at<D>(out, v, sep)) column16_general(out, v, D, sep);
}

// The columns by the vector forms of core/lanes_columns.h (F15.D, D up to
// 7), a block of values at a time; the values they leave, beyond the short
// form or short of a round, by the scalar forms.
template <int D>
void columns16_lanes(ColumnInstructions use, char* out, std::span<const float> values, char sep) {
  const auto form =
      use == ColumnInstructions::kAvx512 ? lanes::wide::short_columns_avx512 : lanes::wide::short_columns_avx2;
  uint16_t misfits[lanes::kColumnBlock];
  for (size_t start = 0; start < values.size(); start += lanes::kColumnBlock) {
    const size_t n = std::min(lanes::kColumnBlock, values.size() - start);
    const float* v = values.data() + start;
    char* row = out + 16 * start;
    size_t count = 0;
    const size_t formed = form(row, v, n, D, sep, misfits, count);
    for (size_t m = 0; m < count; ++m) column16_scalar<D>(row + 16 * size_t{misfits[m]}, v[misfits[m]], sep);
    for (size_t k = formed; k < n; ++k) column16_scalar<D>(row + 16 * k, v[k], sep);
  }
}

// The instructions put_F_run takes on this processor.
ColumnInstructions best_column_instructions() {
#if QX_LANES_X86
  static const ColumnInstructions best = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                             ? ColumnInstructions::kAvx512
                                         : __builtin_cpu_supports("avx2") ? ColumnInstructions::kAvx2
                                                                          : ColumnInstructions::kPortable;
  return best;
#else
  return ColumnInstructions::kPortable;
#endif
}

// Appends the w columns of a fixed field.
template <typename T>
void put_fixed(std::string& out, T v, int w, int d) {
  if (w <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(w));
  fixed_into(out.data() + start, v, w, d);
}

// The exponent part of E and ES: e = 0 gives E+xx, or +xxx for three digits.
// Returns false when the exponent does not fit.
bool exponent_text(int x, int e, char* buf, int& len) {
  const char sign = x < 0 ? '-' : '+';
  unsigned ax = static_cast<unsigned>(x < 0 ? -x : x);
  int ndig = ax < 10 ? 1 : ax < 100 ? 2 : ax < 1000 ? 3 : ax < 10000 ? 4 : 5;
  len = 0;
  int width;
  if (e <= 0) {
    if (ndig <= 2) {
      buf[len++] = 'E';
      width = 2;
    } else if (ndig == 3) {
      width = 3;
    } else {
      return false;
    }
  } else {
    if (ndig > e) return false;
    buf[len++] = 'E';
    width = e;
  }
  buf[len++] = sign;
  for (int i = width - 1; i >= 0; --i) {
    buf[len + i] = static_cast<char>('0' + ax % 10);
    ax /= 10;
  }
  len += width;
  return true;
}

// Ew.d (scientific = false: 0.ddd form) and ESw.d (d.ddd form).
void put_exp(std::string& out, double v, int w, int d, int e, bool scientific) {
  if (w < 0) w = 0;
  if (!std::isfinite(v)) {
    put_special(out, v, w);
    return;
  }
  if (d < (scientific ? 0 : 1) || d > 400) {
    append_stars(out, w);
    return;
  }
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  char digits[kDigitBuf];
  const int nd = scientific ? d + 1 : d;
  int x = sci_digits(a, nd - 1, digits);
  if (a != 0.0 && !scientific) x += 1;
  char ebuf[16];
  int elen = 0;
  if (!exponent_text(x, e, ebuf, elen)) {
    append_stars(out, w);
    return;
  }
  if (scientific) {
    const int need = (neg ? 1 : 0) + 1 + 1 + d + elen;
    if (need > w) {
      append_stars(out, w);
      return;
    }
    append_blanks(out, w - need);
    if (neg) out.push_back('-');
    out.push_back(digits[0]);
    out.push_back('.');
    out.append(digits + 1, static_cast<size_t>(d));
  } else {
    const int need = (neg ? 1 : 0) + 1 + d + elen;
    if (need > w) {
      append_stars(out, w);
      return;
    }
    int pad = w - need;
    const bool with_zero = pad >= 1;
    if (with_zero) --pad;
    append_blanks(out, pad);
    if (neg) out.push_back('-');
    if (with_zero) out.push_back('0');
    out.push_back('.');
    out.append(digits, static_cast<size_t>(d));
  }
  out.append(ebuf, static_cast<size_t>(elen));
}

// List-directed real: w columns, `sig` significant digits, e exponent digits.
void put_list_real(std::string& out, double v, int w, int sig, int e) {
  out.push_back(' ');
  if (!std::isfinite(v)) {
    put_special(out, v, w);
    return;
  }
  const double a = std::fabs(v);
  int x = 0;
  if (a != 0.0) {
    char digits[64];
    x = sci_digits(a, sig - 1, digits);
  }
  if (x >= -1 && x <= sig - 1) {
    // Fixed form in w - (e + 2) columns, then blanks where the exponent would be.
    put_fixed(out, v, w - (e + 2), sig - 1 - x);
    append_blanks(out, e + 2);
  } else {
    put_exp(out, v, w, sig - 1, e, true);
  }
}

// The columns by the code every processor runs.
void put_F_run_portable(char* out, std::span<const float> values, int w, int d, char sep) {
  if constexpr (std::endian::native == std::endian::little) {
    if (w == 15) {
      switch (d) {
        case 0: columns16_run<0>(out, values, sep); return;
        case 1: columns16_run<1>(out, values, sep); return;
        case 2: columns16_run<2>(out, values, sep); return;
        case 3: columns16_run<3>(out, values, sep); return;
        case 4: columns16_run<4>(out, values, sep); return;
        case 5: columns16_run<5>(out, values, sep); return;
        case 6: columns16_run<6>(out, values, sep); return;
        case 7: columns16_run<7>(out, values, sep); return;
        case 8: columns16_run<8>(out, values, sep); return;
        case 9: columns16_run<9>(out, values, sep); return;
        default: break;
      }
    }
  }
  if (w < 0) w = 0;
  for (const float v : values) {
    *out = sep;
    fixed_into(out + 1, v, w, d);
    out += w + 1;
  }
}

}  // namespace

// --- Writing -----------------------------------------------------------------

void put_A(std::string& out, std::string_view s) { out.append(s); }

void put_A(std::string& out, std::string_view s, int w) {
  if (w <= 0) return;
  const size_t uw = static_cast<size_t>(w);
  if (s.size() >= uw) {
    out.append(s.substr(0, uw));
  } else {
    out.append(s);
    out.append(uw - s.size(), ' ');
  }
}

void put_X(std::string& out, int n) { append_blanks(out, n); }

void put_slash(std::string& out) { out.push_back('\n'); }

namespace {

// The digits of Iw.m's value: |v| leftwards from `end` (none for Iw.0 of 0);
// returns the first.
char* int_digits(char* end, int64_t v, int m) {
  const uint64_t a = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  if (a == 0 && m == 0) return end;
  return a <= UINT32_MAX ? digits_of(end, static_cast<uint32_t>(a)) : digits_of(end, a);
}

// Iw.m into the w columns at f (w >= 1) from the n digits at `digits`.
void int_at(char* f, const char* digits, int n, bool neg, int w, int m) {
  const int shown = n > m ? n : m;
  if ((neg ? 1 : 0) + shown > w) {
    stars_at(f, w);
    return;
  }
  blanks_at(f, w);
  char* p = f + w - n;
  std::memcpy(p, digits, static_cast<size_t>(n));
  if (m > n) {
    p -= m - n;
    std::memset(p, '0', static_cast<size_t>(m - n));
  }
  if (neg) p[-1] = '-';
}

}  // namespace

void put_I(std::string& out, int64_t v, int w, int m) {
  char buf[24];
  char* const end = buf + sizeof buf;
  const char* digits = int_digits(end, v, m);
  const int n = static_cast<int>(end - digits);
  const bool neg = v < 0;
  if (w < 0) w = 0;
  if (w == 0) w = (neg ? 1 : 0) + (n > m ? n : m);
  if (w == 0) return;
  char field[32];
  if (w <= static_cast<int>(sizeof field)) {
    int_at(field, digits, n, neg, w, m);
    out.append(field, static_cast<size_t>(w));
    return;
  }
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(w));
  int_at(out.data() + start, digits, n, neg, w, m);
}

void put_I_at(char* field, int64_t v, int w, int m) {
  if (w <= 0) return;
  if (v >= 0 && v <= 9 && m < 0) {
    // One digit, the usual status or count.
    blanks_at(field, w);
    field[w - 1] = static_cast<char>('0' + v);
    return;
  }
  char buf[24];
  char* const end = buf + sizeof buf;
  const char* digits = int_digits(end, v, m);
  int_at(field, digits, static_cast<int>(end - digits), v < 0, w, m);
}

void put_F(std::string& out, double v, int w, int d) { put_fixed(out, v, w, d); }
void put_F(std::string& out, float v, int w, int d) { put_fixed(out, v, w, d); }

void put_F_at(char* field, double v, int w, int d) { fixed_into(field, v, w, d); }
void put_F_at(char* field, float v, int w, int d) { fixed_into(field, v, w, d); }

void put_F_run(char* out, std::span<const float> values, int w, int d, char sep) {
  put_F_run_using(best_column_instructions(), out, values, w, d, sep);
}

void put_F_run_using(ColumnInstructions use, char* out, std::span<const float> values, int w, int d, char sep) {
  use = std::min(use, best_column_instructions());
  if (w == 15 && d >= 0 && d <= 7 && use != ColumnInstructions::kPortable) {
    switch (d) {
      case 0: columns16_lanes<0>(use, out, values, sep); return;
      case 1: columns16_lanes<1>(use, out, values, sep); return;
      case 2: columns16_lanes<2>(use, out, values, sep); return;
      case 3: columns16_lanes<3>(use, out, values, sep); return;
      case 4: columns16_lanes<4>(use, out, values, sep); return;
      case 5: columns16_lanes<5>(use, out, values, sep); return;
      case 6: columns16_lanes<6>(use, out, values, sep); return;
      default: columns16_lanes<7>(use, out, values, sep); return;
    }
  }
  put_F_run_portable(out, values, w, d, sep);
}

void put_E(std::string& out, double v, int w, int d, int e) { put_exp(out, v, w, d, e, false); }
void put_E(std::string& out, float v, int w, int d, int e) {
  put_exp(out, static_cast<double>(v), w, d, e, false);
}
void put_ES(std::string& out, double v, int w, int d, int e) { put_exp(out, v, w, d, e, true); }
void put_ES(std::string& out, float v, int w, int d, int e) {
  put_exp(out, static_cast<double>(v), w, d, e, true);
}

void put_list_I(std::string& out, int32_t v) {
  out.push_back(' ');
  put_I(out, v, 11);
}
void put_list_I(std::string& out, int64_t v) {
  out.push_back(' ');
  put_I(out, v, 20);
}
void put_list_R(std::string& out, float v) { put_list_real(out, static_cast<double>(v), 16, 9, 2); }
void put_list_R(std::string& out, double v) { put_list_real(out, v, 25, 17, 3); }
void put_list_L(std::string& out, bool v) {
  out.push_back(' ');
  out.push_back(v ? 'T' : 'F');
}
void put_list_A(std::string& out, std::string_view s, bool follows_text) {
  if (!follows_text) out.push_back(' ');
  out.append(s);
}

ListWriter& ListWriter::item(int32_t v) {
  put_list_I(out_, v);
  return after_value();
}
ListWriter& ListWriter::item(int64_t v) {
  put_list_I(out_, v);
  return after_value();
}
ListWriter& ListWriter::item(float v) {
  put_list_R(out_, v);
  return after_value();
}
ListWriter& ListWriter::item(double v) {
  put_list_R(out_, v);
  return after_value();
}
ListWriter& ListWriter::item(bool v) {
  put_list_L(out_, v);
  return after_value();
}
ListWriter& ListWriter::item(std::string_view s) {
  put_list_A(out_, s, any_ && last_text_);
  any_ = true;
  last_text_ = true;
  return *this;
}

// --- Reading -----------------------------------------------------------------

std::string_view field_at(std::string_view line, size_t col, size_t w) {
  if (col == 0 || col > line.size()) return {};
  return line.substr(col - 1, w);
}

namespace {

template <typename Int>
int32_t read_int(std::string_view field, Int& v, uint64_t max_pos) {
  bool neg = false;
  bool sign_seen = false;
  bool any_digit = false;
  uint64_t acc = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign_seen && !any_digit) {
      sign_seen = true;
      neg = c == '-';
      continue;
    }
    if (c < '0' || c > '9') return EDIT_BAD_FIELD;
    any_digit = true;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (acc > (max_pos + 1 - digit) / 10) return EDIT_BAD_FIELD;
    acc = acc * 10 + digit;
  }
  if (sign_seen && !any_digit) return EDIT_BAD_FIELD;
  if (acc > (neg ? max_pos + 1 : max_pos)) return EDIT_BAD_FIELD;
  v = neg ? static_cast<Int>(0 - acc) : static_cast<Int>(acc);
  return EDIT_OK;
}

// The field without its blanks equals `word` (lower case), ignoring case.
bool compact_equals(std::string_view field, size_t from, std::string_view word) {
  size_t k = 0;
  for (size_t i = from; i < field.size(); ++i) {
    if (field[i] == ' ') continue;
    if (k >= word.size() || ascii_lower(field[i]) != word[k]) return false;
    ++k;
  }
  return k == word.size();
}

// Converts a decimal mantissa (digits without leading zeros, an optional
// leading '-') and a power of ten into the nearest value of the type.
template <typename Real>
Real decimal_to_real(const char* mant, size_t mlen, long e, bool neg, size_t ndigits) {
  char ebuf[24];
  auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, e);
  const size_t elen = static_cast<size_t>(er.ptr - ebuf);
  char small[160];
  std::string big;
  char* text = small;
  if (mlen + 1 + elen > sizeof small) {
    big.resize(mlen + 1 + elen);
    text = big.data();
  }
  std::memcpy(text, mant, mlen);
  text[mlen] = 'e';
  std::memcpy(text + mlen + 1, ebuf, elen);
  Real r{};
  auto res = std::from_chars(text, text + mlen + 1 + elen, r, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the type's range: an infinity, or zero below its smallest value.
    r = (e + static_cast<long>(ndigits)) > 0 ? std::numeric_limits<Real>::infinity() : Real(0);
    if (neg) r = -r;
  }
  return r;
}

// Fw.d conversion; `list` is the list-directed variant, which needs at
// least one mantissa digit.
template <typename Real>
int32_t read_real(std::string_view field, int d, Real& v, bool list = false) {
  size_t i = 0;
  auto skip = [&] {
    while (i < field.size() && field[i] == ' ') ++i;
  };
  skip();
  if (i == field.size()) {
    v = Real(0);
    return EDIT_OK;
  }
  bool neg = false;
  if (field[i] == '+' || field[i] == '-') {
    neg = field[i] == '-';
    ++i;
    skip();
  }
  // Only finite numbers are read: the words of a not-a-number or an infinity
  // make the field unreadable, so that no range check downstream meets them.
  if (compact_equals(field, i, "nan") || compact_equals(field, i, "inf") ||
      compact_equals(field, i, "infinity")) {
    return EDIT_BAD_FIELD;
  }
  // Mantissa: significant digits into `mant` (leading zeros dropped).
  char small[128];
  std::string big;
  char* mant = small;
  if (field.size() + 2 > sizeof small) {
    big.resize(field.size() + 2);
    mant = big.data();
  }
  size_t mlen = 0;
  if (neg) mant[mlen++] = '-';
  size_t sig = 0;
  bool point = false;
  bool any_digit = false;
  long frac = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (point) ++frac;
      if (sig == 0 && c == '0') continue;
      mant[mlen++] = c;
      ++sig;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  long exp10 = 0;
  if (i < field.size()) {
    const char c = ascii_lower(field[i]);
    if (c == 'e' || c == 'd' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return EDIT_BAD_FIELD;
    }
    skip();
    bool eneg = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
      eneg = field[i] == '-';
      ++i;
    }
    bool any_exp_digit = false;
    for (; i < field.size(); ++i) {
      const char ec = field[i];
      if (ec == ' ') continue;
      if (ec < '0' || ec > '9') return EDIT_BAD_FIELD;
      any_exp_digit = true;
      if (exp10 < 1000000) exp10 = exp10 * 10 + (ec - '0');
    }
    if (!any_exp_digit) return EDIT_BAD_FIELD;
    if (eneg) exp10 = -exp10;
  }
  if (list && !any_digit) return EDIT_BAD_FIELD;
  if (sig == 0) {
    // A zero keeps its sign; a lone sign reads as plain zero.
    v = neg && (any_digit || point) ? -Real(0) : Real(0);
    return EDIT_OK;
  }
  if (!point) frac = d > 0 ? d : 0;
  const Real r = decimal_to_real<Real>(mant, mlen, exp10 - frac, neg, sig);
  // A number beyond the type's range is as unreadable as the word "Inf".
  if (!std::isfinite(r)) return EDIT_BAD_FIELD;
  v = r;
  return EDIT_OK;
}

}  // namespace

int32_t read_I(std::string_view field, int32_t& v) { return read_int(field, v, INT32_MAX); }
int32_t read_I(std::string_view field, int64_t& v) { return read_int(field, v, INT64_MAX); }

int32_t read_F(std::string_view field, int d, double& v) { return read_real(field, d, v); }
int32_t read_F(std::string_view field, int d, float& v) { return read_real(field, d, v); }

// --- List-directed reading ---------------------------------------------------

bool TextLines::next_line(std::string_view& line) {
  if (done_) return false;
  const size_t nl = text_.find('\n', pos_);
  if (nl == std::string_view::npos) {
    line = text_.substr(pos_);
    done_ = true;
  } else {
    line = text_.substr(pos_, nl - pos_);
    pos_ = nl + 1;
    if (pos_ == text_.size()) done_ = true;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool LineRange::next_line(std::string_view& line) {
  if (next_ >= lines_.size()) return false;
  line = lines_[next_++];
  return true;
}

namespace {

bool is_list_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

}  // namespace

bool ListReader::fetch_line() {
  std::string_view l;
  if (!source_.next_line(l)) return false;
  line_ = l;
  pos_ = 0;
  have_line_ = true;
  return true;
}

int32_t ListReader::next_value() {
  if (status_ != EDIT_OK) return status_;
  if (repeat_left_ > 0) {
    --repeat_left_;  // null_, quoted_ and item_ still hold the repeated value
    return EDIT_OK;
  }
  if (ended_) {
    null_ = true;
    return EDIT_OK;
  }
  for (;;) {
    if (!have_line_ || pos_ >= line_.size()) {
      if (!fetch_line()) return status_ = EDIT_END_OF_INPUT;
      continue;
    }
    const char c = line_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == ',') {
      ++pos_;
      if (after_comma_) {
        null_ = true;
        return EDIT_OK;
      }
      after_comma_ = true;
    } else if (c == '/') {
      ++pos_;
      ended_ = true;
      null_ = true;
      return EDIT_OK;
    } else {
      return scan_value();
    }
  }
}

int32_t ListReader::scan_value() {
  after_comma_ = false;
  null_ = false;
  quoted_ = false;
  item_.clear();
  // A repeat count: digits directly followed by '*'.
  size_t p = pos_;
  long count = 0;
  while (p < line_.size() && line_[p] >= '0' && line_[p] <= '9') {
    if (count < 1000000000L) count = count * 10 + (line_[p] - '0');
    ++p;
  }
  if (p > pos_ && p < line_.size() && line_[p] == '*') {
    if (count == 0) return status_ = EDIT_BAD_FIELD;
    pos_ = p + 1;
    repeat_left_ = count - 1;
    if (pos_ >= line_.size() || is_list_separator(line_[pos_])) {
      null_ = true;
      return EDIT_OK;
    }
  }
  const char q = line_[pos_];
  if (q == '\'' || q == '"') {
    quoted_ = true;
    ++pos_;
    for (;;) {
      if (pos_ >= line_.size()) {
        // The text goes on in the next line; at the end of the input it ends here.
        if (!fetch_line()) break;
        continue;
      }
      const char c = line_[pos_++];
      if (c == q) {
        if (pos_ < line_.size() && line_[pos_] == q) {
          item_.push_back(q);
          ++pos_;
          continue;
        }
        break;
      }
      item_.push_back(c);
    }
  } else {
    const size_t start = pos_;
    while (pos_ < line_.size() && !is_list_separator(line_[pos_])) ++pos_;
    item_.assign(line_.substr(start, pos_ - start));
  }
  return EDIT_OK;
}

namespace {

template <typename T, typename Conv>
int32_t convert_item(int32_t rc, bool null, bool quoted, const std::string& item, T& v, int32_t& status,
                     Conv conv) {
  if (rc != EDIT_OK || null) return rc;
  if (quoted || conv(item, v) != EDIT_OK) return status = EDIT_BAD_FIELD;
  return EDIT_OK;
}

}  // namespace

int32_t ListReader::read(int32_t& v) {
  const int32_t rc = next_value();
  return convert_item(rc, null_, quoted_, item_, v, status_,
                      [](const std::string& s, int32_t& x) { return read_I(s, x); });
}
int32_t ListReader::read(int64_t& v) {
  const int32_t rc = next_value();
  return convert_item(rc, null_, quoted_, item_, v, status_,
                      [](const std::string& s, int64_t& x) { return read_I(s, x); });
}
int32_t ListReader::read(float& v) {
  const int32_t rc = next_value();
  return convert_item(rc, null_, quoted_, item_, v, status_,
                      [](const std::string& s, float& x) { return read_real(s, 0, x, true); });
}
int32_t ListReader::read(double& v) {
  const int32_t rc = next_value();
  return convert_item(rc, null_, quoted_, item_, v, status_,
                      [](const std::string& s, double& x) { return read_real(s, 0, x, true); });
}
int32_t ListReader::read(std::string& text) {
  const int32_t rc = next_value();
  if (rc == EDIT_OK && !null_) text = item_;
  return rc;
}

// --- Reading runs of numbers -------------------------------------------------

namespace {

bool is_scan_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

bool starts_plain_number(const char* p, const char* e) {
  if (p < e && *p == '-') ++p;
  return p < e && ((*p >= '0' && *p <= '9') || *p == '.');
}

// The common forms go straight through from_chars on the line, a short
// decimal (the usual value of a grid or a table) by its quotient without a
// call; everything else ("+", D and bare-sign exponents, values beyond the
// range, words) takes the converter of ListReader, so that both readers
// agree on every text.
template <typename Real>
int32_t scan_real(std::string_view item, Real& v) {
  const char* b = item.data();
  const char* e = b + item.size();
  if (read_short_decimal(b, e, v)) return EDIT_OK;
  if (starts_plain_number(b, e)) {
    Real r{};
    const auto res = std::from_chars(b, e, r, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == e) {
      v = r;
      return EDIT_OK;
    }
  }
  return read_real(item, 0, v, true);
}

template <typename Int>
int32_t scan_int(std::string_view item, Int& v) {
  const char* b = item.data();
  const char* e = b + item.size();
  if (b < e && (*b == '-' || (*b >= '0' && *b <= '9'))) {
    Int r{};
    const auto res = std::from_chars(b, e, r);
    if (res.ec == std::errc() && res.ptr == e) {
      v = r;
      return EDIT_OK;
    }
  }
  return read_I(item, v);
}

int32_t scan_value(std::string_view item, int32_t& v) { return scan_int(item, v); }
int32_t scan_value(std::string_view item, int64_t& v) { return scan_int(item, v); }
int32_t scan_value(std::string_view item, float& v) { return scan_real(item, v); }
int32_t scan_value(std::string_view item, double& v) { return scan_real(item, v); }

}  // namespace

void ValueScanner::next_record() {
  line_ = {};
  pos_ = 0;
  after_comma_ = true;
  status_ = EDIT_OK;
  taken_ = 0;
}

int32_t ValueScanner::next_item(std::string_view& item) {
  for (;;) {
    if (pos_ >= line_.size()) {
      if (!source_.next_line(line_)) {
        line_ = {};
        pos_ = 0;
        return status_ = EDIT_END_OF_INPUT;
      }
      pos_ = 0;
      continue;
    }
    const char c = line_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == ',') {
      ++pos_;
      if (after_comma_) return status_ = EDIT_BAD_FIELD;  // a null value
      after_comma_ = true;
    } else if (c == '/') {
      return status_ = EDIT_BAD_FIELD;
    } else {
      const size_t start = pos_;
      while (pos_ < line_.size() && !is_scan_separator(line_[pos_])) ++pos_;
      after_comma_ = false;
      item = line_.substr(start, pos_ - start);
      return EDIT_OK;
    }
  }
}

template <typename T>
int32_t ValueScanner::read_one(T& v) {
  if (status_ != EDIT_OK) return status_;
  std::string_view item;
  if (next_item(item) != EDIT_OK) return status_;
  if (scan_value(item, v) != EDIT_OK) return status_ = EDIT_BAD_FIELD;
  ++taken_;
  return EDIT_OK;
}

namespace {

// The count of leading decimal digits among the eight bytes of x, the first
// byte the lowest: a byte is a digit when its high half is 3 and its low
// half below 10.
inline int leading_digits(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t t = x ^ (kOnes * 0x30);               // digits become 0..9
  const uint64_t above = (t + kOnes * (0x80 - 10)) | t;  // a byte's top bit set: not 0..9
  const uint64_t not_digit = above & kHigh;
  return not_digit == 0 ? 8 : std::countr_zero(not_digit) >> 3;
}

// The value of the first n (1 to 8) digits of x, the first byte the
// highest digit: padded with leading zeros to eight, then joined in pairs,
// fours and eights by three multiplications.
inline uint64_t digits_value(uint64_t x, int n) {
  uint64_t v = (x - 0x3030303030303030ull) << (8 * (8 - n));
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<uint32_t>(v);  // the bits above are the products' spill
}

inline bool ends_plain_word(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// The number of the digits (and a point with digits after it) at p, the
// text of a word that ends within e: its integer value m and its count of
// decimals; the end of the word, or nullptr when the word is of another
// form or the digits are too many for one load of eight.
inline const char* plain_digits(const char* p, const char* e, uint64_t& m, int& decimals) {
  if (e - p < 9) return nullptr;
  uint64_t x;
  std::memcpy(&x, p, 8);
  const int n = leading_digits(x);
  if (n == 0 || n == 8) return nullptr;
  m = digits_value(x, n);
  decimals = 0;
  p += n;
  if (*p != '.') return p;
  ++p;
  if (e - p < 9) return nullptr;
  std::memcpy(&x, p, 8);
  const int f = leading_digits(x);
  if (f == 0 || f == 8) return nullptr;
  static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  m = m * kPow10[f] + digits_value(x, f);
  decimals = f;
  return p + f;
}

// The value of a plain word in the target type, exactly as the general
// path converts it: an integer of up to seven digits converts exactly, a
// decimal by short_decimal_value. False where the general path must decide.
template <typename T>
inline bool plain_value(bool negative, uint64_t m, int decimals, T& v) {
  if constexpr (std::is_integral_v<T>) {
    if (decimals != 0) return false;
    const T a = static_cast<T>(m);
    v = negative ? static_cast<T>(-a) : a;
    return true;
  } else {
    return short_decimal_value(m, decimals, negative, v);
  }
}

}  // namespace

// The usual line of a grid or a table, numbers of a few digits between
// blanks, without the general path's per-character steps: each word is
// found and converted by whole eight-byte loads. Whatever else comes (a
// comma or slash to judge, an exponent, a long number, the last bytes of
// the line) is left to the general path at the start of its word.
template <typename T>
size_t ValueScanner::read_plain(std::span<T> out) {
  const char* const b = line_.data();
  const char* const e = b + line_.size();
  const char* p = b + pos_;
  size_t k = 0;
  while (k < out.size()) {
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    if (p == e) break;
    const bool negative = *p == '-';
    uint64_t m = 0;
    int decimals = 0;
    const char* end = plain_digits(p + (negative ? 1 : 0), e, m, decimals);
    if (end == nullptr || !ends_plain_word(*end)) break;
    if (!plain_value(negative, m, decimals, out[k])) break;
    ++k;
    p = end;
    after_comma_ = false;
  }
  pos_ = static_cast<size_t>(p - b);
  taken_ += k;
  return k;
}

template <typename T>
int32_t ValueScanner::read_run(std::span<T> out) {
  size_t k = 0;
  while (k < out.size()) {
    if (status_ != EDIT_OK) return status_;
    k += read_plain(out.subspan(k));
    if (k == out.size()) break;
    const int32_t rc = read_one(out[k]);
    if (rc != EDIT_OK) return rc;
    ++k;
  }
  return EDIT_OK;
}

int32_t ValueScanner::read(int32_t& v) { return read_one(v); }
int32_t ValueScanner::read(int64_t& v) { return read_one(v); }
int32_t ValueScanner::read(float& v) { return read_one(v); }
int32_t ValueScanner::read(double& v) { return read_one(v); }

int32_t ValueScanner::read_values(std::span<int32_t> out) { return read_run(out); }
int32_t ValueScanner::read_values(std::span<int64_t> out) { return read_run(out); }
int32_t ValueScanner::read_values(std::span<float> out) { return read_run(out); }
int32_t ValueScanner::read_values(std::span<double> out) { return read_run(out); }

}  // namespace qx

namespace qx {

// Never called at run time: a format literal that calls it cannot be
// evaluated at compile time, so a malformed literal does not compile.
void format_literal_is_malformed() {}

void put_format(std::string& out, const Format& f, std::span<const FormatArg> args) {
  size_t next = 0;
  int k = 0;
  const int n = f.size();
  for (;;) {
    if (k == n) {
      if (next >= args.size() || !f.has_data()) return;
      out.push_back('\n');
      k = f.reversion();
      continue;
    }
    const FormatOp& op = f.op(k++);
    if (op.is_data()) {
      if (next >= args.size()) return;
      const FormatArg& a = args[next++];
      switch (op.kind) {
        case FormatOp::kA:
          if (a.type != FormatArg::kText) {
            append_stars(out, op.w > 0 ? op.w : 1);
          } else if (op.w == 0) {
            put_A(out, a.s);
          } else {
            put_A(out, a.s, op.w);
          }
          break;
        case FormatOp::kI:
          if (a.type == FormatArg::kInt) put_I(out, a.i, op.w, op.d);
          else append_stars(out, op.w);
          break;
        default: {
          if (a.type != FormatArg::kFloat && a.type != FormatArg::kDouble) {
            append_stars(out, op.w);
            break;
          }
          // A single precision value is written with its own (exact) value.
          const double v = a.x;
          if (op.kind == FormatOp::kF) put_fixed(out, v, op.w, op.d);
          else put_exp(out, v, op.w, op.d, op.e, op.kind == FormatOp::kES);
          break;
        }
      }
    } else if (op.kind == FormatOp::kX) {
      append_blanks(out, op.w);
    } else if (op.kind == FormatOp::kSlash) {
      out.push_back('\n');
    } else {
      out.append(f.literal(op));
    }
  }
}

}  // namespace qx

namespace qx {

std::string_view first_item(std::string_view line) {
  const size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::string_view rest = line.substr(b);
  if (rest[0] == '"' || rest[0] == '\'') {
    const size_t e = rest.find(rest[0], 1);
    return rest.substr(1, e == std::string_view::npos ? std::string_view::npos : e - 1);
  }
  return rest.substr(0, rest.find_first_of(" ,/"));
}

std::string_view read_A(std::string_view field, size_t n) {
  return field.size() > n ? field.substr(field.size() - n) : field;
}

}  // namespace qx
