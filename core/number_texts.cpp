/*
 * Both conversions go through fixed-width edit fields: one reads, scales and rewrites a number
 * text, the other writes an integer and squeezes out the blanks.
 */
#include "core/number_texts.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/text_search.h"

namespace qx {

namespace {

constexpr int32_t kWidthMax = 999;
constexpr int32_t kDecimalsMax = 99;

}  // namespace

Text512 NUM_TEXT_FORMAT(std::string_view CTXT, float factor, int32_t width, int32_t decimals) {
  const Text512 W(CTXT);
  if (W.empty()) return Text512();
  const int32_t t = static_cast<int32_t>(W.len());
  // The extra column leaves room for the product to grow by one character: "9.50" has t = 4, so w
  // = 5 and d = 4 - 2 = 2, and a factor of 2 gives "19.00".
  const int32_t w = width >= 1 ? width : t + 1;
  const int32_t u = STR_INDEX_FROM(W.full(), ".", 1);
  int32_t d = 0;
  if (decimals >= 1) {
    d = decimals;
  } else if (u > 0) {
    d = t - u;
  }
  if (w > kWidthMax || d > kDecimalsMax) return W;
  float value = 0.0f;
  if (read_F(field_at(W.full(), 1, static_cast<size_t>(w)), d, value) != EDIT_OK) return W;
  const float product = value * factor;
  std::string out;
  out.reserve(static_cast<size_t>(w));
  put_F(out, product, w, d);
  return Text512(out);
}

int32_t INT_TO_TEXT_COMPACT(std::string_view fallback, int32_t value, std::span<char> COUT) {
  // Blanking first pads a short result and lets the trim at the end find its length.
  for (char& c : COUT) c = ' ';
  std::string field;
  put_I(field, value, 20);
  size_t k = 0;
  if (field.find('*') != std::string::npos) {
    // A 32-bit integer always fits 20 columns; should it not, the fallback stands.
    for (size_t i = 0; i < fallback.size() && k < COUT.size(); ++i) COUT[k++] = fallback[i];
  } else {
    for (char c : field) {
      // Characters beyond the end of COUT are dropped: -42 in two columns becomes "-4" and returns
      // 2.
      if (c != ' ' && k < COUT.size()) COUT[k++] = c;
    }
  }
  return static_cast<int32_t>(trim_right_blanks(std::string_view(COUT.data(), COUT.size())).size());
}

}  // namespace qx
