#include "tasks/yearbook/etpcalc_job.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/yearbook/etp_formulas.h"
#include "tasks/yearbook/yearbook_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

constexpr double kEtpMissing = -9999.999;
constexpr int32_t kEtpDay = 86400;  // [s]

struct EtpSeriesKey {
  std::string_view key;
  int32_t var;
};
// The four series attributes, in the order of the columns.
constexpr std::array<EtpSeriesKey, ETPC_COLUMNS> kEtpSeries = {{{"TemperaturZre", ETPV_TEMPERATURE},
                                                                {"FeuchteZre", ETPV_HUMIDITY},
                                                                {"SonnenscheinZre", ETPV_SUNSHINE},
                                                                {"WindZre", ETPV_WIND}}};

// The name of the formula in the messages and the series it needs, by CalcMode 1..4.
struct EtpMode {
  std::string_view name;
  std::array<bool, ETPC_COLUMNS> needs;
};
constexpr std::array<EtpMode, 4> kEtpModes = {{{"PENMAN", {true, true, true, true}},
                                               {"HAUDE", {true, true, false, false}},
                                               {"TURC", {true, true, false, false}},
                                               {"BLANEY CRIDDLE", {true, false, false, false}}}};

// A value read as missing: the missing value of the reader, or not a number.
bool etpj_missing(float v) { return std::isnan(v) || std::fabs(static_cast<double>(v) - kEtpMissing) <= 0.001; }

DateParts etpj_date_parts(std::string_view german) {
  DateParts parts;
  if (trim_right_blanks(german).empty()) return parts;
  DateText17 intern;
  DATE_GER2INTERN(german, MutableText(intern));
  DATE_SPLIT(DATE_TEXT2R8(intern.full()), parts.year, parts.month, parts.day, parts.hour, parts.minute,
             &parts.second);
  return parts;
}

}  // namespace

bool TETPCALC_INI(int32_t n) { return hyo_ini(tetpcalc_container(), n); }
int32_t TETPCALC_CREATE() { return hyo_create(tetpcalc_container()); }
TETPCALC* TETPCALC_FIND(int32_t number) { return hyo_find(tetpcalc_container(), number); }
TETPCALC* TETPCALC_GET(int32_t slot) { return hyo_get(tetpcalc_container(), slot); }
void TETPCALC_DELETE() { hyo_delete(tetpcalc_container()); }

bool TETPCALC_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file) {
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "{TETPCALC_READ}");
  TETPCALC* found = TETPCALC_FIND(number);
  if (found == nullptr) return true;
  TETPCALC& job = *found;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    hyo_error("\"" + std::string(trim_right_blanks(file)) + hyo_text(" kann nicht geöffnet werden!"));
    return false;
  }
  job.section = Text512(section);
  const std::string_view s = job.section.view();
  Text512 value;
  const auto look = [&](std::string_view key, int32_t var) {
    return hyo_attribute(unit, file, s, key, value, job.vars[static_cast<size_t>(var)]);
  };
  const auto not_read = [&](std::string_view key) { return hyo_attr_msg(s, key, " kann nicht gelesen werden!"); };
  const auto format_error = [&](std::string_view key) {
    hyo_error("Falsches Format bei \"" + std::string(key));
    return false;
  };

  for (const EtpSeriesKey& series : kEtpSeries) {
    switch (look(series.key, series.var)) {
      case HyoAttr::failed: hyo_warning(not_read(series.key)); break;
      case HyoAttr::empty: hyo_warning(hyo_attr_msg(s, series.key, " ist nicht gesetzt!")); break;
      case HyoAttr::reference: break;
      case HyoAttr::text: return hyo_not_a_variable(s, series.key);
    }
  }

  switch (look("Output", ETPV_OUTPUT)) {
    case HyoAttr::failed: hyo_error(not_read("Output")); return false;
    case HyoAttr::reference: break;
    default: return hyo_not_a_variable(s, "Output");
  }

  switch (look("Key", ETPV_KEY)) {
    case HyoAttr::failed: hyo_error(not_read("Key")); return false;
    case HyoAttr::empty:
      job.Key = Text512{};
      hyo_warning(hyo_attr_msg(s, "Key", " ist nicht angegeben."));
      break;
    case HyoAttr::text: job.Key = value; break;
    case HyoAttr::reference: break;
  }

  const auto date_attr = [&](std::string_view key, int32_t var, FixedText<16>& date, std::string_view tail) {
    switch (look(key, var)) {
      case HyoAttr::failed: hyo_error(not_read(key)); return false;
      case HyoAttr::empty:
        date = FixedText<16>{};
        hyo_warning(task_msg({hyo_attr_msg(s, key, " ist nicht angegeben."), tail, " der Zeitreihe"}));
        break;
      case HyoAttr::text: date = FixedText<16>(value.view()); break;
      case HyoAttr::reference: break;
    }
    return true;
  };
  if (!date_attr("StartDate", ETPV_STARTDATE, job.StartDate, " Einlesen erfolgt ab Beginn")) return false;
  if (!date_attr("EndDate", ETPV_ENDDATE, job.EndDate, " Einlesen erfolgt bis Ende")) return false;

  const auto real_attr = [&](std::string_view key, int32_t var, float& target, float fallback,
                             std::string_view set_to) {
    switch (look(key, var)) {
      case HyoAttr::failed:
        target = fallback;
        hyo_warning(task_msg({s, ":", "Attribut ", key, " kann nicht gelesen werden!", set_to}));
        break;
      case HyoAttr::empty:
        target = fallback;
        hyo_warning(task_msg({s, ":", "Attribut ", key, "\"", " ist nicht angegeben.", set_to}));
        break;
      case HyoAttr::text:
        if (!attr_read_real(value.view(), target)) return format_error(key);
        break;
      case HyoAttr::reference: break;
    }
    return true;
  };
  if (!real_attr("Breitengrad", ETPV_LATITUDE, job.latitude, 53.0f, hyo_text(" Wird auf 53° gesetzt (~Deutschland)!")))
    return false;
  if (!real_attr("WindMessHoehe", ETPV_WINDHEIGHT, job.wind_height, 3.0f, " Wird auf 3m gesetzt!")) return false;

  switch (look("Zschr_min", ETPV_STEP)) {
    case HyoAttr::failed:
      job.step_seconds = kEtpDay;
      hyo_warning(task_msg({not_read("Zschr_min"), " Wird auf 1 Tag gesetzt!"}));
      break;
    case HyoAttr::empty:
      job.step_seconds = kEtpDay;
      hyo_warning(task_msg({hyo_attr_msg(s, "Zschr_min", " ist nicht angegeben."), " Wird auf 1 Tag gesetzt!"}));
      break;
    case HyoAttr::text: {
      int32_t minutes = 0;
      // A step whose seconds do not fit an integer is no step length.
      if (!attr_read_int(value.view(), minutes) || minutes > std::numeric_limits<int32_t>::max() / 60 ||
          minutes < std::numeric_limits<int32_t>::min() / 60)
        return format_error("Zschr_min");
      job.step_seconds = minutes * 60;
      break;
    }
    case HyoAttr::reference: break;
  }

  switch (look("CalcMode", ETPV_CALCMODE)) {
    case HyoAttr::failed: hyo_error(not_read("CalcMode")); return false;
    case HyoAttr::empty: job.CalcMode = 0; break;
    case HyoAttr::text:
      if (!attr_read_int(value.view(), job.CalcMode)) return format_error("CalcMode");
      break;
    case HyoAttr::reference: break;
  }
  return true;
}

bool TETP_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file,
                          int32_t columns, int32_t column) {
  HyoWork& w = hyo_work();
  const std::string name(trim_right_blanks(file));
  const std::string read_failed = "Fehler beim Lesen der Werte aus Binaerdatei \"" + name + "\" {TETP_PROCESS_READBIN}!";
  bool ok = false;
  int32_t first = 0;
  int32_t last = 0;
  const int32_t n = BIN_OPEN(unit, name, etpj_date_parts(start), etpj_date_parts(end), first, last);
  if (n < 0) {
    hyo_error(read_failed);
  } else if (n == 0) {
    hyo_error(hyo_text("Keine Werte gelesen aus Binärdatei \"") + name + "\" {TETP_PROCESS_READBIN}!");
  } else if (const int32_t bad = TASK_CHECK_SERIES_DATES(unit, name, first, last, hyo_error); bad != 0) {
    if (bad < 0) hyo_error(read_failed);
  } else {
    bool ready = true;
    if (columns >= 1) {
      THYO_FREE_ARRAYS();
      try {
        const size_t rows = static_cast<size_t>(n) + 1;
        w.M_R8ARR.assign(rows, 0.0);
        w.M_R4ARR.assign(rows, 0.0f);
        w.M_R4ARRETP2D.assign(rows * static_cast<size_t>(columns), 0.0f);
        w.etp_rows = n + 1;
        w.etp_columns = columns;
        w.value_count = n + 1;
      } catch (const std::bad_alloc&) {
        THYO_FREE_ARRAYS();
        hyo_error("Fehler beim Allokieren der Zeitreihenwerte aus Datei <" + name + "> {TETP_PROCESS_READBIN}!");
        ready = false;
      }
    } else {
      // A later series: its dates apart, to be compared with the first's.
      try {
        w.etp_dates.assign(static_cast<size_t>(w.etp_rows), 0.0);
      } catch (const std::bad_alloc&) {
        hyo_error("Fehler beim Allokieren der Zeitreihenwerte aus Datei <" + name + "> {TETP_PROCESS_READBIN}!");
        ready = false;
      }
    }
    if (ready && (column < 1 || column > w.etp_columns)) ready = false;
    if (ready) {
      const size_t rows = static_cast<size_t>(w.etp_rows);
      const std::span<float> values(w.M_R4ARRETP2D.data() + static_cast<size_t>(column - 1) * rows, rows);
      const std::span<double> dates = columns >= 1 ? std::span<double>(w.M_R8ARR) : std::span<double>(w.etp_dates);
      // A later series stores no more than the room the first one made.
      const int32_t capacity = std::min(n, w.etp_rows);
      int32_t gaps = 0;
      const int32_t got = BIN_READRANGE(unit, name, first, last, 1, 0, kEtpMissing, static_cast<float>(kEtpMissing),
                                        gaps, capacity, dates, values);
      if (got < 0) {
        hyo_error(read_failed);
      } else if (got > n) {
        hyo_error("Mehr Werte gelesen als allokiert! {TETP_PROCESS_READBIN}!");
      } else {
        w.etp_count = got;
        ok = true;
      }
    }
  }
  FILE_CLOSE(unit);
  return ok;
}

bool TETPCALC_PROCESS_SERIES(TETPCALC& job) {
  HyoWork& w = hyo_work();
  const EtpMode& mode = kEtpModes[static_cast<size_t>(job.CalcMode - 1)];
  const auto read_failed = [&](int32_t k) {
    hyo_error("Fehler beim Lesen der Werte aus Datei <" + std::string(job.files[static_cast<size_t>(k)].view()) + "!");
    return false;
  };
  if (!TETP_PROCESS_READBIN(job.units[0], job.StartDate.view(), job.EndDate.view(), job.files[0].view(), ETPC_COLUMNS,
                            1))
    return read_failed(0);
  job.value_count = w.etp_count;
  for (int32_t k = 1; k < ETPC_COLUMNS; ++k) {
    const size_t u = static_cast<size_t>(k);
    // Turc takes the sunshine when it is given.
    const bool wanted = mode.needs[u] || (job.CalcMode == 3 && k == ETPC_SUNSHINE && job.files[u].len() > 0);
    if (!wanted) continue;
    if (!TETP_PROCESS_READBIN(job.units[u], job.StartDate.view(), job.EndDate.view(), job.files[u].view(), 0, k + 1))
      return read_failed(k);
    const bool same = w.etp_count == job.value_count &&
                      std::equal(w.etp_dates.begin(), w.etp_dates.begin() + job.value_count, w.M_R8ARR.begin());
    if (!same) {
      hyo_error(task_msg({"Zeitreihen zur Verdunstungsberechnung besitzen", " keine gleichen Zeitschrittweiten!"}));
      return false;
    }
  }
  return true;
}

bool TETPCALC_PROCESS_CALC(TETPCALC& job) {
  HyoWork& w = hyo_work();
  const int32_t n = std::min(job.value_count, w.etp_rows - 1);
  if (n < 1) return false;
  const EtpMode& mode = kEtpModes[static_cast<size_t>(job.CalcMode - 1)];
  std::array<bool, ETPC_COLUMNS> used = mode.needs;
  if (job.CalcMode == 3 && job.files[ETPC_SUNSHINE].len() > 0) used[ETPC_SUNSHINE] = true;
  const float scale = static_cast<float>(job.step_seconds) / 86400.0f;
  const size_t rows = static_cast<size_t>(w.etp_rows);
  int32_t missing_steps = 0;
  w.M_R4ARR[0] = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    TETPCALC_PROCESS_STEP(job, i);
    bool missing = false;
    for (size_t c = 0; c < static_cast<size_t>(ETPC_COLUMNS); ++c)
      if (used[c] && etpj_missing(w.M_R4ARRETP2D[c * rows + static_cast<size_t>(i)])) missing = true;
    float e = 0.0f;
    if (!missing) {
      switch (job.CalcMode) {
        case 1: e = TETPCALC_PENMAN(job); break;
        case 2: e = TETPCALC_HAUDE(job); break;
        case 3: e = TETPCALC_TURC(job); break;
        default: e = TETPCALC_BLANEYCRIDDLE(job); break;
      }
    }
    missing_steps += missing ? 1 : 0;
    w.M_R4ARR[static_cast<size_t>(i) + 1] = missing ? MISSING_VALUE : scale * e;
  }
  // The closing entry stands one step after the last step.
  int32_t weekday = 0;
  const DATE_VALUE last = w.M_R8ARR[static_cast<size_t>(n - 1)];
  w.M_R8ARR[static_cast<size_t>(n)] = job.step_seconds == kEtpDay ? DATE_ADD(last, 1, "d", weekday)
                                                                  : DATE_ADD(last, job.step_seconds / 60, "n", weekday);
  w.value_count = n + 1;
  if (missing_steps > 0) {
    hyo_warning(task_msg({job.section.view(), ":", " Fehlende Klimawerte in " + hyo_int_text(missing_steps) +
                                                      " Zeitschritten: Verdunstung als Fehlwert gesetzt!"}));
  }
  return true;
}

bool TETPCALC_PROCESS(int32_t number) {
  TETPCALC* found = TETPCALC_FIND(number);
  if (found == nullptr) return true;
  TETPCALC& job = *found;
  const std::string_view s = job.section.view();
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "HYO_ETPCALC;" + std::string(s), LOG_KIND_INFO());
  hyo_output_unit() = TETPCALC_UNIT_BASE + job.slot;
  const auto var = [&](int32_t v) { return job.vars[static_cast<size_t>(v)]; };
  for (size_t k = 0; k < kEtpSeries.size(); ++k) {
    const int32_t v = var(kEtpSeries[k].var);
    job.files[k] = v > 0 ? TVARIA_GET_STRING(v) : Text512{};
    job.units[k] = job.files[k].len() > 0 ? TETPCALC_UNIT_BASE + 1 + static_cast<int32_t>(k) + job.slot : 0;
  }
  job.Output = TVARIA_GET_STRING(var(ETPV_OUTPUT));
  if (job.Output.len() == 0) {
    job.Output = Text512(hyo_work_file(var(ETPV_OUTPUT)));
    TVARIA_LET_STRING(var(ETPV_OUTPUT), job.Output.view());
  }
  if (var(ETPV_KEY) > 0) job.Key = TVARIA_GET_STRING(var(ETPV_KEY));
  if (var(ETPV_CALCMODE) > 0) job.CalcMode = TVARIA_GET_INT(var(ETPV_CALCMODE));
  if (var(ETPV_LATITUDE) > 0) job.latitude = TVARIA_GET_SNGL(var(ETPV_LATITUDE));
  if (var(ETPV_WINDHEIGHT) > 0) job.wind_height = TVARIA_GET_SNGL(var(ETPV_WINDHEIGHT));
  if (var(ETPV_STARTDATE) > 0) job.StartDate = FixedText<16>(TVARIA_GET_STRING(var(ETPV_STARTDATE)).view());
  if (var(ETPV_ENDDATE) > 0) job.EndDate = FixedText<16>(TVARIA_GET_STRING(var(ETPV_ENDDATE)).view());
  if (var(ETPV_STEP) > 0) {
    const int32_t minutes = TVARIA_GET_INT(var(ETPV_STEP));
    job.step_seconds = std::abs(minutes) <= std::numeric_limits<int32_t>::max() / 60 ? minutes * 60 : kEtpDay;
  }

  bool ok = false;
  if (job.CalcMode < 1 || job.CalcMode > 4) {
    hyo_error("Unbekannter Berechnungsansatz bei <CalcMode> angegeben!");
  } else {
    const EtpMode& mode = kEtpModes[static_cast<size_t>(job.CalcMode - 1)];
    bool given = true;
    std::string names;
    for (size_t k = 0; k < kEtpSeries.size(); ++k) {
      if (!mode.needs[k]) continue;
      if (!names.empty()) names += ",";
      names += kEtpSeries[k].key;
      if (job.files[k].len() == 0) given = false;
    }
    if (!given) {
      hyo_error("Fuer eine Berechnung nach " + std::string(mode.name) + " muss" + names + " gegeben sein!");
    } else {
      const auto date_warning = [&](std::string_view key, std::string_view tail) {
        hyo_warning(task_msg({"Attribut \"", key, "\"", " ist unzulaessig!", tail, " der Zeitreihe", "\"",
                              " {TETPCALC_PROCESS}!"}));
      };
      if (!hyo_check_date(job.StartDate)) date_warning("StartDate", " Einlesen erfolgt ab Beginn");
      if (!hyo_check_date(job.EndDate)) date_warning("EndDate", " Einlesen erfolgt bis Ende");
      if (!(job.latitude >= -90.0f && job.latitude <= 90.0f)) {
        hyo_error(task_msg({s, ":", "Attribut ", "Breitengrad", " ist nicht korrekt angegeben."}));
      } else {
        if (!(job.wind_height > 0.0f)) {
          job.wind_height = 3.0f;
          hyo_warning(task_msg({s, ":", "Attribut ", "WindMessHoehe", " muss > 0 sein.", " Wird auf 3m gesetzt!"}));
        }
        if (job.CalcMode == 3 && job.files[ETPC_SUNSHINE].len() == 0) {
          hyo_warning(task_msg({s, ":", "Attribut \"SonnenscheinZre\" ist nicht gesetzt!",
                                " Sonnenscheindauer wird zu 0 gesetzt (TURC)!"}));
        }
        ok = TETPCALC_PROCESS_SERIES(job) && TETPCALC_PROCESS_CALC(job) && THYO_PROCESS_WRITEBIN(job.Output.view());
      }
    }
  }
  for (int32_t k = 1; k <= ETPC_COLUMNS; ++k) FILE_CLOSE(TETPCALC_UNIT_BASE + k + job.slot);
  THYO_FREE_ARRAYS();
  return ok;
}

}  // namespace qx
