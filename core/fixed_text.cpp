#include "core/fixed_text.h"

#include <cstdint>
#include <cstring>

namespace qx {

// Kept out of line: inlined into callers that pass short strings, the word
// reads draw bounds warnings that the length check makes void.
[[gnu::noinline]] size_t trimmed_length_long(const char* p, size_t n) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p + n - 8, 8);
    if (w != kEightBlanks) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

}  // namespace qx
