#include "timeseries/bin_merge.h"

#include <algorithm>
#include <string>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

int32_t find_floor(int32_t unit, const std::string& name, double date) {
  const DateParts p = date_parts(date);
  return BIN_FINDREC(unit, true, p.year, p.month, p.day, p.hour, p.minute, p.second, name);
}

bool is_search_result(int32_t i) {
  return i >= 1 || i == FILE_RC_NO_DATA || i == FILE_RC_BEFORE_FIRST || i == FILE_RC_AFTER_LAST;
}

}  // namespace

int32_t bin_merge_plan(int32_t unit, const std::string& name, int32_t n, std::span<const double> RDATUM,
                       std::span<float> WERT, BinMergePlan& plan) {
  plan = BinMergePlan();
  const double F = RDATUM[0], L = RDATUM[static_cast<size_t>(n) - 1];
  if (L < F) return BIN_RC_NOT_ASCENDING;
  const int32_t iF = find_floor(unit, name, F);
  const int32_t iL = find_floor(unit, name, L);
  const int32_t m = std::max(0, BIN_COUNT12(unit, name));
  if (!is_search_result(iF) || !is_search_result(iL)) return BIN_RC_NOT_ASCENDING;

  // The stored records kept before the new values (1..head) and after them
  // (tail_from..m).
  int32_t head = 0, tail_from = m + 1;
  double dF = 0.0;
  float vF = 0.0f;
  if (iF >= 1 && !bin_read(unit, iF, dF, vF)) return BIN_RC_NOT_ASCENDING;
  const int32_t h = iF >= 1 ? (dF >= F || DBLE_EQUAL(dF, F) ? iF - 1 : iF) : 0;
  if (iF == FILE_RC_NO_DATA) {
  } else if (iF == FILE_RC_BEFORE_FIRST && iL == FILE_RC_BEFORE_FIRST) {
    tail_from = 1;
  } else if (iF == FILE_RC_AFTER_LAST && iL == FILE_RC_AFTER_LAST) {
    head = m;
  } else if (iF == FILE_RC_BEFORE_FIRST && iL == FILE_RC_AFTER_LAST) {
  } else if (iF == FILE_RC_BEFORE_FIRST && iL >= 1) {
    tail_from = iL + 1;
  } else if (iF >= 1 && iL == FILE_RC_AFTER_LAST) {
    head = h;
  } else if (iF >= 1 && iL >= 1 && iL >= iF) {
    head = h;
    tail_from = iL + 1;
  } else {
    return BIN_RC_NOT_ASCENDING;
  }

  // The keep markers take the stored value at their date, or become missing.
  auto stored_at = [&](int32_t i, double date) {
    double d = 0.0;
    float v = 0.0f;
    if (i >= 1 && bin_read(unit, i, d, v) && DBLE_EQUAL(d, date)) return v;
    return MISSING_VALUE;
  };
  if (REAL_EQUAL(WERT[0], BIN_MERGE_KEEP_MARKER)) WERT[0] = stored_at(iF, F);
  if (REAL_EQUAL(WERT[static_cast<size_t>(n) - 1], BIN_MERGE_KEEP_MARKER)) {
    WERT[static_cast<size_t>(n) - 1] = stored_at(iL, L);
  }
  plan.head = head;
  plan.tail_from = tail_from;
  plan.stored = m;
  return FILE_RC_OK;
}

int32_t BIN_MERGESERIES(int32_t unit, std::string_view name, int32_t n, std::span<const double> RDATUM,
                        std::span<float> WERT) {
  const std::string work = bin_clean_name(name);
  if (unit_is_connected(unit)) return FILE_RC_ALREADY_OPEN;
  n = static_cast<int32_t>(
      std::min<int64_t>({n, static_cast<int64_t>(RDATUM.size()), static_cast<int64_t>(WERT.size())}));
  if (n < 1) return FILE_RC_BAD_ARGUMENT;
  if (!work.empty() && unit_file_exists(work)) {
    bool was_open = false;
    const int32_t q = FILE_QUERY(unit, work, true, 1, was_open);
    if (q < 0) return q;
    if (unit_of_file(work)) return FILE_RC_ALREADY_OPEN;
  }
  int32_t rc = FILE_OPEN_BINARY(unit, work, 1);
  if (rc < 0) rc = FILE_OPEN_BINARY(unit, work, 2);
  if (rc < 0) return rc;
  BinWorkArrays& w = bin_series_state().work;
  auto finish = [&](int32_t r) {
    if (unit_is_connected(unit)) FILE_CLOSE(unit);
    BIN_WORKFREE("M");
    return r;
  };

  BinMergePlan plan;
  rc = bin_merge_plan(unit, work, n, RDATUM, WERT, plan);
  if (rc < 0) return finish(rc);
  const int32_t m = plan.stored, head = plan.head, tail_from = plan.tail_from;

  const int64_t tail = std::max(0, m - tail_from + 1);
  const int64_t size = int64_t{head} + n + tail;
  if (size > INT32_MAX || !BIN_WORKALLOC(size, "M")) return finish(BIN_RC_MERGE_NO_MEMORY);
  double* dates = w.M_R8DATUMARR.data();
  float* values = w.M_R4WERTARR.data();
  if (head > 0 && bin_read_block(unit, 1, head, dates, values) != head) return finish(BIN_RC_NOT_ASCENDING);
  std::copy_n(RDATUM.begin(), n, dates + head);
  std::copy_n(WERT.begin(), n, values + head);
  if (tail > 0 && bin_read_block(unit, tail_from, tail, dates + head + n, values + head + n) != tail) {
    return finish(BIN_RC_NOT_ASCENDING);
  }
  FILE_CLOSE(unit);

  rc = bin_replace_begin(unit, work);
  if (rc < 0) return finish(rc);
  bool ok = true;
  for (int64_t i = 0; i < size; ++i) {
    if (!BIN_WRITEREC(unit, static_cast<int32_t>(i + 1), dates[i], values[i])) ok = false;
  }
  if (bin_replace_commit(unit, work, ok) < 0) return finish(FILE_RC_WRITE_FAILED);
  return finish(static_cast<int32_t>(size));
}

}  // namespace qx
