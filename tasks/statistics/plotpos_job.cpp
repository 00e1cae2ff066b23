/*
 * Runs PLOTPOS jobs: a series is read into the module's shared work arrays, its valid values are
 * ranked by nine formulas, and the value for each return period goes into a text matrix. PROCESS
 * drives the run: it binds the attributes, reads the input, packs the valid values, then calls
 * PROCESS_CALC and PROCESS_WRITE. Both rely on M_R4ARR and counters[0] as PROCESS leaves them, so
 * neither can run alone. The job object keeps the settings and results, while the work arrays last
 * for one run. The remaining entry points mostly pass through to JobLife, which is configured by
 * kPlotposKit.
 */
#include "tasks/statistics/plotpos_job.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_attributes.h"
#include "stats/stat_plotpos.h"
#include "tasks/statistics/statistics_attributes.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_series.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kPlotposJobsTexts = {
    "TASK-PLOTPOS",
    "TASK-PLOTPOS {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-PLOTPOS Types bereits besetzt {Create}!",
    "",
    "TASK-PLOTPOS {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-PLOTPOS {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<PlotposJob> g_plotpos_jobs{kPlotposJobsTexts};

}  // namespace

JobContainer<PlotposJob>& plotpos_jobs() { return g_plotpos_jobs; }

namespace {

// READ fills a job from these rows, and PROCESS passes the same table to bind_job_attributes. The
// keys Tn and StartTn are absent because read_tn_rows reads them after the table.
constexpr JobAttribute<PlotposJob> kPlotposAttributes[] = {
    stat_row<PlotposJob>({.key = "Input",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](PlotposJob& j) { return TextOut(j.Input); }, .variable = &PlotposJob::input_var},
                          .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TPLOTPOS_PROCESS}"),
                          .doc = kStatDocInput,
                          .doc_type = "FILE",
                          .doc_default = "required"}),
    stat_row<PlotposJob>({.key = "Output",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](PlotposJob& j) { return TextOut(j.Output); }, .variable = &PlotposJob::output_var},
                          .output = true,
                          .temporary = kStatTemporary,
                          .doc = kStatDocOutput,
                          .doc_type = "FILE",
                          .doc_default = "required"}),
    stat_row<PlotposJob>({.key = "Key",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](PlotposJob& j) { return TextOut(j.Key); }, .variable = &PlotposJob::key_var},
                          .not_found = stat_tail(" ist nicht angegeben."),
                          .doc = kStatDocKey}),
    stat_row<PlotposJob>({.key = "CountYears",
                          .kind = AttrKind::INT,
                          .target = {.int4 = &PlotposJob::CountYears, .variable = &PlotposJob::countyears_var},
                          .not_found = stat_tail(" ist nicht angegeben. Wird auf Anzahl Werte gesetzt!"),
                          .absent_value = "0",
                          .doc = "The number of years Y the series covers: the i-th smallest of the N valid values has the return period "
                                 "T(i) = (Y / N) / (1 - P(i)). 0 or less (or absent): Y = N, so T counts in values. With N below Y / 2 "
                                 "every result is -9999.999.",
                          .doc_unit = "years"}),
    stat_row<PlotposJob>({.key = "WriteFunctions",
                          .kind = AttrKind::BOOL,
                          .target = {.boolean = &PlotposJob::WriteFunctions, .variable = &PlotposJob::writefunctions_var},
                          .not_found = stat_tail(" ist nicht angegeben. Verteilungen werden nicht geschrieben!"),
                          .absent_value = "0",
                          .doc = "Whether the file also lists, for every formula, each ranked value with its return period (the "
                                 "`[Input]` block).",
                          .doc_values = "1: the block is written (so is any integer above 0)\n0: it is not"}),
};

// The number of valid values of the run (the first ones of M_R4ARR).
int32_t valid_count() { return statistics_state().work.counters[0]; }

// Evaluates formula f (1..9) for all return periods and stores row f - 1 of R4TNRESULT. M_R4ARR is
// only read, so calls can be repeated, but each call overwrites M_R4ARR2 (ranked values) and
// M_R4ARR3 (their return periods). M_R4ARR3 must already have n places, which PROCESS_CALC
// provides. Example with P = i/(N+1), N = 9 and years = 9: ranks 7, 8 and 9 get T = 3.33, 5 and
// 10, so a return period of 4 takes the value of rank 8, and one of 20 gets the missing value.
int32_t plotpos(PlotposJob& job, int16_t f, int32_t years) {
  StatisticsWork& w = statistics_state().work;
  const int32_t n = valid_count();
  return STAT_PLOTPOS(f, job.tn_count, std::span<const float>(job.R4TN, TPLOTPOS_MAX_TN), years, n,
                      std::span<const float>(w.M_R4ARR.data(), static_cast<size_t>(n)), w.M_R4ARR2, w.M_R4ARR3,
                      std::span<float>(job.R4TNRESULT[f - 1], TPLOTPOS_MAX_TN));
}

// The number of years Y in T = (Y / N) / (1 - P). With 60 valid values, CountYears = 30 halves
// each T compared with CountYears = 0, where Y becomes 60. The fallback counts valid values, so it
// is right only after PROCESS has set counters[0].
int32_t years_of(const PlotposJob& job) { return job.CountYears >= 1 ? job.CountYears : valid_count(); }

}  // namespace

namespace {

constexpr JobDocEntry kPlotposSections[] = {kTnDocSection};
// This text describes line by line what TPLOTPOS_PROCESS_WRITE produces, so a change of the file
// layout has to be made in both places.
constexpr JobDocEntry kPlotposOutputs[] = {
    {"Output",
     "A matrix result file (`Job=PLOTPOS`, `CountRow=9`, `CountCol=` the number of return periods): the header "
     "`[TASK-SERVER]`, `[MatrixHeader]` and `[MATRIX]` `Start=2`; the column line `Tn` and the return periods; nine "
     "rows, one per formula (`California`, `Hazen`, `Weibull`, `Chegododayev`, `Blom`, `Tukey`, `Gringorten`, "
     "`California2`, `Beard`), of the value for each return period (the smallest value whose T exceeds it; "
     "-9999.999 when none does), separated by tabs; an empty line, `#Formel:` and the nine formulas of P(i) as "
     "`# i/(N+1)` ... With WriteFunctions=1 follows `[Input]`: for every formula a line `InputData=<name> "
     "<formula>`, the line `# lfdNr Tn Wert` and a line per ranked value (rank, its return period T in years, the "
     "value)."},
};

// Connects the job type to the generic JobLife operations. Both terminate and release are the
// module-wide TSTATIST_TERMINATE, which acts on units and work arrays shared with the other
// statistics types and leaves the job containers alone.
constexpr JobKit<PlotposJob> kPlotposKit = {
    .jobs = plotpos_jobs,
    .terminate = TSTATIST_TERMINATE,
    .release = TSTATIST_TERMINATE,
    .number = &PlotposJob::slot,
    .id = &PlotposJob::id,
    .preamble = kStatReadPreamble,
    .read_mark = "{TPLOTPOS_READ}",
    .section = &PlotposJob::section,
    .attributes = kPlotposAttributes,
    .read_rest = read_tn_rows<PlotposJob>,
    .process = [](int32_t id, const JobCall&) { return TPLOTPOS_PROCESS(id); },
    .doc = JobDoc<PlotposJob>{
        .summary = "Estimates the values of one binary series for the return periods of Tn from its empirical "
                   "distribution, by each of nine plotting-position formulas P(i) of the rank i of a value among "
                   "the N valid values (a missing value takes no rank). Results are in the unit of the series.",
        .more_rows = {kTnDocRows<PlotposJob>},
        .sections = kPlotposSections,
        .outputs = kPlotposOutputs},
};
using PlotposLife = JobLife<PlotposJob, kPlotposKit>;

}  // namespace

JobTypeOps TPLOTPOS_OPS() { return PlotposLife::ops(); }
bool TPLOTPOS_INI(int32_t n) { return PlotposLife::INI(n); }
int32_t TPLOTPOS_CREATE() { return PlotposLife::CREATE(); }
PlotposJob* TPLOTPOS_FIND(int32_t id) { return PlotposLife::FIND(id); }
PlotposJob* TPLOTPOS_GETOBJ(int32_t slot) { return PlotposLife::FIND(slot); }
// Unlike TSTATIST_TERMINATE alone, this also gives up the PLOTPOS container, so job pointers
// obtained earlier must not be used afterwards.
void TPLOTPOS_FREE() {
  TSTATIST_TERMINATE();
  plotpos_jobs().FREE();
}

// An unknown id is ignored without a log entry.
void TPLOTPOS_SETSECTION(int32_t id, std::string_view section) {
  if (PlotposJob* job = TPLOTPOS_FIND(id)) job->section = Text512(section);
}

bool TPLOTPOS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return PlotposLife::READ(id, section, unit, file);
}

// Fills R4TNRESULT for all nine formulas from the n values packed at the front of M_R4ARR. False
// means an ERROR entry has been logged and nothing should be written.
bool TPLOTPOS_PROCESS_CALC(PlotposJob& job) {
  StatisticsWork& w = statistics_state().work;
  const int32_t n = valid_count();
  bool allocated = true;
  try {
    // The return periods need one place per valid value before the first plotpos call. With no
    // valid values the array is simply empty.
    w.M_R4ARR3.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ERROR entry and a failed job instead of an exception that
    // leaves PROCESS before its cleanup.
    allocated = false;
  }
  if (!allocated) {
    stat_error("Fehler beim Allokieren der Indexwerte aus Datei \"" + std::string(job.Input.view()) +
               "\" {TPLOTPOS_PROCESS_CALC}!");
    return false;
  }
  // Every run starts from missing results, so that a run the formulas cannot
  // serve shows none rather than the previous input's.
  for (auto& column : job.R4TNRESULT) std::fill(std::begin(column), std::end(column), MISSING_VALUE);
  const int32_t years = years_of(job);
  for (int16_t f = 1; f <= STAT_PLOTPOS_COUNT; ++f) {
    // Only a negative result is a failure. Return periods that no value reaches do not stop the
    // run; they show the missing value.
    if (plotpos(job, f, years) < 0) {
      stat_error(" Plotting-Position Berechnung ohne Ergebnis (1) for some strange reason! (Meldung von SMS geklaut)");
      return false;
    }
  }
  return true;
}

// Writes the header, the column line, nine result rows, the formula texts and, on request, the
// ranked values. Once a write fails, ok stays false and skips the remaining output, so one ERROR
// entry at the end covers every failure after opening.
bool TPLOTPOS_PROCESS_WRITE(PlotposJob& job) {
  const int32_t unit = statistics_state().output_unit;
  const std::string out(job.Output.view());
  if (FILE_OPEN_TEXT(unit, out, 3) != 1) {
    stat_error("Datei \"" + out + "\"" + stat_text(" kann nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  const auto write = [unit](std::string_view line) { return unit_write_line(unit, line) == UnitError::None; };
  bool ok = MATRIX_WRITE_HEADER(unit, "PLOTPOS", job.Key.view(), "\t", 1, 1, STAT_PLOTPOS_COUNT, job.tn_count,
                                "STRING", "SNGL", "SNGL", 2);
  // The leading blank and the 15-column label must be the same here and in the formula rows, or
  // the labels no longer line up. The fields themselves are separated by tabs.
  std::string line = " ";
  stat_put_right(line, "Tn", 15);
  for (int32_t j = 0; j < job.tn_count; ++j) {
    line += '\t';
    put_F(line, job.R4TN[j], 10, 3);
  }
  ok = ok && write(line);
  for (int16_t f = 1; ok && f <= STAT_PLOTPOS_COUNT; ++f) {
    line.assign(" ");
    stat_put_right(line, stat_plotpos_name_text(f), 15);
    for (int32_t j = 0; j < job.tn_count; ++j) {
      line += '\t';
      // Ten columns with three decimals just have room for the missing value -9999.999, which
      // takes nine characters.
      put_F(line, job.R4TNRESULT[f - 1][j], 10, 3);
    }
    ok = write(line);
  }
  ok = ok && write("") && write("#Formel:");
  for (int16_t f = 1; ok && f <= STAT_PLOTPOS_COUNT; ++f) {
    ok = write("# " + std::string(stat_plotpos_formula_text(f)));
  }
  if (ok && job.WriteFunctions) {
    const StatisticsWork& w = statistics_state().work;
    const int32_t n = valid_count();
    const int32_t years = years_of(job);
    ok = write("") && write(" [Input]");
    for (int16_t f = 1; ok && f <= STAT_PLOTPOS_COUNT; ++f) {
      // The formula is evaluated again because M_R4ARR2 and M_R4ARR3 hold only the latest call's
      // ranking; after PROCESS_CALC that is the ninth formula's. The years must be the same as in
      // PROCESS_CALC so that this block agrees with the matrix above it.
      ok = plotpos(job, f, years) >= 0 &&
           write("InputData=" + std::string(stat_plotpos_name_text(f)) + " " +
                 std::string(stat_plotpos_formula_text(f))) &&
           write("# lfdNr\tTn\tWert");
      // Index k is the rank less one: the first line shows rank 1, the smallest value, with its
      // return period from M_R4ARR3 before the value from M_R4ARR2.
      for (int32_t k = 0; ok && k < n; ++k) {
        line.assign(" ");
        put_I(line, k + 1, 10);
        line += '\t';
        put_F(line, w.M_R4ARR3[static_cast<size_t>(k)], 10, 5);
        line += '\t';
        put_F(line, w.M_R4ARR2[static_cast<size_t>(k)], 15, 3);
        ok = write(line);
      }
    }
  }
  if (!ok) stat_error("Fehler beim Schreiben der Werte in Datei \"" + out + "\" {TPLOTPOS_PROCESS_WRITE}!");
  FILE_CLOSE(unit);
  return ok;
}

// Runs one job from binding to cleanup. An id without a job is not treated as an error: the work
// arrays are released and the result is true.
bool TPLOTPOS_PROCESS(int32_t id) {
  PlotposJob* found = TPLOTPOS_FIND(id);
  if (found == nullptr) {
    TSTATIST_FREEWORK();
    return true;
  }
  PlotposJob& job = *found;
  stat_progress("PLOTPOS;" + std::string(job.section.view()));
  // The units have to be set before the input is read and the output opened, since both numbers
  // are taken from the module state.
  stat_set_units(TPLOTPOS_UNIT_BASE, job.slot);
  bool ok = false;
  // Binding takes place at each run rather than in READ, so attributes given as task variables are
  // resolved for this run.
  if (bind_job_attributes<PlotposJob>(kPlotposAttributes, job)) {
    if (TSTATIST_PROCESS_READBIN(job.Input.view(), true)) {
      // The formulas rank the valid values only: the missing ones are moved out.
      StatisticsWork& w = statistics_state().work;
      int32_t n = 0;
      for (int32_t k = 0; k < w.value_count; ++k) {
        const float x = w.M_R4ARR[static_cast<size_t>(k)];
        // Packing in place works because n never exceeds k, so no unread value is overwritten. The
        // values 3, missing, 5 become 3, 5 with n = 2, and the old 5 in the third place is
        // ignored. The dates in M_R8ARR are not moved, so they no longer match the values by
        // index.
        if (!is_missing_real(x)) w.M_R4ARR[static_cast<size_t>(n++)] = x;
      }
      // From here on valid_count() gives n, whereas value_count still includes the missing values.
      w.counters[0] = n;
      ok = TPLOTPOS_PROCESS_CALC(job) && TPLOTPOS_PROCESS_WRITE(job);
    }
  }
  // Runs after success and failure alike. It also sets counters[0] to 0, so valid_count() is
  // meaningless afterwards, while the results stay in the job.
  TSTATIST_FREEWORK();
  return ok;
}

}  // namespace qx
