/*
 * Derives a value for each requested date from the record found for it and the one after. Dates
 * are served in order, each with its own record search; missing neighbours are settled first, then
 * the interpretation decides how the two values combine. The first date that cannot be placed ends
 * the run and closes the unit.
 */
#include "timeseries/bin_values_at.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "timeseries/bin_file.h"

namespace qx {

int32_t BIN_VALUES_AT(int32_t unit, std::string_view name, int16_t interpretation, bool extrapolate,
                      bool back_off, int32_t n, std::span<const double> RDATUM, std::span<float> WERT) {
  const std::string work = bin_clean_name(name);
  int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    return r;
  };
  if (n <= 0) return finish(n);
  const int32_t count = static_cast<int32_t>(
      std::min<int64_t>({n, static_cast<int64_t>(RDATUM.size()), static_cast<int64_t>(WERT.size())}));
  for (int32_t i = 0; i < count; ++i) {
    const double at = RDATUM[static_cast<size_t>(i)];
    const int32_t m = bin_count_open(unit, work);
    const DateParts p = date_parts(at);
    int32_t k = BIN_FINDREC(unit, true, p.year, p.month, p.day, p.hour, p.minute, p.second, work);
    float w = MISSING_VALUE;
    for (;;) {
      if (k == FILE_RC_AFTER_LAST) {
        if (!extrapolate) return finish(FILE_RC_READ_FAILED);
        k = m;
      }
      if (k < 1) return finish(FILE_RC_READ_FAILED);
      double d1 = 0.0, d2 = 0.0;
      float y1 = 0.0f, y2 = 0.0f;
      if (!bin_read(unit, k, d1, y1)) return finish(FILE_RC_READ_FAILED);
      // The last record has no successor, so its value is taken without reading k + 1.
      if (k == m) {
        w = y1;
      } else {
        if (!bin_read(unit, k + 1, d2, y2)) return finish(FILE_RC_READ_FAILED);
        const bool m1 = is_missing_real(y1), m2 = is_missing_real(y2);
        if (m1 && m2) {
          w = MISSING_VALUE;
        } else if (m1) {
          w = y2;
        } else if (m2) {
          w = y1;
        } else {
          const double t1 = at - d1;
          if (t1 <= 0.0) {
            w = y1;
          } else {
            const double len = d2 - d1, t2 = d2 - at;
            // The value y2 is spread evenly over the interval: 6 over 3 hours, asked 1 hour in,
            // gives 6 / 3 * 1 = 2. A nearly empty interval takes y2 whole, which avoids dividing
            // by zero.
            if (interpretation == TS_SUMDT) {
              // The rate per hour is held in single precision.
              w = std::fabs(len) < 1e-6 ? y2 : static_cast<float>(static_cast<float>(y2 / len) * t1);
            } else {
              w = TS_STEP_VALUE(false, interpretation, false, y1, y2, t1, t2, len);
            }
          }
        }
      }
      if (back_off && is_missing_real(w) && k >= 2) {
        // The same rules now run on the pair one record earlier, where the value at the old k is
        // the later neighbour. Record 1 ends the walk.
        --k;
        continue;
      }
      break;
    }
    WERT[static_cast<size_t>(i)] = w;
  }
  return finish(n);
}

}  // namespace qx
