#include "tasks/class_matrix/class_matrix_job.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_messages.h"
#include "tasks/class_matrix/class_matrix_evaluate.h"
#include "tasks/class_matrix/class_matrix_input.h"
#include "tasks/class_matrix/class_matrix_module.h"
#include "tasks/class_matrix/class_matrix_results.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kClassMatrixJobsTexts = {
    "TASK-CLASS-MATRIX",
    "TASK-CLASS-MATRIX {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-CLASS-MATRIX Types bereits besetzt{Create}!",
    ""};
JobContainer<ClassMatrixJob> g_class_matrix_jobs{kClassMatrixJobsTexts};

}  // namespace

JobContainer<ClassMatrixJob>& class_matrix_jobs() { return g_class_matrix_jobs; }

namespace {

using J = ClassMatrixJob;
using Row = JobAttribute<J>;

// The not-found message extended by pieces, each appended after the text's
// trailing blanks are cut.
std::string extended(std::string_view section, std::string_view key, std::initializer_list<std::string_view> pieces) {
  return clm_text(clm_join(std::string(TASK_MSG_NOTFOUND(section, key).view()), pieces));
}

// The warning of an event attribute, built by the job itself.
std::string event_attr(std::string_view section, std::string_view key, std::initializer_list<std::string_view> pieces) {
  std::string m = clm_join(std::string(trim_right_blanks(section)), {": ", "Attribut \"", key, "\" ist nicht angegeben."});
  return clm_text(clm_join(m, pieces));
}

#define CLM_TEXT(member) [](J& j) { return TextOut(j.member); }

constexpr Row kAttributes[] = {
    {.key = "Key", .target = {.text = CLM_TEXT(Key), .variable = &J::IVAR_1},
     .doc = "A text written as `Key=` into the header of the result file and named in the job's messages."},
    {.key = "ElementKey", .target = {.text = CLM_TEXT(ElementKey), .variable = &J::IVAR_2},
     .doc = "The element's name, written at the head of the event listing; EventKey takes it when absent."},
    {.key = "QualKey", .target = {.text = CLM_TEXT(QualKey), .variable = &J::IVAR_3},
     .doc = "The name of the quantity, written at the head of the event listing."},
    {.key = "EventKey",
     .target = {.text = CLM_TEXT(EventKey), .variable = &J::IVAR_4},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird gesetzt auf:", " ", "ElementKey", "."});
     },
     .doc = "The key of the parameter in a GSU event file: its events are those under the line whose columns 5 to 14 "
            "hold this key (at most 10 characters). Absent: ElementKey, with a WARNING."},
    {.key = "InputFileEvents",
     .target = {.text = CLM_TEXT(InputFileEvents), .variable = &J::IVAR_5},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return event_attr(s, k, {" Ereignisbeginn/-ende", " sind Zeitreihen Anfang/Ende!"});
     },
     .doc = "The file of the events (spans between a begin and an end date) to evaluate, in InputFormatEvents. "
            "Absent or empty: the whole series is one event, with a WARNING.",
     .doc_type = "FILE"},
    {.key = "InputFileZre", .target = {.text = CLM_TEXT(InputFileZre), .variable = &J::IVAR_8},
     .doc = "The binary series to evaluate, read whole (its missing values stay missing). A value that is empty "
            "when the job runs fails it.",
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "InputFormatEvents",
     .target = {.text = CLM_TEXT(InputFormatEvents), .variable = &J::IVAR_6},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return event_attr(s, k, {" Wert wird zu ", " ", "BIN", " (Binär-Format) gesetzt!"});
     },
     .doc = "The format of InputFileEvents. Any other word makes the whole series one event.",
     .doc_values = "BIN: a binary series in which a record with a value above 0 directly followed by one below 0 is an "
                   "event from the first date to the second; events at most IndependentTime_min minutes apart are "
                   "merged\n"
                   "GSU: a text file of fixed columns: the line with EventKey in columns 5 to 14, three lines, the line "
                   "of seven value class bounds (columns 36-43, 47-54, ..., 102-109; they replace ClassDefValue unless "
                   "FixClassDef=1), two lines, then one line per event with its begin and end date "
                   "(`DD.MM.YYYY HH:MM` in columns 113-128 and 132-147)",
     .doc_default = "BIN"},
    {.key = "OutputFileEvents",
     .target = {.text = CLM_TEXT(OutputFileEvents), .variable = &J::IVAR_7},
     .not_found = attr_head_none,
     .output = true,
     .doc = "With a GSU event file: the binary series into which its events are converted (begin date with the "
            "duration in minutes, end date with 0). Empty: a work file `%<n>taskstatOut.tmp$`. Not written otherwise.",
     .doc_type = "FILE"},
    {.key = "OutputClsResults", .target = {.text = CLM_TEXT(OutputClsResults), .variable = &J::IVAR_9}, .output = true,
     .doc = "The event listing: per event its begin and end, and per value class bound every period the series "
            "stays on the critical side of it (begin, end, duration in minutes, the bound, the number of crossings). "
            "Its name followed by `.result<j>.bin` also names the per-class value series. Required when the job runs.",
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "OutputClsProbability",
     .target = {.text = CLM_TEXT(OutputClsProbability), .variable = &J::IVAR_10},
     .output = true,
     .doc = "The class-matrix result file (see Files it writes). Required when the job runs.",
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "OutputWithClsZre",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &J::OutputWithClsZre, .variable = &J::IVAR_16},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird auf 1=TRUE gesetzt"}); },
     .doc = "1: the result file also lists every stored period per duration class with its return period (the "
            "`[Input]` block). 0: it ends after the value classes.",
     .doc_values = "1: the periods are listed (also `TRUE`, `WAHR`)\n0: they are not",
     .doc_default = "1"},
    {.key = "IndependentTime_min",
     .kind = AttrKind::INT,
     .target = {.int4 = &J::IndependentTime_min, .variable = &J::IVAR_12},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird auf 360 min gesetzt"}); },
     .doc = "Periods on the critical side of a bound less than this far apart form one period; events of a BIN "
            "event file at most this far apart are merged into one (below -1: none are merged).",
     .doc_unit = "min",
     .doc_default = "360"},
    {.key = "Interpretation",
     .kind = AttrKind::INT2,
     .target = {.int2 = &J::Interpretation, .variable = &J::IVAR_11},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird zu 1 (Interpolieren) gesetzt!"});
     },
     .doc = "Read and kept, but the evaluation does not use it: the series is taken as interpolated between its "
            "dates.",
     .doc_values = "1: interpolated linearly between the dates (INTERPOL)\n2: BLOCKR\n3: BLOCKL\n4: SUMME\n5: SUMDT",
     .doc_default = "1"},
    {.key = "QualTarget",
     .target = {.text = CLM_TEXT(QualTarget), .variable = &J::IVAR_13},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird zu <", "HIGH", "> gesetzt!"});
     },
     .doc = "Which side of a value class bound is critical, so which periods are counted and how they are ranked "
            "(compared exactly; any other text is taken as LOW).",
     .doc_values = "HIGH: the time the series stays at or below a bound (a quality that must stay high); the smallest "
                   "bound gets the largest return period\n"
                   "LOW: the time it stays at or above a bound; the largest bound gets the largest return period",
     .doc_default = "HIGH"},
    {.key = "Prob(i+A)/(N+b)_A",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &J::PROB_A, .variable = &J::IVAR_14},
     .not_read = [](std::string_view s, std::string_view k, std::string_view) {
       std::string m(TASK_MSG_NOTREAD(s, k).view());
       task_msg_append(m, " Wird zu auf 0 gesetzt!");
       return m;
     },
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird zu auf 0 gesetzt!"}); },
     .doc = "The constant A of the empirical return period of a stored period of rank i among N: T = (Y / N) / "
            "(1 - (i + A) / (N + B)), Y the years (CountYears). A = 0 and B = 1 give the Weibull position i/(N+1).",
     .doc_default = "0"},
    {.key = "Prob(i+a)/(N+B)_B",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &J::PROB_B, .variable = &J::IVAR_15},
     .not_read = [](std::string_view s, std::string_view k, std::string_view) {
       std::string m(TASK_MSG_NOTREAD(s, k).view());
       task_msg_append(m, " Wird zu auf 1 gesetzt!");
       return m;
     },
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird zu auf 1 gesetzt!"}); },
     .doc = "The constant B of the empirical return period (see `Prob(i+A)/(N+b)_A`).",
     .doc_default = "1"},
    {.key = "AutoClassDelta",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &J::AutoClassDelta, .variable = &J::IVAR_20},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Es werden die Klassen gemaess Template ", " ", "ClassDefValue", " benutzt!"});
     },
     .doc = "Above 0: the value class bounds are made automatically at this spacing over the value range "
            "(MinValue to MaxValue, or the series' own with AutoMinMax=1): with HIGH from one step below the "
            "largest value downwards, with LOW from the smallest value upwards; unless FixClassDef=1, they replace "
            "ClassDefValue. 0 or less: the bounds of ClassDefValue.",
     .doc_unit = "the series' unit",
     .doc_default = "0"},
    {.key = "FixClassDef",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &J::FixClassDef, .variable = &J::IVAR_19},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird auf 0 (=Anpassung bei GSU Format erlaubt) gesetzt  !"});
     },
     .doc = "1: the value class bounds of the task file stay (the class line of a GSU file and AutoClassDelta do "
            "not replace them). 0: they may be replaced, with a WARNING for a GSU file.",
     .doc_default = "0"},
    {.key = "AutoMinMax",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &J::AutoMinMax, .variable = &J::IVAR_21},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird auf 1 (=Min/Max aus Zeitreihe) gesetzt!"});
     },
     .doc = "1: the value range of automatic classes is the smallest to the largest value of the series. 0: "
            "MinValue to MaxValue.",
     .doc_default = "1"},
    {.key = "MinValue",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &J::MinValue, .variable = &J::IVAR_22},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird auf 0 gesetzt  !"}); },
     .doc = "With AutoMinMax=0: the lower end of the value range of automatic classes.",
     .doc_unit = "the series' unit",
     .doc_default = "0"},
    {.key = "MaxValue",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &J::MaxValue, .variable = &J::IVAR_23},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird auf 0 gesetzt  !"}); },
     .doc = "With AutoMinMax=0: the upper end of the value range of automatic classes.",
     .doc_unit = "the series' unit",
     .doc_default = "0"},
    {.key = "DecimalOut",
     .kind = AttrKind::INT,
     .target = {.int4 = &J::DecimalOut, .variable = &J::IVAR_25},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird auf 3 gesetzt"}); },
     .doc = "The number of decimals of the values written, 1 to 6 (below 1: 3, above 6: 6, each with a WARNING).",
     .doc_default = "3"},
    {.key = "CountYears",
     .kind = AttrKind::INT,
     .target = {.int4 = &J::CountYears, .variable = &J::IVAR_26},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird aus Zeitreihe ermittelt!"});
     },
     .doc = "The number of years Y of the empirical return periods. 0 or absent: the length of the series in "
            "years, rounded (with a WARNING).",
     .doc_unit = "years",
     .doc_default = "0"},
    {.key = "MaxNumberProbEvents",
     .kind = AttrKind::INT,
     .target = {.int4 = &J::MaxNumberProbEvents, .variable = &J::IVAR_18},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) { return extended(s, k, {" Wird auf 10 gesetzt  !"}); },
     .doc = "Above 0: each duration class keeps at most this number times the number of events of its stored "
            "periods for the statistics (those stored last are dropped). 0: all.",
     .doc_default = "10"},
    {.key = "UseAllEvents",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &J::UseAllEvents, .variable = &J::IVAR_24},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return extended(s, k, {" Wird auf 0 (=nur max. Event) gesetzt!"});
     },
     .doc = "1: every period found is stored in its duration class. 0: of each event only its longest period "
            "(with a single event, every period).",
     .doc_default = "0"},
    {.key = "ClassDefValue",
     .kind = AttrKind::R4ARR,
     .target = {.r4 = [](J& j) { return std::span<float>(j.R4CLS); }, .count = &J::NCLS},
     .default_text = "0",
     .mandatory = true,
     .limits = {.max_rows = CLSMATRIX_MAX_CLASSES},
     .doc = "The value class bounds: `{name}`, the rows after `Count=` of the section [name] (at most 1000), one "
            "bound a line. For each bound an event reaches, the periods on the critical side of it are found.",
     .doc_unit = "the series' unit"},
    {.key = "ClassDefDuration_h",
     .kind = AttrKind::R4ARR,
     .target = {.r4 = [](J& j) { return std::span<float>(j.R4CLSTIME_H); }, .count = &J::NCLSTIME_H},
     .mandatory = true,
     .limits = {.max_rows = CLSMATRIX_MAX_CLASSES},
     .doc = "The duration class bounds: `{name}`, one bound a row. A period belongs to the first class whose bound "
            "is at least its duration; a longer period is listed but not stored.",
     .doc_unit = "h"},
    {.key = "ClassDefTn",
     .kind = AttrKind::R4ARR,
     .target = {.r4 = [](J& j) { return std::span<float>(j.R4CLSTN); }, .count = &J::NCLSTN},
     .mandatory = true,
     .limits = {.max_rows = CLSMATRIX_MAX_CLASSES},
     .doc = "The return-period classes: `{name}`, one return period a row. For each class and duration class the "
            "result file gives the value class bound whose empirical return period belongs to it.",
     .doc_unit = "years"},
    {.key = "ClassDefDurationTxt",
     .kind = AttrKind::CARR,
     .target = {.texts = [](J& j) { return TextArrayOut(std::span<Text512>(j.CCLSTIMETXT)); },
                .count = &J::NCLSTIMETXT},
     .mandatory = true,
     .limits = {.max_rows = CLSMATRIX_MAX_CLASSES},
     .doc = "The labels of the duration classes (`{name}`, one a row; as many as ClassDefDuration_h, else the job "
            "fails): the column heads of the result file."},
    {.key = "ClassDefTnTxt",
     .kind = AttrKind::CARR,
     .target = {.texts = [](J& j) { return TextArrayOut(std::span<Text512>(j.CCLSTNTXT)); },
                .count = &J::NCLSTNTXT},
     .mandatory = true,
     .limits = {.max_rows = CLSMATRIX_MAX_CLASSES},
     .doc = "The labels of the return-period classes (`{name}`, one a row; as many as ClassDefTn, else the job "
            "fails): the row heads of the result file."},
};

#undef CLM_TEXT

void progress(std::string_view text, bool with_kind) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  if (with_kind) {
    LOG_WRITE(m, LOG_KIND_PROGRESS());
  } else {
    LOG_WRITE(m);
  }
}

std::string input_not_set(int32_t slot) {
  return clm_text("Input für Variable \"%" + clm_int(slot) + "\" nicht gesetzt! {TCLSMATRIX_PROCESS}");
}

// The job's run for the current input; false after the reason was logged.
bool run(ClassMatrixJob& job) {
  ClassMatrixModuleState& s = class_matrix_state();
  s.IUNIT_IN = job.OBJNR + TCLSMATRIX_UNIT_IN;
  s.IUNIT_OUT = job.OBJNR + TCLSMATRIX_UNIT_OUT;
  s.IUNIT_EVT = job.OBJNR + TCLSMATRIX_UNIT_EVT;
  const auto v = [&job](int32_t slot) { return job.*TCLSMATRIX_IVAR[slot]; };
  if (v(5) > 0) job.InputFileEvents = TVARIA_GET_STRING(v(5));
  if (v(8) > 0) job.InputFileZre = TVARIA_GET_STRING(v(8));
  if (job.InputFileZre.len() == 0) {
    clm_error(input_not_set(v(8)));
    return false;
  }
  if (v(9) > 0) job.OutputClsResults = TVARIA_GET_STRING(v(9));
  if (job.OutputClsResults.len() == 0) {
    clm_error(input_not_set(v(9)));
    return false;
  }
  if (v(10) > 0) job.OutputClsProbability = TVARIA_GET_STRING(v(10));
  if (job.OutputClsProbability.len() == 0) {
    clm_error(input_not_set(v(10)));
    return false;
  }
  if (job.InputFileEvents.len() > 0) {
    if (v(7) > 0) job.OutputFileEvents = TVARIA_GET_STRING(v(7));
    if (job.OutputFileEvents.len() == 0) {
      job.OutputFileEvents = Text512("%" + clm_int(v(7)) + "taskstatOut" + ".tmp$");
      if (v(7) > 0) TVARIA_LET_STRING(v(7), job.OutputFileEvents.view());
    }
  }
  job.Key = attr_string(job.Key.view(), v(1));
  job.ElementKey = attr_string(job.ElementKey.view(), v(2));
  job.QualKey = attr_string(job.QualKey.view(), v(3));
  job.EventKey = attr_string(job.EventKey.view(), v(4));
  job.InputFormatEvents = attr_string(job.InputFormatEvents.view(), v(6));
  job.Interpretation = attr_int2(job.Interpretation, v(11));
  job.IndependentTime_min = attr_int(job.IndependentTime_min, v(12));
  job.QualTarget = attr_string(job.QualTarget.view(), v(13));
  job.PROB_A = attr_sngl(job.PROB_A, v(14));
  job.PROB_B = attr_sngl(job.PROB_B, v(15));
  job.OutputWithClsZre = attr_bool(job.OutputWithClsZre, v(16));
  job.MaxNumberProbEvents = attr_int(job.MaxNumberProbEvents, v(18));
  job.FixClassDef = attr_bool(job.FixClassDef, v(19));
  job.AutoClassDelta = attr_sngl(job.AutoClassDelta, v(20));
  job.AutoMinMax = attr_bool(job.AutoMinMax, v(21));
  job.MinValue = attr_sngl(job.MinValue, v(22));
  job.MaxValue = attr_sngl(job.MaxValue, v(23));
  job.UseAllEvents = attr_bool(job.UseAllEvents, v(24));
  job.DecimalOut = attr_int(job.DecimalOut, v(25));
  job.CountYears = attr_int(job.CountYears, v(26));
  if (!TCLSMATRIX_CHECK(job)) return false;
  for (int32_t i = 0; i < job.NCLSTIME_H; ++i) {
    job.NCOUNTTIME[static_cast<size_t>(i)] = 0;
    job.R4CLSTIME[static_cast<size_t>(i)] = job.R4CLSTIME_H[static_cast<size_t>(i)] * 60.0f;
  }
  if (job.EventKey.len() == 0) job.EventKey = Text512(job.ElementKey.view());
  if (!TCLSMATRIX_PROCESS_READZRE(job) || !TCLSMATRIX_PROCESS_READEVENTS(job)) return false;
  s.NCLSAUTO = 0;
  if (job.AutoClassDelta > 0.0f) {
    s.NCLSAUTO = static_cast<int32_t>(std::fabs(job.R4ZREMAX - job.R4ZREMIN) / job.AutoClassDelta + 1.0f);
    if (s.NCLSAUTO > CLSMATRIX_MAX_CLASSES && !job.FixClassDef) {
      clm_error(clm_join("Anzahl der Klassen zu hoch! Variable", {" ", "AutoClassDelta",
                          " muss modifiziert (groesser) werden!", " {TCLSMATRIX_PROCESS}"}));
      return false;
    }
  }
  if (!TCLSMATRIX_EVALUATE(job)) return false;
  bool ok = TCLSMATRIX_PROCESS_WRITE_SERIES(job);
  FILE_CLOSE(s.IUNIT_OUT);
  return ok && TCLSMATRIX_PROCESS_WRITE(job);
}

}  // namespace

void TCLSMATRIX_SET_SECTION(int32_t id, std::string_view text) {
  if (ClassMatrixJob* job = TCLSMATRIX_GET(id)) job->SECTION = Text512(trim_right_blanks(text));
}

void TCLSMATRIX_RELEASE_ALL() {
  TCLSMATRIX_TERMINATE();
  class_matrix_jobs().FREE();
}

namespace {

// What an absent attribute stands for where it differs from the record's
// start value.
void class_matrix_created(ClassMatrixJob& job, int32_t) {
  job.InputFormatEvents = Text512("BIN");
  job.MaxNumberProbEvents = 10;
}

constexpr JobDocEntry kClassMatrixSections[] = {
    {"Class rows",
     "Each of ClassDefValue, ClassDefDuration_h, ClassDefTn, ClassDefDurationTxt and ClassDefTnTxt names a section "
     "[name] of the task file: `Count=<k>` (at most 1000), then the k rows, one bound or label a line."},
};
constexpr JobDocEntry kClassMatrixOutputs[] = {
    {"OutputClsProbability",
     "A matrix result file (`Job=CLASSMATRIX`, `Delimiter=|`, `CountRow=` the return-period classes + 3, "
     "`CountCol=` the duration classes), the columns separated by `|`: the row `N [-]` with the duration class "
     "labels, `Number` (the periods stored per duration class), `Min` and `Max` (their smallest and largest value "
     "class bound; -9999.999 for none), and per return-period class its label and the value class bound of each "
     "duration class; then `[KLASSEN]`, the value class bounds in effect (`Klasse`, `Wert`); with "
     "OutputWithClsZre=1 `[Input]`, the years of the distribution and per duration class its periods: return "
     "period in years, value class bound, duration in minutes and begin date."},
    {"OutputClsResults", "The event listing (see the attribute)."},
    {"<OutputClsResults>.result<j>.bin",
     "Per duration class j with stored periods a binary series of their value class bounds in ascending order, "
     "dated one a day from 2 January 1990 (the dates only number them)."},
    {"OutputFileEvents", "With a GSU event file: its events as a binary series (see the attribute)."},
};

constexpr JobKit<ClassMatrixJob> kClassMatrixKit = {
    .jobs = class_matrix_jobs,
    .terminate = TCLSMATRIX_TERMINATE,
    .release = TCLSMATRIX_TERMINATE,
    .number = &ClassMatrixJob::OBJNR,
    .id = &ClassMatrixJob::ID,
    .created = class_matrix_created,
    .preamble = {[](std::string_view text) { progress(text, false); },
                 [](std::string_view file) {
                   return clm_text("\"" + std::string(trim_right_blanks(file)) + " kann nicht geöffnet werden!");
                 },
                 clm_error},
    .read_mark = "{TCLSMATRIX_READ}",
    .section = &ClassMatrixJob::SECTION,
    .attributes = kAttributes,
    .process = [](int32_t id, const JobCall&) { return TCLSMATRIX_PROCESS(id); },
    // The events file is written only for events read from a GSU file.
    .keeps_output =
        [](ClassMatrixJob& job, std::string_view key, std::string_view) {
          if (key != "OutputFileEvents") return false;
          return attr_string(job.InputFileEvents.view(), job.IVAR_5).len() == 0 ||
                 attr_string(job.InputFormatEvents.view(), job.IVAR_6).view() != "GSU";
        },
    .doc = JobDoc<ClassMatrixJob>{
        .summary = "Evaluates the events of one binary series (spans from an event file, or the whole series) by "
                   "classes: for every value class bound an event reaches it finds the periods during which the "
                   "series stays on the critical side of the bound (QualTarget), sorts them into duration classes, "
                   "gives them empirical return periods from their ranks, and writes per return-period class and "
                   "duration class the value class bound that belongs to it.",
        .sections = kClassMatrixSections,
        .outputs = kClassMatrixOutputs},
};
using ClassMatrixLife = JobLife<ClassMatrixJob, kClassMatrixKit>;

}  // namespace

JobTypeOps TCLSMATRIX_OPS() { return ClassMatrixLife::ops(); }
bool TCLSMATRIX_INI(int32_t n) { return ClassMatrixLife::INI(n); }
int32_t TCLSMATRIX_CREATE() { return ClassMatrixLife::CREATE(); }
ClassMatrixJob* TCLSMATRIX_GET(int32_t id) { return ClassMatrixLife::FIND(id); }
ClassMatrixJob* TCLSMATRIX_GETBYINDEX(int32_t index) { return ClassMatrixLife::FIND(index); }

bool TCLSMATRIX_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return ClassMatrixLife::READ(id, section, unit, file);
}

bool TCLSMATRIX_PROCESS(int32_t id) {
  ClassMatrixJob* job = TCLSMATRIX_GET(id);
  if (job == nullptr) {
    TCLSMATRIX_RELEASE();
    return true;
  }
  progress("CLASSMATRIX;" + std::string(job->SECTION.view()), true);
  const bool ok = run(*job);
  TCLSMATRIX_RELEASE();
  return ok;
}

}  // namespace qx
