#include "tasks/statistics/statistics_series.h"

#include <new>
#include <optional>
#include <string>

#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "postproc/task_server/series_input.h"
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
  if (second_pair) {
    w.M_R8ARR2.clear();
    w.M_R8ARR2.shrink_to_fit();
    w.M_R4ARR2.clear();
    w.M_R4ARR2.shrink_to_fit();
  }
  w.value_count = 0;
  const std::string no_values = stat_text("Keine Werte gelesen aus Binärdatei");
  const SeriesReadTexts texts{.error = [](std::string_view t) { stat_error(t); },
                              .named = readbin_message,
                              .no_values = no_values,
                              .overflow = "Mehr Werte gelesen als allokiert! {TSTATIST_PROCESS_READBIN}!"};
  SeriesReadOptions options;
  if (month >= 1 && month <= 12) options.month = month;
  const int32_t got = TASK_READ_SERIES(s.input_unit, file, options, texts, w.M_R8ARR, w.M_R4ARR);
  if (got < 0) return false;
  if (second_pair) {
    try {
      w.M_R8ARR2.assign(w.M_R8ARR.size(), 0.0);
      w.M_R4ARR2.assign(w.M_R4ARR.size(), 0.0f);
    } catch (const std::bad_alloc&) {
      stat_error(readbin_message("Fehler beim Allokieren der Zeitreihenwerte aus Datei", file));
      return false;
    }
  }
  w.value_count = got;
  return true;
}

}  // namespace qx
