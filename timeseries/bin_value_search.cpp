/*
 * Finds records in a binary series file by value: the first that meets a comparison, or the next
 * local maximum. Both searches open the file through one helper that supplies the record count,
 * read through a cursor built on that count, and leave through a local finish step that closes the
 * unit. A return placed after the open must go through that step, or the unit stays open.
 */
#include "timeseries/bin_value_search.h"

#include <string>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {

bool satisfies(int32_t comparison, float value, float threshold) {
  // A NaN value fails all four comparisons, so the search steps past it.
  switch (comparison) {
    case BIN_BELOW:
      return value < threshold;
    case BIN_AT_MOST:
      return value <= threshold;
    case BIN_AT_LEAST:
      return value >= threshold;
    case BIN_ABOVE:
      return value > threshold;
    default:
      return false;
  }
}

// Opens the series file on the unit: its number of records (0 when it has
// none), or -101.
int32_t open_series(int32_t unit, std::string_view name, int32_t& count) {
  const std::string w = bin_clean_name(name);
  if (w.empty() || FILE_OPEN_CHECKED(unit, w, 1) < 0) return FILE_RC_CANNOT_OPEN;
  count = std::max(0, bin_count_open(unit, w));
  return FILE_RC_OK;
}

}  // namespace

int32_t BIN_FINDTHRESHOLD(int32_t unit, int32_t direction, int32_t comparison, float threshold,
                          int32_t start, int32_t n, std::span<double> RDATUM, std::span<float> WERT,
                          std::string_view name) {
  // Checked before the open, so this return has no unit to close. A zero or negative n passes, and
  // the call then only reports the record found.
  if (n > static_cast<int64_t>(RDATUM.size()) || n > static_cast<int64_t>(WERT.size())) return BIN_RC_NO_ROOM;
  int32_t count = 0;
  if (open_series(unit, name, count) < 0) return FILE_RC_CANNOT_OPEN;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    return r;
  };
  BinRecordCursor recs(unit, count);
  const int64_t step = direction < 0 ? -1 : 1;
  double d = 0.0;
  float v = 0.0f;
  int64_t i = start;
  while (true) {
    if (!recs.at(i, d, v)) return finish(FILE_RC_SEARCH_READ);
    if (satisfies(comparison, v, threshold)) break;
    // Record 1 is the result here even when its own value does not satisfy the comparison.
    if (step < 0 && i <= 1) break;  // backwards the stepping ends at record 1
    i += step;
  }
  for (int32_t k = 0; k < n; ++k) {
    if (!recs.at(i + k, RDATUM[static_cast<size_t>(k)], WERT[static_cast<size_t>(k)])) {
      return finish(FILE_RC_SEARCH_READ);
    }
  }
  return finish(static_cast<int32_t>(i));
}

int32_t BIN_FINDPEAK(int32_t unit, int32_t mode, float threshold, int32_t start, int32_t& rise_first,
                     int32_t& rise_length, int32_t& fall_first, int32_t& fall_length, std::string_view name) {
  // Cleared first and set only after the last read, so every early return leaves zeros.
  rise_first = rise_length = fall_first = fall_length = 0;
  if (mode == 0) mode = BIN_PEAK_AT_LEAST;
  if (mode != BIN_PEAK_AT_LEAST && mode != BIN_PEAK_ABOVE) return FILE_RC_BAD_ARGUMENT;
  int32_t count = 0;
  if (open_series(unit, name, count) < 0) return FILE_RC_CANNOT_OPEN;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    return r;
  };
  if (count <= 3 || start < 1 || start > count - 3) return finish(0);
  BinRecordCursor recs(unit, count);
  double d = 0.0;
  float before = 0.0f, here = 0.0f, after = 0.0f;
  // Record 1 has no left neighbour to compare with, so a start of 1 begins at record 2.
  int64_t i = std::max(start, 2);
  if (!recs.at(i - 1, d, before) || !recs.at(i, d, here)) return finish(FILE_RC_SEARCH_READ);
  int64_t peak = 0;
  // The three-value window needs one new read per step, and i < count keeps i + 1 inside the file.
  // With values 1, 3, 5, 4, 2, mode 3 and threshold 5, the peak is record 3, the rise is first 1
  // and length 2, the fall first 4 and length 2.
  for (; i < count; ++i) {
    if (!recs.at(i + 1, d, after)) return finish(FILE_RC_SEARCH_READ);
    const bool high = mode == BIN_PEAK_ABOVE ? here > threshold : here >= threshold;
    if (here > before && here > after && high) {
      peak = i;
      break;
    }
    before = here;
    here = after;
  }
  if (peak == 0) return finish(0);

  // The rise: back from the peak while the values climb towards it.
  int64_t j = peak - 1;
  float upper = 0.0f, lower = 0.0f;
  if (!recs.at(j, d, upper)) return finish(FILE_RC_SEARCH_READ);
  while (j > 1) {
    if (!recs.at(j - 1, d, lower)) return finish(FILE_RC_SEARCH_READ);
    if (!(lower < upper)) break;
    upper = lower;
    --j;
  }
  // The fall: on from the peak while the values descend.
  int64_t k = peak + 1;
  if (!recs.at(k, d, upper)) return finish(FILE_RC_SEARCH_READ);
  while (k < count) {
    if (!recs.at(k + 1, d, lower)) return finish(FILE_RC_SEARCH_READ);
    if (!(lower < upper)) break;
    upper = lower;
    ++k;
  }
  rise_first = static_cast<int32_t>(j);
  rise_length = static_cast<int32_t>(peak - j);
  fall_first = static_cast<int32_t>(peak + 1);
  fall_length = static_cast<int32_t>(k - peak);
  return finish(static_cast<int32_t>(peak));
}

}  // namespace qx
