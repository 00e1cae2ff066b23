/*
 * Finds the first segment of a release table that is too steep and writes a flatter proposal, the
 * point number from the first function serving as `seg` of the second.
 */
#include "model/release_tables.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"

namespace qx {

int32_t release_table_steep_point(int32_t n, const double* X, const double* Y, double a, double b, double limit) {
  for (int32_t j = 1; j < n; ++j) {
    const double dq = (Y[j] - Y[j - 1]) * a;
    // Skipping first avoids 0/0 where two points coincide.
    if (dq == 0.0) continue;
    const double s = dq / ((X[j] - X[j - 1]) * b);
    if (std::fabs(s) <= limit) continue;
    return j + 1;
  }
  return 0;
}

void release_table_proposal(int32_t unit, std::string_view file, std::string_view element_key,
                            std::string_view function_key, int32_t n, int32_t seg, double a, double b,
                            double limit, double* X, const double* Y) {
  // `seg` must be at least 2, so a result of 0 must not be passed on.
  const size_t s = static_cast<size_t>(seg - 1);  // point `seg` (1-based) at [seg - 1]
  const double xm = b * (X[s - 1] + X[s]) / 2.0;
  const double ym = a * (Y[s - 1] + Y[s]) / 2.0;
  // With a = b = 1, X 10 to 12, Y 0 to 8 and limit 2, half is 2; an inner segment becomes 9 to 13,
  // slope 2. End segments keep their outer point.
  const double half = std::fabs(ym - a * Y[s - 1]) / limit;
  if (seg == n) {
    X[s - 1] = b * X[s] - 2.0 * half;
  } else if (seg == 2) {
    X[1] = b * X[0] + 2.0 * half;
  } else {
    X[s - 1] = xm - half;
    X[s] = xm + half;
  }
  if (unit_connect(unit, file, unit_request_write()) != UnitError::None) return;
  unit_write_line(unit, " Funktionsvorschlag: ");
  unit_write_line(unit, std::string(" f\xFCr die Funktion: ") + std::string(element_key) + " " + std::string(function_key));
  unit_write_line(unit, " <X-Wert > <Y-Wert > ");
  for (int32_t j = 0; j < n; ++j) {
    std::string line = " ";
    put_F(line, X[j], 10, 0);
    line += " ";
    put_F(line, Y[j], 10, 0);
    unit_write_line(unit, line);
  }
  unit_disconnect(unit);
}

}  // namespace qx
