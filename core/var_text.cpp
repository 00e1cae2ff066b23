/*
 * Cuts, joins and tidies texts and writes numbers as text, keeping no state between calls.
 * Indenting splits at line feeds and joins again with a separator that carries the blanks. Reals
 * are written as a mantissa with exponent and, for moderate sizes, also fixed-point; both go
 * through the public zero-stripping and point-completing functions before their lengths are
 * compared.
 */
#include "core/var_text.h"

#include "core/edit_descriptor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qx {

char VSTR_FIRST_CHAR(VarTextArg text) {
  std::string_view s = text.chars();
  return s.empty() ? ' ' : s.front();
}

char VSTR_LAST_CHAR(VarTextArg text) {
  std::string_view s = text.chars();
  return s.empty() ? ' ' : s.back();
}

bool VSTR_INCLUDES(VarTextArg text, VarTextArg part) {
  return text.chars().find(part.chars()) != std::string_view::npos;
}

std::string VSTR_FIX_DECIMAL(VarTextArg text) {
  std::string s(text.chars());
  if (s.empty()) return s;
  // At most one end is completed, the trailing point first: "5." becomes "5.0", ".5" becomes
  // "0.5", and a lone "." becomes ".0".
  if (s.back() == '.') {
    s.push_back('0');
  } else if (s.front() == '.') {
    s.insert(s.begin(), '0');
  }
  return s;
}

// Does not look for a decimal point: "1.500" becomes "1.5", but "100" becomes "1".
std::string VSTR_STRIP_ZEROS(VarTextArg text) {
  std::string_view s = text.chars();
  size_t n = s.size();
  while (n > 0 && s[n - 1] == '0') --n;
  return std::string(s.substr(0, n));
}

std::vector<std::string> VSTR_SPLIT(VarTextArg text, VarTextArg separators) {
  std::string_view s = text.chars();
  std::string_view set = separators.chars();
  std::vector<std::string> pieces;
  // Matters for an empty text, which gives one empty piece here but no piece from the loop below.
  if (set.empty()) {
    pieces.emplace_back(s);
    return pieces;
  }
  size_t i = 0;
  // Adjacent separators yield no empty pieces: "a,,b," split at "," gives "a" and "b".
  while (i < s.size()) {
    size_t start = s.find_first_not_of(set, i);
    if (start == std::string_view::npos) break;
    size_t end = s.find_first_of(set, start);
    if (end == std::string_view::npos) end = s.size();
    pieces.emplace_back(s.substr(start, end - start));
    i = end;
  }
  return pieces;
}

std::string VSTR_JOIN(std::span<const std::string> pieces, VarTextArg separator) {
  std::string out;
  // Must precede the size sum, where pieces.size() - 1 would wrap around for an empty list.
  if (pieces.empty()) return out;
  std::string_view sep = separator.chars();
  size_t total = sep.size() * (pieces.size() - 1);
  for (const std::string& p : pieces) total += p.size();
  out.reserve(total);
  out += pieces[0];
  for (size_t k = 1; k < pieces.size(); ++k) {
    out += sep;
    out += pieces[k];
  }
  return out;
}

std::string VSTR_HANGING_INDENT(VarTextArg text, int32_t count) {
  size_t blanks = count > 0 ? static_cast<size_t>(count) : 0;
  std::string sep = "\n";
  sep.append(blanks, ' ');
  // With count 2, "a\n\nb" becomes "a\n  b".
  return VSTR_JOIN(VSTR_SPLIT(text, "\n"), sep);
}

std::string VSTR_INDENT(VarTextArg text, int32_t count) {
  size_t blanks = count > 0 ? static_cast<size_t>(count) : 0;
  std::string out(blanks, ' ');
  out += VSTR_HANGING_INDENT(text, count);
  return out;
}

std::string VSTR_DROP_FIRST(VarTextArg text) {
  std::string_view s = text.chars();
  return s.size() < 2 ? std::string() : std::string(s.substr(1));
}

std::string VSTR_DROP_LAST(VarTextArg text) {
  std::string_view s = text.chars();
  // The length test also keeps size() - 1 from wrapping on an empty text.
  return s.size() < 2 ? std::string() : std::string(s.substr(0, s.size() - 1));
}

namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
// run out of buffer.
template <class Int>
std::string int_text(Int value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// The non-negative value written fixed-point (Fortran F0.d) with exactly
// `decimals` digits after the point, in minimal width, rounded to nearest.
// The value and count are bounded by the callers (below 10^32, at most 32
// decimals), so the field of kFixedWidth columns always holds it; its
// leading blanks are dropped.
constexpr int kFixedWidth = 80;

std::string write_fixed(double v, int decimals) {
  std::string field;
  put_F(field, v, kFixedWidth, decimals);
  const size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

// Trailing zeros removed, then the decimal point completed with a digit.
std::string tidy(const std::string& s) { return VSTR_FIX_DECIMAL(VSTR_STRIP_ZEROS(s)); }

// The scientific and fixed-point forms; Real is the value's own precision,
// in which the magnitude, logarithm and floor are taken.
template <class Real>
std::string real_text(Real x, int32_t digits, int32_t max_digits) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  digits = std::clamp(digits, int32_t{1}, max_digits);
  Real ax = std::fabs(x);
  // Zero and subnormal values end here without a sign, which also keeps the logarithm of zero away
  // from the integer cast.
  if (ax <= std::numeric_limits<Real>::min()) return "0.0";
  Real lg = std::floor(std::log10(ax));
  int32_t e = static_cast<int32_t>(lg);

  // Scales the magnitude to a mantissa: 0.05 has e = -2 and becomes 0.05 * 100 = 5. The two
  // branches round differently, so merging them could change late digits.
  double m = e < -1 ? static_cast<double>(ax) * std::pow(10.0, -e)
                    : static_cast<double>(ax) / std::pow(10.0, e);
  std::string s = tidy(write_fixed(m, digits - 1));
  s += 'e';
  s += int_text(e);

  std::string result;
  // Inside this range the decimals count lies between 0 and digits. For 1234.5 with 6 digits, e is
  // 3 and two decimals give "1234.50", tidied to "1234.5", which beats "1.2345e3". On equal length
  // fixed-point wins: 100 gives "100.0", not "1.0e2".
  if (e >= -1 && e < digits) {
    std::string f = tidy(write_fixed(static_cast<double>(ax), digits - e - 1));
    result = s.size() < f.size() ? s : f;
  } else {
    result = s;
  }
  // The sign comes last because both forms were built from the magnitude.
  if (x < 0) result.insert(result.begin(), '-');
  return result;
}

}  // namespace

std::string VSTR_FROM_INT(int8_t value) { return int_text(value); }
std::string VSTR_FROM_INT(int16_t value) { return int_text(value); }
std::string VSTR_FROM_INT(int32_t value) { return int_text(value); }
std::string VSTR_FROM_INT(int64_t value) { return int_text(value); }

std::string VSTR_FROM_BOOL(bool value) { return value ? "TRUE" : "FALSE"; }

std::string VSTR_FROM_REAL(float value, int32_t digits) { return real_text(value, digits, 16); }
std::string VSTR_FROM_REAL(double value, int32_t digits) { return real_text(value, digits, 32); }

}  // namespace qx
