// Copying a text without its control characters.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// Copies source characters 1..source_length into the first target_length
// characters of `target` (blanked first), dropping every character below
// code 32. The copy ends at source_length or at the first pair of NUL
// characters. The result is the target's length without trailing blanks, or
// 0 when the target filled up while source characters remained (the text
// was cut). Absent lengths are the full lengths of the texts; lengths beyond
// them are taken as the full lengths.
int32_t STR_NO_CTRL(std::string_view source, std::span<char> target,
                    std::optional<int32_t> source_length = std::nullopt,
                    std::optional<int32_t> target_length = std::nullopt);

// `target` keeps its size as its declared length.
inline int32_t STR_NO_CTRL(std::string_view source, std::string& target,
                           std::optional<int32_t> source_length = std::nullopt,
                           std::optional<int32_t> target_length = std::nullopt) {
  return STR_NO_CTRL(source, std::span<char>(target.data(), target.size()), source_length, target_length);
}

template <size_t N>
int32_t STR_NO_CTRL(std::string_view source, FixedText<N>& target,
                    std::optional<int32_t> source_length = std::nullopt,
                    std::optional<int32_t> target_length = std::nullopt) {
  return STR_NO_CTRL(source, std::span<char>(target.data(), N), source_length, target_length);
}

// STR_NO_CTRL with both lengths given.
int32_t STR_NO_CTRL_N(std::string_view source, std::span<char> target, int32_t source_length,
                      int32_t target_length);

}  // namespace qx
