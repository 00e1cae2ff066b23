// Conversions between arrays of 512-character texts and one-dimensional
// SafeArrays of wide strings. Texts convert through the Windows-1252 code
// page. The module keeps one value between calls: the length L of the texts
// that the conversions from a wide string produce.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/platform/ole_automation.h"

namespace qx {

struct SafeArrayTextState {
  int32_t text_length = 0;  // L: length of the texts made from wide strings
};

SafeArrayTextState& safe_array_text_state();
void safe_array_text_reset();

// The program-side texts of a conversion, indexed like the SafeArray from
// `lower` on. Not allocated until SA_TO_TEXTS allocates it; allocated with no
// elements for an empty SafeArray.
struct SaTexts {
  bool allocated = false;
  int32_t lower = 1;
  std::vector<Text512> items;

  int64_t upper() const { return int64_t{lower} + static_cast<int64_t>(items.size()) - 1; }
  bool covers(int32_t i) const { return allocated && i >= lower && i <= upper(); }
  // Element i; the caller checks covers(i).
  Text512& operator[](int32_t i) { return items[static_cast<size_t>(int64_t{i} - lower)]; }
  const Text512& operator[](int32_t i) const { return items[static_cast<size_t>(int64_t{i} - lower)]; }
  void release() { allocated = false; lower = 1; items.clear(); items.shrink_to_fit(); }
};

// L := n.
void SA_SET_TEXT_LENGTH(int32_t n);

// 1 with the bounds of a one-dimensional SafeArray in lb and ub, or -1 (lb
// and ub untouched) for any other. Sets L to 512 first when it is below 1.
int32_t SA_BOUNDS(const ole::SAFEARRAY* sa, int32_t& lb, int32_t& ub);

// L := n, then STRINGS is allocated anew with the SafeArray's index range and
// element i becomes element i of the SafeArray as a text of length L. For a
// SafeArray that is not one-dimensional STRINGS is left released.
void SA_TO_TEXTS(int32_t n, const ole::SAFEARRAY* sa, SaTexts& STRINGS);

// Puts every element of STRINGS without its trailing blanks into the
// SafeArray at its index; indices of the SafeArray that STRINGS does not cover
// are left as they are. Releases STRINGS afterwards when `release` is true.
void TEXTS_TO_SA(SaTexts& STRINGS, ole::SAFEARRAY* sa, bool release);

// Element i as a text of length L (blank-padded or cut); a blank text of
// length L when i lies outside lb..ub (the bounds as the caller knows them).
std::string SA_GET_TEXT(const ole::SAFEARRAY* sa, int32_t i, int32_t lb, int32_t ub);

// Stores `text` without its trailing blanks as element i; nothing happens
// when i lies outside lb..ub.
void SA_PUT_TEXT(std::string_view text, ole::SAFEARRAY* sa, int32_t i, int32_t lb, int32_t ub);

}  // namespace qx
