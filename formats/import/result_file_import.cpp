/*
 * Takes one series out of a result file in three steps: the range read finds which steps lie in
 * the period and how many, the two arrays in the shared import state are sized from that number,
 * and the series read fills them for the binary write. The two other entry points only choose the
 * key and pass on to the first.
 */
#include "formats/import/result_file_import.h"

#include <new>
#include <string>

#include "core/file_units.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/result_reader.h"

namespace qx {

namespace {

// The six date parts of a range bound, all 0 for an open bound.
std::array<int32_t, 6> wel_bound_parts(DATE_VALUE bound) {
  std::array<int32_t, 6> p{};
  if (bound > 0.0) DATE_SPLIT(bound, p[0], p[1], p[2], p[3], p[4], &p[5]);
  return p;
}

// Both units closed and both arrays released on every way out.
struct WelFinish {
  int32_t source_unit, target_unit;
  ~WelFinish() {
    FILE_CLOSE(source_unit);
    FILE_CLOSE(target_unit);
    ImportState& st = import_state();
    st.M_R8DATUMARR = {};
    st.M_R4WERTARR = {};
  }
};

}  // namespace

int32_t TIMPORT_WEL_READ(int32_t source_unit, std::string_view source_file, std::string_view key,
                         int32_t target_unit, std::string_view target_file, const TIMPORT_STATE& state) {
  // Built before the first check, so even the early -121 return closes both units; the result is
  // already fixed when the destructor empties the arrays.
  const WelFinish finish{source_unit, target_unit};
  ImportState& st = import_state();
  st.M_R8DATUMARR = {};
  st.M_R4WERTARR = {};
  const std::string source = bin_clean_name(source_file);
  const std::string target = bin_clean_name(target_file);
  const std::string k = bin_clean_name(key);
  if (!k.empty() && k.find('_') == std::string::npos) return -121;
  const std::array<int32_t, 6> a = wel_bound_parts(state.range_start);
  const std::array<int32_t, 6> b = wel_bound_parts(state.range_end);
  int32_t first = 0, last = 0;
  // `first` and `last` come back from this call and bound the series read below, so the order of
  // the two calls matters.
  const int32_t n = WEL_READSERIES_RANGE(source_unit, source, a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2],
                                         b[3], b[4], b[5], first, last);
  if (n <= 0) return n;
  try {
    st.M_R8DATUMARR.assign(static_cast<size_t>(n), 0.0);
    st.M_R4WERTARR.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return -136;
  }
  const int32_t read = WEL_READSERIES(source_unit, source, k, first, last, n, st.M_R8DATUMARR, st.M_R4WERTARR);
  if (read < 0) return read;
  // An empty period has already returned 0 above, so no values here means the key.
  if (read == 0) return -113;
  // Takes `read`, the number of values delivered, not the array size n.
  const int32_t written = BIN_WRITESERIES(target_unit, target, false, read, st.M_R8DATUMARR, st.M_R4WERTARR);
  return written < 0 ? -133 : written;
}

int32_t TIMPORT_WEL_READ(ImportCall& c) {
  return TIMPORT_WEL_READ(c.source_unit, c.source_path, c.import_object, c.target_unit, c.target_path, c.state);
}

int32_t TIMPORT_WEL_READ_OBJECT(int32_t source_unit, int32_t target_unit, std::string_view source_file,
                                std::string_view target_file, std::array<int32_t, 6>&, TIMPORT_STATE& state) {
  const ImportState& st = import_state();
  int32_t r = -107;
  if (st.object_flag) r = TIMPORT_WEL_READ(source_unit, source_file, st.import_object.view(), target_unit, target_file, state);
  // Set after a failure too.
  state.finished = 1;
  return r;
}

}  // namespace qx
