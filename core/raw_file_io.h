// File size, character-by-character line reading, line writing with a bare
// line feed, and reading a range of characters by position.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// Size in bytes of the first file matching `name` (which may hold "*" and
// "?"); 0 when there is none. Sizes beyond the 32-bit range give the largest
// 32-bit value. `unit` is not used.
int32_t FILE_SIZE(int32_t unit, std::string_view name);

// Reads one line from a sequential text unit one character at a time into
// `ZEILE` (blanked first, its size is the line length L): stops at the end
// of the record, at a carriage return, or when L characters are stored;
// characters below code 32 other than the carriage return are dropped.
// `count` grows by one per character read. 0, or -1 at the end of the file
// (the characters stored before stay).
int32_t FILE_READ_LINE(int32_t unit, int32_t& count, std::span<char> ZEILE);
inline int32_t FILE_READ_LINE(int32_t unit, int32_t& count, std::string& ZEILE) {
  return FILE_READ_LINE(unit, count, std::span<char>(ZEILE.data(), ZEILE.size()));
}
template <size_t N>
int32_t FILE_READ_LINE(int32_t unit, int32_t& count, FixedText<N>& ZEILE) {
  return FILE_READ_LINE(unit, count, std::span<char>(ZEILE.data(), N));
}

// Writes the first n characters of `text` (blank-padded) and one line feed;
// nothing when n is below 1 or above 512.
void FILE_WRITE_LF_LINE(int32_t unit, std::string_view text, int32_t n);

// Reads the characters first .. first + count - 1 of the file connected to
// `unit` for direct access with records of one character into `CRESP`
// (blanked first), at most 512 and at most the size of `CRESP`, stopping at
// the end of the file `name` or at a failed read. The number stored.
int32_t FILE_READ_BYTES(int32_t unit, int32_t first, int32_t count, std::span<char> CRESP,
                        std::string_view name);
template <size_t N>
int32_t FILE_READ_BYTES(int32_t unit, int32_t first, int32_t count, FixedText<N>& CRESP,
                        std::string_view name) {
  return FILE_READ_BYTES(unit, first, count, std::span<char>(CRESP.data(), N), name);
}

}  // namespace qx
