#include "core/numeric.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

double ROUND_DECIMALS(double x, int32_t n) {
  constexpr int width = 25;
  // A field of 25 characters holds at most 24 decimals after the point.
  if (n < 0 || n > width - 1 || !std::isfinite(x)) return x;
  char buf[512];
  int len = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(n), x);
  if (len < 0 || len >= static_cast<int>(sizeof buf)) return x;
  char* text = buf;
  if (len > width) {
    // The zero before the point is written only when the field has room.
    if (std::strncmp(buf, "0.", 2) == 0) {
      text = buf + 1;
      --len;
    } else if (std::strncmp(buf, "-0.", 3) == 0) {
      buf[1] = '-';
      text = buf + 1;
      --len;
    }
  }
  if (len > width) return x;
  return std::strtod(text, nullptr);
}

}  // namespace qx
