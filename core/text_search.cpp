#include "core/text_search.h"

#include <algorithm>
#include <cstring>

namespace qx {
namespace {

constexpr size_t kWindow = 512;  // characters of a window that take part in a comparison

}  // namespace

int32_t STR_INDEX_FROM(std::string_view text, std::string_view pattern, std::optional<int32_t> start,
                       bool trimmed) {
  const std::string_view t = trim_right_blanks(text);
  const size_t tlen = t.size();
  if (tlen == 0) return 0;
  size_t s = 1;
  if (start) {
    if (*start > 0 && static_cast<size_t>(*start) > tlen) return 0;
    s = *start < 1 ? 1 : static_cast<size_t>(*start);
  }
  const std::string_view p = trimmed ? trim_right_blanks(pattern) : pattern;
  const size_t len = p.size();
  // Only the first 512 characters of a window compare; a longer pattern needs
  // blanks beyond them.
  const size_t cmp = std::min(len, kWindow);
  if (len > kWindow && !is_blank_text(p.substr(kWindow))) return 0;
  if (cmp == 0) return s + len - 1 <= tlen ? static_cast<int32_t>(s) : 0;
  if (cmp == len) {
    // The whole pattern compares: the first occurrence that ends within the text.
    if (s - 1 > tlen) return 0;
    const size_t at = t.find(p, s - 1);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
  }
  for (size_t e = s + len - 1; e <= tlen; ++s, ++e) {
    if (std::memcmp(t.data() + (s - 1), p.data(), cmp) == 0) return static_cast<int32_t>(s);
  }
  return 0;
}

Text512 STR_BETWEEN(std::string_view CPARA, std::string_view start_marker, std::string_view end_marker) {
  Text512 result;
  const int32_t p = STR_INDEX_FROM(CPARA, start_marker, 1, true);
  if (p <= 0) return result;
  const size_t s = static_cast<size_t>(p) + trim_right_blanks(start_marker).size();
  const std::string_view para = trim_right_blanks(CPARA);
  if (s > para.size()) return result;
  const int32_t q = STR_INDEX_FROM(CPARA, end_marker, static_cast<int32_t>(s), true);
  const size_t e = q >= 1 ? static_cast<size_t>(q) - 1 : para.size();
  if (e < s) return result;
  std::string_view part = para.substr(s - 1, e - s + 1);
  const size_t first = part.find_first_not_of(' ');
  if (first == std::string_view::npos) return result;
  result = part.substr(first);
  return result;
}

}  // namespace qx
