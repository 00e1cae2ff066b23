/*
 * Measures files by name and moves lines or single characters through numbered units, whose state
 * lives in the unit table. Reading by position leans on FILE_SIZE to bound its range. Failures
 * show up as 0, -1 or a short count, except in the line writer, which returns nothing.
 */
#include "core/raw_file_io.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "core/platform/file_names.h"
#include "core/unit_table.h"

namespace qx {
namespace {

constexpr int32_t kMaxLine = 512;   // longest line FILE_WRITE_LF_LINE writes
constexpr size_t kMaxBytes = 512;   // most characters FILE_READ_BYTES stores

}  // namespace

int32_t FILE_SIZE(int32_t /*unit*/, std::string_view name) {
  name = trim_right_blanks(name);
  if (name.empty()) return 0;
  std::optional<std::string> path = find_first_file(name);
  if (!path) return 0;
  unit_flush_file(name);  // buffered writes of a connected unit count
  struct stat st;
  if (::stat(path->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return static_cast<int32_t>(
      std::min<int64_t>(st.st_size, std::numeric_limits<int32_t>::max()));
}

int32_t FILE_READ_LINE(int32_t unit, int32_t& count, std::span<char> ZEILE) {
  std::fill(ZEILE.begin(), ZEILE.end(), ' ');
  size_t i = 0;
  while (i < ZEILE.size()) {
    // Counted before the read, so the attempt that meets the end counts too: a record "AB" read
    // into a longer ZEILE adds 3. The count stops at the 32-bit maximum.
    if (count < std::numeric_limits<int32_t>::max()) ++count;
    char c = 0;
    const UnitCharRead r = unit_read_char(unit, c);
    if (r == UnitCharRead::EndOfFile || r == UnitCharRead::Error) return -1;
    if (r == UnitCharRead::EndOfRecord) break;
    // Where char is signed, codes above 127 would be negative and get dropped as control
    // characters without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32) {
      ZEILE[i++] = c;
    } else if (b == 13) {
      break;
    }
  }
  return 0;
}

void FILE_WRITE_LF_LINE(int32_t unit, std::string_view text, int32_t n) {
  if (n < 1 || n > kMaxLine) return;
  std::string piece(text.substr(0, std::min(text.size(), static_cast<size_t>(n))));
  piece.resize(static_cast<size_t>(n), ' ');
  piece.push_back('\n');
  unit_write_text(unit, piece);
}

int32_t FILE_READ_BYTES(int32_t unit, int32_t first, int32_t count, std::span<char> CRESP,
                        std::string_view name) {
  if (unit < 0) return 0;
  // Worked out in 64 bits so the sum cannot overflow. With first 10, count 5 and a file of 12
  // characters, last falls from 14 to 12 and 3 are stored.
  int64_t last = static_cast<int64_t>(first) + count - 1;
  last = std::min<int64_t>(last, FILE_SIZE(unit, name));
  std::fill(CRESP.begin(), CRESP.end(), ' ');
  const size_t room = std::min(CRESP.size(), kMaxBytes);
  size_t stored = 0;
  for (int64_t p = first; p <= last; ++p) {
    if (stored == room) break;
    char c = ' ';
    if (unit_read_record(unit, p, std::span<char>(&c, 1)) != UnitError::None) break;
    CRESP[stored++] = c;
  }
  return static_cast<int32_t>(stored);
}

}  // namespace qx
