/*
 * Holds the one series that the module's jobs share and moves it between memory and binary files.
 * TZRE_PROCESS_READBIN fills dates and values at equal indexes together with their count, and
 * series_drop_missing_values can then close the gaps. TZRE_PROCESS_WRITEBIN writes the arrays its
 * caller passes, not necessarily the shared ones. The unit numbers must be in the state before
 * either file routine runs.
 */
#include "tasks/series/series_module.h"
#include "postproc/task_server/series_input.h"

#include <algorithm>
#include <new>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx {


namespace {
SeriesModuleState g_series;

std::string zre_readbin_message(std::string_view head, std::string_view file) {
  std::string m(head);
  m += " \"";
  m += trim_right_blanks(file);
  m += "\" {TZRE_PROCESS_READBIN}!";
  return m;
}

// One end of the read window: all zero for a blank date; false for a date
// that is no valid date.
bool zre_window_end(std::string_view date, DateParts& parts) {
  parts = DateParts{};
  if (is_blank_text(date)) return true;
  // The fields moved by position (DD.MM.YYYY HH:MM[:SS] to YYYYMMDD
  // HH:MM:SS) and then checked, so that a date such as 31.02. is refused
  // rather than read as some other date.
  const std::string_view g = trim_right_blanks(date);
  // Pads a short or absent field with blanks, so each part keeps its width and substr never starts
  // past the end.
  const auto at = [&](size_t pos, size_t n) {
    std::string f = pos < g.size() ? std::string(g.substr(pos, n)) : std::string();
    f.resize(n, ' ');
    return f;
  };
  // A text under 17 characters has no seconds and gets 00: "05.03.2021 14:30" becomes "20210305
  // 14:30:00".
  DateText17 intern(at(6, 4) + at(3, 2) + at(0, 2) + " " + at(11, 2) + ":" + at(14, 2) + ":" +
                    (g.size() < 17 ? std::string("00") : at(17, 2)));
  // On refusal parts stays all zero, just as for a blank date, so only the return value tells the
  // two apart.
  if (!DATE_CHECK(MutableText(intern))) return false;
  DATE_TEXT_SPLIT(intern.full(), parts.year, parts.month, parts.day, parts.hour, parts.minute, &parts.second);
  return true;
}
}  // namespace

bool series_window_end(std::string_view date, DateParts& parts) { return zre_window_end(date, parts); }

SeriesModuleState& series_state() { return g_series; }
void series_state_reset() { g_series = SeriesModuleState{}; }

void TZRE_FREEWORK() {
  g_series.value_count = 0;
  g_series.M_R8ARR = {};
  g_series.M_R4ARR = {};
  g_series.M_I4ARR = {};
  g_series.M_R4ARR2 = {};
}

void series_drop_missing_values() {
  SeriesModuleState& s = g_series;
  // A negative count becomes zero, and the shorter array limits the loops.
  const size_t n = std::min({static_cast<size_t>(std::max(s.value_count, 0)), s.M_R8ARR.size(), s.M_R4ARR.size()});
  // The values before the first missing one stay where they are.
  // They are passed over in runs of 64 tested together, and then one by one.
  size_t kept = 0;
  const float* v = s.M_R4ARR.data();
  for (; kept + 64 <= n; kept += 64) {
    uint32_t any = 0;
    // With the first gap at index 70, block 0 to 63 passes, the next one breaks off, and the
    // single steps stop at 70.
    for (size_t j = 0; j < 64; ++j) any |= is_missing_real(v[kept + j]) ? 1u : 0u;
    if (any != 0) break;
  }
  while (kept < n && !is_missing_real(v[kept])) ++kept;
  // kept never passes i, so pairs move down in place before being overwritten: 5, missing, 7
  // becomes 5, 7 with count 2. The arrays keep their size.
  for (size_t i = kept; i < n; ++i) {
    if (is_missing_real(s.M_R4ARR[i])) continue;
    s.M_R8ARR[kept] = s.M_R8ARR[i];
    s.M_R4ARR[kept] = s.M_R4ARR[i];
    ++kept;
  }
  s.value_count = static_cast<int32_t>(kept);
}

float TZRE_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

bool TZRE_PROCESS_READBIN(std::string_view start, std::string_view end, std::string_view file,
                          int16_t interpretation, int16_t gap_mode, bool ascending) {
  SeriesModuleState& s = g_series;
  const int32_t unit = s.read_unit;
  const std::string_view name = trim_right_blanks(file);
  bool ok = false;
  DateParts from;
  DateParts to;
  // A refused date leaves the arrays and the count untouched, and only the first bad one is
  // reported.
  if (!zre_window_end(start, from)) {
    series_error("Attribut \"StartDate\" ist unzulaessig!");
  } else if (!zre_window_end(end, to)) {
    series_error("Attribut \"EndDate\" ist unzulaessig!");
  } else {
    const SeriesReadTexts texts{.error = [](std::string_view t) { series_error(t); },
                                .named = zre_readbin_message,
                                .overflow = "Mehr Werte gelesen als allokiert! {TZRE_PROCESS_READBIN}!"};
    const SeriesReadOptions options{
        .from = from, .to = to, .interpretation = interpretation, .gap_mode = gap_mode, .ascending = ascending};
    const int32_t m = TASK_READ_SERIES(unit, name, options, texts, s.M_R8ARR, s.M_R4ARR);
    s.value_count = m;
    // A negative result means failure and also stays in value_count; zero records still count as
    // success.
    ok = m >= 0;
  }
  if (unit > 0) FILE_CLOSE(unit);
  return ok;
}

bool TZRE_PROCESS_WRITEBIN(std::string_view file, int32_t count, std::span<const double> dates,
                           std::span<const float> values) {
  const int32_t unit = g_series.write_unit;
  const std::string name(trim_right_blanks(file));
  const int32_t r = BIN_WRITESERIES(unit, name, false, count, dates, values);
  if (unit > 0) FILE_CLOSE(unit);
  // Zero records is a failure here, unlike in the reader, and gets its own message.
  if (r > 0) return true;
  series_error((r == 0 ? "Keine Werte geschrieben in Datei \"" : "Fehler beim Schreiben der Werte in Datei \"") +
               name + "{TZRE_PROCESS_WRITEBIN}!");
  return false;
}


}  // namespace qx
