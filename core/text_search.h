// Text search from a position and the text between two markers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The leftmost position (from 1) at or after `start` (absent: 1; 0 and
// negative values count as 1) at which `pattern` occurs in `text`, 0 when it
// does not. With `trimmed` the pattern counts without its trailing blanks,
// else at its full length. A match must end within the text's length
// without trailing blanks; matching is exact, case included. Only the first
// 512 characters of a window are compared: beyond them the pattern must be
// blank to match.
int32_t STR_INDEX_FROM(std::string_view text, std::string_view pattern,
                       std::optional<int32_t> start = std::nullopt, bool trimmed = true);

// The text of `CPARA` between the first `start_marker` and the next
// `end_marker` after it (the end of the text when there is none), leading
// blanks dropped, cut to 512 characters; blank when the start marker does
// not occur or nothing stands between the markers. Both markers count
// without their trailing blanks.
Text512 STR_BETWEEN(std::string_view CPARA, std::string_view start_marker, std::string_view end_marker);

}  // namespace qx
