/*
 * Runs one EXTREMSTAT job from its attribute table to its result file. The kit joins the table,
 * the container and the process function into the operations that the task server calls.
 * TSTAT_PROCESS drives the work: it binds the attributes, checks them, reads the series, then
 * calls filter, calculation and writing in that order, each of which needs what the one before
 * left behind. Series and sample travel in the work arrays of the shared statistics state, while
 * fit results stay in the job itself. Those arrays are given back at the end of a run, so one job
 * at a time can use them.
 */
#include "tasks/statistics/extremstat_job.h"

#include <algorithm>
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_attributes.h"
#include "stats/series_periods.h"
#include "stats/stat_extreme.h"
#include "stats/stat_single_fit.h"
#include "tasks/statistics/statistics_attributes.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_series.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kExtremstatJobsTexts = {
    "TASK-STATISTIK",
    "TASK-STATISTIK {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-STATISTIK Types bereits besetzt {Create}!",
    "",
    "TASK-STATISTIK {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-STATISTIK {objptr} konnte nicht allokiert werden {Create}!"};
// The texts are defined above the container because objects of one source file are initialised in
// the order of their definition.
JobContainer<ExtremstatJob> g_extremstat_jobs{kExtremstatJobsTexts};

}  // namespace

// The kit stores this function and not the container, since the kit is a constant expression and
// the container is an object set up for use at run time.
JobContainer<ExtremstatJob>& extremstat_jobs() { return g_extremstat_jobs; }

namespace {

// One row per attribute, used twice: by the kit when a section is read and by TSTAT_PROCESS when
// the attributes are bound. A row ties the key to the field for its value and to the matching _var
// field. The absent values here, not the initialisers in the struct, are the documented defaults:
// SimBlock starts as 0 in a new job, but its row gives 13 for a missing key, and Interpretation
// goes from 0 to 1 in the same way. A new attribute needs a row here and both fields in the
// struct.
constexpr JobAttribute<ExtremstatJob> kExtremstatAttributes[] = {
    stat_row<ExtremstatJob>({.key = "Input",
                             .kind = AttrKind::VARIABLE,
                             .target = {.text = [](ExtremstatJob& j) { return TextOut(j.Input); }, .variable = &ExtremstatJob::input_var},
                             .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSTAT_PROCESS}"),
                             .doc = kStatDocInput,
                             .doc_type = "FILE",
                             .doc_default = "required"}),
    stat_row<ExtremstatJob>({.key = "Output",
                             .kind = AttrKind::VARIABLE,
                             .target = {.text = [](ExtremstatJob& j) { return TextOut(j.Output); }, .variable = &ExtremstatJob::output_var},
                             .output = true,
                             .temporary = kStatTemporary,
                             .doc = kStatDocOutput,
                             .doc_type = "FILE",
                             .doc_default = "required"}),
    stat_row<ExtremstatJob>({.key = "Key",
                             .kind = AttrKind::STRING,
                             .target = {.text = [](ExtremstatJob& j) { return TextOut(j.Key); }, .variable = &ExtremstatJob::key_var},
                             .not_found = stat_tail(" ist nicht angegeben."),
                             .doc = kStatDocKey}),
    stat_row<ExtremstatJob>({.key = "InputFormat",
                             .kind = AttrKind::STRING,
                             .target = {.text = [](ExtremstatJob& j) { return TextOut(j.InputFormat); },
                                        .variable = &ExtremstatJob::inputformat_var},
                             .not_found = stat_tail(" ist nicht angegeben. Wird gesetzt zu \"BIN\"."),
                             .absent_value = "BIN",
                             .doc = "The format of the input series. Only `BIN` is processed; any other word fails the job with an ERROR.",
                             .doc_values = "BIN: a binary series"}),
    stat_row<ExtremstatJob>({.key = "FilterMinMax",
                             .kind = AttrKind::BOOL_ONE,
                             .target = {.boolean = &ExtremstatJob::FilterMinMax, .variable = &ExtremstatJob::filterminmax_var},
                             .not_found = stat_tail(" ist nicht angegeben und wird auf 1=TRUE gesetzt"),
                             .absent_value = "1",
                             .doc = "What the sample is. 1: the largest valid value of each year (the years of SimBlock; a year without a "
                                    "valid value gives none); any other integer: every valid value of the series as it stands, e.g. an annual "
                                    "or partial series written before.",
                             .doc_values = "1: the yearly maxima\n0: the whole series (so is every integer but 1)"}),
    stat_row<ExtremstatJob>({.key = "TnPartielleSerie",
                             .kind = AttrKind::BOOL_ONE,
                             .target = {.boolean = &ExtremstatJob::TnPartielleSerie, .variable = &ExtremstatJob::tnpartielleserie_var},
                             .not_found = stat_tail(" ist nicht angegeben und wird auf 0=FALSE  (keine Tn Anpassung) gesetzt"),
                             .absent_value = "0",
                             .doc = "Whether the sample is a partial series (n events in CountYears years): the return period T in years is "
                                    "then fitted as T · n / CountYears sample events, and CountYears must be at least 1 and below n, else the "
                                    "job fails.",
                             .doc_values = "1: a partial series\n0: return periods count in sample values, years for yearly maxima (so is every integer but 1)"}),
    stat_row<ExtremstatJob>({.key = "SimBlock",
                             .kind = AttrKind::INT2,
                             .target = {.int2 = &ExtremstatJob::SimBlock, .variable = &ExtremstatJob::simblock_var},
                             .not_found = stat_tail(" ist nicht angegeben. Wird zu 13 (hydrol. Jahr) gesetzt!"),
                             .absent_value = "13",
                             .doc = "With FilterMinMax=1: where each year of the yearly maxima begins and which months' values take part. "
                                    "Not used with FilterMinMax=0.",
                             .doc_values = "13: hydrological years from 1 November, every month\n"
                                           "14: calendar years from 1 January, every month\n"
                                           "0: years from 1 November, every month\n"
                                           "1 to 12: years from 1 November, only the values of that calendar month\n"
                                           "15: years from 1 November, only May to October\n"
                                           "16: years from 1 November, only November to April"}),
    stat_row<ExtremstatJob>({.key = "Interpretation",
                             .kind = AttrKind::INT2,
                             .target = {.int2 = &ExtremstatJob::Interpretation, .variable = &ExtremstatJob::interpretation_var},
                             .not_found = stat_tail(" ist nicht angegeben. Wird zu 1 (Interpolieren) gesetzt!"),
                             .absent_value = "1",
                             .doc = "How the values of the series hold between their dates when the yearly maxima are taken "
                                    "(FilterMinMax=1).",
                             .doc_values = kStatDocInterpretation}),
    stat_row<ExtremstatJob>({.key = "ProbabilityMode",
                             .kind = AttrKind::INT,
                             .target = {.int4 = &ExtremstatJob::ProbabilityMode, .variable = &ExtremstatJob::probabilitymode_var},
                             .not_found = stat_tail(" ist nicht angegeben. Wird zu 0 (Ueberschreitg.) gesetzt!"),
                             .absent_value = "0",
                             .doc = "Which side of the distribution a return period T stands for. Any other value fails the job with an ERROR.",
                             .doc_values = "0: exceedance, P = 1 - 1/T (maxima)\n1: non-exceedance, P = 1/T (minima)"}),
    stat_row<ExtremstatJob>({.key = "CountYears",
                             .kind = AttrKind::INT,
                             .target = {.int4 = &ExtremstatJob::CountYears, .variable = &ExtremstatJob::countyears_var},
                             .not_found = stat_tail(" ist nicht angegeben. Wird zu 0 gesetzt!"),
                             .absent_value = "0",
                             .doc = "The number of years the series covers. Used only with TnPartielleSerie=1, to turn the return periods "
                                    "into sample events; the fits themselves do not use it.",
                             .doc_unit = "years"}),
};

// Largest number of parameters of a distribution (the Weibull family).
constexpr int32_t kMaxParams = 5;

// The code is the return value of TSALGO_RESAMPLE when that is below 1, BIN_RC_NO_ROOM when the
// sample arrays cannot be allocated, or 0 when the whole series holds no valid value.
std::string filter_error(int32_t code) { return "Fehler beim Filtern der Max-Werte! Fehlernr:" + stat_i5(code); }

// The value of block t (1..12) for slot i (1..n + 1) of the job's results.
float result_of(const ExtremstatJob& job, int32_t t, int32_t i) {
  // Blocks lie one after another with tn_count + 1 values each. With tn_count = 3, block 2 starts
  // at (2 - 1) * 4 + 1 - 1 = 4 and its test value, slot 4, is at index 7. The stride depends on
  // tn_count, so that count must not change between the calculation and the writing.
  return job.R4RESULT[static_cast<size_t>((t - 1) * (job.tn_count + 1) + i - 1)];
}

}  // namespace

namespace {

constexpr JobDocEntry kExtremstatSections[] = {kTnDocSection};
// This text describes the layout that TSTAT_PROCESS_WRITE produces, row names and section order
// included, so a change there has to be repeated here.
constexpr JobDocEntry kExtremstatOutputs[] = {
    {"Output",
     "A matrix result file (`Job=EXTREMSTAT`, `CountRow=12`, `CountCol=` the number of return periods): the header "
     "`[TASK-SERVER]`, `[MatrixHeader]` and `[MATRIX]` `Start=2`; the column line `Tn` and the return periods; twelve "
     "rows, one per distribution (`Normal`, `Gumbel`, `Pearson3`, `Weibull`, `LogNormal`, `LogGumbel`, "
     "`LogPearson3`, `LogWeibull`, `SqrtNormal`, `SqrtGumbel`, `SqrtPearson3`, `SqrtWeibull`), of its value for "
     "each return period, separated by tabs; then `[Kolmogorov-Smirnov Test]` with the test value of each fit; "
     "then a section `[<distribution>]` per distribution with its parameters, one `name=value` a line "
     "(`Mittelwert`, `StdAbw`, `Schiefe`, `Grenzwert`, `Gumbel_a`, `Gumbel_xo`, `Weibull_...`), or `keine "
     "Berechnung moeglich!`; and `[Input]`, the sample: its number, date (`DD.MM.YYYY HH:MM`) and value a line. A "
     "distribution that cannot be fitted (a Log distribution to values of 0 or below) has -9999.999 in its rows."},
};

// Terminate and release are the same function, the one shared by the statistics jobs. The return
// periods are not in the attribute table: read_rest takes them from their own rows. The lambda
// around TSTAT_PROCESS drops the call argument, which this job does not use.
constexpr JobKit<ExtremstatJob> kExtremstatKit = {
    .jobs = extremstat_jobs,
    .terminate = TSTATIST_TERMINATE,
    .release = TSTATIST_TERMINATE,
    .number = &ExtremstatJob::slot,
    .id = &ExtremstatJob::id,
    .preamble = kStatReadPreamble,
    .read_mark = "{TSTAT_READ}",
    .section = &ExtremstatJob::section,
    .attributes = kExtremstatAttributes,
    .read_rest = read_tn_rows<ExtremstatJob>,
    .process = [](int32_t id, const JobCall&) { return TSTAT_PROCESS(id); },
    .doc = JobDoc<ExtremstatJob>{
        .summary = "Fits twelve distribution functions to a sample of one binary series and writes the value of "
                   "each for every return period of Tn. The distributions are Normal, Gumbel, Pearson3 and Weibull, "
                   "each also of the logarithms (Log...) and of the square roots (Sqrt...) of the values; the "
                   "sample is the yearly maxima (FilterMinMax=1) or the whole series. Moments, parameters and "
                   "results are in the unit of the series ([statistics-jobs](statistics-jobs.md) gives the sample, "
                   "the divisors and the quantiles).",
        .more_rows = {kTnDocRows<ExtremstatJob>},
        .sections = kExtremstatSections,
        .outputs = kExtremstatOutputs},
};
using ExtremstatLife = JobLife<ExtremstatJob, kExtremstatKit>;

}  // namespace

JobTypeOps TSTAT_OPS() { return ExtremstatLife::ops(); }
bool TSTAT_INI(int32_t n) { return ExtremstatLife::INI(n); }
int32_t TSTAT_CREATE() { return ExtremstatLife::CREATE(); }
ExtremstatJob* TSTAT_FIND(int32_t id) { return ExtremstatLife::FIND(id); }
ExtremstatJob* TSTAT_GETOBJ(int32_t slot) { return ExtremstatLife::FIND(slot); }
// Releases the module's shared resources first and the container with its jobs afterwards.
void TSTAT_FREE() {
  TSTATIST_TERMINATE();
  extremstat_jobs().FREE();
}

// An unknown id is ignored without a message.
void TSTAT_SETSECTION(int32_t id, std::string_view section) {
  if (ExtremstatJob* job = TSTAT_FIND(id)) job->section = Text512(section);
}

bool TSTAT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return ExtremstatLife::READ(id, section, unit, file);
}

// Leaves the sample in M_R8ARR2 (dates) and M_R4ARR2 (values) and its size in sample_count. The
// series must already be in the first pair of arrays with value_count set. On success the sample
// has at least one value; each failure is reported here, so the caller adds no message of its own.
bool TSTAT_PROCESS_FILTER(ExtremstatJob& job) {
  StatisticsWork& w = statistics_state().work;
  const size_t n = static_cast<size_t>(w.value_count);
  if (!job.FilterMinMax) {
    // The whole series is the sample: its valid values with their dates.
    size_t m = 0;
    // The second pair is written by index and is not sized in this branch, so it must already have
    // room for value_count elements when the method is called. Since m never runs ahead of k, that
    // room is enough. Missing values close up: a series of 5 with the third one missing gives a
    // sample of 4, and the array elements after it are not part of the sample.
    for (size_t k = 0; k < n; ++k) {
      if (is_missing_real(w.M_R4ARR[k])) continue;
      w.M_R8ARR2[m] = w.M_R8ARR[k];
      w.M_R4ARR2[m] = w.M_R4ARR[k];
      ++m;
    }
    w.sample_count = static_cast<int32_t>(m);
    if (m < 1) {
      stat_error(filter_error(0));
      return false;
    }
    return true;
  }
  // Yearly blocks from 1 January for the calendar year, from 1 November for
  // every other code (a winter stays in one block).
  DATE_VALUE reference = job.SimBlock == 14 ? DATE_TEXT2R8("19900101 00:00:00") : DATE_TEXT2R8("19901101 00:00:00");
  const std::array<float, 3> weights = {1.0f, 1.0f, 1.0f};
  bool rate = false;
  // The resampling runs twice with the same arguments. This first call has no output arrays and a
  // room of 0, and its result is used as the number of blocks to allocate. Arguments changed in
  // one call must be changed in the other too, or the arrays no longer fit the second result.
  const int32_t room = TSALGO_RESAMPLE(4, rate, job.Interpretation, job.Interpretation, 1.0, reference, 1, 1,
                                       job.SimBlock, w.value_count, w.M_R8ARR, w.M_R4ARR, 3, weights, 0, {}, {});
  if (room < 1) {
    stat_error(filter_error(room));
    return false;
  }
  // Running out of memory is turned into an ordinary job error, so that TSTAT_PROCESS still
  // reaches the step that frees the work arrays.
  bool allocated = true;
  try {
    w.M_R8ARR2.assign(static_cast<size_t>(room), 0.0);
    w.M_R4ARR2.assign(static_cast<size_t>(room), 0.0f);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) {
    stat_error(filter_error(BIN_RC_NO_ROOM));
    return false;
  }
  // The second call fills the arrays. Its own result, not room, becomes the sample size, and a
  // result below 1 fails the job here just as it does in the first call.
  const int32_t got = TSALGO_RESAMPLE(4, rate, job.Interpretation, job.Interpretation, 1.0, reference, 1, 1,
                                      job.SimBlock, w.value_count, w.M_R8ARR, w.M_R4ARR, 3, weights, room,
                                      w.M_R8ARR2, w.M_R4ARR2);
  if (got < 1) {
    stat_error(filter_error(got));
    return false;
  }
  w.sample_count = got;
  return true;
}

// Needs a filled sample, and for a partial series a CountYears of at least 1, because it divides
// by it; TSTAT_PROCESS checks both beforehand. Results go to R4RESULT and the per-distribution
// flags to I2PROBFUNCTIONCALC. At the limit of 50 return periods result_size is 12 * 51 = 612,
// exactly the room of R4RESULT.
bool TSTAT_PROCESS_CALC(ExtremstatJob& job) {
  StatisticsModuleState& s = statistics_state();
  const StatisticsWork& w = s.work;
  job.result_size = TSTAT_DIST_COUNT * (job.tn_count + 1);
  // The converted periods go to a separate array so that R4TN keeps the years for the column
  // heads. Example: 40 events in 20 years turn a return period of 10 years into 40 * 10 / 20 = 20
  // sample events. Without a partial series the periods are copied unchanged.
  for (int32_t i = 0; i < job.tn_count; ++i) {
    // A partial series counts its return periods in sample events.
    s.MYR4TN[i] = job.TnPartielleSerie ? static_cast<float>(w.sample_count) * job.R4TN[i] /
                                             static_cast<float>(job.CountYears)
                                       : job.R4TN[i];
  }
  // All twelve distributions are requested; the result file has a fixed row for each of them.
  const std::array<int16_t, TSTAT_DIST_COUNT> asked = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The sample size is passed on its own because M_R4ARR2 can be longer than the sample. A result
  // below 1 fails the whole job, whereas a single distribution that could not be computed just has
  // its flag unset and the job goes on.
  const int32_t r = STAT_EXTREM_CALC(TSTAT_DIST_COUNT, asked, static_cast<int16_t>(job.ProbabilityMode), 1.0f,
                                     job.tn_count, std::span<const float>(s.MYR4TN, TSTAT_MAX_TN), w.sample_count,
                                     job.CountYears, w.M_R4ARR2, job.I2PROBFUNCTIONCALC, job.result_size,
                                     job.R4RESULT);
  if (r < 1) {
    stat_error("Fehler bei der Extremwertberechnung! Fehlernr:" + stat_i5(r));
    return false;
  }
  // A distribution whose quantiles or test value lie beyond single
  // precision (a sample of too large values) counts as not computed: its
  // results are written as the missing value.
  for (int32_t t = 1; t <= TSTAT_DIST_COUNT; ++t) {
    // The loop runs to tn_count + 1 to take in the test value. One infinite or NaN entry is enough
    // to drop the whole block, so a row is never written partly with numbers and partly with
    // missing values.
    for (int32_t i = 1; i <= job.tn_count + 1; ++i)
      if (!std::isfinite(result_of(job, t, i))) job.I2PROBFUNCTIONCALC[t - 1] = 0;
  }
  return true;
}

// Writes the file in two stages. Errors in the header, the result table and the test values fail
// the job; after that the parameters and the sample are written without checking. The unit is
// closed on every way out, including a failed open. The flags in I2PROBFUNCTIONCALC are used up
// here, so a second call needs a new calculation first.
bool TSTAT_PROCESS_WRITE(ExtremstatJob& job) {
  const int32_t unit = statistics_state().output_unit;
  const StatisticsWork& w = statistics_state().work;
  const std::string out(job.Output.view());
  if (FILE_OPEN_TEXT(unit, out, 3) != 1) {
    stat_error("Datei " + out + stat_text(" konnte nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  // Returns whether the line was written. The first stage collects this in ok, the second stage
  // ignores it.
  const auto write = [unit](std::string_view line) { return unit_write_line(unit, line) == UnitError::None; };
  const int32_t n = job.tn_count;
  bool ok = MATRIX_WRITE_HEADER(unit, "EXTREMSTAT", job.Key.view(), "\t", 1, 1, TSTAT_DIST_COUNT, n, "STRING",
                                "SNGL", "SNGL", 2);
  std::string line = " ";
  stat_put_right(line, "Tn", 15);
  // The heads show R4TN, the periods in years as they were given, even where the fit used periods
  // converted to sample events.
  for (int32_t i = 0; i < n; ++i) {
    line += '\t';
    put_F(line, job.R4TN[i], 10, 3);
  }
  ok = ok && write(line);
  // Having ok in the loop condition stops the output at the first failed line. A distribution that
  // was not computed keeps its row, filled with the missing value, so the matrix has the 12 rows
  // announced in its header.
  for (int16_t t = 1; ok && t <= TSTAT_DIST_COUNT; ++t) {
    const bool computed = job.I2PROBFUNCTIONCALC[t - 1] == 1;
    line.assign(" ");
    stat_put_right(line, stat_dist_name_text(t), 15);
    for (int32_t i = 1; i <= n; ++i) {
      line += '\t';
      put_F(line, computed ? result_of(job, t, i) : MISSING_VALUE, 10, 3);
    }
    ok = write(line);
  }
  ok = ok && write("") && write(" [Kolmogorov-Smirnov Test]");
  for (int16_t t = 1; ok && t <= TSTAT_DIST_COUNT; ++t) {
    const bool computed = job.I2PROBFUNCTIONCALC[t - 1] == 1;
    line.assign(" ");
    stat_put_right(line, stat_dist_name_text(t), 15);
    line += '\t';
    // Slot n + 1 of a block is the test value, just behind the n return periods.
    put_F(line, computed ? result_of(job, t, n + 1) : MISSING_VALUE, 10, 3);
    ok = write(line);
    // The flag is cleared once its last reader is done with it. The result table above reads the
    // same flags, so this loop has to stay behind it.
    job.I2PROBFUNCTIONCALC[t - 1] = 0;
  }
  if (!ok) {
    stat_error("Fehler beim Schreiben der Werte in Datei " + out + " {TSTAT_PROCESS_WRITE}!");
    FILE_CLOSE(unit);
    return false;
  }
  // The parameters and the sample; their write errors are not reported.
  std::array<double, kMaxParams> params{};
  std::array<FixedText<20>, kMaxParams> names{};
  // These refer to the buffers in names, through which STAT_DISTPARAM hands back the parameter
  // names. Both arrays are reused for each distribution, so entries from k on can be left over
  // from an earlier one and must not be read.
  std::array<TextOut, kMaxParams> name_out = {names[0], names[1], names[2], names[3], names[4]};
  // Cut to sample_count, since the array can be longer when missing values were skipped.
  const std::span<const float> sample(w.M_R4ARR2.data(), static_cast<size_t>(w.sample_count));
  // The parameters are computed afresh from the sample and do not depend on the flags, which are
  // already cleared by now. Whether a section shows numbers is therefore decided here, separately
  // from the rows of the table above.
  for (int16_t t = 1; t <= TSTAT_DIST_COUNT; ++t) {
    write("");
    write(" [" + std::string(stat_dist_name_text(t)) + "]");
    // The number of parameters must not exceed kMaxParams; a distribution with more would overrun
    // params, names and name_out.
    const int32_t k = STAT_DIST_NPARAM(t);
    // The order of the two tests matters: params is looked at only after the call has succeeded.
    // One parameter that is not finite replaces the whole list by the message, and the loop goes
    // on with the next distribution.
    if (!STAT_DISTPARAM(t, w.sample_count, job.CountYears, sample, k, params, name_out) ||
        !std::all_of(params.begin(), params.begin() + k, [](double v) { return std::isfinite(v); })) {
      write("keine Berechnung moeglich!");
      continue;
    }
    for (int32_t p = 0; p < k; ++p) {
      line.assign(names[static_cast<size_t>(p)].view());
      line += '=';
      put_F(line, params[static_cast<size_t>(p)], 15, 5);
      write(line);
    }
  }
  write("");
  write(" [Input]");
  // The buffers have exactly the lengths of the two date forms: 17 characters for "19901101
  // 00:00:00" and 16 for "01.11.1990 00:00". The seconds are lost in the second form.
  FixedText<17> internal;
  FixedText<16> german;
  for (int32_t k = 0; k < w.sample_count; ++k) {
    DATE_R82TEXT(w.M_R8ARR2[static_cast<size_t>(k)], internal);
    DATE_INTERN2GER(internal.view(), german);
    line.clear();
    // Sample values are numbered from 1, in the order in which the filter stored them.
    ListWriter(line).item(k + 1).item(german.full()).item(w.M_R4ARR2[static_cast<size_t>(k)]);
    write(line);
  }
  FILE_CLOSE(unit);
  return true;
}

// Returns true only for a job that was fully written or for an id without a job, which counts as
// nothing to do. The shared work arrays are freed on every path, so results needed afterwards must
// be in the job or in the file.
bool TSTAT_PROCESS(int32_t id) {
  ExtremstatJob* found = TSTAT_FIND(id);
  if (found == nullptr) {
    TSTATIST_FREEWORK();
    return true;
  }
  ExtremstatJob& job = *found;
  stat_progress("EXTREMSTAT;" + std::string(job.section.view()));
  // The units are set from the job's slot before any file is touched, because TSTAT_PROCESS_WRITE
  // takes its output unit from the shared state.
  stat_set_units(TSTAT_UNIT_BASE, job.slot);
  bool ok = false;
  // Binding comes before the checks below, so that they test the bound values of the attributes.
  if (!bind_job_attributes<ExtremstatJob>(kExtremstatAttributes, job)) {
    TSTATIST_FREEWORK();
    return false;
  }
  const std::string s(job.section.view());
  // A reference to the shared state and not a copy: sample_count is read further down, after the
  // filter has set it.
  const StatisticsWork& w = statistics_state().work;
  // The chain puts the cheap attribute checks first, so a bad setting is reported before the
  // series is read. Reading and filtering take place inside the last condition; if either fails,
  // no branch is entered and ok stays false.
  if (job.TnPartielleSerie && job.CountYears < 1) {
    stat_error("Wenn <TnPartielleSerie> gesetzt ist (=1) dann muss CountYears >1 angegeben sein {TSTAT_PROCESS}");
  } else if (job.ProbabilityMode != 0 && job.ProbabilityMode != 1) {
    stat_error(stat_attr_msg(s, "ProbabilityMode", " ist unzulaessig! {TSTAT_PROCESS}"));
  } else if (job.InputFormat.view() != "BIN") {
    stat_error(stat_attr_msg(s, "InputFormat", " ist unzulaessig! {TSTAT_PROCESS}"));
  } else if (TSTATIST_PROCESS_READBIN(job.Input.view(), true) && TSTAT_PROCESS_FILTER(job)) {
    // This check has to wait for the filter, which determines the sample size. A partial series
    // needs more values than years: with CountYears = 30, a sample of 30 is refused and one of 31
    // is accepted.
    if (job.TnPartielleSerie && job.CountYears >= w.sample_count) {
      stat_error("Anzahl der Werte ist kleiner als Anzahl der Jahre! Bei partieller Serie dadurch keine "
                 "Auswertung sinnvoll {TSTAT_PROCESS}.");
    } else {
      // Nothing is written if the calculation fails, so in that case the output file is not even
      // opened.
      ok = TSTAT_PROCESS_CALC(job) && TSTAT_PROCESS_WRITE(job);
    }
  }
  TSTATIST_FREEWORK();
  return ok;
}

}  // namespace qx
