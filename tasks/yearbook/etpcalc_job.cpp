#include "tasks/yearbook/etpcalc_job.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/work_vector.h"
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

// The container of the job type, with its texts.
const JobContainerTexts kEtpcalcJobsTexts = {
    "TASK-ETPCALC",
    "TASK-ETPCALC {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-ETPCALC Types bereits besetzt {Create}!",
    "",
    "TASK-ETPCALC {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-ETPCALC {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<TETPCALC> g_etpcalc_jobs{kEtpcalcJobsTexts};

}  // namespace

JobContainer<TETPCALC>& etpcalc_jobs() { return g_etpcalc_jobs; }

namespace {

constexpr double kEtpMissing = -9999.999;
constexpr int32_t kEtpDay = 86400;  // [s]

struct EtpSeriesKey {
  std::string_view key;
  int32_t TETPCALC::*var;
  std::string_view doc;  // on the page of the job types
};
// The four series attributes, in the order of the columns.
constexpr std::array<EtpSeriesKey, ETPC_COLUMNS> kEtpSeries = {{
    {"TemperaturZre", &TETPCALC::temperature_var,
     "The binary series of the air temperature, in degC; every CalcMode needs it. Must be a task variable (`%n`): "
     "a plain value makes the job fail; empty, with a WARNING, or a blank variable: no series, and a CalcMode "
     "that needs it fails."},
    {"FeuchteZre", &TETPCALC::humidity_var,
     "The binary series of the relative humidity, in %; needed by CalcMode 1, 2 and 3. A task variable, as "
     "TemperaturZre."},
    {"SonnenscheinZre", &TETPCALC::sunshine_var,
     "The binary series of the sunshine duration, in h per step (0 to 24); needed by CalcMode 1, read by CalcMode "
     "3 when given (without it Turc takes the sunshine as 0, with a WARNING). A task variable, as TemperaturZre."},
    {"WindZre", &TETPCALC::wind_var,
     "The binary series of the wind speed at the height WindMessHoehe, in m/s; needed by CalcMode 1. A task "
     "variable, as TemperaturZre."}}};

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

// A value a climate series can hold: a finite number, a temperature not
// below absolute zero, a relative humidity not below 0 %, a sunshine duration
// of 0 to 24 hours (every formula reads a step's values as daily values). A
// wind speed has no bound: a negative one counts as calm.
bool etpj_possible(size_t column, float v) {
  if (!std::isfinite(v)) return false;
  switch (column) {
    case ETPC_TEMPERATURE: return v >= -273.15f;
    case ETPC_HUMIDITY: return v >= 0.0f;
    case ETPC_SUNSHINE: return v >= 0.0f && v <= 24.0f;
    default: return true;
  }
}

std::string etpj_german(DATE_VALUE d) {
  char german[16];
  date_german_text16(d, german);
  return std::string(german, 16);
}

DateParts etpj_date_parts(std::string_view german) {
  DateParts parts;
  if (trim_right_blanks(german).empty()) return parts;
  DateText17 intern;
  DATE_GER2INTERN(german, MutableText(intern));
  DATE_SPLIT(DATE_TEXT2R8(intern.full()), parts.year, parts.month, parts.day, parts.hour, parts.minute,
             &parts.second);
  return parts;
}

// A series attribute: a task variable; absent or unreadable it only warns.
template <size_t K>
constexpr JobAttribute<TETPCALC> etpj_series_row() {
  return {.key = kEtpSeries[K].key,
          .target = {.text = [](TETPCALC& j) { return TextOut(j.files[K]); }, .variable = kEtpSeries[K].var},
          .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
          .not_found = {hyo_attr_head, " ist nicht gesetzt!"},
          .lookup = AttrLookup::plain,
          .unreadable_warns = true,
          .check = [](TETPCALC&, const AttrContext& at) {
            if (at.outcome != AttrOutcome::value) return true;
            hyo_error(hyo_attr_msg(at.section, at.key, " nicht als Variable gesetzt!"));
            return false;
          },
          .doc = kEtpSeries[K].doc,
          .doc_type = "FILE"};
}

// "<S>:Attribut<key><what><set to>" (the pieces joined as the task server
// joins them).
std::string etpj_set_to(std::string_view s, std::string_view k, std::string_view what, std::string_view set) {
  return task_msg({s, ":", "Attribut ", k, what, set});
}

// A real with its value when absent or unreadable.
template <float TETPCALC::*Value, int32_t TETPCALC::*Var>
constexpr JobAttribute<TETPCALC> etpj_real_row(std::string_view key, std::string_view absent_value, AttrHead not_read,
                                               AttrHead not_found, std::string_view doc = {},
                                               std::string_view doc_unit = {}) {
  return {.key = key,
          .kind = AttrKind::SNGL,
          .target = {.sngl = Value, .variable = Var},
          .not_read = not_read,
          .not_found = not_found,
          .lookup = AttrLookup::plain,
          .absent_value = absent_value,
          .unreadable_warns = true,
          .doc = doc,
          .doc_unit = doc_unit};
}

constexpr std::string_view kEtpLatitudeSet = " Wird auf 53\xB0 gesetzt (~Deutschland)!";
constexpr std::string_view kEtpHeightSet = " Wird auf 3m gesetzt!";

constexpr JobAttribute<TETPCALC> kEtpAttributes[] = {
    etpj_series_row<0>(),
    etpj_series_row<1>(),
    etpj_series_row<2>(),
    etpj_series_row<3>(),
    hyo_variable_row<TETPCALC>("Output", [](TETPCALC& j) { return TextOut(j.Output); }, &TETPCALC::output_var, true,
                               "The binary series of the evapotranspiration written. Must be a task variable "
                               "(`%n`); when its value is blank, the job writes the work file "
                               "`%<n>taskhyoOut.tmp$` and stores that name in the variable."),
    hyo_text_row<TETPCALC>("Key", [](TETPCALC& j) { return TextOut(j.Key); }, &TETPCALC::key_var, {},
                           {.doc = "A label kept with the job; the run does not use it. Empty: blank with a "
                                   "WARNING."}),
    hyo_text_row<TETPCALC>("StartDate", [](TETPCALC& j) { return TextOut(j.StartDate); }, &TETPCALC::startdate_var,
                           kHyoStartAbsent,
                           {.doc = "The first date of the climate series read, DD.MM.YYYY hh:mm (its first 16 "
                                   "characters). Empty or not a valid date: from the beginning of the series, with "
                                   "a WARNING.",
                            .type = "DATE"}),
    hyo_text_row<TETPCALC>("EndDate", [](TETPCALC& j) { return TextOut(j.EndDate); }, &TETPCALC::enddate_var,
                           kHyoEndAbsent,
                           {.doc = "The last date of the climate series read, as StartDate. Empty or not a valid "
                                   "date: to the end of the series, with a WARNING.",
                            .type = "DATE"}),
    etpj_real_row<&TETPCALC::latitude, &TETPCALC::latitude_var>(
        "Breitengrad", "53.0",
        [](std::string_view s, std::string_view k, std::string_view) {
          return etpj_set_to(s, k, " kann nicht gelesen werden!", kEtpLatitudeSet);
        },
        [](std::string_view s, std::string_view k, std::string_view) {
          return etpj_set_to(s, k, "\" ist nicht angegeben.", kEtpLatitudeSet);
        },
        "The latitude of the station (north positive), which sets the day length and the radiation of each day "
        "of the year; outside -90 to 90 the run fails. A number or a task variable; empty or unreadable: 53.0 "
        "with a WARNING.",
        "degrees"),
    etpj_real_row<&TETPCALC::wind_height, &TETPCALC::windheight_var>(
        "WindMessHoehe", "3.0",
        [](std::string_view s, std::string_view k, std::string_view) {
          return etpj_set_to(s, k, " kann nicht gelesen werden!", kEtpHeightSet);
        },
        [](std::string_view s, std::string_view k, std::string_view) {
          return etpj_set_to(s, k, "\" ist nicht angegeben.", kEtpHeightSet);
        },
        "The height above ground at which the wind speed is measured; Penman converts the speed to 2 m with "
        "4.2 / (ln z + 3.5). Not above 0: 3.0 with a WARNING when the job runs. A number or a task variable; empty "
        "or unreadable: 3.0 with a WARNING.",
        "m"),
    // Minutes, held as seconds; one day when absent or unreadable.
    {.key = "Zschr_min",
     .kind = AttrKind::INT,
     .target = {.int4 = &TETPCALC::step_seconds, .variable = &TETPCALC::step_var},
     .not_read = {hyo_attr_head, " kann nicht gelesen werden! Wird auf 1 Tag gesetzt!"},
     .not_found = {hyo_attr_head, " ist nicht angegeben. Wird auf 1 Tag gesetzt!"},
     .lookup = AttrLookup::plain,
     .absent_value = "86400",
     .unreadable_warns = true,
     .check =
         [](TETPCALC& job, const AttrContext& at) {
           if (at.outcome != AttrOutcome::value) return true;
           // A step whose seconds do not fit an integer is no step length.
           const int32_t minutes = job.step_seconds;
           if (minutes > std::numeric_limits<int32_t>::max() / 60 ||
               minutes < std::numeric_limits<int32_t>::min() / 60) {
             hyo_error("Falsches Format bei \"" + std::string(at.key));
             return false;
           }
           job.step_seconds = minutes * 60;
           return true;
         },
     .doc = "The length of a time step of the climate series: each daily depth of the formula is scaled by it "
            "(step / 1440 min), and the result's closing date stands one step after the last step. It is not "
            "compared with the dates of the series. An integer or a task variable; empty or unreadable: 1440 (one "
            "day) with a WARNING.",
     .doc_unit = "min",
     .doc_default = "1440"},
    {.key = "CalcMode",
     .kind = AttrKind::INT,
     .target = {.int4 = &TETPCALC::CalcMode, .variable = &TETPCALC::calcmode_var},
     .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
     .lookup = AttrLookup::plain,
     .absent = AttrAbsent::quiet,
     .absent_value = "0",
     .doc = "The formula of the potential evapotranspiration; each gives a depth per day from the step's values "
            "taken as daily values. Any other value, an empty key included, makes the run fail.",
     .doc_values = "1: Penman (temperature, humidity, sunshine, wind)\n2: Haude (temperature, humidity; a factor "
                   "per month times the vapour pressure deficit)\n3: Turc (temperature, humidity, the global "
                   "radiation from the sunshine)\n4: Blaney-Criddle (temperature and the day length)"},
};
static_assert(job_attributes_valid<TETPCALC>(kEtpAttributes));

constexpr JobDocEntry kEtpOutputs[] = {
    {"Output",
     "A binary series of the potential evapotranspiration in mm per step, one value more than the climate series "
     "have in the date range: the first value 0.0 at the date of the first step, then the depth of step i at the "
     "date of step i + 1, the last one step after the last step. The climate series are matched by their number "
     "of values, not by their dates (a different number makes the run fail); a step with a missing or impossible "
     "climate value (a temperature below -273.15 degC, a negative humidity, a sunshine outside 0 to 24 h) is the "
     "missing value -9999.999, with a WARNING."},
};

constexpr JobKit<TETPCALC> kEtpKit = {
    .jobs = etpcalc_jobs,
    .terminate = THYO_TERMINATE,
    .number = &TETPCALC::slot,
    .id = &TETPCALC::id,
    .preamble = kHyoReadPreamble,
    .read_mark = "{TETPCALC_READ}",
    .section = &TETPCALC::section,
    .attributes = kEtpAttributes,
    .process = [](int32_t id, const JobCall&) { return TETPCALC_PROCESS(id); },
    .doc = JobDoc<TETPCALC>{
        .summary = "Computes the potential evapotranspiration per time step from up to four climate series (air "
                   "temperature, relative humidity, sunshine duration, wind speed) by the formula of Penman, "
                   "Haude, Turc or Blaney-Criddle, and writes it as a binary series. Its files are named by task "
                   "variables.",
        .outputs = kEtpOutputs},
};
using EtpLife = JobLife<TETPCALC, kEtpKit>;

}  // namespace

JobTypeOps TETPCALC_OPS() { return EtpLife::ops(); }
bool TETPCALC_INI(int32_t n) { return EtpLife::INI(n); }
int32_t TETPCALC_CREATE() { return EtpLife::CREATE(); }
TETPCALC* TETPCALC_FIND(int32_t number) { return EtpLife::FIND(number); }
TETPCALC* TETPCALC_GET(int32_t slot) { return EtpLife::FIND(slot); }
void TETPCALC_DELETE() { etpcalc_jobs().FREE(); }

bool TETPCALC_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file) {
  return EtpLife::READ(number, section, unit, file);
}

bool TETP_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file,
                          int32_t columns, int32_t column) {
  HyoWork& w = hyo_work();
  const std::string name(trim_right_blanks(file));
  const std::string no_memory =
      "Fehler beim Allokieren der Zeitreihenwerte aus Datei <" + name + "> {TETP_PROCESS_READBIN}!";
  const SeriesReadTexts texts{
      .error = hyo_error,
      .named = [](std::string_view head, std::string_view f) {
        return std::string(head) + " \"" + std::string(f) + "\" {TETP_PROCESS_READBIN}!";
      },
      .overflow = "Mehr Werte gelesen als allokiert! {TETP_PROCESS_READBIN}!",
      .no_memory_text = no_memory};
  const SeriesReadOptions options{.from = etpj_date_parts(start),
                                  .to = etpj_date_parts(end),
                                  .interpretation = 1,
                                  .gap_mode = 0,
                                  .error_value = kEtpMissing,
                                  .replacement = static_cast<float>(kEtpMissing)};
  WorkVector<double> dates;
  WorkVector<float> values;
  const int32_t got = TASK_READ_SERIES(unit, name, options, texts, dates, values);
  if (got < 0) return false;
  // The records located, one entry more for the closing date of the result.
  const size_t n = dates.size();
  if (columns >= 1) {
    THYO_FREE_ARRAYS();
    try {
      w.M_R8ARR.assign(n + 1, 0.0);
      w.M_R4ARR.assign(n + 1, 0.0f);
      w.M_R4ARRETP2D.assign((n + 1) * static_cast<size_t>(columns), 0.0f);
      w.etp_rows = static_cast<int32_t>(n) + 1;
      w.etp_columns = columns;
      w.value_count = static_cast<int32_t>(n) + 1;
    } catch (const std::bad_alloc&) {
      THYO_FREE_ARRAYS();
      hyo_error(no_memory);
      return false;
    }
  } else {
    // A later series: its dates apart, to be compared with the first's.
    try {
      w.etp_dates.assign(static_cast<size_t>(w.etp_rows), 0.0);
    } catch (const std::bad_alloc&) {
      hyo_error(no_memory);
      return false;
    }
  }
  if (column < 1 || column > w.etp_columns) return false;
  const size_t rows = static_cast<size_t>(w.etp_rows);
  float* const into = w.M_R4ARRETP2D.data() + static_cast<size_t>(column - 1) * rows;
  double* const dates_into = columns >= 1 ? w.M_R8ARR.data() : w.etp_dates.data();
  // A later series stores no more than the room the first one made.
  const size_t stored = std::min(static_cast<size_t>(got), rows);
  std::copy_n(dates.begin(), stored, dates_into);
  std::copy_n(values.begin(), stored, into);
  w.etp_count = static_cast<int32_t>(stored);
  return true;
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
  // Values a climate series cannot hold (and results that are not finite):
  // how many steps, and the date of the first.
  std::array<int32_t, ETPC_COLUMNS> impossible{};
  std::array<DATE_VALUE, ETPC_COLUMNS> impossible_at{};
  int32_t not_finite = 0;
  DATE_VALUE not_finite_at = 0.0;
  w.M_R4ARR[0] = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    TETPCALC_PROCESS_STEP(job, i);
    bool missing = false;
    bool refused = false;
    for (size_t c = 0; c < static_cast<size_t>(ETPC_COLUMNS); ++c) {
      if (!used[c]) continue;
      const float x = w.M_R4ARRETP2D[c * rows + static_cast<size_t>(i)];
      if (etpj_missing(x)) {
        missing = true;
      } else if (!etpj_possible(c, x)) {
        if (impossible[c]++ == 0) impossible_at[c] = job.date;
        refused = true;
      }
    }
    float e = 0.0f;
    if (!missing && !refused) {
      switch (job.CalcMode) {
        case 1: e = TETPCALC_PENMAN(job); break;
        case 2: e = TETPCALC_HAUDE(job); break;
        case 3: e = TETPCALC_TURC(job); break;
        default: e = TETPCALC_BLANEYCRIDDLE(job); break;
      }
      e = scale * e;
      if (!std::isfinite(e)) {
        if (not_finite++ == 0) not_finite_at = job.date;
        refused = true;
      }
    }
    missing_steps += missing ? 1 : 0;
    w.M_R4ARR[static_cast<size_t>(i) + 1] = missing || refused ? MISSING_VALUE : e;
  }
  for (size_t c = 0; c < static_cast<size_t>(ETPC_COLUMNS); ++c) {
    if (impossible[c] == 0) continue;
    hyo_warning(task_msg({job.section.view(), ":", " Werte ausserhalb des moeglichen Bereichs in Zeitreihe \"",
                          trim_right_blanks(job.files[c].view()), "\" in " + hyo_int_text(impossible[c]) +
                          " Zeitschritten ab " + etpj_german(impossible_at[c]) + ": Verdunstung als Fehlwert gesetzt!"}));
  }
  if (not_finite > 0) {
    hyo_warning(task_msg({job.section.view(), ":", " Verdunstung nicht endlich in " + hyo_int_text(not_finite) +
                          " Zeitschritten ab " + etpj_german(not_finite_at) + " (Zeitreihe \"",
                          trim_right_blanks(job.Output.view()), "\"): als Fehlwert gesetzt!"}));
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
  bind_job_attributes<TETPCALC>(kEtpAttributes, job);
  for (size_t k = 0; k < kEtpSeries.size(); ++k)
    job.units[k] = job.files[k].len() > 0 ? TETPCALC_UNIT_BASE + 1 + static_cast<int32_t>(k) + job.slot : 0;
  // A step a variable gives is in minutes, held as seconds.
  if (job.step_var > 0) {
    const int32_t minutes = TVARIA_GET_INT(job.step_var);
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
