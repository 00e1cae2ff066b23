#include "core/text_clean.h"

#include <algorithm>

namespace qx {
namespace {

// A given length, within 0 and the text's real length; absent: the real length.
size_t clamp_length(std::optional<int32_t> given, size_t real) {
  if (!given) return real;
  return *given <= 0 ? 0 : std::min(real, static_cast<size_t>(*given));
}

}  // namespace

int32_t STR_NO_CTRL(std::string_view source, std::span<char> target, std::optional<int32_t> source_length,
                    std::optional<int32_t> target_length) {
  const size_t slen = clamp_length(source_length, source.size());
  const size_t tlen = clamp_length(target_length, target.size());
  std::fill(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(tlen), ' ');
  size_t j = 0;
  for (size_t i = 0; i < slen; ++i) {
    const auto c = static_cast<unsigned char>(source[i]);
    if (c >= 32) {
      if (j == tlen) return 0;  // nothing fits (a target of length 0)
      target[j++] = static_cast<char>(c);
      if (j == tlen && i + 1 < slen) return 0;  // full while source characters remain: cut
    }
    if (c == 0 && i + 1 < slen && source[i + 1] == '\0') break;
  }
  return static_cast<int32_t>(trim_right_blanks(std::string_view(target.data(), tlen)).size());
}

int32_t STR_NO_CTRL_N(std::string_view source, std::span<char> target, int32_t source_length,
                      int32_t target_length) {
  return STR_NO_CTRL(source, target, source_length, target_length);
}

}  // namespace qx
