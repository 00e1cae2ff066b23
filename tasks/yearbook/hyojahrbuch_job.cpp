#include "tasks/yearbook/hyojahrbuch_job.h"

#include <limits>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_hydro_year.h"
#include "tasks/yearbook/yearbook_module.h"
#include "tasks/yearbook/yearbook_report.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

constexpr double kHyobuchMissing = -9999.999;

// A German date text as the six fields of the range reader: all 0 for a
// blank text.
DateParts hyobuch_date_parts(std::string_view german) {
  DateParts parts;
  if (trim_right_blanks(german).empty()) return parts;
  DateText17 intern;
  DATE_GER2INTERN(german, MutableText(intern));
  DATE_TEXT_SPLIT(intern.full(), parts.year, parts.month, parts.day, parts.hour, parts.minute, &parts.second);
  return parts;
}

// Allocates the three result arrays with n entries of 0.
bool hyobuch_alloc_results(int32_t n) {
  HyoWork& w = hyo_work();
  w.M_R4HYOARRMEAN.clear();
  w.M_R4HYOARRMIN.clear();
  w.M_R4HYOARRMAX.clear();
  try {
    w.M_R4HYOARRMEAN.assign(static_cast<size_t>(n), 0.0f);
    w.M_R4HYOARRMIN.assign(static_cast<size_t>(n), 0.0f);
    w.M_R4HYOARRMAX.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool THYOBUCH_INI(int32_t n) { return hyo_ini(thyobuch_container(), n); }
int32_t THYOBUCH_CREATE() { return hyo_create(thyobuch_container()); }
THYOBUCH* THYOBUCH_FIND(int32_t number) { return hyo_find(thyobuch_container(), number); }
THYOBUCH* THYOBUCH_GET(int32_t slot) { return hyo_get(thyobuch_container(), slot); }
void THYOBUCH_DELETE() { hyo_delete(thyobuch_container()); }

bool THYOBUCH_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file) {
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "{THYOBUCH_READ}");
  THYOBUCH* found = THYOBUCH_FIND(number);
  if (found == nullptr) return true;
  THYOBUCH& job = *found;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    hyo_error("\"" + std::string(trim_right_blanks(file)) + hyo_text(" kann nicht geöffnet werden!"));
    return false;
  }
  job.section = Text512(section);
  const std::string_view s = job.section.view();
  Text512 value;
  const auto look = [&](std::string_view key, int32_t& var) {
    const HyoAttr a = hyo_attribute(unit, file, s, key, value, var);
    if (a == HyoAttr::failed) hyo_error(hyo_attr_msg(s, key, " kann nicht gelesen werden!"));
    return a;
  };

  for (const auto& [key, var] : {std::pair<std::string_view, int32_t*>{"Input", &job.input_var},
                                 std::pair<std::string_view, int32_t*>{"Output", &job.output_var}}) {
    const HyoAttr a = look(key, *var);
    if (a == HyoAttr::failed) return false;
    if (a != HyoAttr::reference) return hyo_not_a_variable(s, key);
  }

  switch (look("Key", job.key_var)) {
    case HyoAttr::failed: return false;
    case HyoAttr::empty:
      job.Key = Text512{};
      hyo_warning(hyo_attr_msg(s, "Key", " ist nicht angegeben."));
      break;
    case HyoAttr::text: job.Key = value; break;
    case HyoAttr::reference: break;
  }

  switch (look("Interpretation", job.interpretation_var)) {
    case HyoAttr::failed: return false;
    case HyoAttr::empty:
      job.interpretation = 2;
      hyo_warning(task_msg({hyo_attr_msg(s, "Interpretation", " ist nicht angegeben."),
                            " Wird gesetzt zu <2=Block Rechts>"}));
      break;
    case HyoAttr::text: {
      int32_t code = 0;
      if (!attr_read_int(value.view(), code) || code < std::numeric_limits<int16_t>::min() ||
          code > std::numeric_limits<int16_t>::max()) {
        hyo_error("Falsches Format bei \"Interpretation");
        return false;
      }
      job.interpretation = static_cast<int16_t>(code);
      break;
    }
    case HyoAttr::reference: break;
  }

  const auto date_attr = [&](std::string_view key, int32_t& var, FixedText<16>& date, std::string_view tail) {
    switch (look(key, var)) {
      case HyoAttr::failed: return false;
      case HyoAttr::empty:
        date = FixedText<16>{};
        hyo_warning(task_msg({hyo_attr_msg(s, key, " ist nicht angegeben."), tail, " der Zeitreihe"}));
        break;
      case HyoAttr::text: date = FixedText<16>(value.view()); break;
      case HyoAttr::reference: break;
    }
    return true;
  };
  if (!date_attr("StartDate", job.startdate_var, job.StartDate, " Einlesen erfolgt ab Beginn")) return false;
  return date_attr("EndDate", job.enddate_var, job.EndDate, " Einlesen erfolgt bis Ende");
}

bool THYO_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file) {
  HyoWork& w = hyo_work();
  const std::string name(trim_right_blanks(file));
  const DateParts from = hyobuch_date_parts(start);
  const DateParts to = hyobuch_date_parts(end);
  const std::string no_values = hyo_text("Keine Werte gelesen aus Binärdatei");
  const SeriesReadTexts texts{
      .error = [](std::string_view t) { hyo_error(t); },
      .named = [](std::string_view head, std::string_view f) {
        return std::string(head) + " \"" + std::string(f) + "\" {TYHO_PROCESS_READBIN}!";
      },
      .no_values = no_values,
      .overflow = "Mehr Werte gelesen als allokiert! {THYO_PROCESS_READBIN}!"};
  const SeriesReadOptions options{.from = from,
                                  .to = to,
                                  .interpretation = 1,
                                  .gap_mode = 3,
                                  .error_value = kHyobuchMissing,
                                  .replacement = static_cast<float>(kHyobuchMissing)};
  w.value_count = 0;
  const int32_t got = TASK_READ_SERIES(unit, name, options, texts, w.M_R8ARR, w.M_R4ARR);
  if (got < 0) return false;
  w.value_count = got;
  return true;
}

bool THYOBUCH_PROCESS_CALC(THYOBUCH& job) {
  HyoWork& w = hyo_work();
  const std::string alloc_failed =
      task_msg({"Fehler beim Allokieren der Tageswerte", " zum hydrologischen Jahrbuch", " {THYOBUCH_PROCESS_CALC}!"});
  if (!hyobuch_alloc_results(1)) {
    hyo_error(alloc_failed);
    return false;
  }
  job.day_count = 0;
  const int32_t n = std::min<int32_t>(w.value_count, static_cast<int32_t>(w.M_R4ARR.size()));
  const int32_t days = HYOJAHR_CALC(job.interpretation, n, w.M_R8ARR, w.M_R4ARR, job.year_start, job.year_end,
                                    job.day_count, w.M_R4HYOARRMEAN, w.M_R4HYOARRMIN, w.M_R4HYOARRMAX);
  if (days < 1) {
    hyo_error(task_msg({"Keine Anzahl an Tageswerten bei Abfrage", " zum hydrologischen Jahrbuch",
                        " {THYOBUCH_PROCESS_CALC}!"}));
    return false;
  }
  job.day_count = days;
  if (!hyobuch_alloc_results(days)) {
    hyo_error(alloc_failed);
    return false;
  }
  const int32_t years = HYOJAHR_CALC(job.interpretation, n, w.M_R8ARR, w.M_R4ARR, job.year_start, job.year_end,
                                     job.day_count, w.M_R4HYOARRMEAN, w.M_R4HYOARRMIN, w.M_R4HYOARRMAX);
  if (years < 1) {
    hyo_error(task_msg({"Fehler bei der Berechnung der Tageswerte", " zum hydrologischen Jahrbuch",
                        " {THYOBUCH_PROCESS_CALC}!"}));
    return false;
  }
  job.year_count = years;
  return true;
}

bool THYOBUCH_PROCESS(int32_t number) {
  THYOBUCH* found = THYOBUCH_FIND(number);
  if (found == nullptr) return true;
  THYOBUCH& job = *found;
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "HYOJAHRBUCH;" + std::string(job.section.view()),
            LOG_KIND_INFO());
  hyo_input_unit() = THYOBUCH_UNIT_BASE + job.slot;
  hyo_output_unit() = THYOBUCH_UNIT_BASE + 1 + job.slot;
  hyo_report_unit() = THYOBUCH_UNIT_BASE + 2 + job.slot;
  bool ok = false;
  job.Input = TVARIA_GET_STRING(job.input_var);
  if (job.Input.len() == 0) {
    hyo_error(task_msg({hyo_text("Input für Variable \"%") + hyo_int_text(job.input_var) + "\" nicht gesetzt!",
                        " {THYOBUCH_PROCESS}"}));
  } else {
    job.Output = TVARIA_GET_STRING(job.output_var);
    if (job.Output.len() == 0) {
      job.Output = Text512(hyo_work_file(job.output_var));
      TVARIA_LET_STRING(job.output_var, job.Output.view());
    }
    job.Report = Text512(std::string(PATH_DIR(job.Output.view()).view()) +
                         std::string(PATH_FILE(job.Output.view(), true).view()) + "_Report.txt");
    if (job.key_var > 0) job.Key = TVARIA_GET_STRING(job.key_var);
    if (job.interpretation_var > 0) job.interpretation = static_cast<int16_t>(TVARIA_GET_INT(job.interpretation_var));
    if (job.startdate_var > 0) job.StartDate = FixedText<16>(TVARIA_GET_STRING(job.startdate_var).view());
    if (job.enddate_var > 0) job.EndDate = FixedText<16>(TVARIA_GET_STRING(job.enddate_var).view());
    const auto date_warning = [&](std::string_view key, std::string_view tail) {
      hyo_warning(task_msg({"Attribut \"", key, "\"", " ist unzulaessig!", tail, " der Zeitreihe", "\"",
                            " {THYOBUCH_PROCESS}!"}));
    };
    if (!hyo_check_date(job.StartDate)) date_warning("StartDate", " Einlesen erfolgt ab Beginn");
    if (!hyo_check_date(job.EndDate)) date_warning("EndDate", " Einlesen erfolgt bis Ende");
    if (THYO_PROCESS_READBIN(hyo_input_unit(), job.StartDate.view(), job.EndDate.view(), job.Input.view())) {
      ok = THYOBUCH_PROCESS_CALC(job) && THYOBUCH_PROCESS_WRITE(job);
    }
  }
  FILE_CLOSE(hyo_input_unit());
  FILE_CLOSE(hyo_output_unit());
  FILE_CLOSE(hyo_report_unit());
  return ok;
}

}  // namespace qx
