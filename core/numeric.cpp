#include "core/numeric.h"

#include <string_view>

#include "core/edit_descriptor.h"

namespace qx {

double ROUND_DECIMALS(double x, int32_t n) {
  constexpr int kWidth = 25;
  // The fixed-point field holds at most 24 decimals after the point.
  if (n < 0 || n > kWidth - 1) return x;
  // The field is laid out in place: the rounding is asked for per value in
  // long series and must not allocate.
  char field[kWidth];
  put_F_at(field, x, kWidth, static_cast<int>(n));
  const std::string_view text(field, kWidth);
  if (text.find('*') != std::string_view::npos) return x;  // does not fit the field
  double v = x;
  if (read_F(text, static_cast<int>(n), v) != EDIT_OK) return x;
  return v;
}

}  // namespace qx
