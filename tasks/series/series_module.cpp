#include "tasks/series/series_module.h"
#include "postproc/task_server/series_input.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/threshold_job.h"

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

const SeriesTypeTexts TZPREP_TEXTS = {
    {"TASK-PREPARE", "TASK-PREPARE {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-PREPARE Types bereits besetzt {Create}!", ""},
    "TASK-PREPARE {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-PREPARE {objptr} konnte nicht allokiert werden {Create}!"};
const SeriesTypeTexts TZSEARCH_TEXTS = {
    {"TASK-SEARCH", "TASK-SEARCH {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-SEARCH Types bereits besetzt {Create}!", ""},
    "TASK-SEARCH {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-SEARCH {objptr} konnte nicht allokiert werden {Create}!"};
const SeriesTypeTexts TFLTEXT_TEXTS = {
    {"TASK-FILTER(Scheitel/Tal)", "TASK-FILTER(Scheitel/Tal) {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-FILTER(Scheitel-Tal) Types bereits besetzt {Create}!", ""},
    "TASK-FILTER(Scheitel/Tal) {ID} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FILTER(Scheitel-Tal) konnte nicht allokiert werden {Create}!"};
const SeriesTypeTexts TFLTTHD_TEXTS = {
    {"TASK-FILTER(Schwellwerte)", "TASK-FILTER(Schwellwerte) {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-FILTER(Schwellwerte) Types bereits besetzt {Create}!", ""},
    "TASK-FILTER(Schwellwerte) {ID} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FILTER(Schwellwerte) konnte nicht allokiert werden {Create}!"};
const SeriesTypeTexts TZHEADER_TEXTS = {{"TASK BINHEADER", "Could not allocate TASK BINHEADER {Container} {Ini}!",
                                         "no empty TASK-BINHEADER Types left {Create}!", ""},
                                        "Could not allocate TASK BINHEADER {ID} {Ini}!",
                                        "Could not allocate TASK-BINHEADER {objptr} {Create}!"};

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
  const auto at = [&](size_t pos, size_t n) {
    std::string f = pos < g.size() ? std::string(g.substr(pos, n)) : std::string();
    f.resize(n, ' ');
    return f;
  };
  DateText17 intern(at(6, 4) + at(3, 2) + at(0, 2) + " " + at(11, 2) + ":" + at(14, 2) + ":" +
                    (g.size() < 17 ? std::string("00") : at(17, 2)));
  if (!DATE_CHECK(MutableText(intern))) return false;
  DATE_TEXT_SPLIT(intern.full(), parts.year, parts.month, parts.day, parts.hour, parts.minute, &parts.second);
  return true;
}
}  // namespace

bool series_window_end(std::string_view date, DateParts& parts) { return zre_window_end(date, parts); }

SeriesModuleState& series_state() { return g_series; }
void series_reset() { g_series = SeriesModuleState{}; }

bool TZPREP_INI(int32_t n) {
  g_series.prepare = PrepareWork{};
  return g_series.TZPREP.INI(n, g_series.fault);
}
int32_t TZPREP_CREATE() { return g_series.TZPREP.CREATE(g_series.fault); }
PrepareJob* TZPREP_FIND(int32_t id) { return g_series.TZPREP.FIND(id); }
void TZPREP_FREE() {
  g_series.TZPREP.FREE();
  g_series.prepare = PrepareWork{};
}
PrepareJob* TZPREP_GETPTR(int32_t slot) { return g_series.TZPREP.GETPTR(slot); }
void TZPREP_SETSECTION(int32_t id, std::string_view text) { g_series.TZPREP.SETSECTION(id, text); }

bool TZSEARCH_INI(int32_t n) {
  g_series.search = SearchWork{};
  return g_series.TZSEARCH.INI(n, g_series.fault);
}
int32_t TZSEARCH_CREATE() { return g_series.TZSEARCH.CREATE(g_series.fault); }
SearchJob* TZSEARCH_FIND(int32_t id) { return g_series.TZSEARCH.FIND(id); }
void TZSEARCH_FREE() {
  g_series.TZSEARCH.FREE();
  g_series.search = SearchWork{};
}
SearchJob* TZSEARCH_GETPTR(int32_t slot) { return g_series.TZSEARCH.GETPTR(slot); }
void TZSEARCH_SETSECTION(int32_t id, std::string_view text) { g_series.TZSEARCH.SETSECTION(id, text); }

bool TFLTEXT_INI(int32_t n) {
  g_series.peaklow = PeakLowWork{};
  return g_series.TFLTEXT.INI(n, g_series.fault);
}
int32_t TFLTEXT_CREATE() { return g_series.TFLTEXT.CREATE(g_series.fault); }
PeakLowJob* TFLTEXT_FIND(int32_t id) { return g_series.TFLTEXT.FIND(id); }
void TFLTEXT_FREE() {
  g_series.TFLTEXT.FREE();
  g_series.peaklow = PeakLowWork{};
}
PeakLowJob* TFLTEXT_GETPTR(int32_t slot) { return g_series.TFLTEXT.GETPTR(slot); }
void TFLTEXT_SETSECTION(int32_t id, std::string_view text) { g_series.TFLTEXT.SETSECTION(id, text); }

bool TFLTTHD_INI(int32_t n) {
  g_series.threshold = ThresholdWork{};
  return g_series.TFLTTHD.INI(n, g_series.fault);
}
int32_t TFLTTHD_CREATE() { return g_series.TFLTTHD.CREATE(g_series.fault); }
ThresholdJob* TFLTTHD_FIND(int32_t id) { return g_series.TFLTTHD.FIND(id); }
void TFLTTHD_FREE() {
  g_series.TFLTTHD.FREE();
  g_series.threshold = ThresholdWork{};
}
ThresholdJob* TFLTTHD_GETPTR(int32_t slot) { return g_series.TFLTTHD.GETPTR(slot); }
void TFLTTHD_SETSECTION(int32_t id, std::string_view text) { g_series.TFLTTHD.SETSECTION(id, text); }

bool TZHEADER_INI(int32_t n) { return g_series.TZHEADER.INI(n, g_series.fault); }
int32_t TZHEADER_CREATE() { return g_series.TZHEADER.CREATE(g_series.fault); }
BinHeaderJob* TZHEADER_FIND(int32_t id) { return g_series.TZHEADER.FIND(id); }
void TZHEADER_FREE() { g_series.TZHEADER.FREE(); }
BinHeaderJob* TZHEADER_GETPTR(int32_t slot) { return g_series.TZHEADER.GETPTR(slot); }
void TZHEADER_SETSECTION(int32_t id, std::string_view text) { g_series.TZHEADER.SETSECTION(id, text); }

void TZRE_FREEWORK() {
  g_series.value_count = 0;
  g_series.M_R8ARR = {};
  g_series.M_R4ARR = {};
  g_series.M_I4ARR = {};
  g_series.M_R4ARR2 = {};
}

void series_drop_missing_values() {
  SeriesModuleState& s = g_series;
  const size_t n = std::min({static_cast<size_t>(std::max(s.value_count, 0)), s.M_R8ARR.size(), s.M_R4ARR.size()});
  // The values before the first missing one stay where they are.
  // They are passed over in runs of 64 tested together, and then one by one.
  size_t kept = 0;
  const float* v = s.M_R4ARR.data();
  for (; kept + 64 <= n; kept += 64) {
    uint32_t any = 0;
    for (size_t j = 0; j < 64; ++j) any |= is_missing_real(v[kept + j]) ? 1u : 0u;
    if (any != 0) break;
  }
  while (kept < n && !is_missing_real(v[kept])) ++kept;
  for (size_t i = kept; i < n; ++i) {
    if (is_missing_real(s.M_R4ARR[i])) continue;
    s.M_R8ARR[kept] = s.M_R8ARR[i];
    s.M_R4ARR[kept] = s.M_R4ARR[i];
    ++kept;
  }
  s.value_count = static_cast<int32_t>(kept);
}

void TZRE_TERMINATE() {
  for (int32_t* unit : {&g_series.read_unit, &g_series.write_unit, &g_series.extra_unit}) {
    if (*unit > 0) FILE_CLOSE(*unit);
  }
  TZPREP_FREE();
  TZSEARCH_FREE();
  TFLTEXT_FREE();
  TFLTTHD_FREE();
  TZHEADER_FREE();
  TZRE_FREEWORK();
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
    ok = m >= 0;
  }
  if (unit > 0) FILE_CLOSE(unit);
  return ok;
}

bool TZRE_PROCESS_WRITEBIN(std::string_view file, int32_t count, std::span<const double> dates,
                           std::span<const float> values) {
  const int32_t unit = g_series.write_unit;
  const std::string name(trim_right_blanks(file));
  FILE_DELETE(name);
  const int32_t r = BIN_WRITESERIES(unit, name, false, count, dates, values);
  if (unit > 0) FILE_CLOSE(unit);
  if (r > 0) return true;
  series_error((r == 0 ? "Keine Werte geschrieben in Datei \"" : "Fehler beim Schreiben der Werte in Datei \"") +
               name + "{TZRE_PROCESS_WRITEBIN}!");
  return false;
}

Text512 TZRE_OUTPUT_NAME(int32_t output_var) {
  Text512 name = TVARIA_GET_STRING(output_var);
  if (name.len() == 0) {
    name = Text512("%" + series_number(output_var) + "taskzreOut" + ".tmp$");
    TVARIA_LET_STRING(output_var, name.view());
  }
  return name;
}

void register_series_jobs(JobTypeTable& table) {
  table.at("BINHEADER") = TZHEADER_OPS();
  table.at("PREPARE") = TZPREP_OPS();
  table.at("SEARCH") = TZSEARCH_OPS();
  table.at("FLT_PEAKLOW") = TFLTEXT_OPS();
  table.at("FLT_THRESHOLD") = TFLTTHD_OPS();
}

}  // namespace qx
