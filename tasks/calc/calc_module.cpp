#include "tasks/calc/calc_module.h"

#include <new>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {


namespace {

CalcModuleState g_calc;

template <class T, class A>
void release(std::vector<T, A>& v) {
  v.clear();
  v.shrink_to_fit();
}

void free_calc_arrays(CalcModuleState& s) {
  release(s.M_R8CALC);
  release(s.M_R4CALC);
  s.M_NCALC = 0;
}
void free_serie_arrays(CalcModuleState& s) {
  release(s.M_R8SERIE);
  release(s.M_R4SERIE);
  s.M_NSERIE = 0;
}
void free_reg_arrays(CalcModuleState& s) {
  for (std::vector<double>* v : {&s.M_R8REGX, &s.M_R8REGY, &s.M_R8REGDATE, &s.M_R8REGXOUT, &s.M_R8REGYOUT,
                                 &s.M_R8REGDATEOUT})
    release(*v);
  for (std::vector<float>* v : {&s.M_R4REGRES, &s.M_R4REGRESFKT, &s.M_R4REGRESVERTLG, &s.M_R4REGRESPROB})
    release(*v);
  s.M_NREG = 0;
}
void free_trans_arrays(CalcModuleState& s) {
  release(s.M_R4TRANS);
  s.M_NTRANS = 0;
}

std::string readbin_message(std::string_view head, std::string_view file) {
  std::string m(head);
  m += " \"";
  m += trim_right_blanks(file);
  m += "\" {TCALC_PROCESS_READBIN}!";
  return m;
}

// A German date text as its six fields; all 0 for a blank one. False when the
// text is no valid date.
bool date_limit(std::string_view text, DateParts& parts) {
  parts = DateParts{};
  if (trim_right_blanks(text).empty()) return true;
  DateText17 intern;
  if (!calc_date_intern(text, intern)) return false;
  DATE_TEXT_SPLIT(intern.full(), parts.year, parts.month, parts.day, parts.hour, parts.minute, &parts.second);
  return true;
}

}  // namespace

CalcModuleState& calc_state() { return g_calc; }
void calc_state_reset() { g_calc = CalcModuleState{}; }

void TCALC_RELEASE_CALC() { free_calc_arrays(g_calc); }
void TCALC_RELEASE_SERIE() { free_serie_arrays(g_calc); }
void TCALC_RELEASE_REG() { free_reg_arrays(g_calc); }
void TCALC_RELEASE_TRANS() { free_trans_arrays(g_calc); }

void TCALC_PROCESS_CLOSE() {
  CalcModuleState& s = g_calc;
  s.M_NARR = 0;
  for (int32_t unit : {s.M_IUNITIN, s.M_IUNITOUT, s.M_IUNITFUNC})
    if (unit > 0) FILE_CLOSE(unit);
  release(s.M_R8ARR);
  release(s.M_R4ARR);
  release(s.M_I4ARR);
}

std::string_view TCALC_VERSION() { return "1.0"; }

// --- Series input and output ------------------------------------------------------

bool TCALC_PROCESS_READBIN(std::string_view start, std::string_view end, std::string_view file) {
  CalcModuleState& s = g_calc;
  DateParts from;
  DateParts to;
  if (!date_limit(start, from)) {
    calc_error("Attribut \"StartDate\" ist unzulaessig!");
    return false;
  }
  if (!date_limit(end, to)) {
    calc_error("Attribut \"EndDate\" ist unzulaessig!");
    return false;
  }
  const std::string no_values = utf8_to_cp1252("Keine Werte gelesen aus Binärdatei");
  const SeriesReadTexts texts{.error = calc_error,
                              .named = readbin_message,
                              .no_values = no_values,
                              .overflow = "Mehr Werte gelesen als allokiert! {TCALC_PROCESS_READBIN}!"};
  const SeriesReadOptions options{.from = from,
                                  .to = to,
                                  .interpretation = 1,
                                  .gap_mode = 3,
                                  .error_value = static_cast<double>(TCALC_MISSING),
                                  .replacement = TCALC_MISSING};
  const int32_t c = TASK_READ_SERIES(s.M_IUNITIN, file, options, texts, s.M_R8ARR, s.M_R4ARR);
  if (c < 0) return false;
  s.M_NARR = c;
  return true;
}

bool TCALC_PROCESS_WRITEBIN(std::string_view file, int32_t n, std::span<const DATE_VALUE> dates,
                            std::span<const float> values) {
  const int32_t unit = g_calc.M_IUNITOUT;
  const int32_t w = BIN_WRITESERIES(unit, file, false, n, dates, values);
  bool ok = true;
  if (w < 0) {
    calc_error("Fehler beim Schreiben der Werte in Datei \"" + std::string(trim_right_blanks(file)) +
               "{TCALC_PROCESS_WRITEBIN}!");
    ok = false;
  } else if (w == 0) {
    calc_error("Keine Werte geschrieben in Datei \"" + std::string(trim_right_blanks(file)) +
               "{TCALC_PROCESS_WRITEBIN}!");
    ok = false;
  }
  FILE_CLOSE(unit);
  return ok;
}

bool TCALC_PROCESS_WRITE(const CalcJob& job) {
  const CalcModuleState& s = g_calc;
  const int32_t unit = s.M_IUNITOUT;
  const std::string name(job.Output.view());
  if (FILE_OPEN_TEXT(unit, name, 3) != 1) {
    calc_error("Outputdatei \"" + name + "\"" + utf8_to_cp1252(" kann nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  std::string line;
  bool ok = true;
  for (int32_t i = 0; ok && i < s.M_NCALC && static_cast<size_t>(i) < s.M_R8CALC.size(); ++i) {
    DateText17 intern;
    DATE_R82TEXT(s.M_R8CALC[static_cast<size_t>(i)], intern);
    line = date_german_text(intern.full());
    line.resize(16, ' ');
    line += ' ';
    put_F(line, s.M_R4CALC[static_cast<size_t>(i)], 10, 3);
    ok = unit_write_line(unit, line) == UnitError::None;
  }
  if (!ok) calc_error("Fehler beim Schreiben der Outputdatei \"" + name);
  FILE_CLOSE(unit);
  return ok;
}

// --- Helpers ----------------------------------------------------------------------------

bool calc_date_intern(std::string_view german, DateText17& intern) {
  // The conversion turns a text that is no date into the error date of year
  // 1, which the date check alone would take for a date.
  intern = DATE_GER2INTERN_F(german);
  return intern.view() != "00010101 00:00:00" && DATE_CHECK(intern);
}

void calc_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }

std::string calc_not_opened(std::string_view file) {
  return "\"" + std::string(trim_right_blanks(file)) + utf8_to_cp1252(" kann nicht geöffnet werden!");
}
void calc_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }
void calc_info(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m, LOG_KIND_INFO());
}
std::string calc_int_text(int64_t n) {
  std::string s;
  put_I(s, n, 0);
  return s;
}

}  // namespace qx
