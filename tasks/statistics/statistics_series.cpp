#include "tasks/statistics/statistics_series.h"

#include <new>
#include <optional>
#include <string>

#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "timeseries/bin_file.h"
#include "timeseries/period_reader.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

namespace {

std::string readbin_message(std::string_view head, std::string_view file) {
  std::string m(head);
  m += " \"";
  m += trim_right_blanks(file);
  m += "\" {TSTATIST_PROCESS_READBIN}!";
  return m;
}

}  // namespace

bool TSTATIST_PROCESS_READBIN(std::string_view file, bool second_pair, int32_t month) {
  StatisticsModuleState& s = statistics_state();
  StatisticsWork& w = s.work;
  const int32_t unit = s.input_unit;
  w.M_R8ARR.clear();
  w.M_R8ARR.shrink_to_fit();
  w.M_R4ARR.clear();
  w.M_R4ARR.shrink_to_fit();
  if (second_pair) {
    w.M_R8ARR2.clear();
    w.M_R8ARR2.shrink_to_fit();
    w.M_R4ARR2.clear();
    w.M_R4ARR2.shrink_to_fit();
  }
  w.value_count = 0;

  bool ok = false;
  int32_t first = 0;
  int32_t last = 0;
  const int32_t n = BIN_OPEN(unit, file, DateParts{}, DateParts{}, first, last);
  if (n < 0) {
    stat_error(readbin_message("Fehler beim Lesen der Werte aus Binaerdatei", file));
  } else if (n == 0) {
    stat_error(readbin_message(stat_text("Keine Werte gelesen aus Binärdatei"), file));
  } else {
    bool allocated = true;
    try {
      w.M_R8ARR.assign(static_cast<size_t>(n), 0.0);
      w.M_R4ARR.assign(static_cast<size_t>(n), 0.0f);
      if (second_pair) {
        w.M_R8ARR2.assign(static_cast<size_t>(n), 0.0);
        w.M_R4ARR2.assign(static_cast<size_t>(n), 0.0f);
      }
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
    if (!allocated) {
      stat_error(readbin_message("Fehler beim Allokieren der Zeitreihenwerte aus Datei", file));
    } else {
      int32_t gaps = 0;
      const std::optional<int32_t> m = month >= 1 && month <= 12 ? std::optional<int32_t>(month) : std::nullopt;
      const int32_t got = BIN_READRANGE(unit, file, first, last, 1, 0, MISSING_VALUE_WIDE, MISSING_VALUE, gaps, n,
                                        w.M_R8ARR, w.M_R4ARR, m);
      if (got > n) {
        stat_error("Mehr Werte gelesen als allokiert! {TSTATIST_PROCESS_READBIN}!");
      } else if (got < 0) {
        // A failed range read is a failed read, not a count.
        stat_error(readbin_message("Fehler beim Lesen der Werte aus Binaerdatei", file));
      } else {
        w.value_count = got;
        ok = true;
      }
    }
  }
  FILE_CLOSE(unit);
  return ok;
}

}  // namespace qx
