// What the module's files share beside the public operations.
#pragma once
#include <cstdint>
#include <cstring>

#include "elements/quality/quality.h"

namespace qx {

// The smallest water amount [l] or discharge [m3/s] divided by.
inline constexpr float QUAL_TINY = 1e-6f;

// The upstream links of every element from the records' IZU and IAB: per
// element the outlets of its upstream elements that lead to it, in the
// order of IZU and then of the outlets. False when there is no memory.
bool qual_links_build();

// Whether v is +0 (all bits clear): not -0, not a small value.
inline bool qual_is_plus_zero(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits == 0;
}

// Asks the memory for the lines a step reads and writes of the n records
// at r (each from its start up to the first reactor's concentration), so
// that the pass finds the next element's records in the cache.
inline void qual_prefetch_step_lines(const QUAL_ELEM_RECORD* r, size_t n) {
  for (size_t a = 0; a < n; ++a) {
    const char* c = reinterpret_cast<const char*>(r + a);
    __builtin_prefetch(c, 1);
    __builtin_prefetch(c + 64, 1);
    __builtin_prefetch(c + 128, 1);
    __builtin_prefetch(c + 192, 1);
  }
}

// Whether the mixing downstream takes the record's outflow loads.
inline bool qual_mode_fra(const QUAL_ELEM_RECORD& r) { return r.CMODE.full() == "FRA"; }

}  // namespace qx
