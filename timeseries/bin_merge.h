// Merging a series into a stored binary time-series file by date: the stored
// values within the span of the new series are replaced, those before and
// after it remain, and the merged series replaces the file (written beside it
// and renamed into place, so a failure leaves the stored series whole).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// A first or last new value equal to this asks to keep the stored value at
// that date.
inline constexpr float BIN_MERGE_KEEP_MARKER = -8888.888f;

// Merges n dated values (ascending) into the file, which is created when
// missing. The first and last value may be changed (the keep marker). The
// number of records of the merged file; -109 (unit or file in use), -107
// (not a binary series file), -101, -120 (the new span or the stored records
// are out of order, or a stored record cannot be read), -124 (no work
// memory), -133 (the merged file cannot be written), -200 (n below 1).
int32_t BIN_MERGESERIES(int32_t unit, std::string_view name, int32_t n, std::span<const double> RDATUM,
                        std::span<float> WERT);

}  // namespace qx
