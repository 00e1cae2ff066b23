// Text replacement while copying a text file, and numbered names.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/text_out.h"

namespace qx {

// Opens the named file on `in_unit` for reading and copies its lines (each
// up to 512 characters) to `out_unit`, which the caller has open for
// writing. In every line, pair i (i = 1..n, in this order) replaces the first
// occurrence of search[i] by replace[i] (both without trailing blanks); lines
// are written without trailing blanks. The input unit is closed in every
// case. Returns false when the file cannot be opened or read (nothing is
// written then) or a write to the output unit fails.
bool FILE_REPLACE_TEXT(int32_t in_unit, std::string_view file_name, int32_t out_unit, int32_t n,
                       std::span<const std::string> search, std::span<const std::string> replace);

// The name without trailing blanks joined with the number's digits
// ("MATRIX", 3 -> "MATRIX3"). Returns the joined text's length (at most 255);
// the output receives it only when it is at least that long, else it is
// left blank.
int32_t STR_NAME_NUMBER(std::string_view name, int32_t number, TextOut out);

}  // namespace qx
