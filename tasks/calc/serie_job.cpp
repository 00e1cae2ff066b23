/*
 * Reduces a binary series to its extremes, either one per year or season or the independent events
 * of the whole range, and writes them as a new binary series. TSERIE_PROCESS binds the attributes,
 * settles conflicts between them and collects errors before it reads any data. The input then lies
 * in M_R8ARR and M_R4ARR of calc_state(); TSERIE_PROCESS_CALC picks the extremes into M_R8SERIE
 * and M_R4SERIE and sets M_NSERIE, which the writer uses. TSERIE_PROCESS_CALC also depends on the
 * period code and drop fraction that TSERIE_PROCESS stores in the job record.
 */
#include "tasks/calc/serie_job.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/sorting.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "stats/series_events.h"
#include "stats/stat_keywords.h"
#include "tasks/common/statistics_rows.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSerieJobsTexts = {
    "TASK-SERIE",
    "TASK-SERIE {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SERIE Types bereits besetzt {Create}!",
    ""};
JobContainer<SerieJob> g_serie_jobs{kSerieJobsTexts};

}  // namespace

JobContainer<SerieJob>& serie_jobs() { return g_serie_jobs; }

namespace {

// Used for an unreadable and for an absent IndependentDeltaQProz alike. The 50% it names has to
// agree with the absent_value of that row.
constexpr std::string_view kDeltaTail = " kann nicht gelesen werden! Wert wird auf 50% gesetzt.";

// Serves twice: the job kit reads a section with it, and TSERIE_PROCESS binds the task variables
// with it. Each row pairs a field with the member that holds its variable number. The absent_value
// of Threshold must be the missing marker that threshold_set tests for, or a Threshold left out
// would count as given.
constexpr JobAttribute<SerieJob> kSerieRows[] = {
    stat_row<SerieJob>({.key = "Input",
                        .kind = AttrKind::VARIABLE,
                        .target = {.text = [](SerieJob& j) { return TextOut(j.Input); }, .variable = &SerieJob::input_var},
                        .doc = kStatDocInput,
                        .doc_type = "FILE",
                        .doc_default = "required"}),
    stat_row<SerieJob>({.key = "Output",
                        .kind = AttrKind::VARIABLE,
                        .target = {.text = [](SerieJob& j) { return TextOut(j.Output); }, .variable = &SerieJob::output_var},
                        .output = true,
                        .temporary = kCalcTemporary,
                        .doc = "The binary series of the extremes the job writes anew, given as a task variable `%n` (a file name "
                               "written here is refused and READ fails). A variable without a value makes the job write "
                               "`%<n>taskcalcOut.tmp$` and give the variable that name.",
                        .doc_type = "FILE",
                        .doc_default = "required"}),
    stat_row<SerieJob>({.key = "StartDate",
                        .kind = AttrKind::STRING,
                        .target = {.text = [](SerieJob& j) { return TextOut(j.StartDate); }, .variable = &SerieJob::startdate_var},
                        .not_found = stat_tail(" ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe"),
                        .doc = "The first date read, `DD.MM.YYYY HH:MM`. Absent: from the first value of the series.",
                        .doc_type = "DATE"}),
    stat_row<SerieJob>({.key = "EndDate",
                        .kind = AttrKind::STRING,
                        .target = {.text = [](SerieJob& j) { return TextOut(j.EndDate); }, .variable = &SerieJob::enddate_var},
                        .not_found = stat_tail(" ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe"),
                        .doc = "The last date read, `DD.MM.YYYY HH:MM`. Absent: to the last value of the series.",
                        .doc_type = "DATE"}),
    stat_row<SerieJob>({.key = "Values",
                        .kind = AttrKind::INT,
                        .target = {.int4 = &SerieJob::Values, .variable = &SerieJob::values_var},
                        .not_found = stat_tail(" ist nicht angegeben. Wird auf \"Anzahl Jahre (j\xE4hrliche Serie)\" gesetzt!"),
                        .absent_value = "0",
                        .doc = "Partial series without Threshold: the number of most extreme independent events written (required "
                               "then: 0 fails the job). Not used for an annual series or with a Threshold."}),
    stat_row<SerieJob>({.key = "PartielleSerie",
                        .kind = AttrKind::BOOL,
                        .target = {.boolean = &SerieJob::PartielleSerie, .variable = &SerieJob::partial_var},
                        .not_found = stat_tail(" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!"),
                        .absent_value = "0",
                        .doc = "What is built.",
                        .doc_values = "0: the annual series: one extreme per year or season of TimeMode, with its date (Values and "
                                      "Threshold are not used, with a WARNING)\n"
                                      "1: the partial-duration series: the independent events of the whole series beyond Threshold, or "
                                      "the Values most extreme ones, dated ascending (any integer above 0)"}),
    stat_row<SerieJob>({.key = "Threshold",
                        .kind = AttrKind::SNGL,
                        .target = {.sngl = &SerieJob::Threshold, .variable = &SerieJob::threshold_var},
                        .not_read = stat_tail(" kann nicht gelesen werden! Es wird das Attribut \"Values\" verwendet."),
                        .not_found = stat_tail(" ist nicht angegeben. Es wird das Attribut \"Values\" verwendet."),
                        .absent_value = "-9999.999",
                        .doc = "Partial series: every independent event strictly beyond it (above for MAX, below for MIN) is written, "
                               "and Values is not used. Absent or -9999.999: no threshold.",
                        .doc_unit = "the series' unit (times TimeStepCount)"}),
    stat_row<SerieJob>({.key = "ReturnMean",
                        .kind = AttrKind::BOOL,
                        .target = {.boolean = &SerieJob::ReturnMean, .variable = &SerieJob::returnmean_var},
                        .not_read = stat_tail(" kann nicht gelesen werden. Wird zu 0=FALSE gesetzt!"),
                        .not_found = stat_tail(" ist nicht angegeben. Wird zu 0=FALSE gesetzt!"),
                        .absent_value = "0",
                        .doc = "1 (any integer above 0): every result is divided by TimeStepCount, the mean of its window; 0: the "
                               "sum of the window."}),
    stat_row<SerieJob>({.key = "TimeStepCount",
                        .kind = AttrKind::INT,
                        .target = {.int4 = &SerieJob::TimeStepCount, .variable = &SerieJob::timestepcount_var},
                        .not_read = stat_tail(" kann nicht gelesen werden! Wird auf 1 gesetzt!"),
                        .not_found = stat_tail(" ist nicht angegeben. Wird auf 1 gesetzt!"),
                        .absent_value = "1",
                        .doc = "The number of consecutive values summed into one candidate (1: the values themselves), dated at the "
                               "first of them; must be below the number of values. Below 1: 1, with a WARNING."}),
    stat_row<SerieJob>({.key = "IndependentCount",
                        .kind = AttrKind::INT,
                        .target = {.int4 = &SerieJob::IndependentCount, .variable = &SerieJob::indcount_var},
                        .not_read = stat_tail(" kann nicht gelesen werden! Statt dessen wird IndependentHour benutzt."),
                        .not_found = stat_tail(" ist nicht angegeben. Statt dessen wird IndependentHour benutzt."),
                        .absent_value = "0",
                        .doc = "The independence of two events in time steps: an event within this many windows of the previous one "
                               "replaces it when more extreme and is dropped otherwise. IndependentCount or IndependentHour must be at "
                               "least 1 (for an annual series too), else the job fails; with both, IndependentHour counts (a WARNING)."}),
    stat_row<SerieJob>({.key = "IndependentHour",
                        .kind = AttrKind::INT,
                        .target = {.int4 = &SerieJob::IndependentHour, .variable = &SerieJob::indhour_var},
                        .not_read = stat_tail(" kann nicht gelesen werden! Statt dessen wird IndependentCount benutzt."),
                        .not_found = stat_tail(" ist nicht angegeben. Statt dessen wird IndependentCount benutzt."),
                        .absent_value = "0",
                        .doc = "The independence of two events in hours H: an event within H/2 hours of the previous one replaces it "
                               "when more extreme; one within H hours does too, unless the series between them falls to "
                               "IndependentDeltaQProz % of the previous event or below, which makes it a new event; one further away is "
                               "always a new event.",
                        .doc_unit = "h"}),
    stat_row<SerieJob>({.key = "SerieMode",
                        .kind = AttrKind::STRING,
                        .target = {.text = [](SerieJob& j) { return TextOut(j.SerieMode); }, .variable = &SerieJob::seriemode_var},
                        .not_found = stat_tail(" ist nicht angegeben. Wird auf \"MAX\" gesetzt!"),
                        .absent_value = "MAX",
                        .doc = "Maxima or minima (upper case; any other text fails the job).",
                        .doc_values = "MAX: the largest values\nMIN: the smallest values"}),
    stat_row<SerieJob>({.key = "TimeMode",
                        .kind = AttrKind::STRING,
                        .target = {.text = [](SerieJob& j) { return TextOut(j.TimeMode); }, .variable = &SerieJob::timemode_var},
                        .not_found = stat_tail(" ist nicht gesetzt! Wird gesetzt auf: \"HYO\""),
                        .absent_value = "HYO",
                        .doc = "Annual series: the year or season each extreme is taken from (one entry per year or season); partial "
                               "series: the season whose events count. A word that is none of these fails the job.",
                        .doc_values = "HYO: hydrological years from 1 November\n"
                                      "KAL: calendar years from 1 January\n"
                                      "SOM: May to October of each year\n"
                                      "WIN: November to April of each year\n"
                                      "JAN, FEB, MRZ, APR, MAI, JUN, JUL, AUG, SEP, OKT, NOV, DEZ: that month of each year\n"
                                      "ALL: no entry (the series is empty)"}),
    stat_row<SerieJob>({.key = "IndependentDeltaQProz",
                        .kind = AttrKind::SNGL,
                        .target = {.sngl = &SerieJob::IndependentDeltaQProz, .variable = &SerieJob::deltaq_var},
                        .not_read = stat_tail(kDeltaTail),
                        .not_found = stat_tail(kDeltaTail),
                        .absent_value = "50.0",
                        .doc = "With IndependentHour: how far the series must fall between two events within H hours, in percent "
                               "of the previous event, for the second to count as a new event. Outside 1 to 99 the job fails (for an "
                               "annual series too).",
                        .doc_unit = "%"}),
};

constexpr JobDocEntry kSerieOutputs[] = {
    {"Output",
     "A binary series of the extremes, dates ascending: each value is the sum of the TimeStepCount values of its "
     "window (their mean with ReturnMean=1), dated at the first of them, in the unit of the input; no header "
     "information (`.BININFO`) is written beside it."},
};

// Builds the common start of the attribute messages. The tail brings its own quotes or brackets:
// section "S1" and a tail starting with "Threshold" in quotes give S1:Attribut "Threshold" and so
// on. Trailing blanks of the section are dropped so that the colon follows the name directly.
std::string attr(std::string_view section, std::string_view tail) {
  std::string m(trim_right_blanks(section));
  m += ":Attribut ";
  m += tail;
  return m;
}

// Formats a number right-aligned in four columns for the messages, so -1 appears with two blanks
// before it.
std::string i4(int32_t n) {
  std::string s;
  put_I(s, n, 4);
  return s;
}

// The marker itself means "no threshold". Floats near -9999.999 lie about 0.001 apart, so the
// small tolerance amounts to a test for equality. A NaN compares false and therefore counts as not
// set.
bool threshold_set(float t) { return std::fabs(t - TCALC_MISSING) > 1e-6f; }

// Replaces the contents of a buffer by n zeroed elements; false means that memory ran out. n must
// not be negative: the cast would make it huge, and the std::length_error that follows is not
// caught here. The capacities chosen in TSERIE_PROCESS_CALC keep to this.
template <class T>
bool make_room(std::vector<T>& v, int32_t n) {
  v.clear();
  v.shrink_to_fit();
  try {
    v.assign(static_cast<size_t>(n), T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Describes the job type to JobLife, which supplies the life-cycle functions below from it. The
// process entry leaves the JobCall aside, since TSERIE_PROCESS works from the id alone.
constexpr JobKit<SerieJob> kSerieKit = {
    .jobs = serie_jobs,
    .terminate = TCALC_TERMINATE,
    .release = TCALC_RELEASE_SERIE,
    .number = &SerieJob::slot,
    .id = &SerieJob::id,
    .preamble = {stat_progress, calc_not_opened, calc_error},
    .read_mark = "{TSERIE_READ}",
    .section = &SerieJob::section,
    .attributes = kSerieRows,
    .process = [](int32_t id, const JobCall&) { return TSERIE_PROCESS(id); },
    .doc = JobDoc<SerieJob>{
        .summary = "Turns one binary series into an annual series (one maximum or minimum per year or season of "
                   "TimeMode) or a partial-duration series (the independent events beyond a threshold, or the "
                   "most extreme ones) of the sums of TimeStepCount consecutive values. The result is a binary "
                   "series that EXTREMSTAT with FilterMinMax=0 can fit.",
        .outputs = kSerieOutputs},
};
using SerieLife = JobLife<SerieJob, kSerieKit>;

}  // namespace

JobTypeOps TSERIE_OPS() { return SerieLife::ops(); }
bool TSERIE_INI(int32_t n) { return SerieLife::INI(n); }
int32_t TSERIE_CREATE() { return SerieLife::CREATE(); }
SerieJob* TSERIE_FIND(int32_t id) { return SerieLife::FIND(id); }
SerieJob* TSERIE_GET(int32_t slot) { return SerieLife::FIND(slot); }
// An unknown id is ignored silently; trailing blanks are cut before the name is stored.
void TSERIE_SET_SECTION(int32_t id, std::string_view text) {
  if (SerieJob* j = TSERIE_FIND(id)) j->section = trim_right_blanks(text);
}

bool TSERIE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return SerieLife::READ(id, section, unit, file);
}

// Expects the input series in the module state and the job record as TSERIE_PROCESS leaves it:
// SerieMode checked, period_code and drop_fraction set, and at most one of the two independence
// attributes active. It works in three stages: choose a capacity, let the matching TSALGO function
// collect the extremes, then scale and, for a partial series, sort them.
bool TSERIE_PROCESS_CALC(SerieJob& job) {
  CalcModuleState& s = calc_state();
  // Anything but MAX becomes 1, which means the minimum here, because TSERIE_PROCESS has already
  // refused words other than MAX and MIN.
  const int32_t mode = job.SerieMode.view() == "MAX" ? 2 : 1;
  const int32_t period = job.period_code;
  // The extremes are picked from window sums and divided only afterwards. With TimeStepCount = 24
  // the factor is 1/24. Threshold is compared before this scaling: for windows of 4 values, a mean
  // of 10 corresponds to a Threshold of 40. The test for at least 1 keeps a zero out of the
  // division.
  job.mean_factor = job.ReturnMean && job.TimeStepCount >= 1 ? 1.0f / static_cast<float>(job.TimeStepCount) : 1.0f;
  const int32_t n = s.M_NARR;
  int32_t capacity = 0;
  bool use_threshold = false;
  float threshold = 0.0f;
  // The annual capacity is the difference of the calendar years plus 2. Data from January 1990 to
  // December 1999 give 9 + 2 = 11, one more than the ten calendar years, since hydrological years
  // starting in November touch an eleventh.
  if (!job.PartielleSerie) {
    // A range whose values are all missing reads as no value: no year then.
    capacity = n >= 1 ? DATE_YEAR(s.M_R8ARR[static_cast<size_t>(n - 1)]) - DATE_YEAR(s.M_R8ARR[0]) + 2 : 1;
  } else if (threshold_set(job.Threshold)) {
    use_threshold = true;
    threshold = job.Threshold;
    // How many events lie beyond a threshold is not known in advance. An event is dated at one of
    // the input values, so n places are enough.
    capacity = n;
  } else {
    // Without a threshold the user's Values decides how many events are kept, and it is the buffer
    // size as well. A value below 1 leaves nothing to select by, so the job fails.
    capacity = job.Values;
    if (capacity < 1) {
      calc_error("Fehler beim Erstellen der partiellen Serie: Weder Attribut <Values> noch Attribut <Threshold> "
                 "angegeben {TSERIE_PROCESS_CALC}!");
      return false;
    }
  }
  // M_I4ARR takes the sort positions of the partial series and needs the same length as the dates
  // and values.
  if (!make_room(s.M_R8SERIE, capacity) || !make_room(s.M_R4SERIE, capacity) || !make_room(s.M_I4ARR, capacity)) {
    calc_error("Fehler beim Allokieren der Serienwerte {TSERIE_PROCESS_CALC}!");
    return false;
  }
  DATE_VALUE extreme_date = 0.0;
  float extreme_value = 0.0f;
  // The annual branch finishes here and needs no sorting step.
  if (!job.PartielleSerie) {
    const int32_t r = TSALGO_ANNUAL_SERIES(n, s.M_R8ARR, s.M_R4ARR, mode, period, job.TimeStepCount, capacity,
                                           s.M_R8SERIE, s.M_R4SERIE, extreme_date, extreme_value);
    // Only negative results are errors. A result of 0 is accepted and leads to an empty series,
    // whereas the partial series below treats 0 as a failure.
    if (r < 0) {
      calc_error(utf8_to_cp1252("Fehler beim Erstellen der jährlichen Serie! Fehlernummer: ") + i4(r) +
                 ". {TSERIE_PROCESS_CALC}");
      return false;
    }
    // Holds the count within the buffers, so neither the loop below nor the writer can pass their
    // end.
    s.M_NSERIE = std::min(r, capacity);
    for (int32_t i = 0; i < s.M_NSERIE; ++i) s.M_R4SERIE[static_cast<size_t>(i)] *= job.mean_factor;
    return true;
  }
  int32_t r = 0;
  // Hours are asked first. TSERIE_PROCESS sets IndependentCount to 0 when both are given, so the
  // same attribute wins in both places. Only this variant uses drop_fraction, the share of the
  // previous event to which the series must fall between two close events.
  if (job.IndependentHour >= 1) {
    r = TSALGO_PARTIAL_SERIES_H(n, s.M_R8ARR, s.M_R4ARR, mode, period, job.TimeStepCount, job.IndependentHour,
                                job.drop_fraction, use_threshold ? 1 : 0, threshold, capacity, s.M_R8SERIE,
                                s.M_R4SERIE);
  } else if (job.IndependentCount >= 1) {
    // Here independence is measured in time steps only, so no drop fraction is passed.
    r = TSALGO_PARTIAL_SERIES(n, s.M_R8ARR, s.M_R4ARR, mode, period, job.TimeStepCount, job.IndependentCount,
                              use_threshold ? 1 : 0, threshold, capacity, s.M_R8SERIE, s.M_R4SERIE);
  } else {
    // TSERIE_PROCESS refuses this case before it reads data; the branch covers a direct call with
    // neither attribute set.
    calc_error("Keine Angabe zur Unabhaenigkeit von Zeitschritt oder Zeit gegeben! {TSERIE_PROCESS_CALC}");
    return false;
  }
  if (r < 0) {
    std::string m = "Fehler beim Erstellen der partiellen Serie! Fehlernummer: " + i4(r);
    // -1 is the one code with an explanation in words; for the others the user sees just the
    // number.
    if (r == -1) m += " Zu wenig Werte in Zeitreihe.";
    m += " {TSERIE_PROCESS_CALC}";
    calc_error(m);
    return false;
  }
  if (r == 0) {
    calc_error("Keine Werte fuer die partiellen Serie! gefunden! {TSERIE_PROCESS_CALC}");
    return false;
  }
  // Sorts the dates in place and records in M_I4ARR where each came from, counted from 1. The
  // values are not moved by this call and have to follow in the loop below.
  const int32_t k = SORT_INDEX_XY(r, std::span<double>(s.M_R8SERIE.data(), static_cast<size_t>(r)), s.M_I4ARR);
  if (k < 1) {
    calc_error("Fehler beim Sortieren der Serie nach Datum! {TSERIE_PROCESS_CALC}");
    return false;
  }
  // Every value goes with its date.
  std::vector<float> before(s.M_R4SERIE.begin(), s.M_R4SERIE.begin() + k);
  // Dates 30, 10, 20 give the positions 2, 3, 1, so the values are taken from before[1], before[2]
  // and before[0]. Reading from the copy is necessary, because the loop overwrites M_R4SERIE while
  // later entries still need its old contents. The mean factor is applied in the same pass.
  for (int32_t i = 0; i < k; ++i)
    s.M_R4SERIE[static_cast<size_t>(i)] =
        before[static_cast<size_t>(s.M_I4ARR[static_cast<size_t>(i)] - 1)] * job.mean_factor;
  s.M_NSERIE = k;
  return true;
}

// Checks the attributes first and reports what is wrong with them in one run instead of stopping
// at the first error; only then does it read, compute and write. An unknown id returns true, as
// there is nothing to do. Corrections made on the way are stored in the job record itself.
bool TSERIE_PROCESS(int32_t id) {
  SerieJob* found = TSERIE_FIND(id);
  if (found == nullptr) return true;
  SerieJob& job = *found;
  bool failed = false;
  calc_info("SERIE      ;" + std::string(job.section.view()));
  CalcModuleState& s = calc_state();
  // Slot 4 reads on TSERIE_UNIT_BASE + 4 and writes on the unit after it. Both are set in the
  // module state ahead of the input and output calls at the end.
  s.M_IUNITIN = job.slot + TSERIE_UNIT_BASE;
  s.M_IUNITOUT = job.slot + TSERIE_UNIT_BASE + 1;
  const std::string_view sec = job.section.view();

  // An Input without text fails the job after the checks of the other
  // attributes, which say what else is wrong.
  bind_job_attributes<SerieJob>(kSerieRows, job);
  // The message names the variable by its number, since there is no file name to show.
  if (job.Input.len() == 0) {
    calc_error(utf8_to_cp1252("Input für Variable \"%") + calc_int_text(job.input_var) +
               "\" nicht gesetzt! {TSERIE_PROCESS}");
    failed = true;
  }

  // TimeStepCount is the window length and the divisor of the mean, so it has to be at least 1
  // from here on. Values of 0 and below are corrected with a warning and do not fail the job.
  if (job.TimeStepCount < 1) {
    job.TimeStepCount = 1;
    calc_warning(attr(sec, "\"TimeStepCount\" ist <= 0 und wird zu 1 gesetzt!"));
  }
  // A threshold takes precedence over a number of events. Values is cleared so that the record
  // shows just the criterion in use.
  if (threshold_set(job.Threshold)) {
    job.Values = 0;
    calc_warning(attr(sec, "\"Threshold\" ist gesetzt! Das Attribut \"Values\" wird nicht verwendet."));
  }
  // An annual series knows neither criterion, so both are reset whatever the user gave. The
  // warning is issued for every annual job, even if neither attribute was set. This runs after the
  // threshold test above, so an annual job with a Threshold gets both warnings.
  if (!job.PartielleSerie) {
    job.Threshold = TCALC_MISSING;
    job.Values = 0;
    calc_warning(attr(sec, "\"PartielleSerie\" ist nicht gesetzt! Die Attribute \"Values\" und \"Threshold\" "
                           "werden nicht verwendet."));
  }
  const std::string_view mode = job.SerieMode.view();
  // The comparison is exact, so "max" in lower case is refused. It also lets TSERIE_PROCESS_CALC
  // take whatever is not MAX for MIN.
  if (mode != "MAX" && mode != "MIN") {
    calc_error(attr(sec, "\"SerieMode\" ist unzulaessig/nicht gesetzt!"));
    failed = true;
  }
  // Turns the word of TimeMode into the code that TSERIE_PROCESS_CALC passes to the selection. A
  // code outside 0 to TSALGO_PERIOD_MAX fails the job.
  job.period_code = TSALGO_PERIODCODE(job.TimeMode.view());
  if (job.period_code < 0 || job.period_code > TSALGO_PERIOD_MAX) {
    calc_error(utf8_to_cp1252("Input für \"TimeMode\" unzulässig! {TCALC_PROCESS}"));
    failed = true;
  }
  // Exactly one measure of independence is active after this chain: neither is an error, and if
  // both are given the hours win and the count is cleared. The test applies to annual series too,
  // although their selection uses neither.
  if (job.IndependentCount < 1 && job.IndependentHour < 1) {
    calc_error(attr(sec, "<IndependentCount> und Attribut <IndependentHour> sind nicht gesetzt!"));
    failed = true;
  } else if (job.IndependentCount >= 1 && job.IndependentHour >= 1) {
    job.IndependentCount = 0;
    calc_warning(attr(sec, "<IndependentCount> und Attribut <IndependentHour> sind gesetzt! Es wird "
                           "<IndependentHour< benutzt!"));
  }
  // Percent becomes a fraction: 50 gives 0.5. The limits themselves are allowed, so 1 and 99 pass
  // while 0.5 and 100 do not.
  job.drop_fraction = job.IndependentDeltaQProz / 100.0f;
  if (job.drop_fraction < 0.01f || job.drop_fraction > 0.99f) {
    // The record gets a usable fraction, but the job still fails because of the flag set below.
    job.drop_fraction = 0.5f;
    calc_error(attr(sec, utf8_to_cp1252("\"IndependentDeltaQProz\" ist unzulässig gesetzt! Der Wert muss zwischen "
                                        "1% und 99% liegen.")));
    failed = true;
  }
  // The checks above all have had their say by now. Nothing has been read or written yet, so a
  // wrong attribute leaves an existing output file untouched.
  if (failed) return false;
  if (!TCALC_PROCESS_READBIN(job.StartDate.full(), job.EndDate.full(), job.Input.view())) return false;
  if (!TSERIE_PROCESS_CALC(job)) return false;
  // Passes M_NSERIE and not the buffer length, because the buffers are sized by capacity and may
  // hold unused zeros at the end.
  return TCALC_PROCESS_WRITEBIN(job.Output.view(), s.M_NSERIE, s.M_R8SERIE, s.M_R4SERIE);
}

}  // namespace qx
