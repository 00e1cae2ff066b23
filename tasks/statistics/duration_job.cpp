/*
 * Computes the duration curve of a binary series, its values in ascending order with the share of
 * time at or below each, and writes it as a tab-separated matrix file. As with the threshold job,
 * a table of attribute rows and a kit supply the life cycle. TDAUER_PROCESS binds the attributes,
 * checks the period, reads the series and settles the number of points; TDAUER_PROCESS_CALC then
 * replaces the series in the shared work arrays by the curve, and TDAUER_PROCESS_WRITE writes what
 * it finds there. The order matters because the same arrays and the same count carry first the
 * series and then the curve.
 */
#include "tasks/statistics/duration_job.h"

#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_attributes.h"
#include "stats/stat_duration.h"
#include "stats/stat_keywords.h"
#include "tasks/statistics/statistics_attributes.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_series.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kDurationJobsTexts = {
    "TASK-DAUERLINIE",
    "TASK-DAUERLINIE {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-DAUERLINIE Types bereits besetzt{Create}!",
    "",
    "TASK-DAUERLINIE {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-DAUERLINIE {objptr} konnte nicht allokiert werden {Create}!"};
// Initialised after the texts above it, which it takes as its argument.
JobContainer<DurationJob> g_duration_jobs{kDurationJobsTexts};

}  // namespace

JobContainer<DurationJob>& duration_jobs() { return g_duration_jobs; }

namespace {

// Used by the kit for READ and by TDAUER_PROCESS for the binding before each run. The defaults are
// texts as they would stand in the section; "0" for Values is later turned into every point of the
// curve.
constexpr JobAttribute<DurationJob> kDurationAttributes[] = {
    stat_row<DurationJob>({.key = "Input",
                           .kind = AttrKind::VARIABLE,
                           .target = {.text = [](DurationJob& j) { return TextOut(j.Input); }, .variable = &DurationJob::input_var},
                           .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TDAUER_PROCESS}"),
                           .doc = kStatDocInput,
                           .doc_type = "FILE",
                           .doc_default = "required"}),
    stat_row<DurationJob>({.key = "Output",
                           .kind = AttrKind::VARIABLE,
                           .target = {.text = [](DurationJob& j) { return TextOut(j.Output); }, .variable = &DurationJob::output_var},
                           .output = true,
                           .temporary = kStatTemporary,
                           .doc = kStatDocOutput,
                           .doc_type = "FILE",
                           .doc_default = "required"}),
    stat_row<DurationJob>({.key = "Key",
                           .kind = AttrKind::STRING,
                           .target = {.text = [](DurationJob& j) { return TextOut(j.Key); }, .variable = &DurationJob::key_var},
                           .not_found = stat_tail(" ist nicht angegeben."),
                           .doc = kStatDocKey}),
    stat_row<DurationJob>({.key = "CalcMode",
                           .kind = AttrKind::INT2,
                           .target = {.int2 = &DurationJob::CalcMode, .variable = &DurationJob::calcmode_var},
                           .not_found = stat_tail(" ist nicht angegeben. Wird auf (0=alle Werte) gesetzt!"),
                           .absent_value = "0",
                           .doc = "How the curve is computed; only 0 is known, any other value fails the job (error -145).",
                           .doc_values = "0: every valid value of the period"}),
    stat_row<DurationJob>({.key = "TimeMode",
                           .kind = AttrKind::STRING,
                           .target = {.text = [](DurationJob& j) { return TextOut(j.TimeMode); }, .variable = &DurationJob::timemode_var},
                           .not_found = stat_tail(" ist nicht gesetzt! Wird gesetzt auf: \"HYO\""),
                           .absent_value = "HYO",
                           .doc = "Which months of the year take part, by the date of each value. A word that is none of these fails "
                                  "the job.",
                           .doc_values = kStatDocPeriods}),
    stat_row<DurationJob>({.key = "Interpretation",
                           .kind = AttrKind::INT2,
                           .target = {.int2 = &DurationJob::Interpretation, .variable = &DurationJob::interpretation_var},
                           .not_found = stat_tail(" ist nicht angegeben. Wird auf \"1=linear Interpolieren\" gesetzt!"),
                           .absent_value = "1",
                           .doc = "How the values hold between their dates, which gives each value its weight, the time it stands for: "
                                  "the share of time of a value is the weight of the values not above it over the total weight. A code "
                                  "outside 1 to 5 weighs every value 1.",
                           .doc_values = "1: half of each neighbouring interval (INTERPOL)\n"
                                         "2: the interval to the next date (BLOCKR)\n"
                                         "3: the interval from the previous date (BLOCKL)\n"
                                         "4: refused, the job fails (a cumulative sum has no value per date)\n"
                                         "5: the interval from the previous date (SUMDT)"}),
    stat_row<DurationJob>({.key = "Values",
                           .kind = AttrKind::INT,
                           .target = {.int4 = &DurationJob::Values, .variable = &DurationJob::values_var},
                           .not_found = stat_tail(" ist nicht angegeben. Gesamte Zeitreihe wird ausgegeben!"),
                           .absent_value = "0",
                           .doc = "The number of points of the curve written, thinned to evenly spaced shares of time (the first and the "
                                  "last point always). 0 or less: every point. More than the series has values: that number less 2 (at "
                                  "most every point of the curve), with a WARNING."}),
};

// Puts a file name in quotes for the log and cuts the padding: a name stored with trailing blanks,
// as in "a.bin   ", appears as "a.bin".
std::string quoted(std::string_view file) { return "\"" + std::string(trim_right_blanks(file)) + "\""; }

}  // namespace

namespace {

constexpr JobDocEntry kDurationOutputs[] = {
    {"Output",
     "A matrix result file (`Job=DURATION`, `CountRow=` the number of points, `CountCol=2`): the header "
     "`[TASK-SERVER]`, `[MatrixHeader]` and `[MATRIX]` `Start=2`, the column line `lfdNr`, `Pu[-]`, `Wert`, then "
     "one line per point, ascending, separated by tabs: its number, the share of time (0 to 1, the last 1) during "
     "which the series is not above the value, and the value in the unit of the series."},
};

// Terminate and release are the same function here, as the job keeps its working data in the
// statistics module's shared state. The job's number is the member slot, which also determines its
// file units.
constexpr JobKit<DurationJob> kDurationKit = {
    .jobs = duration_jobs,
    .terminate = TSTATIST_TERMINATE,
    .release = TSTATIST_TERMINATE,
    .number = &DurationJob::slot,
    .id = &DurationJob::id,
    .preamble = kStatReadPreamble,
    .read_mark = "{TDAUER_READ}",
    .section = &DurationJob::section,
    .attributes = kDurationAttributes,
    .process = [](int32_t id, const JobCall&) { return TDAUER_PROCESS(id); },
    .doc = JobDoc<DurationJob>{
        .summary = "Writes the duration curve of one binary series: its valid values of the months of TimeMode in "
                   "ascending order, each with the share of time during which the series is not above it, every "
                   "value weighted by the time its Interpretation gives it. A missing value is left out. A series "
                   "of fewer than three values fails the job.",
        .outputs = kDurationOutputs},
};
using DurationLife = JobLife<DurationJob, kDurationKit>;

}  // namespace

JobTypeOps TDAUER_OPS() { return DurationLife::ops(); }
bool TDAUER_INI(int32_t n) { return DurationLife::INI(n); }
int32_t TDAUER_CREATE() { return DurationLife::CREATE(); }
DurationJob* TDAUER_FIND(int32_t id) { return DurationLife::FIND(id); }
// Takes a slot but searches by id, which relies on both being the same number.
DurationJob* TDAUER_GETOBJ(int32_t slot) { return DurationLife::FIND(slot); }
// Clears the module's working data as well as the job objects, so it must not be called while a
// job is being processed.
void TDAUER_FREE() {
  TSTATIST_TERMINATE();
  duration_jobs().FREE();
}

// Stores the text as given, without cutting blanks first; an unknown id changes nothing.
void TDAUER_SETSECTION(int32_t id, std::string_view section) {
  if (DurationJob* job = TDAUER_FIND(id)) job->section = Text512(section);
}

bool TDAUER_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return DurationLife::READ(id, section, unit, file);
}

// Needs a series in the work arrays and leaves the curve in M_R8ARR (shares) and M_R4ARR (values),
// with value_count as its number of points. A return of false follows an entry in the log and
// leaves value_count unchanged.
bool TDAUER_PROCESS_CALC(DurationJob& job, int32_t values) {
  StatisticsWork& w = statistics_state().work;
  const size_t m = static_cast<size_t>(w.value_count);
  bool allocated = true;
  try {
    // The index array gets one place per value of the series. The exception is turned into a log
    // entry and a failed job, so it does not leave this function.
    w.M_I4ARR2.assign(m, 0);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) {
    stat_error("Fehler beim Allokieren der Indexwerte aus Datei " + quoted(job.Input.view()) +
               " {TDAUER_PROCESS_CALC}!");
    return false;
  }
  // Filled by the call below and not read afterwards; the length of the curve is the returned n.
  int32_t kept = 0;
  const int32_t n = TSALGO_DURATION(job.CalcMode, job.Interpretation, job.period_code, w.value_count, w.M_R8ARR,
                                    w.M_R4ARR, kept, w.M_I4ARR2, w.M_R8ARR2, w.M_R4ARR2);
  // A result below 1 is an error code and goes into the log, for instance -145 for an unknown
  // CalcMode.
  if (n < 1) {
    stat_error("Fehler beim Berechnen der Dauerlinie! Fehlernr:" + stat_i5(n));
    return false;
  }
  // Has to wait for n, as the length of the curve is not known earlier. With a curve of 200
  // points, 0 becomes 200 and nothing is thinned out.
  if (values < 1) values = n;
  // Reads the curve from the second pair of arrays and writes the chosen points to the first, over
  // the series, which is no longer needed.
  const int32_t k = TSALGO_DURATION_MAP(n, w.M_R8ARR2, w.M_R4ARR2, values, w.M_R8ARR, w.M_R4ARR);
  if (k < 1) {
    stat_error("Fehler beim Extrahieren der Dauerlinie! Fehlernr:" + stat_i5(k));
    return false;
  }
  // From here the count means points of the curve and not values of the series; the writer takes
  // its number of lines from it.
  w.value_count = k;
  return true;
}

// Writes the curve left by TDAUER_PROCESS_CALC to the unit that stat_set_units chose. The unit is
// closed on every path, also when the file could not be opened.
bool TDAUER_PROCESS_WRITE(DurationJob& job) {
  const int32_t unit = statistics_state().output_unit;
  const StatisticsWork& w = statistics_state().work;
  const std::string out(job.Output.view());
  if (FILE_OPEN_TEXT(unit, out, 3) != 1) {
    stat_error("Datei " + quoted(out) + stat_text(" konnte nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  // The header announces value_count rows and 2 columns, so the loop must write exactly that many
  // lines. The running number in front is not counted as a column.
  bool ok = MATRIX_WRITE_HEADER(unit, "DURATION", job.Key.view(), "\t", 1, 1, w.value_count, 2, "INT", "STRING",
                                "SNGL", 2);
  std::string line;
  ListWriter(line).item(" lfdNr\tPu[-]\tWert ");
  ok = ok && unit_write_line(unit, line) == UnitError::None;
  // With ok in the condition the loop ends at the first line that cannot be written.
  for (int32_t i = 0; ok && i < w.value_count; ++i) {
    line.assign(" ");
    put_I(line, i + 1, 10);
    line += '\t';
    // The share takes 10 places with 5 decimals, so 0.25 becomes "0.25000" after three blanks. The
    // value below takes 15 places with 3 decimals.
    put_F(line, w.M_R8ARR[static_cast<size_t>(i)], 10, 5);
    line += '\t';
    put_F(line, w.M_R4ARR[static_cast<size_t>(i)], 15, 3);
    ok = unit_write_line(unit, line) == UnitError::None;
  }
  // One entry covers the header, the column line and the values, since ok collects the result of
  // all three.
  if (!ok) stat_error("Fehler beim Schreiben der Werte in Datei " + quoted(out) + " {TDAUER_PROCESS_WRITE}!");
  FILE_CLOSE(unit);
  return ok;
}

// Runs one job for the current element; an id without a job returns true. The work arrays are
// released on every path, whether or not a curve was written.
bool TDAUER_PROCESS(int32_t id) {
  DurationJob* found = TDAUER_FIND(id);
  if (found == nullptr) {
    TSTATIST_FREEWORK();
    return true;
  }
  DurationJob& job = *found;
  stat_progress("DURATION;" + std::string(job.section.view()));
  stat_set_units(TDAUER_UNIT_BASE, job.slot);
  bool ok = false;
  if (!bind_job_attributes<DurationJob>(kDurationAttributes, job)) {
    TSTATIST_FREEWORK();
    return false;
  }
  // Looked up after the binding, since TimeMode can come from a variable. The range is tested on
  // the full 32-bit code; the shortened copy in the record is used just by the calculation, which
  // an unknown word does not reach.
  const int32_t period = TSALGO_PERIODCODE(job.TimeMode.view());
  job.period_code = static_cast<int16_t>(period);
  if (period < 0 || period > TSALGO_PERIOD_MAX) {
    stat_error(stat_text("Input für \"TimeMode\" unbekannt! {TDAUER_PROCESS}"));
  } else if (TSTATIST_PROCESS_READBIN(job.Input.view(), true)) {
    const int32_t m = statistics_state().work.value_count;
    // The number of points is settled for this element only; the job keeps
    // what READ or its variable gave.
    int32_t values = job.Values;
    // The minimum of three also keeps m - 2 below at 1 or more. With 3 values and Values at 10 the
    // count becomes 1; a count of 0 would mean every point in TDAUER_PROCESS_CALC.
    if (m < 3) {
      stat_error("Zeitreihe aus Datei " + quoted(job.Input.view()) + " ist zu klein.");
    } else {
      if (values > m) {
        values = m - 2;
        stat_warning(stat_text("Angabe für Variable \"Values\" ist > Anzahl Zeitreihenwerte. Wert wird auf Anzahl "
                               "Zeitreihenwerte ") +
                     stat_int_text(m) + " gesetzt! {TDAUER_PROCESS}");
      }
      // The output file is opened only after the curve has been computed, so a failed calculation
      // does not touch an existing file.
      ok = TDAUER_PROCESS_CALC(job, values) && TDAUER_PROCESS_WRITE(job);
    }
  }
  TSTATIST_FREEWORK();
  return ok;
}

}  // namespace qx
