// Numbers turned into texts of a given form: a number text rescaled in
// fixed-point form, and an integer as decimal text without blanks.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// Reads the number in CTXT as a fixed-point field Fw.d, multiplies it by the
// factor (single precision) and writes it back in the same field. w is
// `width`, or the text's trimmed length + 1 when width < 1; d is `decimals`,
// or, when decimals < 1, the digits after the first "." (0 without one). A
// field without a point takes its last d digits as decimals. A blank text
// gives blank; a text that does not read as a number (or a field wider than
// 999 or with more than 99 decimals) comes back unchanged; a product too wide
// for the field is w asterisks.
Text512 NUM_TEXT_FORMAT(std::string_view CTXT, float factor, int32_t width, int32_t decimals);

// The value as decimal text without blanks in COUT (blank-padded, cut to its
// length); returns the significant length ("-42" and 3 for -42).
int32_t INT_TO_TEXT_COMPACT(std::string_view fallback, int32_t value, std::span<char> COUT);
template <size_t N>
int32_t INT_TO_TEXT_COMPACT(std::string_view fallback, int32_t value, FixedText<N>& COUT) {
  return INT_TO_TEXT_COMPACT(fallback, value, std::span<char>(COUT.data(), N));
}

}  // namespace qx
