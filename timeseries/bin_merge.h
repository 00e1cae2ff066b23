// Merging a series into a stored binary time-series file by date: the stored
// values within the span of the new series are replaced, those before and
// after it remain, and the merged series replaces the file (written beside it
// and renamed into place, so a failure leaves the stored series whole).
#pragma once
#include <cstdint>
#include <span>
#include <string>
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

// Where the new values go among the m stored records: stored records
// 1..head stay before them, tail_from..m after them.
struct BinMergePlan {
  int32_t head = 0;
  int32_t tail_from = 1;
  int32_t stored = 0;
};
// Locates the span of the n new values (n >= 1, within both arrays) in the
// series file open on the unit and applies the keep markers to the first and
// last new value. 1, or -120 (the new span or the stored records out of
// order, a stored record unreadable).
int32_t bin_merge_plan(int32_t unit, const std::string& name, int32_t n, std::span<const double> RDATUM,
                       std::span<float> WERT, BinMergePlan& plan);

}  // namespace qx
