// Values of a stored series at arbitrary dates, from the two records around
// each date, by the series' interpretation.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// Opens the file on the unit (mode 1), serves every date and closes the unit.
// `extrapolate`: a date after the last record takes the last value (else
// -111); `back_off`: a missing value steps back to the records before.
// Result: n (also when n is 0 or less), the open's negative code, or -111
// at the first date that cannot be placed (earlier values are kept).
int32_t BIN_VALUES_AT(int32_t unit, std::string_view name, int16_t interpretation, bool extrapolate,
                      bool back_off, int32_t n, std::span<const double> RDATUM, std::span<float> WERT);

}  // namespace qx
