#include "tasks/statistics/nmatrix_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "core/catalogue_lookups.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/text_util.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/series_input.h"
#include "tasks/statistics/nmatrix_evaluation.h"
#include "tasks/statistics/statistics_attributes.h"
#include "tasks/statistics/statistics_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kNmatrixJobsTexts = {
    "TASK-NIEDERSCHLAG-MATRIX",
    "TASK-NIEDERSCHLAG-MATRIX {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-NIEDERSCHLAG-MATRIX Types bereits besetzt{Create}!",
    "",
    "TASK-NIEDERSCHLAG-MATRIX {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-NIEDERSCHLAG-MATRIX {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<NmatrixJob> g_nmatrix_jobs{kNmatrixJobsTexts};

}  // namespace

JobContainer<NmatrixJob>& nmatrix_jobs() { return g_nmatrix_jobs; }

namespace {

constexpr std::string_view kTrue = " ist nicht angegeben. Wird auf 1=TRUE\" gesetzt!";
constexpr std::string_view kFalse = " ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!";
constexpr std::string_view kBlank = " ist nicht angegeben. Es wird \" \" gesetzt.";

// The attributes before Skip<DAY, whose messages are English (read apart).
constexpr JobAttribute<NmatrixJob> kNmatrixAttributes[] = {
    stat_row<NmatrixJob>({.key = "Input",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Input); }, .variable = &NmatrixJob::input_var},
                          .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TNSTAT_PROCESS}"),
                          .doc = kStatDocInput,
                          .doc_type = "FILE",
                          .doc_default = "required"}),
    stat_row<NmatrixJob>({.key = "Output",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Output); }, .variable = &NmatrixJob::output_var},
                          .output = true,
                          .temporary = kStatTemporary,
                          .doc = "The matrix result file of the depths, given as a task variable `%n` (a file name written here is "
                                 "refused and READ fails); the report `<Output without extension>_Report.txt` is written beside it. A "
                                 "variable without a value makes the job write `%<n>taskstatOut.tmp$` and give the variable that name.",
                          .doc_type = "FILE",
                          .doc_default = "required"}),
    stat_row<NmatrixJob>({.key = "Key",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Key); }, .variable = &NmatrixJob::key_var},
                          .not_found = stat_tail(" ist nicht angegeben. Es wird der Input gesetzt."),
                          .doc = "The identification of the evaluation in the report and the matrix header. Absent or empty: the Input "
                                 "file name, with a WARNING."}),
    stat_row<NmatrixJob>({.key = "DVWK124",
                          .kind = AttrKind::BOOL,
                          .target = {.boolean = &NmatrixJob::DVWK124, .variable = &NmatrixJob::dvwk_var},
                          .not_found = stat_tail(kTrue),
                          .absent_value = "1",
                          .doc = "The evaluation type: which series the moving sums of a duration are taken from, and whether the depths "
                                 "are corrected for the length of the base interval.",
                          .doc_values = "1: DVWK 124: durations up to 90 min from the 5-minute series, up to 1080 min from the hourly, from "
                                        "1440 min from the daily series, each depth times the factor of its number of intervals (1.14, 1.07, "
                                        "1.04, 1.03, 1.025, 1.02, then 1.0); so is every integer above 0\n"
                                        "0: max. Intervall: every duration a sliding window over the 5-minute series, factor 1.0"}),
    stat_row<NmatrixJob>({.key = "Unit",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Unit); }, .variable = &NmatrixJob::unit_var},
                          .not_found = stat_tail(" ist nicht angegeben. Wird auf \"mm\" gesetzt!"),
                          .absent_value = "mm",
                          .doc = "The unit of the input values, a key of the unit table of the domain catalogue; the values are "
                                 "converted by its factor to mm (`mm`: unchanged). A unit the table does not hold fails READ (or, named by "
                                 "a variable, the job)."}),
    stat_row<NmatrixJob>({.key = "Interpretation",
                          .kind = AttrKind::INT2,
                          .target = {.int2 = &NmatrixJob::Interpretation, .variable = &NmatrixJob::interpretation_var},
                          .not_found = stat_tail(" ist nicht angegeben. Wird auf \"Summe/dt\" gesetzt!"),
                          .absent_value = "5",
                          .doc = "How the values of the series hold between their dates when it is read at the regular step of 5 "
                                 "minutes, 1 hour or 1 day.",
                          .doc_values = kStatDocInterpretation}),
    stat_row<NmatrixJob>({.key = "MakeSerie",
                          .kind = AttrKind::BOOL,
                          .target = {.boolean = &NmatrixJob::MakeSerie, .variable = &NmatrixJob::makeserie_var},
                          .not_found = stat_tail(kTrue),
                          .absent_value = "1",
                          .doc = "1 (any integer above 0): the 5-minute, hourly and daily series are made from Input. 0: Serie_5min, "
                                 "Serie_1h and Serie_1d must all be given, else the job fails; every series is still made from Input."}),
    stat_row<NmatrixJob>({.key = "Serie_5min",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Serie_5min); }, .variable = &NmatrixJob::serie5_var},
                          .not_found = stat_tail(kBlank),
                          .doc = "The name of a prepared 5-minute series. It counts only in the check of MakeSerie=0 (it must not be "
                                 "empty then); the job does not read it.",
                          .doc_type = "FILE"}),
    stat_row<NmatrixJob>({.key = "Serie_1h",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Serie_1h); }, .variable = &NmatrixJob::serie1h_var},
                          .not_found = stat_tail(kBlank),
                          .doc = "The name of a prepared hourly series. It counts only in the check of MakeSerie=0 (it must not be "
                                 "empty then); the job does not read it.",
                          .doc_type = "FILE"}),
    stat_row<NmatrixJob>({.key = "Serie_1d",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.Serie_1d); }, .variable = &NmatrixJob::serie1d_var},
                          .not_found = stat_tail(kBlank),
                          .doc = "The name of a prepared daily series. It counts only in the check of MakeSerie=0 (it must not be "
                                 "empty then); the job does not read it.",
                          .doc_type = "FILE"}),
    stat_row<NmatrixJob>({.key = "Values",
                          .kind = AttrKind::INT,
                          .target = {.int4 = &NmatrixJob::Values, .variable = &NmatrixJob::values_var},
                          .not_found = stat_tail(" ist nicht angegeben. Wird auf \"Anzahl Jahre (j\xE4hrliche Serie)\" gesetzt!"),
                          .absent_value = "0",
                          .doc = "Without Threshold: the number of values of the extreme series of each duration. An annual series has "
                                 "one value per year whatever Values says (a Values below the number of years is raised to it, with a "
                                 "WARNING); a partial series takes the Values largest independent events. 0 or absent: the number of "
                                 "years. Not used when Threshold is given."}),
    stat_row<NmatrixJob>({.key = "StartDate",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.StartDate); }, .variable = &NmatrixJob::startdate_var},
                          .not_found = stat_tail(" ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe"),
                          .doc = "The first date of the evaluation, `DD.MM.YYYY HH:MM`; it must be the date of a record of the file. "
                                 "Absent: the first record. A period that begins after 1 February 00:00 of its year begins on 1 January "
                                 "of the next year instead, with a WARNING (the first year is incomplete).",
                          .doc_type = "DATE"}),
    stat_row<NmatrixJob>({.key = "EndDate",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.EndDate); }, .variable = &NmatrixJob::enddate_var},
                          .not_found = stat_tail(" ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe"),
                          .doc = "The last date of the evaluation, `DD.MM.YYYY HH:MM`; it must be the date of a record of the file. "
                                 "Absent: the last record.",
                          .doc_type = "DATE"}),
    stat_row<NmatrixJob>({.key = "RegressionType",
                          .kind = AttrKind::STRING,
                          .target = {.text = [](NmatrixJob& j) { return TextOut(j.RegressionType); },
                                     .variable = &NmatrixJob::regression_var},
                          .not_found = stat_tail(" ist nicht angegeben. Wird auf \"KOSTRA\" gesetzt."),
                          .absent_value = "KOSTRA",
                          .doc = "How the coefficients u(D) and w(D) of the durations are smoothed in each of the three ranges of "
                                 "durations (up to 3 h, 3 h to 48 h, 48 h to 6 days).",
                          .doc_values = "KOSTRA: the double-logarithmic fit ln u = a + b ln D (and of w) in every range\n"
                                        "any other text: in each range the single-logarithmic (u = a + b ln D) or the double-logarithmic fit, "
                                        "whichever has the smaller coefficient of variation of its residuals"}),
    stat_row<NmatrixJob>({.key = "PartielleSerie",
                          .kind = AttrKind::BOOL,
                          .target = {.boolean = &NmatrixJob::PartielleSerie, .variable = &NmatrixJob::partial_var},
                          .not_found = stat_tail(kFalse),
                          .absent_value = "0",
                          .doc = "The extreme series of each duration.",
                          .doc_values = "0: the annual series, the largest depth of each calendar year; the reduced variate is the Gumbel "
                                        "variate of (j - 0.4)/(n + 0.2)\n"
                                        "1: the partial series of independent events (at least a day apart), largest first; the variate is "
                                        "ln of the return period in years (any integer above 0)"}),
    stat_row<NmatrixJob>({.key = "Threshold",
                          .kind = AttrKind::SNGL,
                          .target = {.sngl = &NmatrixJob::Threshold, .variable = &NmatrixJob::threshold_var},
                          .not_read = stat_tail(" kann nicht gelesen werden! Es wird das Attribut \"Values\" verwendet."),
                          .not_found = stat_tail(" ist nicht angegeben. Es wird das Attribut \"Values\" verwendet."),
                          .absent_value = "-9999.999",
                          .doc = "The threshold of a partial series: every independent event whose depth (before the correction "
                                 "factor) lies above it is taken, and Values is not used (with a WARNING). Absent or -9999.999: no "
                                 "threshold, Values decides.",
                          .doc_unit = "mm"}),
    stat_row<NmatrixJob>({.key = "Skip5min",
                          .kind = AttrKind::BOOL,
                          .target = {.boolean = &NmatrixJob::Skip5min, .variable = &NmatrixJob::skip5_var},
                          .not_found = stat_tail(kFalse),
                          .absent_value = "0",
                          .doc = "1: the durations below 120 minutes are left out of the evaluation, and their rows of the matrix and the "
                                 "IDF table are extrapolated from the range from 120 minutes on. 0: every duration from 5 minutes.",
                          .doc_values = "0: every duration\n1: from 120 minutes"}),
    // Skip<DAY: its own texts.
    {.key = "Skip<DAY",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &NmatrixJob::SkipDay, .variable = &NmatrixJob::skipday_var},
     .not_read = [](std::string_view s, std::string_view, std::string_view) {
       return std::string(trim_right_blanks(s)) + ":Attribute \"Skip<DAY\" not found!";
     },
     .not_found = [](std::string_view s, std::string_view, std::string_view) {
       return std::string(trim_right_blanks(s)) + ":Attribute \"Skip<DAY\" is not given. Will be set to 0=FALSE !";
     },
     .lookup = AttrLookup::plain,
     .absent_value = "0",
     .bad_format = [](std::string_view, std::string_view, std::string_view) {
       return std::string("Wrong format at \"Skip<DAY");
     },
     .doc = "1: only the six durations from 1440 to 8640 minutes are evaluated and written (the matrix has six "
            "rows); the report says that the shorter durations were omitted. 0: every duration.",
     .doc_values = "0: every duration\n1: from 1440 minutes"},

};

std::string section_of(const NmatrixJob& job) { return std::string(trim_right_blanks(job.section.view())); }

std::string unknown_unit(const NmatrixJob& job) {
  return section_of(job) + ":Beim Attribut \"Unit\" ist die angegebene Einheit unbekannt!";
}

// The factors of the named unit into the job; false when the catalogue has
// no such unit.
bool take_unit(NmatrixJob& job, std::string_view unit) {
  int32_t position = 0, ID = 0, idinteg = 0, iddiff = 0;
  Text512 type, key, integ, diff;
  float fb = 0.0f, fz = 0.0f, fn = 0.0f, tf = 0.0f, sim = 0.0f;
  bool istime = false, simstep = false;
  UNIT_GET(position, trim_right_blanks(unit), ID, type, key, integ, diff, fb, fz, fn, tf, idinteg, iddiff, sim,
           istime, simstep);
  if (ID == 0) return false;
  job.factor_z = fz;
  job.factor_n = fn;
  return true;
}

// Reads a German date text of the period: false (with the ERROR entry) when
// it is no valid date or its record is not in the file.
bool period_date(const NmatrixJob& job, int32_t unit, std::string_view text, std::string_view key,
                 std::string_view not_found, DATE_VALUE& date, int32_t parts[5]) {
  FixedText<17> intern;
  DATE_GER2INTERN(trim_right_blanks(text), intern);
  if (!DATE_CHECK(intern) || DATE_TEXT2R8(intern.view()) < 0.0) {
    stat_error("Attribut \"" + std::string(key) + "\" ist unzulaessig!");
    return false;
  }
  int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
  DATE_TEXT_SPLIT(intern.view(), y, m, d, h, mi);
  date = DATE_TEXT2R8(intern.view());
  if (BIN_FINDREC(unit, true, y, m, d, h, mi, 0, job.Input.view()) < 1) {
    stat_error(std::string(not_found) + " \"" + std::string(trim_right_blanks(text)) + "\" nicht in der Datei \"" +
               std::string(job.Input.view()) + "\" enthalten!");
    return false;
  }
  parts[0] = y;
  parts[1] = m;
  parts[2] = d;
  parts[3] = h;
  parts[4] = mi;
  return true;
}

// "DD.MM.YYYY HH:MM" of the date.
std::string start_text(DATE_VALUE date) {
  FixedText<14> intern;
  DATE_R82TEXT(date, intern);
  return date_german_text(intern.view());
}

void set_parts(DATE_VALUE date, int32_t parts[5]) {
  DATE_SPLIT(date, parts[0], parts[1], parts[2], parts[3], parts[4]);
}

// The input as its name, size and time of last change show it (not known
// when the file cannot be looked at).
NmatrixCheckedInput input_identity(std::string_view name) {
  NmatrixCheckedInput c;
  std::error_code ec;
  const std::filesystem::path path(trim_right_blanks(name));
  c.bytes = std::filesystem::file_size(path, ec);
  if (ec) return NmatrixCheckedInput{};
  const auto stamp = std::filesystem::last_write_time(path, ec);
  if (ec) return NmatrixCheckedInput{};
  c.changed = static_cast<int64_t>(stamp.time_since_epoch().count());
  c.name = std::string(name);
  c.known = true;
  return c;
}

bool same_input(const NmatrixCheckedInput& a, const NmatrixCheckedInput& b) {
  return a.known && b.known && a.name == b.name && a.bytes == b.bytes && a.changed == b.changed;
}

}  // namespace

// A unit named by a variable is looked up when its value is known.
bool nmatrix_read_rest(NmatrixJob& job, int32_t, std::string_view, std::string_view);

namespace {

constexpr JobDocEntry kNmatrixOutputs[] = {
    {"Output",
     "A matrix result file (`Job=NMATRIX`, `Delimiter=` empty: the columns are separated by blanks, "
     "`CountRow=21`, `CountCol=8`): the header "
     "`[TASK-SERVER]`, `[MatrixHeader]` and `[MATRIX]` `Start=2`; the line `# Duration_min 0.5 1.0 2.0 5.0 10.0 20.0 "
     "50.0 100.0`; the column line `0` and the eight return periods in years; then one row per duration: the "
     "duration in minutes and the depth in mm for each return period."},
    {"<Output without extension>_Report.txt",
     "The text report: a head (`REPORT= Intensity-Duration-Frequency Curves`, the Key, the input, the evaluation "
     "type, annual or partial series, the threshold, the skip settings); per duration a block with its extreme "
     "series (date, depth in mm, correction factor a line); the table of u and w of every duration; per range of "
     "durations the coefficients of variation and the single-logarithmic, double-logarithmic and hyperbolic fits "
     "of u(D) and w(D) and the formula chosen; the limits of the ranges; and the IDF table of every duration and "
     "return period with the depth N (mm) and the intensity R (l/(s ha))."},
};

constexpr JobKit<NmatrixJob> kNmatrixKit = {
    .jobs = nmatrix_jobs,
    .terminate = TSTATIST_TERMINATE,
    .release = TSTATIST_TERMINATE,
    .number = &NmatrixJob::slot,
    .id = &NmatrixJob::id,
    .preamble = kStatReadPreamble,
    .read_mark = "{TNSTAT_READ}",
    .section = &NmatrixJob::section,
    .attributes = kNmatrixAttributes,
    .read_rest = nmatrix_read_rest,
    .process = [](int32_t id, const JobCall&) { return TNSTAT_PROCESS(id); },
    .doc = JobDoc<NmatrixJob>{
        .summary = "Evaluates a precipitation series into depth-duration-frequency results: for 21 durations from 5 "
                   "minutes to 6 days (5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 540, 720, 1080 minutes, 1 "
                   "to 6 days) it forms the annual or partial series of the largest depths of moving sums, fits "
                   "depth = u + w y against the reduced variate y of the return period, smooths u and w over three "
                   "ranges of durations, and writes the depths hN(T, D) = u(D) + w(D) ln T for the return periods "
                   "0.5, 1, 2, 5, 10, 20, 50 and 100 years as a matrix, and a text report. Depths are in mm "
                   "([statistics-jobs](statistics-jobs.md) gives the correction factors and the skip rules).",
        .outputs = kNmatrixOutputs},
};
using NmatrixLife = JobLife<NmatrixJob, kNmatrixKit>;

}  // namespace

JobTypeOps TNSTAT_OPS() { return NmatrixLife::ops(); }
bool TNSTAT_INI(int32_t n) { return NmatrixLife::INI(n); }
int32_t TNSTAT_CREATE() { return NmatrixLife::CREATE(); }
NmatrixJob* TNSTAT_FIND(int32_t id) { return NmatrixLife::FIND(id); }
NmatrixJob* TNSTAT_GETOBJ(int32_t slot) { return NmatrixLife::FIND(slot); }
void TNSTAT_FREE() {
  TSTATIST_TERMINATE();
  nmatrix_jobs().FREE();
}

void TNSTAT_SETSECTION(int32_t id, std::string_view section) {
  if (NmatrixJob* job = TNSTAT_FIND(id)) job->section = Text512(section);
}

bool TNSTAT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return NmatrixLife::READ(id, section, unit, file);
}

bool nmatrix_read_rest(NmatrixJob& job, int32_t, std::string_view, std::string_view) {
  if (job.unit_var == 0 && !take_unit(job, job.Unit.view())) {
    stat_error(unknown_unit(job));
    return false;
  }
  return true;
}

namespace {

// A message of the reader that names the input.
std::string nmatrix_read_text(std::string_view head, std::string_view file) {
  return std::string(head) + " \"" + std::string(file) + "\" {TNSTAT_PROCESS_READBIN}!";
}

}  // namespace

bool TNSTAT_PROCESS_READBIN(NmatrixJob& job, int32_t time_unit, int32_t step) {
  StatisticsModuleState& s = statistics_state();
  StatisticsWork& work = s.work;
  NmatrixPeriod& p = s.nmx_period;
  const int32_t unit = s.input_unit;
  const std::string input(job.Input.view());
  p = NmatrixPeriod{};
  // The file's dates are checked before the period is computed from them.
  // A PROCESS reads its input once for each duration of the hourly and
  // daily series: the file found sound before, still unchanged, is not
  // checked again.
  NmatrixCheckedInput identity = input_identity(input);
  if (!same_input(identity, s.nmx_checked)) {
    s.nmx_checked = NmatrixCheckedInput{};
    if (!TASK_SERIES_DATES_SOUND(unit, input, stat_error)) return false;
    s.nmx_checked = std::move(identity);
  }
  if (FILE_OPEN_BINARY(unit, input, 1) != 1) {
    FILE_CLOSE(unit);
    stat_error(stat_text("Datei \"" + input + "\" kann nicht geöffnet werden!"));
    return false;
  }
  auto fail = [&](const std::string& message) {
    FILE_CLOSE(unit);
    stat_error(message);
    return false;
  };
  int32_t error = 0;
  if (job.StartDate.len() == 0) {
    BIN_READREC(unit, 1, p.start, error);
    if (error != 0) return fail("Fehler beim Lesen des ersten Wertes aus Datei \"" + input);
  } else if (!period_date(job, unit, job.StartDate.view(), "StartDate", "Startdatum", p.start, p.start_parts)) {
    FILE_CLOSE(unit);
    return false;
  }
  if (job.EndDate.len() == 0) {
    const int32_t n = BIN_COUNT(unit, input, true);
    BIN_READREC(unit, n, p.end, error);
    if (n < 1 || error != 0) return fail("Fehler beim Lesen des letzten Wertes aus Datei \"" + input);
  } else if (!period_date(job, unit, job.EndDate.view(), "EndDate", "Enddatum", p.end, p.end_parts)) {
    FILE_CLOSE(unit);
    return false;
  }
  FILE_CLOSE(unit);
  if (!(p.end > p.start)) {
    stat_error("Attribut \"EndDate\" ist unzulaessig!");
    return false;
  }
  // A first year that begins after 1 February is left out.
  const int32_t year = DATE_YEAR(p.start);
  if (DATE_DIFF(DATE_JOIN(year, 2, 1, 0, 0, 0), p.start, "d") > 0.0) {
    stat_warning(stat_text("Die Zeitreihe beginnt am " + start_text(p.start) +
                           "! Das erste Jahr ist nicht vollständig. Beginn der Auswertung ab dem nächsten Jahr. "
                           "Als vollständig gilt: Erster Wert 01.02."));
    p.start = DATE_JOIN(year + 1, 1, 1, 0, 0, 0);
    set_parts(p.start, p.start_parts);
    if (!(p.end > p.start)) {
      stat_error(stat_text("Keine Werte gelesen aus Binärdatei \"" + input + "\" {TNSTAT_PROCESS_READBIN}!"));
      return false;
    }
  }
  const bool period_only = time_unit == 6 && job.Skip5min && job.DVWK124;
  work.value_count = 0;
  std::string line = "Einlesen der Werte im " + stat_i5(step);
  line += time_unit == 6 ? "-min Intervall ..." : time_unit == 5 ? "-h Intervall ..." : "-d Intervall ...";
  if (period_only) line += " is skipped!";
  if (period_only) {
    // The period alone: its two ends.
    work.M_R8ARR.assign(2, 0.0);
    work.M_R4ARR.assign(2, 0.0f);
    CONSOLE_WRITE(line, 20, 0, false, true);
    work.M_R8ARR[0] = p.start;
    work.M_R8ARR[1] = p.end;
    work.value_count = 2;
    return true;
  }
  CONSOLE_WRITE(line, 20, 0, false, true);
  const int32_t* a = p.start_parts;
  const int32_t* z = p.end_parts;
  const SeriesReadTexts texts{.error = stat_error,
                              .named = nmatrix_read_text,
                              .overflow = "Mehr Werte gelesen als allokiert! {TNSTAT_PROCESS_READBIN}!",
                              .no_steps = "Fehler beim Erzeugen konstanter Werte aus Datei"};
  const SeriesReadOptions options{.from = {a[0], a[1], a[2], a[3], a[4], 0},
                                  .to = {z[0], z[1], z[2], z[3], z[4], 0},
                                  .interpretation = job.Interpretation,
                                  .dates_checked = true,
                                  .step_unit = time_unit,
                                  .step_count = step,
                                  .capacity = std::llround(DATE_DIFF(p.start, p.end, "n") / 5.0) + 10};
  const int32_t w = TASK_READ_SERIES(unit, input, options, texts, work.M_R8ARR, work.M_R4ARR);
  if (w < 0) return false;
  // A last step that reaches past the end of the period holds an incomplete
  // sum and is left out.
  int32_t count = w;
  while (count > 1 && work.M_R8ARR[static_cast<size_t>(count - 1)] > p.end + 1e-6) --count;
  work.value_count = count;
  const float factor = job.factor_z / job.factor_n * 1000.0f;
  // The depths of every duration are sums of these values and the
  // statistics take their squares: with the values' magnitudes summing to
  // at most 1e18, no sum and no square leaves single precision.
  constexpr double kLargestTotal = 1e18;
  double total = 0.0;
  int32_t largest = -1;
  float largest_magnitude = 0.0f;  // of the value at `largest`
  for (int32_t i = 0; i < count; ++i) {
    float& v = work.M_R4ARR[static_cast<size_t>(i)];
    if (REAL_EQUAL(v, MISSING_VALUE)) continue;
    v = v * factor;
    const float magnitude = std::fabs(v);
    total += static_cast<double>(magnitude);
    if (largest < 0 || magnitude > largest_magnitude) {
      largest = i;
      largest_magnitude = magnitude;
    }
  }
  if (!(total <= kLargestTotal)) {
    std::string m = "Die Werte aus Datei \"" + input + "\" sind zu gross fuer die Auswertung (Summe der Betraege ueber 1e18";
    if (largest >= 0) {
      std::string v;
      put_E(v, work.M_R4ARR[static_cast<size_t>(largest)], 12, 4);
      m += ", groesster Wert " + v.substr(std::min(v.find_first_not_of(' '), v.size()));
      m += " am " + start_text(work.M_R8ARR[static_cast<size_t>(largest)]);
    }
    stat_error(m + ") {TNSTAT_PROCESS_READBIN}!");
    return false;
  }
  return true;
}

bool TNSTAT_PROCESS_CALC(NmatrixJob& job) {
  const StatisticsWork& work = statistics_state().work;
  if (work.value_count < 1) {
    stat_error(" N-Matrix Calculation without results!");
    return false;
  }
  const int32_t years = DATE_YEAR(work.M_R8ARR[static_cast<size_t>(work.value_count - 1)]) -
                        DATE_YEAR(work.M_R8ARR[0]) + 1;
  // Values raised to the number of years holds for this element only.
  const int32_t values = job.Values;
  const int32_t status = TNSTAT_NMATRIX(job, years);
  job.Values = values;
  if (status < 0) {
    stat_error(" N-Matrix Calculation without results!");
    return false;
  }
  return true;
}

bool TNSTAT_PROCESS(int32_t id) {
  CONSOLE_WRITE("", 20, 1, false, false);
  NmatrixJob* found = TNSTAT_FIND(id);
  if (found == nullptr) {
    TSTATIST_FREEWORK();
    return true;
  }
  NmatrixJob& job = *found;
  StatisticsModuleState& s = statistics_state();
  s.nmx_checked = NmatrixCheckedInput{};
  stat_progress("NMATRIX;" + section_of(job));
  stat_set_units(TNSTAT_UNIT_BASE, job.slot);
  s.report_unit = TNSTAT_UNIT_BASE + job.slot + 2;
  auto finish = [](bool ok) {
    TSTATIST_FREEWORK();
    return ok;
  };
  if (!bind_job_attributes<NmatrixJob>(kNmatrixAttributes, job)) return finish(false);
  job.report = Text512(std::string(PATH_DIR(job.Output.view()).view()) +
                       std::string(PATH_FILE(job.Output.view(), true).view()) + "_Report.txt");
  // A Unit a variable gives is taken as the READ takes a literal one.
  if (job.unit_var > 0 && !take_unit(job, job.Unit.view())) {
    stat_error(unknown_unit(job));
    return finish(false);
  }
  if (job.Key.len() == 0) job.Key = job.Input;
  const std::string sec = section_of(job);
  if (std::fabs(job.Threshold - MISSING_VALUE) > 1e-6f) {
    job.Values = 0;
    stat_warning(sec + ":Attribut \"Threshold\" ist gesetzt! Das Attribut \"Values\" wird nicht verwendet.");
  }
  if (!job.MakeSerie) {
    if (job.Serie_5min.len() == 0 || job.Serie_1h.len() == 0 || job.Serie_1d.len() == 0) {
      stat_error(sec +
                 ":Attribut \"MakeSerie\" ist 0=FALSE, aber \"Serie_5min\", \"Serie_1h\" oder \"Serie_1d\" ist nicht "
                 "angegeben!");
      return finish(false);
    }
  } else if (!job.PartielleSerie && job.Values > 0) {
    stat_warning(sec +
                 ":Attribute \"Values\" is >0 but attribute \"PartielleSerie\" is FALSE(=0)! Calculuation will use "
                 "an annual series.");
  }
  // "max. Intervall" takes every duration from the 5-minute series; the skip
  // flags then only leave durations out.
  const int32_t step = !job.DVWK124 ? 5 : job.SkipDay ? 1440 : job.Skip5min ? 120 : 5;
  if (!TNSTAT_PROCESS_READBIN(job, 6, step)) return finish(false);
  return finish(TNSTAT_PROCESS_CALC(job));
}

}  // namespace qx
