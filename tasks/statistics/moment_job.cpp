#include "tasks/statistics/moment_job.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_attributes.h"
#include "stats/stat_keywords.h"
#include "stats/stat_moments.h"
#include "tasks/statistics/statistics_attributes.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_series.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kMomentJobsTexts = {
    "TASK-MOMENTE",
    "TASK-MOMENTE {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-MOMENTE Types bereits besetzt {Create}!",
    "",
    "TASK-MOMENTE {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-MOMENTE {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<MomentJob> g_moment_jobs{kMomentJobsTexts};

}  // namespace

JobContainer<MomentJob>& moment_jobs() { return g_moment_jobs; }

namespace {

constexpr std::string_view kNotGiven = " ist nicht angegeben.";
constexpr std::string_view kZeroTail = " ist nicht angegeben. Wert wird auf 0.0 gesetzt!";
constexpr std::string_view kZeroReadTail = " kann nicht gelesen werden! Wert wird auf 0.0 gesetzt!";

constexpr JobAttribute<MomentJob> kMomentAttributes[] = {
    stat_row<MomentJob>({.key = "Input",
                         .kind = AttrKind::VARIABLE,
                         .target = {.text = [](MomentJob& j) { return TextOut(j.Input); }, .variable = &MomentJob::input_var},
                         .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TMOM_PROCESS}"),
                         .doc = kStatDocInput,
                         .doc_type = "FILE",
                         .doc_default = "required"}),
    stat_row<MomentJob>({.key = "Output",
                         .kind = AttrKind::VARIABLE,
                         .target = {.text = [](MomentJob& j) { return TextOut(j.Output); }, .variable = &MomentJob::output_var},
                         .output = true,
                         .temporary = kStatTemporary,
                         .doc = kStatDocOutput,
                         .doc_type = "FILE",
                         .doc_default = "required"}),
    stat_row<MomentJob>({.key = "Key",
                         .kind = AttrKind::STRING,
                         .target = {.text = [](MomentJob& j) { return TextOut(j.Key); }, .variable = &MomentJob::key_var},
                         .not_found = stat_tail(kNotGiven),
                         .doc = kStatDocKey}),
    stat_row<MomentJob>({.key = "ValueMode",
                         .kind = AttrKind::STRING,
                         .target = {.text = [](MomentJob& j) { return TextOut(j.ValueMode); }, .variable = &MomentJob::valuemode_var},
                         .not_found = stat_tail(" ist nicht angegeben. Wird auf (\" \"=alle Werte) gesetzt!"),
                         .doc = "Which values take part, by comparing each value as it stands (before the logarithm of Log) "
                                "with Threshold1 and Threshold2, with a tolerance of 1e-6. Absent, empty or any other "
                                "text: every value, with a WARNING when absent.",
                         .doc_values = "<: values below Threshold1\n<=: values up to Threshold1\n>=: values from Threshold1 on\n"
                                       ">: values above Threshold1\n<>: values from Threshold1 up to Threshold2, both included"}),
    stat_row<MomentJob>({.key = "TimeMode",
                         .kind = AttrKind::STRING,
                         .target = {.text = [](MomentJob& j) { return TextOut(j.TimeMode); }, .variable = &MomentJob::timemode_var},
                         .not_found = stat_tail(" ist nicht gesetzt! Wird gesetzt auf: \"HYO\""),
                         .absent_value = "HYO",
                         .doc = "Which months of the year take part, by the date of each value. A word that is none of these "
                                "fails the job.",
                         .doc_values = kStatDocPeriods}),
    stat_row<MomentJob>({.key = "Threshold1",
                         .kind = AttrKind::SNGL,
                         .target = {.sngl = &MomentJob::Threshold1, .variable = &MomentJob::threshold1_var},
                         .not_read = stat_tail(kZeroReadTail),
                         .not_found = stat_tail(kZeroTail),
                         .absent_value = "0.0",
                         .doc = "The threshold of ValueMode (the lower bound of `<>`). Absent or unreadable: 0.0, with a WARNING.",
                         .doc_unit = "the series' unit"}),
    stat_row<MomentJob>({.key = "Threshold2",
                         .kind = AttrKind::SNGL,
                         .target = {.sngl = &MomentJob::Threshold2, .variable = &MomentJob::threshold2_var},
                         .not_read = stat_tail(kZeroReadTail),
                         .not_found = stat_tail(kZeroTail),
                         .absent_value = "0.0",
                         .doc = "The upper bound of ValueMode `<>`; no other ValueMode uses it. Absent or unreadable: 0.0, with a "
                                "WARNING.",
                         .doc_unit = "the series' unit"}),
    stat_row<MomentJob>({.key = "Log",
                         .kind = AttrKind::BOOL,
                         .target = {.boolean = &MomentJob::Log, .variable = &MomentJob::log_var},
                         .not_found = stat_tail(" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!"),
                         .absent_value = "0",
                         .doc = "Whether the moments are those of the natural logarithms of the values: an integer above 0 takes "
                                "ln x of every value and leaves out the values of 0 or below (minimum and maximum are then "
                                "logarithms too); 0 or less takes the values as they are.",
                         .doc_values = "1: the natural logarithms\n0: the values"}),
};

// The nine rows of the result file: name and value.
struct MomentRow {
  std::string_view name;
  double MomentJob::*value;
};
constexpr MomentRow kMomentRows[8] = {
    {"Mittel", &MomentJob::mean},    {"StdAbw", &MomentJob::std},       {"Summe", &MomentJob::sum},
    {"Varianz", &MomentJob::variance}, {"VarKoeff", &MomentJob::cv},    {"Schiefe", &MomentJob::skew},
    {"Min", &MomentJob::minimum},    {"Max", &MomentJob::maximum},
};

void put_row(std::string& line, std::string_view name, int32_t number, double value) {
  line.assign(" ");
  stat_put_right(line, name, 10);
  line += '\t';
  put_I(line, number, 5);
  line += '\t';
  put_F(line, value, 25, 3);
}

}  // namespace

namespace {

constexpr JobDocEntry kMomentOutputs[] = {
    {"Output",
     "A matrix result file (`Job=MOMENT`, `CountRow=9`, `CountCol=2`): the header `[TASK-SERVER]`, `[MatrixHeader]` "
     "and `[MATRIX]` `Start=2`, the column line `Attribut`, `ID`, `Wert`, then nine rows of a name, its number and "
     "the value, separated by tabs: `Mittel` (mean), `StdAbw` (standard deviation), `Summe` (sum), `Varianz` "
     "(variance), `VarKoeff` (coefficient of variation, standard deviation / mean), `Schiefe` (skewness), `Min`, "
     "`Max` (in the unit of the series, or of its logarithm with Log=1) and `Anzahl` (the number of values used). "
     "A moment that cannot be computed (one value has no standard deviation, fewer than three no skewness; no "
     "value passes) is -9999.999. A series without any valid value fails the job and writes no file."},
};

constexpr JobKit<MomentJob> kMomentKit = {
    .jobs = moment_jobs,
    .terminate = TSTATIST_TERMINATE,
    .release = TSTATIST_TERMINATE,
    .number = &MomentJob::slot,
    .id = &MomentJob::id,
    .preamble = kStatReadPreamble,
    .read_mark = "{TMOM_READ}",
    .section = &MomentJob::section,
    .attributes = kMomentAttributes,
    .process = [](int32_t id, const JobCall&) { return TMOM_PROCESS(id); },
    .doc = JobDoc<MomentJob>{
        .summary = "Computes the moments of one binary series for the current input element: mean, standard "
                   "deviation, sum, variance, coefficient of variation, skewness, minimum, maximum and the number "
                   "of values used. Only the valid values of the months of TimeMode that pass the ValueMode "
                   "comparison take part (their logarithms with Log=1); a missing value never does. The variance "
                   "and standard deviation divide by k - 1, k the number of values used.",
        .outputs = kMomentOutputs},
};
using MomentLife = JobLife<MomentJob, kMomentKit>;

}  // namespace

JobTypeOps TMOM_OPS() { return MomentLife::ops(); }
bool TMOM_INI(int32_t n) { return MomentLife::INI(n); }
int32_t TMOM_CREATE() { return MomentLife::CREATE(); }
MomentJob* TMOM_FIND(int32_t id) { return MomentLife::FIND(id); }
MomentJob* TMOM_GETOBJ(int32_t slot) { return MomentLife::FIND(slot); }
void TMOM_FREE() {
  TSTATIST_TERMINATE();
  moment_jobs().FREE();
}

void TMOM_SETSECTION(int32_t id, std::string_view section) {
  if (MomentJob* job = TMOM_FIND(id)) job->section = Text512(section);
}

bool TMOM_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return MomentLife::READ(id, section, unit, file);
}

bool TMOM_PROCESS_CALC(MomentJob& job) {
  const StatisticsWork& w = statistics_state().work;
  const int32_t r = STAT_MOMENTS(job.value_mode_code, job.Threshold1, job.Threshold2, job.period_code, job.Log,
                                 job.sum, job.mean, job.std, job.variance, job.cv, job.skew, job.minimum,
                                 job.maximum, job.count, w.value_count, w.M_R8ARR, w.M_R4ARR);
  if (r < 1) {
    stat_error("Fehler beim Berechnen der Momente! Fehlernr" + stat_i5(r));
    return false;
  }
  if (job.count < 1) {
    // No value passed: every moment is missing.
    for (const MomentRow& row : kMomentRows) job.*(row.value) = MISSING_VALUE_WIDE;
  }
  return true;
}

bool TMOM_PROCESS_WRITE(MomentJob& job) {
  const int32_t unit = statistics_state().output_unit;
  if (FILE_OPEN_TEXT(unit, job.Output.view(), 3) != 1) {
    stat_error("Datei \"" + std::string(job.Output.view()) + "\"" + stat_text(" konnte nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  bool ok = MATRIX_WRITE_HEADER(unit, "MOMENT", job.Key.view(), "\t", 1, 1, 9, 2, "STRING", "STRING", "SNGL", 2);
  ok = ok && unit_write_line(unit, " Attribut\tID\tWert") == UnitError::None;
  std::string line;
  for (int32_t i = 0; ok && i < 8; ++i) {
    put_row(line, kMomentRows[i].name, i + 1, job.*(kMomentRows[i].value));
    ok = unit_write_line(unit, line) == UnitError::None;
  }
  if (ok) {
    put_row(line, "Anzahl", 9, static_cast<double>(job.count));
    ok = unit_write_line(unit, line) == UnitError::None;
  }
  if (!ok) {
    stat_error("Fehler beim Schreiben der Werte in Datei \"" + std::string(job.Output.view()) +
               "\" {TMOM_PROCESS_WRITE}!");
  }
  FILE_CLOSE(unit);
  return ok;
}

bool TMOM_PROCESS(int32_t id) {
  MomentJob* found = TMOM_FIND(id);
  if (found == nullptr) {
    TSTATIST_FREEWORK();
    return true;
  }
  MomentJob& job = *found;
  stat_progress("MOMENT;" + std::string(job.section.view()));
  stat_set_units(TMOM_UNIT_BASE, job.slot);
  bool ok = false;
  // Every attribute a variable stands for takes its value; a ValueMode
  // variable holds an operator text, coded as a literal one is.
  if (bind_job_attributes<MomentJob>(kMomentAttributes, job)) {
    const int32_t period = TSALGO_PERIODCODE(job.TimeMode.view());
    if (period < 0) {
      stat_error(stat_text("Input für \"TimeMode\" unbekannt! {TMOM_PROCESS}"));
    } else {
      job.period_code = static_cast<int16_t>(period);
      job.value_mode_code = static_cast<int16_t>(TSALGO_COMPARECODE(job.ValueMode.view()));
      // The moments need no second pair of arrays: making one only costs the
      // memory of a second copy of the series.
      ok = TSTATIST_PROCESS_READBIN(job.Input.view(), false) && TMOM_PROCESS_CALC(job) && TMOM_PROCESS_WRITE(job);
    }
  }
  TSTATIST_FREEWORK();
  return ok;
}

}  // namespace qx
