/*
 * Moves texts between program arrays and wide-string SafeArrays through two helpers, element_text
 * and put_text, each freeing the BSTR it handles. The length in g_state is shared by all calls and
 * decides the size of each text read, so a call to SA_TO_TEXTS also affects later SA_GET_TEXT
 * calls.
 */
#include "core/safe_array_text.h"

#include <new>

#include "core/cp1252.h"

namespace qx {
namespace {

SafeArrayTextState g_state;

// Element i of the SafeArray as a text of length L.
std::string element_text(const ole::SAFEARRAY* sa, int32_t i) {
  const size_t len = g_state.text_length > 0 ? static_cast<size_t>(g_state.text_length) : 0;
  ole::BSTR b = nullptr;
  ole::SafeArrayGetElement(sa, &i, &b);
  std::string text = utf16_to_cp1252(std::u16string_view(b == nullptr ? u"" : b, ole::SysStringLen(b)));
  ole::SysFreeString(b);
  // With length 4, "ab" is padded to four characters and "abcdef" is cut to "abcd"; a null element
  // becomes all blanks.
  text.resize(len, ' ');
  return text;
}

// `text` without its trailing blanks becomes element i.
void put_text(std::string_view text, ole::SAFEARRAY* sa, int32_t i) {
  std::u16string wide = cp1252_to_utf16(trim_right_blanks(text));
  ole::BSTR b = ole::SysAllocString(wide.c_str());
  ole::SafeArrayPutElement(sa, &i, b);
  // The array keeps its own copy, so b is still owned here.
  ole::SysFreeString(b);
}

}  // namespace

SafeArrayTextState& safe_array_text_state() { return g_state; }
void safe_array_text_reset() { g_state = SafeArrayTextState{}; }

void SA_SET_TEXT_LENGTH(int32_t n) { g_state.text_length = n; }

int32_t SA_BOUNDS(const ole::SAFEARRAY* sa, int32_t& lb, int32_t& ub) {
  if (g_state.text_length < 1) g_state.text_length = 512;
  if (ole::SafeArrayGetDim(sa) != 1) return -1;
  ole::SafeArrayGetLBound(sa, 1, &lb);
  ole::SafeArrayGetUBound(sa, 1, &ub);
  return 1;
}

void SA_TO_TEXTS(int32_t n, const ole::SAFEARRAY* sa, SaTexts& STRINGS) {
  // Must come before SA_BOUNDS, which turns an n below 1 into 512.
  g_state.text_length = n;
  int32_t lb = 0;
  int32_t ub = 0;
  const bool one_dim = SA_BOUNDS(sa, lb, ub) == 1;
  STRINGS.release();
  if (!one_dim) return;
  try {
    // Bounds 3..5 give 3 elements; the 64-bit sum keeps wide ranges from overflowing.
    STRINGS.items.resize(ub < lb ? 0 : static_cast<size_t>(int64_t{ub} - lb + 1));
  } catch (const std::bad_alloc&) {
    STRINGS.release();
    return;
  }
  STRINGS.allocated = true;
  STRINGS.lower = lb;
  // A 32-bit counter would overflow after an upper bound of 2147483647.
  for (int64_t i = lb; i <= ub; ++i) {
    const auto k = static_cast<int32_t>(i);
    STRINGS[k] = element_text(sa, k);
  }
}

void TEXTS_TO_SA(SaTexts& STRINGS, ole::SAFEARRAY* sa, bool release) {
  int32_t lb = 0;
  int32_t ub = 0;
  if (SA_BOUNDS(sa, lb, ub) == 1) {
    for (int64_t i = lb; i <= ub; ++i) {
      const auto k = static_cast<int32_t>(i);
      if (STRINGS.covers(k)) put_text(STRINGS[k].full(), sa, k);
    }
  }
  // Runs even when the SafeArray was not one-dimensional and nothing was copied.
  if (release) STRINGS.release();
}

std::string SA_GET_TEXT(const ole::SAFEARRAY* sa, int32_t i, int32_t lb, int32_t ub) {
  if (i < lb || i > ub) {
    return std::string(g_state.text_length > 0 ? static_cast<size_t>(g_state.text_length) : 0, ' ');
  }
  return element_text(sa, i);
}

void SA_PUT_TEXT(std::string_view text, ole::SAFEARRAY* sa, int32_t i, int32_t lb, int32_t ub) {
  if (i < lb || i > ub) return;
  put_text(text, sa, i);
}

}  // namespace qx
