#include "formats/export/export_binary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_merge.h"
#include "timeseries/ts_constants.h"

namespace qx {

int32_t ZRE_WRITE_BIN(int32_t unit, std::string_view name, bool append, int32_t first, int32_t last, int32_t n,
                      std::span<const double> RDATUM, std::span<const float> WERT) {
  FILE_CLOSE(unit);
  ExportState& st = export_state();
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  const int32_t count = std::max(0, r.hi - r.lo + 1);
  // Released and taken anew with the length of the stretch.
  st.ZRE_DBLE_ALLOC = std::vector<double>();
  st.ZRE_SNGL_ALLOC = std::vector<float>();
  try {
    if (count > 0) {
      const std::span<const double> dates = RDATUM.subspan(static_cast<size_t>(r.lo - 1), static_cast<size_t>(count));
      const std::span<const float> values = WERT.subspan(static_cast<size_t>(r.lo - 1), static_cast<size_t>(count));
      st.ZRE_DBLE_ALLOC.assign(dates.begin(), dates.end());
      st.ZRE_SNGL_ALLOC.assign(values.begin(), values.end());
    }
  } catch (const std::bad_alloc&) {
    st.ZRE_DBLE_ALLOC = std::vector<double>();
    st.ZRE_SNGL_ALLOC = std::vector<float>();
    return FILE_RC_NO_MEMORY;
  }
  const std::string_view file = export_trimmed(name);
  const int32_t rc = append ? BIN_MERGESERIES(unit, file, count, st.ZRE_DBLE_ALLOC, st.ZRE_SNGL_ALLOC)
                            : BIN_WRITESERIES(unit, file, false, count, st.ZRE_DBLE_ALLOC, st.ZRE_SNGL_ALLOC);
  return rc < 0 ? rc : last;
}

namespace {

// The record loop: data record `counter` + 1 after the records the file
// held receives row i, while rows remain and are not dated after the end date.
int32_t direct_records(int32_t unit, const BinDirect& record, int32_t first, int32_t last, int32_t n,
                       std::span<const double> R8DATUM, const SeriesRows& R4WERT2D, int32_t& counter) {
  const int32_t c = std::max(record.columns, 0);
  // Every value of a record comes from its row: a file of other columns than
  // the rows would read past a row's end or leave a record half filled.
  if (c > 0 && c != R4WERT2D.columns) return EXPORT_RC_RECORD_FAILED;
  const int64_t rows = std::min<int64_t>({n, static_cast<int64_t>(R8DATUM.size()),
                                          c > 0 ? static_cast<int64_t>(R4WERT2D.rows) : INT64_MAX});
  // A new file has no data record (the count is then the code of no data).
  const int32_t stored = std::max(record.count, 0);
  std::string bytes(8 + 4 * static_cast<size_t>(c), '\0');
  int32_t i = std::max(first, 1);
  for (; i <= rows && i <= last; ++i) {
    const double date = R8DATUM[i - 1];
    if (date > record.last_date) break;
    ++counter;
    std::memcpy(bytes.data(), &date, 8);
    for (int32_t j = 1; j <= c; ++j) {
      const float v = R4WERT2D.at(i, j);
      std::memcpy(bytes.data() + 8 + 4 * static_cast<size_t>(j - 1), &v, 4);
    }
    if (unit_write_record(unit, BIN_RECNO(counter + stored), bytes) != UnitError::None) {
      return EXPORT_RC_RECORD_FAILED;
    }
  }
  return i;
}

}  // namespace

int32_t ZRE_WRITE_DIRECTRECS(int32_t unit, const BinDirect& record, int32_t first, int32_t last, int32_t n,
                             std::span<const double> R8DATUM, const SeriesRows& R4WERT2D) {
  int32_t counter = 0;
  return direct_records(unit, record, first, last, n, R8DATUM, R4WERT2D, counter);
}

int32_t ZRE_WRITE_DIRECT(int32_t unit, std::string_view name, int32_t code, DATE_VALUE first_date,
                         DATE_VALUE last_date, bool count, bool delete_file, int32_t first, int32_t last,
                         int32_t /*unused*/, int32_t n, std::span<const double> R8DATUM, const SeriesRows& R4WERT2D) {
  ExportState& st = export_state();
  int32_t rc = EXPORT_RC_RECORD_FAILED;
  bool go = code == TS_FORMAT_WEB;
  if (first == 1 && go) {
    go = unit_is_connected(unit);
    if (go) {
      st.direct = BinDirect{};
      st.direct_counter = 0;
      st.direct.columns = R4WERT2D.columns;
      const std::string_view file = export_trimmed(name);
      const int32_t open = BIN_OPENDIRECT(unit, count, delete_file, st.direct, first_date, last_date, file);
      if (open < 0) {
        rc = open;
        go = false;
      }
    }
  }
  if (go) {
    // The counter runs on from the call that opened the file, so that each
    // piece of a series follows the one before it.
    const int32_t w = direct_records(unit, st.direct, first, last, n, R8DATUM, R4WERT2D, st.direct_counter);
    rc = w < 0 ? w : last;
  }
  if (last >= n) FILE_CLOSE(unit);
  return rc;
}

}  // namespace qx
