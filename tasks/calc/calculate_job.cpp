/*
 * Reads the settings of a series-calculation job, checks them and turns one binary input series
 * into one output series. The settings tables, together with calc_read_rest and read_weights, fill
 * a CalcJob while the job is read. TCALC_PROCESS later binds task variables, validates the codes,
 * loads the input, calls TCALC_PROCESS_CALC and writes the result. The input arrays, result arrays
 * and result count travel between these steps in the shared state from calc_state(), not in the
 * job, so the steps must run in that order and one job's result replaces the last. Failures are
 * reported through calc_error and returned as false.
 */
#include "tasks/calc/calculate_job.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/catalogue_lookups.h"
#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "stats/series_periods.h"
#include "stats/stat_keywords.h"
#include "tasks/common/statistics_rows.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kCalculateJobsTexts = {
    "TASK-INTEGRATION",
    "TASK-INTEGRATION {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-INTEGRATION Types bereits besetzt {Create}!",
    ""};
// Private to this translation unit; other code reaches it through calculate_jobs(), which is also
// the accessor handed to the job kit.
JobContainer<CalcJob> g_calculate_jobs{kCalculateJobsTexts};

}  // namespace

JobContainer<CalcJob>& calculate_jobs() { return g_calculate_jobs; }

namespace {

// Tails for messages about a missing date: stat_tail takes them in the StartDate and EndDate rows,
// where a missing key means the series is read from its beginning or to its end.
constexpr std::string_view kStartTail = " ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe";
constexpr std::string_view kEndTail = " ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe";

// Input .. TimeStepCount, before CalcMode.
constexpr JobAttribute<CalcJob> kHeadRows[] = {
    stat_row<CalcJob>({.key = "Input",
                       .kind = AttrKind::VARIABLE,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.Input); }, .variable = &CalcJob::input_var},
                       .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TCALC_PROCESS}"),
                       .doc = kStatDocInput,
                       .doc_type = "FILE",
                       .doc_default = "required"}),
    stat_row<CalcJob>({.key = "Output",
                       .kind = AttrKind::VARIABLE,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.Output); }, .variable = &CalcJob::output_var},
                       .output = true,
                       .temporary = kCalcTemporary,
                       .doc = "The binary series the job writes anew, given as a task variable `%n` (a file name written here is "
                              "refused and READ fails). A variable without a value makes the job write `%<n>taskcalcOut.tmp$` and give "
                              "the variable that name.",
                       .doc_type = "FILE",
                       .doc_default = "required"}),
    stat_row<CalcJob>({.key = "Unit",
                       .kind = AttrKind::STRING,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.Unit); }, .variable = &CalcJob::unit_var},
                       .not_found = stat_tail(" ist nicht angegeben. Faktor-Einheit wird zu 1 gesetzt!"),
                       .doc = "The unit of the input values, a key of the unit table of the domain catalogue: whether it is a rate per "
                              "time and its time factor decide what INTEGRATION, SUM, Mean, MIN, MAX and LAG make of the values "
                              "([statistics-jobs](statistics-jobs.md) gives the rules). Absent or not in the table: factor 1, and Mean, "
                              "INTEGRATION, DIFF and SUM are refused (the unit cannot be integrated)."}),
    stat_row<CalcJob>({.key = "StartDate",
                       .kind = AttrKind::STRING,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.StartDate); }, .variable = &CalcJob::startdate_var},
                       .not_found = stat_tail(kStartTail),
                       .doc = "The first date read, `DD.MM.YYYY HH:MM`. Absent: from the first value of the series.",
                       .doc_type = "DATE"}),
    stat_row<CalcJob>({.key = "EndDate",
                       .kind = AttrKind::STRING,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.EndDate); }, .variable = &CalcJob::enddate_var},
                       .not_found = stat_tail(kEndTail),
                       .doc = "The last date read, `DD.MM.YYYY HH:MM`. Absent: to the last value of the series.",
                       .doc_type = "DATE"}),
    stat_row<CalcJob>({.key = "TimeStepDate",
                       .kind = AttrKind::STRING,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.TimeStepDate); },
                                  .variable = &CalcJob::timestepdate_var},
                       .not_found = stat_tail(" ist nicht angegeben. Bezugsdatum wird gesetzt auf:01.11.1990 00:00"),
                       .absent_value = "01.11.1990 00:00",
                       .doc = "The reference date of the target time grid, `DD.MM.YYYY HH:MM`: the grid's steps begin at this date "
                              "and at every whole number of steps from it. Checked for every CalcMode; an invalid date fails the job.",
                       .doc_type = "DATE"}),
    stat_row<CalcJob>({.key = "TimeStep",
                       .kind = AttrKind::STRING,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.TimeStep); }, .variable = &CalcJob::timestep_var},
                       .not_found = stat_tail(" ist nicht gesetzt! Original Reihe wird eingelesen."),
                       .doc = "The time unit of the target step (its first letter counts). Absent or another letter: no time grid, "
                              "which Mean, MIN and MAX refuse (error -145).",
                       .doc_values = kAttrDocTimeUnits}),
    stat_row<CalcJob>({.key = "TimeStepCount",
                       .kind = AttrKind::INT,
                       .target = {.int4 = &CalcJob::TimeStepCount, .variable = &CalcJob::timestepcount_var},
                       .not_found = stat_tail(" ist nicht angegeben. Wird auf 1 gesetzt!"),
                       .absent_value = "1",
                       .doc = "The number of TimeStep units in one target step (2 with `h`: two-hourly). With LAG: the number of time "
                              "units by which every value is moved forward."}),
};

// TimeMode .. InterpretationTarget, after CalcMode.
constexpr JobAttribute<CalcJob> kTailRows[] = {
    stat_row<CalcJob>({.key = "TimeMode",
                       .kind = AttrKind::STRING,
                       .target = {.text = [](CalcJob& j) { return TextOut(j.TimeMode); }, .variable = &CalcJob::timemode_var},
                       .not_found = stat_tail(" ist nicht gesetzt! Wird gesetzt auf: \"HYO\""),
                       .absent_value = "HYO",
                       .doc = "Which months take part (MIN, MAX) and where a running SUM starts again: KAL on 1 January, HYO on 1 "
                              "November, JAN to DEZ on the first of every month. A word that is none of these fails the job.",
                       .doc_values = kStatDocPeriods}),
    stat_row<CalcJob>({.key = "Interpretation",
                       .kind = AttrKind::INT2,
                       .target = {.int2 = &CalcJob::Interpretation, .variable = &CalcJob::interp_var},
                       .not_found = stat_tail(" ist nicht angegeben. Wird gesetzt zu \"Interpolieren\""),
                       .absent_value = "1",
                       .doc = "How the values of the input series hold between their dates. Outside 1 to 5 the job fails.",
                       .doc_values = kStatDocInterpretation}),
    stat_row<CalcJob>({.key = "InterpretationTarget",
                       .kind = AttrKind::INT2,
                       .target = {.int2 = &CalcJob::InterpretationTarget, .variable = &CalcJob::interptarget_var},
                       .not_found = stat_tail(" ist nicht angegeben. Wird gesetzt zu \"Summe/dt\""),
                       .absent_value = "5",
                       .doc = "How the values of the result hold between their dates, which decides how Mean and MOVINGAVG "
                              "date them (5: at the end of each step). Outside 1 to 5 the job fails.",
                       .doc_values = kStatDocInterpretation}),
};

// The keys read after the tables (calc_read_rest), for the page of the job types.
constexpr JobAttribute<CalcJob> kCalcDocRows[] = {
    {.key = "CalcMode",
     .target = {.variable = &CalcJob::calcmode_var},
     .mandatory = true,
     .read = false,
     .doc = "The operation (the keyword as written, letter case counts; another word fails the job). A task "
            "variable may stand here, but then MOVINGAVG has no weights and fails.",
     .doc_values = "Mean: one time-weighted mean per step of the grid\n"
                   "MIN: per step the smallest value of the months of TimeMode, at its own date\n"
                   "MAX: per step the largest value of the months of TimeMode, at its own date\n"
                   "INTEGRATION: one integral per step, dated at the step's end (the amount of a rate)\n"
                   "SUM: the running sum at every input date, restarted at the boundaries of TimeMode\n"
                   "LAG: every value times the unit's factor, moved forward by TimeStepCount time units\n"
                   "MOVINGAVG: the weighted moving average over as many values as there are weights (an odd "
                   "number), for an equidistant series\n"
                   "SKAL, DIFF: accepted, but they make no series (error -145)",
     .doc_type = "STRING"},
    {.key = "WeightFactorAll",
     .variable = false,
     .read = false,
     .doc = "MOVINGAVG only: one weight for every place of the window. Above 0: every weight is this value and no "
            "weight rows are read; absent or 0: the weights are read from the rows.",
     .doc_type = "SNGL",
     .doc_default = "0"},
    {.key = "Weight",
     .variable = false,
     .read = false,
     .doc = "MOVINGAVG only (required then): the number of weights, an odd number up to 1000, whose rows follow "
            "the StartWeight line; or `{name}`, and the weights are the rows after the `Count=` line of the section "
            "[name] (see Weight rows below). Not a task variable.",
     .doc_type = "INT or {section}"},
    {.key = "StartWeight",
     .variable = false,
     .read = false,
     .doc = "MOVINGAVG with a plain Weight count: the line after which the weights stand, one a line; its value is "
            "not used.",
     .doc_type = "STRING",
     .doc_default = "-"},
};

constexpr JobDocEntry kCalcSections[] = {
    {"Weight rows",
     "With `Weight={name}`: the section [name] holds `Count=<k>` (at most 1000), and the k lines after it hold one "
     "weight each (the first word of the line; lines whose word begins with `*` or `#` are passed over). With "
     "`Weight=<k>`: the k lines after `StartWeight=`, one number a line. The moving average is the sum of the "
     "weighted values of the window divided by the sum of the weights."},
};
constexpr JobDocEntry kCalcOutputs[] = {
    {"Output",
     "A binary series of the result of CalcMode, one value per date, in the unit of the input (the amount for "
     "INTEGRATION and SUM of a rate); no header information (`.BININFO`) is written beside it."},
};

// Short local name for the shared message builder, so that every message about a single key has
// the same form of section, key and tail.
std::string attr(std::string_view section, std::string_view key, std::string_view tail) {
  return stat_attr_msg(section, key, tail);
}

// Builds the message for a weight count above TCALC_MAX_WEIGHTS. The limit is appended from the
// constant, so the text follows when the constant changes.
std::string too_many(std::string_view section) {
  std::string m = attr(section, "Weight", " Anzahl zu hoch! Erlaubt sind maximal:");
  put_I(m, TCALC_MAX_WEIGHTS, 5);
  return m;
}

// The first blank- or comma-delimited word of the line.
std::string_view first_item(std::string_view line) {
  // Only blanks are skipped at the front, while a blank, comma or tab ends the word: "  0.25, 3"
  // gives "0.25". A line of blanks gives an empty view, and so does one that starts with a comma.
  // The result points into the caller's line and is valid only as long as that text is.
  const size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  line.remove_prefix(b);
  const size_t e = line.find_first_of(" ,\t");
  return e == std::string_view::npos ? line : line.substr(0, e);
}

// The weights of a moving-average job: a common weight, a weight section in
// braces, or a count and the lines after StartWeight.
bool read_weights(CalcJob& job, int32_t unit, std::string_view section, std::string_view file) {
  // The order of the reads matters. The common weight comes first because size_weights fills the
  // array with it, and the weight rows come last because they are taken from wherever the
  // preceding key lookup left the unit. Another lookup on the unit placed between the two would
  // move the starting point of the rows.
  Text512 value;
  int32_t status = 0;
  float common = 0.0f;
  INI_GET_STRING(unit, file, section, "WeightFactorAll", "", value, status);
  // A negative status is a failed read and ends the job's READ; a missing key is different and
  // shows up as an empty value, because the default passed is empty.
  if (status < 0) {
    calc_error(attr(section, "WeightFactorAll", " kann nicht gelesen werden!"));
    return false;
  }
  // Without a common weight the value stays 0, which the later tests for "greater than 0" take as
  // the sign to read the weights from rows. This is a warning, not an error.
  if (value.len() == 0) {
    common = 0.0f;
    calc_warning(std::string(trim_right_blanks(section)) +
                 ":Attribut; WeightFactorAll ist nicht angegeben. Gewichtungen werden eingelesen bei MOVINGAVG");
  } else if (TASK_PARAM_NUMBER(value.view()) >= 1) {
    // Task variables get their values only when the job is processed, but the weights are settled
    // here during READ, so a variable reference is refused. The same holds for Weight below.
    calc_error(std::string(trim_right_blanks(section)) +
               ":Attribut: WeightFactorAll darf nicht als Variable gesetzt sein!");
    return false;
  } else if (!attr_read_real(value.view(), common)) {
    calc_error("Falsches Format bei \"WeightFactorAll");
    return false;
  }

  INI_GET_STRING(unit, file, section, "Weight", "", value, status);
  if (status < 0) {
    calc_error(attr(section, "Weight", " kann nicht gelesen werden!"));
    return false;
  }
  if (value.len() == 0) {
    calc_error(attr(section, "Weight", " ist nicht gesetzt!"));
    return false;
  }
  if (TASK_PARAM_NUMBER(value.view()) >= 1) {
    calc_error(attr(section, "Weight", " darf nicht als Variable gesetzt sein!"));
    return false;
  }
  const std::string_view v = value.view();
  // Sets the count and fills every place at once, with the common weight if it is above 0,
  // otherwise with 1 until a row overwrites it. The lower bound of 0 keeps a negative count from
  // becoming a huge size in the cast; weight_count itself keeps the number as given.
  const auto size_weights = [&](int32_t n) {
    job.weight_count = n;
    job.R4WEIGHT.assign(static_cast<size_t>(std::max(n, 0)), common > 0.0f ? common : 1.0f);
  };
  // The value is known not to be empty here, so its first character may be read. The name is what
  // lies between the first and last character: "{gew}" gives "gew", and a lone "{" gives an empty
  // name instead of an out-of-range length.
  if (v[0] == '{') {
    const std::string name(v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view());
    // This lookup does two things: it returns the number of rows and leaves the unit at the Count
    // line, from which the rows are then read.
    const int32_t n = INI_GET_INT(unit, file, name, "Count", 0, status);
    if (n > TCALC_MAX_WEIGHTS) {
      calc_error(too_many(section));
      return false;
    }
    size_weights(n);
    // With a common weight every place already holds its final value, so the rows are not touched
    // and may be absent.
    if (common > 0.0f) return true;
    std::string item;
    // The loop runs over the array by reference, so each row goes straight into its place and
    // exactly as many rows are taken as Count says. A row that is missing or is not a number fails
    // the whole read; surplus rows are ignored.
    for (float& w : job.R4WEIGHT) {
      if (!stat_next_row_item(unit, item) || !attr_read_real(item, w)) {
        calc_error(std::string(trim_right_blanks(name)) + ": Fehler beim Lesen der Weight-Zeilen!");
        return false;
      }
    }
    return true;
  }
  int32_t n = 0;
  // Without a brace the value must be a plain whole number. The limit is tested before the array
  // is sized, so an excessive count allocates nothing.
  if (!attr_read_int(v, n)) {
    calc_error("Falsches Format bei \"Weight");
    return false;
  }
  if (n > TCALC_MAX_WEIGHTS) {
    calc_error(too_many(section));
    return false;
  }
  size_weights(n);
  // The text read into start is never used; the lookup is made to move the unit to the StartWeight
  // line. It also runs when a common weight is set, so a read failure here ends the job in that
  // case too.
  Text512 start;
  INI_GET_STRING(unit, file, section, "StartWeight", "", start, status);
  if (status < 0) {
    calc_error(attr(section, "StartWeight", " kann nicht gelesen werden!"));
    return false;
  }
  if (common > 0.0f) return true;
  // Each weight is the first value of the next line that holds one; the rest
  // of that line is not read.
  std::string line;
  // Blank lines are passed over, and the first line with content decides: if its first word is a
  // number it becomes the weight, otherwise the read fails. When the file ends before a weight is
  // found, ok is still false and the read fails as well.
  for (float& w : job.R4WEIGHT) {
    bool ok = false;
    while (unit_read_line(unit, line)) {
      const std::string_view t = trim_right_blanks(line);
      if (t.find_first_not_of(' ') == std::string_view::npos) continue;
      ok = attr_read_real(first_item(t), w);
      break;
    }
    if (!ok) {
      calc_error("Fehler beim Lesen der Weight-Zeilen");
      return false;
    }
  }
  return true;
}

// Joins operator, pass and return code into one message, so that the log shows whether the
// counting pass or the calculating pass failed and with which code.
std::string fail_message(std::string_view mode, std::string_view pass, int32_t code) {
  std::string m(trim_right_blanks(mode));
  m += pass;
  m += " Errorcode: ";
  put_I(m, code, 5);
  m += "\" {TCALC_PROCESS_CALC}!";
  return m;
}

// Makes room for the n values of a result; false when it cannot. The room
// of the last result is used again when it suffices (the job runs once per
// input element, its results alike in length), so that its memory is not
// handed back and taken anew for every element; a larger result, or one of
// less than half the room, gets room of its own, the old room released
// first. Only the values a calculation stores are read. n = 0 keeps the room
// for the result to come.
bool size_result(CalcModuleState& s, int32_t n) {
  // The usable room is the smaller capacity of the two arrays, since dates and values must both
  // fit. With room for 1000, a result of 600 reuses it, while 400 (below 500) and 1200 both
  // release it first. A want of 0 meets neither condition, so only the lengths change and the
  // capacity stays.
  const size_t want = static_cast<size_t>(std::max(n, 0));
  const size_t room = std::min(s.M_R8CALC.capacity(), s.M_R4CALC.capacity());
  if (want > room || (want > 0 && want < room / 2)) {
    // Releasing before resizing means the old and the new room need not exist at the same time,
    // which keeps the peak memory low for long series. The old values are lost, which is
    // acceptable because a result is always computed afresh.
    s.M_R8CALC.clear();
    s.M_R8CALC.shrink_to_fit();
    s.M_R4CALC.clear();
    s.M_R4CALC.shrink_to_fit();
  }
  // If the second resize throws, the first array already has its new length. The caller therefore
  // has to stop on false and not use the arrays; M_NCALC is not changed here.
  try {
    s.M_R8CALC.resize(want);
    s.M_R4CALC.resize(want);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// CalcMode, the rows after it and the weights of a moving average: the rest
// of READ after the head rows.
bool calc_read_rest(CalcJob& job, int32_t unit, std::string_view section, std::string_view file);

namespace {

// Ties the job type to the generic life cycle: the head rows are the attribute table, and
// calc_read_rest takes over for what needs its own logic. The tail rows appear under doc only for
// the documentation page; calc_read_rest is what reads them. A new key thus needs a row in the
// right table, and its place decides when it is read.
constexpr JobKit<CalcJob> kCalcKit = {
    .jobs = calculate_jobs,
    .terminate = TCALC_TERMINATE,
    .release = TCALC_RELEASE_CALC,
    .number = &CalcJob::slot,
    .id = &CalcJob::id,
    .preamble = {stat_progress, calc_not_opened, calc_error},
    .read_mark = "{TCALC_READ}",
    .section = &CalcJob::section,
    .attributes = kHeadRows,
    .read_rest = calc_read_rest,
    .process = [](int32_t id, const JobCall&) { return TCALC_PROCESS(id); },
    .doc = JobDoc<CalcJob>{
        .summary = "Turns one binary series into a series on another time step: the mean, the integral, the running "
                   "sum, the minimum or maximum per step, a time shift or a moving average (CalcMode). "
                   "[statistics-jobs](statistics-jobs.md) says what the unit's time factor and a gap do to the "
                   "result.",
        .more_rows = {kTailRows, kCalcDocRows},
        .sections = kCalcSections,
        .outputs = kCalcOutputs},
};
using CalcLife = JobLife<CalcJob, kCalcKit>;

}  // namespace

JobTypeOps TCALC_OPS() { return CalcLife::ops(); }
bool TCALC_INI(int32_t n) { return CalcLife::INI(n); }
int32_t TCALC_CREATE() { return CalcLife::CREATE(); }
CalcJob* TCALC_FIND(int32_t id) { return CalcLife::FIND(id); }
CalcJob* TCALC_GET(int32_t slot) { return CalcLife::FIND(slot); }
// An id without a job is ignored silently; nothing is created and no error is raised.
void TCALC_SET_SECTION(int32_t id, std::string_view text) {
  if (CalcJob* j = TCALC_FIND(id)) j->section = trim_right_blanks(text);
}

bool TCALC_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return CalcLife::READ(id, section, unit, file);
}

bool calc_read_rest(CalcJob& job, int32_t unit, std::string_view section, std::string_view file) {
  // CalcMode must be given; its code is known at once for a literal keyword.
  Text512 value;
  // Runs in three steps: CalcMode, then the tail rows, then the weights if the operator needs
  // them. CalcMode comes first because its code decides on the last step, and the weights come
  // last because they are read from the unit's position.
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, "CalcMode", "", value, status);
  if (status < 0) {
    calc_error(attr(section, "CalcMode", " kann nicht gelesen werden!"));
    return false;
  }
  if (value.len() == 0) {
    calc_error(attr(section, "CalcMode", " ist nicht gesetzt!"));
    return false;
  }
  // A result of 1 or more means the text refers to a task variable. Only its number is kept then,
  // and the keyword is fetched in TCALC_PROCESS.
  const int32_t var = TASK_PARAM_NUMBER(value.view());
  if (var >= 1) {
    job.calcmode_var = var;
  } else {
    // An unknown keyword is not refused at this point: its negative code is merely stored, and
    // TCALC_PROCESS reports it when it works out the code again.
    job.CalcMode = value;
    job.calc_code = static_cast<int16_t>(TSALGO_OPCODE(job.CalcMode.view()));
  }
  if (!read_job_attributes<CalcJob>(kTailRows, job, unit, section, file)) return false;

  // Weights belong only to a literal MOVINGAVG. For everything else they are emptied, so that none
  // are left over from before. If a variable later yields MOVINGAVG, the count is 0 and the
  // odd-number check in TCALC_PROCESS refuses the job.
  if (job.calc_code != TSALGO_OP_MOVINGAVG || job.calcmode_var > 0) {
    job.weight_count = 0;
    job.R4WEIGHT.clear();
    return true;
  }
  return read_weights(job, unit, section, file);
}

bool TCALC_PROCESS_CALC(CalcJob& job) {
  // Expects calc_code and time_code to be set by TCALC_PROCESS and the input series to be in the
  // shared state already. The length of the result is not known beforehand, so the same resampling
  // call is made twice: once with room 0 to count, then with the arrays sized to that count.
  CalcModuleState& s = calc_state();
  const int16_t interp_in = job.Interpretation;
  const int16_t interp_out = job.InterpretationTarget;
  const int16_t period_filter = job.time_code;

  // The reference date: a full German date text of day to minute.
  const std::string_view ref_text = job.TimeStepDate.view();
  DateText17 intern;
  // The form "DD.MM.YYYY HH:MM" has 16 characters, so a bare date such as "01.11.1990" is refused,
  // before any conversion is tried.
  if (ref_text.size() < 16 || !calc_date_intern(ref_text, intern)) {
    calc_error("Attribut \"TimeStepDate\" ist unzulaessig!");
    return false;
  }
  DATE_VALUE reference = DATE_TEXT2R8(intern.full());
  // Only the first letter of TimeStep is looked at, so "h" and "hour" give the same unit code.
  const char letter = job.TimeStep[0];
  const int32_t unit_code = DATE_UNIT_CODE(std::string_view(&letter, 1));

  // The unit of the values: a unit not in the table (or none) has the factor 1
  // and is not integrable.
  int32_t position = 0;
  int32_t unit_id = 0;
  Text512 type, key, integ, diff;
  float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f, time_factor = 1.0f, sim_factor = 0.0f;
  int32_t id_integ = 0, id_diff = 0;
  bool is_time = false, sim_step = false;
  const std::string_view unit_key = job.Unit.view();
  // An empty unit skips the lookup altogether. After a failed lookup, or one that yields id 0, the
  // three values used below are set back explicitly, since they are also output arguments of the
  // call.
  if (unit_key.empty() || !UNIT_GET(position, unit_key, unit_id, type, key, integ, diff, f1, f2, f3, time_factor,
                                    id_integ, id_diff, sim_factor, is_time, sim_step) || unit_id == 0) {
    time_factor = 1.0f;
    id_integ = 0;
    is_time = false;
  }
  const int16_t op = job.calc_code;
  // These operators integrate over time and so need a unit with an integral unit. The others carry
  // on without one; a MIN over values of an unlisted unit, for example, runs with factor 1.
  if ((op == TSALGO_OP_MEAN || op == TSALGO_OP_INTEGRATION || op == TSALGO_OP_DIFF || op == TSALGO_OP_SUM) &&
      id_integ == 0) {
    calc_error("Die Einheit \"" + std::string(unit_key) + "\" kann nicht integriert werden!");
    return false;
  }
  // TIMEFACTOR_N is the seconds of a rate's time unit (3600 for mm/h): an
  // integral of a rate weights every share by its seconds, so the share is
  // divided by the factor first (24 hours of 1 mm/h make 24 mm). The mean,
  // the extremes and a shifted value of a rate are rates of the same unit
  // and take no factor. A unit that is no rate multiplies by it.
  const bool integral = op == TSALGO_OP_INTEGRATION || op == TSALGO_OP_SUM;
  // Starts from the plain time factor, which is right for a unit that is no rate. For a rate it
  // becomes 1, or the reciprocal for an integral: a day of 1 mm/h is 86400 s times 1/3600, hence
  // 24. The test against 0 prevents a division by zero.
  double factor = static_cast<double>(time_factor);
  if (is_time) {
    if (!integral) factor = 1.0;
    else if (time_factor != 0.0f) factor = 1.0 / static_cast<double>(time_factor);
  }
  // The weights are copied because job.weight(i) counts from 1, while the vector passed on counts
  // from 0. The count is held between 0 and the maximum, so a job without weights passes an empty
  // vector.
  const int32_t m = std::min(job.weight_count, TCALC_MAX_WEIGHTS);
  std::vector<float> weights(static_cast<size_t>(std::max(m, 0)));
  for (int32_t i = 1; i <= m; ++i) weights[static_cast<size_t>(i - 1)] = job.weight(i);

  const std::string alloc_message = "Fehler beim Allokieren der Ergebniswerte aus Datei \"" +
                                    std::string(job.Input.view()) + "\" {TCALC_PROCESS_CALC}!";
  // Empties the result arrays for the counting pass, which is given a room of 0, but keeps their
  // capacity for the result that follows.
  size_result(s, 0);
  DATE_VALUE grid = reference;
  const int32_t k = TSALGO_RESAMPLE(op, is_time, interp_in, interp_out, factor, grid, unit_code, job.TimeStepCount,
                                    period_filter, s.M_NARR, s.M_R8ARR, s.M_R4ARR, m, weights, 0, s.M_R8CALC,
                                    s.M_R4CALC);
  // Both 0 values and a negative code count as failure; the number goes into the message as
  // returned, for example -145 for an operator that makes no series.
  if (k < 1) {
    calc_error(fail_message(job.CalcMode.view(), " (Anzahl ermitteln) fehlgeschlagen.", k));
    return false;
  }
  // The record limit is tested first, so no memory is requested for a result that would be too
  // long for it. Both cases give the same allocation message.
  if (k > BIN_MAX_RECORDS || !size_result(s, k)) {
    calc_error(alloc_message);
    return false;
  }
  // The grid date is a variable handed to the call, so it is set back to the reference here. Both
  // passes must start from the same date, or the count of the first would not fit the values of
  // the second.
  grid = reference;
  const int32_t made = TSALGO_RESAMPLE(op, is_time, interp_in, interp_out, factor, grid, unit_code,
                                       job.TimeStepCount, period_filter, s.M_NARR, s.M_R8ARR, s.M_R4ARR, m, weights,
                                       k, s.M_R8CALC, s.M_R4CALC);
  // The number returned by the second pass, not k, is what gets recorded, and it is the count
  // TCALC_PROCESS passes on for writing. On failure M_NCALC keeps its former value, so it may be
  // used only after a true result.
  if (made > 0) {
    s.M_NCALC = made;
    return true;
  }
  calc_error(fail_message(job.CalcMode.view(), " (Berechnung) fehlgeschlagen.", made));
  return false;
}

// An id without a job counts as success: there is nothing to do, and the caller is not stopped.
bool TCALC_PROCESS(int32_t id) {
  CalcJob* found = TCALC_FIND(id);
  if (found == nullptr) return true;
  CalcJob& job = *found;
  calc_info("CALCULATE;" + std::string(job.section.view()));
  CalcModuleState& s = calc_state();
  s.M_IUNITIN = job.slot + TCALC_UNIT_BASE;
  s.M_IUNITOUT = job.slot + TCALC_UNIT_BASE + 1;

  if (!bind_job_attributes<CalcJob>(kHeadRows, job)) return false;
  // CalcMode is read after the table, with the rows of its operator.
  if (job.calcmode_var > 0) job.CalcMode = TVARIA_GET_STRING(job.calcmode_var);

  // The code is worked out again for literals as well, because a CalcMode from a variable has its
  // text only now. It is checked in full width and stored in the job for TCALC_PROCESS_CALC.
  const int32_t op = TSALGO_OPCODE(job.CalcMode.view());
  job.calc_code = static_cast<int16_t>(op);
  if (op < 0) {
    calc_error(utf8_to_cp1252("Input für \"CalcMode\" unbekannt! {TCALC_PROCESS}"));
    return false;
  }
  // A negative code means an unknown word and gets its own message, apart from a code above the
  // permitted maximum. Only a value that passes both tests is narrowed to 16 bits.
  const int32_t period = TSALGO_PERIODCODE(job.TimeMode.view());
  if (period < 0) {
    calc_error(utf8_to_cp1252("Input für \"TimeMode\" unbekannt! {TCALC_PROCESS}"));
    return false;
  }
  if (period > TSALGO_PERIOD_MAX) {
    calc_error(utf8_to_cp1252("Input für \"TimeMode\" unzulässig! Muss zwischen 0 und 16 sein. {TCALC_PROCESS}"));
    return false;
  }
  job.time_code = static_cast<int16_t>(period);
  if (job.Interpretation < 1 || job.Interpretation > 5) {
    calc_error(
        utf8_to_cp1252("Input für \"Interpretation\" unzulässig! Muss zwischen 1 und 5 sein. {TCALC_PROCESS}"));
    return false;
  }
  if (job.InterpretationTarget < 1 || job.InterpretationTarget > 5) {
    calc_error(utf8_to_cp1252(
        "Input für \"InterpretationTarget\" unzulässig! Muss zwischen 1 und 5 sein. {TCALC_PROCESS}"));
    return false;
  }
  // An odd count gives the window a middle value. Counts of 0 and 4 fail, and so does a negative
  // odd one, because in C++ -3 % 2 is -1 and not 1.
  if (op == TSALGO_OP_MOVINGAVG && job.weight_count % 2 != 1) {
    calc_error(utf8_to_cp1252("Input für: Weight muss eine ungerade Zahl sein! {TCALC_PROCESS}"));
    return false;
  }
  // The cheap checks are all done by now, so a wrong setting fails before any series is read. The
  // read must precede the calculation, which takes its input from the shared state, and nothing is
  // written unless both succeed.
  if (!TCALC_PROCESS_READBIN(job.StartDate.full(), job.EndDate.full(), job.Input.view())) return false;
  if (!TCALC_PROCESS_CALC(job)) return false;
  return TCALC_PROCESS_WRITEBIN(job.Output.view(), s.M_NCALC, s.M_R8CALC, s.M_R4CALC);
}

}  // namespace qx
