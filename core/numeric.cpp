#include "core/numeric.h"

#include <string>

#include "core/edit_descriptor.h"

namespace qx {

double ROUND_DECIMALS(double x, int32_t n) {
  constexpr int kWidth = 25;
  // The fixed-point field holds at most 24 decimals after the point.
  if (n < 0 || n > kWidth - 1) return x;
  std::string field;
  field.reserve(32);
  put_F(field, x, kWidth, static_cast<int>(n));
  if (field.find('*') != std::string::npos) return x;  // does not fit the field
  double v = x;
  if (read_F(field, static_cast<int>(n), v) != EDIT_OK) return x;
  return v;
}

}  // namespace qx
