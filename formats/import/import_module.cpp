/*
 * Keeps the one import state that the readers, the driver and the post-treatment share, and offers
 * small services around it. All callers reach the same global record through import_state(), so
 * values left by one import stay until import_reset() puts a fresh record in its place. The header
 * count opens, reads and closes its series by itself.
 */
#include "formats/import/import_module.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "postproc/task_server/task_server_state.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {

ImportState g_import;

}  // namespace

ImportState& import_state() { return g_import; }
void import_stop_reason(std::string_view why) {
  if (g_import.stop_reason.empty()) g_import.stop_reason = why;
}

void import_reset() { g_import = ImportState{}; }

void import_log_unread_values(int32_t count) {
  if (count <= 0) return;
  tasksrv_note_values_lost();
  LOG_WRITE(std::to_string(count) + " value fields empty or unreadable: written as the missing value -9999.999",
            LOG_KIND_WARNING());
}

bool import_headerinfo_counts(int32_t unit, std::string_view series, BININFO& info) {
  const std::string name = bin_clean_name(series);
  if (FILE_OPEN_CHECKED(unit, name, 1) < 0) return false;
  const int32_t n = BIN_COUNT(unit, name);
  // A series without records counts as unreadable, and info is written only after a full read.
  bool read = n > 0;
  bool any = false;
  float lo = MISSING_VALUE, hi = MISSING_VALUE;
  for (int32_t i = 1; read && i <= n; ++i) {
    DATE_VALUE date = 0.0;
    int32_t error = 0;
    const float v = BIN_READREC(unit, i, date, error);
    read = error == 0;
    if (!read || !std::isfinite(v) || REAL_EQUAL(v, MISSING_VALUE)) continue;
    // Records 3, missing, -1 give Min -1, Max 3 and DataPoints 3.
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  FILE_CLOSE(unit);
  if (!read) return false;
  info.DataPoints = n;
  info.Min = lo;
  info.Max = hi;
  return true;
}

}  // namespace qx
