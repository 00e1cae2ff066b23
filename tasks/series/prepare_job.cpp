/*
 * Turns a stored time series into a new one in a single pass per input element: read, filter by
 * month, transform, combine, shift, write. The attribute table fills a job's fields, and
 * prepare_process checks them and drives TZPREP_PROCESS_READ, TZPREP_PROCESS_CALC, the date shift
 * and the write in that order. The data travels through the shared series_state(): readbin leaves
 * what it read in the module arrays, and its caller copies that into numbered slots of the work
 * area (0 main, 1 result, 2 linked, 3 date source) before the next read overwrites it. Failures
 * are reported where they occur through series_error and passed up as false. TZPREP_PROCESS closes
 * the units and frees the work whatever the outcome.
 */
#include "tasks/series/prepare_job.h"

#include <cmath>
#include <new>
#include <string>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/numeric.h"
#include "core/operators.h"
#include "core/settings_file.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_keywords.h"
#include "tasks/series/series_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/period_reader.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kPrepareJobsTexts = {
    "TASK-PREPARE",
    "TASK-PREPARE {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-PREPARE Types bereits besetzt {Create}!",
    "",
    "TASK-PREPARE {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-PREPARE {objptr} konnte nicht allokiert werden {Create}!"};
// Has internal linkage, so the rest of the program reaches it through prepare_jobs(). It stands
// below its texts because it is built from them.
JobContainer<PrepareJob> g_prepare_jobs{kPrepareJobsTexts};

}  // namespace

JobContainer<PrepareJob>& prepare_jobs() { return g_prepare_jobs; }

namespace {

// Cuts blanks at both ends and returns a view into the caller's text, so the result must not
// outlive that text. A text of nothing but blanks comes back empty, which the callers read as not
// given.
std::string_view prep_trim(std::string_view v) {
  v = trim_right_blanks(v);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

// Shared by the two places that refuse an exponent of 0: the check in the attribute table for a
// literal, and prepare_process for a value that comes from a task variable.
std::string expo_refused(std::string_view sec) {
  return std::string(trim_right_blanks(sec)) + ":Attribute {Expo} = 0 is invalid!";
}

// The unnamed third argument is not used. It is there so that the function has the same signature
// as prep_not_read and fits an AttrText.
std::string prep_must_be_variable(std::string_view sec, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(sec)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}

std::string prep_not_read(std::string_view sec, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(sec)) + ":Attribute {" + std::string(key) + "} could not be read {TZPREP_READ}!";
}

std::string prep_not_opened(std::string_view file) {
  // The o-umlaut is a single byte, and the literal is split right after it. The next letters,
  // "ff", are hex digits too and would otherwise be taken into the \x escape.
  return "\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!";
}

// Input and Output: a variable each, else the ERROR that says so.
constexpr JobAttribute<PrepareJob> prep_variable(JobAttribute<PrepareJob> row, std::string_view tail) {
  // Absent, literal and unreadable values all end in the same message, since for these two
  // attributes nothing but a variable is accepted. The row passed in carries what differs between
  // Input and Output, and this fills in the rest at compile time.
  row.kind = AttrKind::VARIABLE;
  row.not_found = AttrText(TASK_MSG_NOTFOUND, tail);
  row.absent = AttrAbsent::fail_error;
  row.absent_error = AttrText(prep_must_be_variable);
  row.not_variable = AttrText(prep_must_be_variable);
  row.read_error = AttrText(prep_must_be_variable);
  row.info_mark = "%";
  row.info_type = "STRING";
  return row;
}

// An attribute through the template readers: the tail after its not-found
// text; an absent value or one that does not convert takes the absent value.
// A text that cannot be read fails READ with the job's own ERROR; a real
// (with the tail after its not-read text as well) keeps its start value,
// which is its absent value, and READ goes on.
constexpr JobAttribute<PrepareJob> prep_row(JobAttribute<PrepareJob> row, std::string_view tail) {
  row.not_found = AttrText(TASK_MSG_NOTFOUND, tail);
  row.absent_sets = true;
  // Reals differ from the other kinds: an unreadable one produces the not-read text and READ
  // continues, so the start value of the field must equal absent_value of the row. With Factor,
  // for instance, the field has to start at 1.0, or a bad text would leave another value than a
  // missing one does.
  if (row.kind == AttrKind::SNGL) {
    row.not_read = AttrText(TASK_MSG_NOTREAD, tail);
    row.read_error_goes_on = true;
  } else {
    row.read_error = AttrText(prep_not_read);
  }
  return row;
}

// The attributes of the linked series, read only when MathZre names one:
// each a settings look-up whose absent or empty value warns and takes the
// absent value.
constexpr JobAttribute<PrepareJob> prep_math(JobAttribute<PrepareJob> row, std::string_view tail) {
  // Both cases, not found and not read, give the same text here, because an empty value is treated
  // like an absent one.
  row.not_read = AttrText(attr_head_attribut, tail);
  row.not_found = AttrText(attr_head_attribut, tail);
  row.lookup = AttrLookup::plain_fixed;
  row.unreadable_warns = true;
  // Tests the variable number as well as the text: when MathZre is given as a variable its text
  // may still be empty at this point, yet the three attributes are needed later. The condition
  // reads what the MathZre row stores, including its change of "?" to an empty text.
  row.when = [](const PrepareJob& j) { return j.mathzre_var != 0 || j.MathZre.len() != 0; };
  return row;
}

using P = PrepareJob;

// One row per attribute, tying the key to the field of the job, to the field that holds a task
// variable's number, and to the value used when nothing is given. The same rows serve READ, the
// binding of variables in prepare_process, and the job kit, so a new attribute needs its row here
// and its two fields in PrepareJob.
constexpr JobAttribute<P> kPrepareRows[] = {
    prep_variable({.key = "Input",
                   .target = {.text = [](P& j) { return TextOut(j.input); }, .variable = &P::input_var},
                   .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TZPREP_PROCESS}"),
                   .info_description = "Eingangszeitreihe",
                   .doc = "The task variable (`%n`) that names the binary series to prepare at each input "
                          "element; a literal file name is refused.",
                   .doc_type = "FILE"},
                  "Attribute {Input} must be a variable!"),
    // An Output variable without text names a temporary file of its own for
    // each input element.
    prep_variable({.key = "Output",
                   .target = {.text = [](P& j) { return TextOut(j.output); }, .variable = &P::output_var},
                   .output = true,
                   .temporary = kSeriesTemporary,
                   .temporary_numbered = true,
                   .info_description = "Ergebniszeitreihe",
                   .doc = "The task variable that names the binary series written; when its value is empty at an "
                          "input element, the result goes to the work file `%<n>taskzreOut<input>.tmp$`, which "
                          "the variable then holds for later jobs.",
                   .doc_type = "FILE"},
                  "Attribute {Output} must be a variable!"),
    prep_row({.key = "Key", .target = {.text = [](P& j) { return TextOut(j.Key); }, .variable = &P::key_var},
              .doc = "A name of the job's result; it is read and kept, and changes nothing in the result."}, ""),
    prep_row({.key = "StartDate",
              .target = {.text = [](P& j) { return TextOut(j.StartDate); }, .variable = &P::startdate_var},
              .info_type = "DATE",
              .doc = "The first date read (`DD.MM.YYYY HH:MM`); it must lie within the series, else the job "
                     "fails. Empty: from the series' first value. With `TimeStep` the window starts at this date "
                     "cut to the step unit, the lower parts taken from `TimeStepDate`.",
              .doc_default = "the first value"},
             " Reading starts at the beginning of the time series!"),
    prep_row({.key = "EndDate",
              .target = {.text = [](P& j) { return TextOut(j.EndDate); }, .variable = &P::enddate_var},
              .info_type = "DATE",
              .doc = "The last date read (`DD.MM.YYYY HH:MM`); it must lie within the series, else the job fails."
                     " Empty: to the series' last value.",
              .doc_default = "the last value"},
             ""),
    prep_row({.key = "TimeMode",
              .target = {.text = [](P& j) { return TextOut(j.TimeMode); }, .variable = &P::timemode_var},
              .absent_value = "HYO",
              .info_default = "HYO",
              .doc = "The months whose values are kept in the main series (the linked series is not filtered); a "
                     "word not listed fails the job.",
              .doc_values = "ALL: every value\n"
                            "JAN, FEB, MRZ, APR, MAI, JUN, JUL, AUG, SEP, OKT, NOV, DEZ: only the values of that "
                            "month\n"
                            "HYO: every value (hydrological year)\n"
                            "KAL: every value (calendar year)\n"
                            "SOM: May to October\n"
                            "WIN: November to April"},
             " Is set to {HYO}!"),
    prep_row({.key = "TimeStepDate",
              .target = {.text = [](P& j) { return TextOut(j.TimeStepDate); }, .variable = &P::timestepdate_var},
              .absent_value = "01.11.1990 00:00",
              .info_type = "DATE",
              .info_default = "01.11.1990 00:00",
              .doc = "The origin of the step grid: the parts of a step's start below `TimeStep`'s unit come from "
                     "it (`01.11.1990 00:00` with `TimeStep=d` starts each day at 00:00, with `TimeStep=y` each "
                     "year on 1 November). A text that is not a full valid date fails the job."},
             " Is set to : 01.11.1990 00:00"),
    prep_row({.key = "TimeStep",
              .target = {.text = [](P& j) { return TextOut(j.TimeStep); }, .variable = &P::timestep_var},
              .doc = "The unit of the equidistant steps the series is turned into, each step's value formed from "
                     "the stored values by `Interpretation` and dated at its start; empty, or a letter not "
                     "listed: the stored values as they are. Letters are case-sensitive.",
              .doc_values = kAttrDocTimeUnits,
              .doc_default = "empty: the stored values"},
             " Variable is not used!"),
    prep_row({.key = "MoveStep",
              .target = {.text = [](P& j) { return TextOut(j.MoveStep); }, .variable = &P::movestep_var},
              .doc = "The unit by which every result date is moved, `MoveStepCount` times; empty: the dates stay."
                     " A date that cannot be moved (a 31st into a shorter month) fails the job.",
              .doc_values = kAttrDocTimeUnits,
              .doc_default = "empty: no shift"},
             " Variable is not used!"),
    prep_row({.key = "TimeStepCount",
              .kind = AttrKind::INT,
              .target = {.int4 = &P::TimeStepCount, .variable = &P::timestepcount_var},
              .absent_value = "1",
              .info_type = "INTEGER",
              .doc = "The number of `TimeStep` units in one output step (`TimeStep=h` with 6: six-hourly values);"
                     " below 1: the stored values as they are.",
              .doc_unit = "TimeStep units"},
             " Is set to 1!"),
    prep_row({.key = "MoveStepCount",
              .kind = AttrKind::INT,
              .target = {.int4 = &P::MoveStepCount, .variable = &P::movestepcount_var},
              .absent_value = "0",
              .info_type = "INTEGER",
              .doc = "How many `MoveStep` units every result date is moved; negative moves back.",
              .doc_unit = "MoveStep units"},
             " Is set to 0!"),
    prep_row({.key = "Interpretation",
              .kind = AttrKind::INT2,
              .target = {.int2 = &P::Interpretation, .variable = &P::interpretation_var},
              .absent_value = "1",
              .info_type = "INTEGER",
              .doc = "How the main series is read between its time stamps: how a step of `TimeStep` is formed "
                     "from the stored values (a rate as the time-weighted mean, an amount as the sum), and, with "
                     "`ErrorMode=IGNORE`, that a missing amount of 5 becomes 0 rather than left out.",
              .doc_values = "1: interpolation between the stamps (a rate)\n"
                            "2: block to the right: a value holds from its stamp to the next (a rate)\n"
                            "3: block to the left: a value holds over the interval that ends at its stamp (a "
                            "rate)\n"
                            "4: cumulative sum (an amount)\n"
                            "5: sum per time step: the amount of the interval that ends at its stamp"},
             " Is set to 1=interpolation!"),
    prep_row({.key = "Factor",
              .kind = AttrKind::SNGL,
              .target = {.sngl = &P::Factor, .variable = &P::factor_var},
              .absent_value = "1.0",
              .check = [](P& j, const AttrContext& at) {
                // Looks at literals only. For a variable the value is not known yet when the
                // section is read, so no warning can be given here.
                if (j.factor_var == 0 && std::fabs(j.Factor) < 1e-6f)
                  series_warning(std::string(at.section) + ":Attribute {Factor} sets all values to 0!");
                // The warning does not stop the job; a factor near 0 is accepted, and the result
                // is then in effect AddValue throughout.
                return true;
              },
              .info_type = "REAL",
              .doc = "Every valid value v becomes `Factor` * v^`Expo` + `AddValue` (the power first); missing "
                     "values stay missing. A literal of magnitude below 1e-6 warns that every value becomes 0 "
                     "(the `AddValue`).",
              .doc_unit = "-"},
             " Is set to 1.0!"),
    prep_row({.key = "AddValue",
              .kind = AttrKind::SNGL,
              .target = {.sngl = &P::AddValue, .variable = &P::addvalue_var},
              .absent_value = "0.0",
              .info_type = "REAL",
              .doc = "The value added to every valid value after `Factor` and `Expo`.",
              .doc_unit = "the series' unit"},
             " Is set to 0.0!"),
    prep_row({.key = "Expo",
              .kind = AttrKind::SNGL,
              .target = {.sngl = &P::Expo, .variable = &P::expo_var},
              .absent_value = "1.0",
              .check = [](P& j, const AttrContext& at) {
                // A variable is let through unchecked, because its value is bound later;
                // prepare_process repeats the test then. The comparison is exact, so an exponent
                // such as 0.001 passes.
                if (j.expo_var != 0 || j.Expo != 0.0f) return true;
                series_error(expo_refused(at.section));
                return false;
              },
              .info_type = "REAL",
              .doc = "The exponent every valid value is raised to before `Factor` and `AddValue`; 0 fails the "
                     "job. A negative value with a fractional exponent gives no number.",
              .doc_unit = "-"},
             " Is set to 1.0!"),
    prep_row({.key = "ErrorMode",
              .target = {.text = [](P& j) { return TextOut(j.ErrorMode); }, .variable = &P::errormode_var},
              .absent_value = "ORIGINAL",
              .info_default = "ORIGINAL",
              .doc = "What a missing value (-9999.999) of the series read becomes, with and without `TimeStep`; a"
                     " word not listed fails the job.",
              .doc_values = "ORIGINAL: stays missing in the result\n"
                            "IGNORE: is left out (a missing amount of `Interpretation` 5 becomes 0)\n"
                            "REPLACE: becomes `ErrorSubstitute`, which is then transformed like any value\n"
                            "INTERPOLATION: the straight line between the valid values around it\n"
                            "CANCEL: the job fails"},
             " Is set to ORIGINAL"),
    prep_row({.key = "ErrorSubstitute",
              .kind = AttrKind::SNGL,
              .target = {.sngl = &P::ErrorSubstitute, .variable = &P::errorsubstitute_var},
              .absent_value = "0.0",
              .info_type = "REAL",
              .doc = "The value that stands in for a missing value with `ErrorMode=REPLACE`; other modes do not "
                     "use it.",
              .doc_unit = "the series' unit"},
             " Is set to 0.0!"),
    prep_row({.key = "DateSource",
              .target = {.text = [](P& j) { return TextOut(j.DateSource); }, .variable = &P::datesource_var},
              .doc = "A binary series that marks periods for the combination with `MathZre`: first value 0, then "
                     "per period a value 1 at its start date and a value 2 at its end date (an even count). "
                     "Values inside a period are combined as mode 1, values outside as mode 2 (see `MathMode`). "
                     "It needs `MathZre`; empty: every value is inside (mode 1).",
              .doc_type = "FILE"},
             ""),
    // "?" stands for no linked series.
    prep_row({.key = "MathZre",
              .target = {.text = [](P& j) { return TextOut(j.MathZre); }, .variable = &P::mathzre_var},
              .check = [](P& j, const AttrContext&) {
                // Rewriting "?" to an empty text makes the later tests on the length of MathZre
                // see no linked series, which also switches off the rows built by prep_math. A
                // variable keeps its content here, so TZPREP_PROCESS_READ tests for "?" once more.
                if (j.mathzre_var == 0 && prep_trim(j.MathZre.view()) == "?") j.MathZre = Text512("");
                return true;
              },
              .doc = "A second, linked binary series combined value by value with the transformed main series by "
                     "`MathMode`; value i of the main series meets value i + `MathZreLag` of the linked one, by "
                     "position and not by date (both need the same step and start). Empty or `?`: no combination,"
                     " and `MathMode`, `MathZreLag` and `MathInterpretation` are not read.",
              .doc_type = "FILE"},
             ""),
    prep_math({.key = "MathMode",
               .target = {.text = [](P& j) { return TextOut(j.MathMode); }, .variable = &P::mathmode_var},
               .info_list = "MathMode",
               .doc = "The operator that combines the transformed value x with the linked value m (m is 0 where "
                      "the linked series has no value or a missing one); read only with `MathZre`, and a word not"
                      " listed then fails the job. Mode 1 is a value inside a `DateSource` period (every value "
                      "without `DateSource`), mode 2 outside; an operator that does not apply gives a missing "
                      "value.",
               .doc_values = "+: x + m\n"
                             "-: x - m\n"
                             "*: x * m\n"
                             "/: x / m; missing when m is 0\n"
                             "MAX: the larger of x and m\n"
                             "MIN: the smaller of x and m\n"
                             "REPLACE: mode 1 x, mode 2 m\n"
                             "SQRT: mode 1 the square root of x; mode 2 that of m (of x when m is not positive); "
                             "missing when neither is positive\n"
                             "EXP: mode 1 m^x, mode 2 x^m\n"
                             "<: when x > m, mode 1 x and mode 2 m; else 0\n"
                             ">: when x < m, mode 1 x and mode 2 m; else 0\n"
                             "<>: when x and m differ, mode 1 x and mode 2 m; else 0\n"
                             "ERRORVALUE: missing where x is valid (a missing main value stays missing before any"
                             " operator, so every result is missing)"},
              " ist nicht angegeben. Wird zu {leer} gesetzt"),
    prep_math({.key = "MathZreLag",
               .kind = AttrKind::INT,
               .target = {.int4 = &P::MathZreLag, .variable = &P::mathzrelag_var},
               .absent_value = "0",
               .info_type = "INTEGER",
               .info_default = "0",
               .doc = "The offset, in values, of the linked series against the main series (value i meets linked "
                      "value i + lag); read only with `MathZre`. A lag of 1 or more needs `TimeStep` and "
                      "`TimeStepCount`, else the job fails.",
               .doc_unit = "values"},
              " ist nicht angegeben. Wird auf 0 gesetzt!"),
    prep_math({.key = "MathInterpretation",
               .kind = AttrKind::INT2,
               .target = {.int2 = &P::MathInterpretation, .variable = &P::mathinterpretation_var},
               .absent_value = "2",
               .info_type = "INTEGER",
               .info_default = "2",
               .info_list = "MathInterpretation",
               .doc = "How the linked series is read between its time stamps (as `Interpretation` for the main "
                      "series); read only with `MathZre`.",
               .doc_values = "1: interpolation\n"
                             "2: block to the right\n"
                             "3: block to the left\n"
                             "4: cumulative sum\n"
                             "5: sum per time step"},
              " ist nicht angegeben. Wird gesetzt zu: 2=BLOCK_RECHTS"),
};
// Checks the table at compile time, so a row that breaks the rules of job_attributes_valid stops
// the build rather than a run.
static_assert(job_attributes_valid<P>(kPrepareRows));

// Failure texts of the date source, built from their pieces.
std::string datesource_message(const PrepareJob& j, std::string_view tail) {
  // The common head names the file as given in the job; the tail says which rule of the period
  // list was broken. Both TZPREP_PROCESS_READ and the value pass use it, so the user sees one
  // wording for all these failures.
  return "DateSource from file {" + std::string(trim_right_blanks(j.DateSource.view())) +
         "} with attribute {DateSource} does not conform with value-pairs of start- and end dates. " + std::string(tail);
}

// Sets both arrays to n zeros, discarding what they held, and turns a failed allocation into false
// so that the caller can name the series concerned. A negative n is taken as 0 and gives empty
// arrays. Dates and values get the same length, which the index loops rely on.
template <typename Dates, typename Values>
bool allocate(Dates& d, Values& v, int32_t n) {
  try {
    d.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    v.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Handed to the series reader as the function that puts the file name into its messages; the head
// is the text of the particular failure.
std::string readbin_text(std::string_view head, std::string_view file) {
  return std::string(head) + " \"" + std::string(trim_right_blanks(file)) + "\" {TZPREP_PROCESS_READBIN}!";
}

// Reads one file into the module arrays M_R8ARR and M_R4ARR and its length into value_count. It
// works in two stages: the file is opened to settle the window from StartDate and EndDate, then
// closed and given by name to TASK_READ_SERIES. The window, step and gap rule of the job hold for
// the main and the linked series alike; with `single` the stored values are read without steps.
// Each call overwrites the previous result, so callers copy it first.
bool readbin(const PrepareJob& job, std::string_view file_in, int16_t interpretation, bool single) {
  SeriesModuleState& s = series_state();
  const int32_t unit = s.read_unit;
  const std::string name(trim_right_blanks(file_in));
  // Cleared before anything can fail, so that a failed read does not leave the length of the
  // series read before it.
  s.value_count = 0;
  // An empty TimeStep and an unknown unit letter both end as 0, which below means reading the
  // stored values. The max turns a negative code for an unknown letter into that 0.
  const int32_t step_unit = job.TimeStep.len() == 0 ? 0 : std::max(0, DATE_UNIT_CODE(job.TimeStep.view()));
  DateParts grid_parts;
  // The result is not tested, because prepare_process has already refused a TimeStepDate that does
  // not parse before it reads any series.
  series_window_end(job.TimeStepDate.view(), grid_parts);
  const DATE_VALUE R = grid_parts.value();
  // The file's dates are checked before the window is computed from them (a
  // list of start and end dates need not ascend).
  if (!TASK_SERIES_DATES_SOUND(unit, name, series_error, !single)) return false;
  if (FILE_OPEN_BINARY(unit, name, 1) < 1) {
    series_error("Datei \"" + name + "\" kann nicht ge\xF6" "ffnet werden!");
    return false;
  }
  DateParts start;
  DateParts end;
  DATE_VALUE S = 0;
  DATE_VALUE E = 0;
  int32_t err = 0;
  // Without StartDate the window begins at the first record. In that case S is needed for the step
  // grid and the size estimate, while `start` itself stays as constructed unless steps are formed.
  if (job.StartDate.len() == 0) {
    BIN_READREC(unit, 1, S, err);
    if (err != 0) {
      series_error("Fehler beim Lesen des ersten Wertes aus Datei \"" + name);
      FILE_CLOSE(unit);
      return false;
    }
  } else {
    if (!series_window_end(job.StartDate.view(), start)) {
      series_error("Attribut \"StartDate\" ist unzulaessig!");
      FILE_CLOSE(unit);
      return false;
    }
    S = start.value();
    // The date the user gave is looked up before it is aligned to the grid. The aligned date may
    // lie ahead of the first record, and testing that one would refuse a valid StartDate.
    if (BIN_FINDREC(unit, true, start.year, start.month, start.day, start.hour, start.minute, start.second, name) < 1) {
      series_error("Startdatum \"" + std::string(trim_right_blanks(job.StartDate.view())) +
                   "\" nicht in der Datei \"" + name + "\" enthalten!");
      FILE_CLOSE(unit);
      return false;
    }
  }
  // With a step unit, the window start is moved onto the grid that TimeStepDate defines, so that
  // steps begin at the same point of each unit whatever the start. Without one, A is S and the
  // split below merely gives the same date back.
  const DATE_VALUE A = step_unit > 0 ? DATE_PERIOD_ALIGN(R, S, step_unit, job.TimeStepCount) : S;
  if (job.StartDate.len() != 0 || step_unit > 0) {
    DATE_SPLIT(A, start.year, start.month, start.day, start.hour, start.minute, &start.second);
  }
  if (job.EndDate.len() != 0) {
    if (!series_window_end(job.EndDate.view(), end)) {
      series_error("Attribut \"EndDate\" ist unzulaessig!");
      FILE_CLOSE(unit);
      return false;
    }
    E = end.value();
    if (BIN_FINDREC(unit, true, end.year, end.month, end.day, end.hour, end.minute, end.second, name, true) < 1) {
      series_error("Enddatum \"" + std::string(trim_right_blanks(job.EndDate.view())) + "\" nicht in der Datei \"" +
                   name + "\" enthalten!");
      FILE_CLOSE(unit);
      return false;
    }
  } else {
    // Without EndDate the last record closes the window. E is then used for the size estimate
    // alone; `end` keeps its constructed state. A file without records ends in the same message as
    // a failed read.
    const int32_t n = BIN_COUNT(unit, name);
    BIN_READREC(unit, n, E, err);
    if (n < 1 || err != 0) {
      series_error("Fehler beim Lesen des letzten Wertes aus Datei \"" + name);
      FILE_CLOSE(unit);
      return false;
    }
  }
  // The unit is released before TASK_READ_SERIES gets the same unit number together with the file
  // name. From here on the window is carried by start, end, S and E.
  FILE_CLOSE(unit);
  bool ok = false;
  // Three cases read the stored values: no usable unit, a count below 1 (which would also make the
  // division further down meaningless), and a list of single dates, whose entries must not be
  // merged into steps.
  if (step_unit == 0 || job.TimeStepCount < 1 || single) {
    const SeriesReadTexts texts{.error = series_error,
                                .named = readbin_text,
                                .no_memory = "Fehler beim Allokieren der Zeitreihenwerte aus",
                                .overflow = "Mehr Werte gelesen als allokiert! {TZPREP_PROCESS_READBIN}!"};
    const SeriesReadOptions options{.from = start,
                                    .to = end,
                                    .interpretation = interpretation,
                                    .gap_mode = job.gap_mode,
                                    .replacement = job.ErrorSubstitute,
                                    .dates_checked = true};
    const int32_t m = TASK_READ_SERIES(unit, name, options, texts, s.M_R8ARR, s.M_R4ARR);
    // Zero values count as a successful read here. An empty main series is caught at the end of
    // prepare_process, where nothing written is an error.
    if (m >= 0) {
      s.value_count = m;
      ok = true;
    }
  } else {
    // A window that ends before it starts has no room (any negative size
    // reads as that), and no size beyond the integers is converted.
    const double size =
        std::max(-1.0, std::nearbyint(DATE_DIFF(S, E, job.TimeStep.view()) / job.TimeStepCount) + 10.0);
    const SeriesReadTexts texts{.error = series_error,
                                .named = readbin_text,
                                .overflow = "Mehr Werte gelesen als allokiert! {TZPREP_PROCESS_READBIN}!",
                                .no_steps = "Fehler beim Erzeugen konstanter Werteaus Datei"};
    const SeriesReadOptions options{
        .from = start,
        .to = end,
        .interpretation = interpretation,
        .gap_mode = job.gap_mode,
        .replacement = job.ErrorSubstitute,
        .empty_is_error = false,
        .dates_checked = true,
        .step_unit = step_unit,
        .step_count = job.TimeStepCount,
        .capacity = size <= static_cast<double>(BIN_MAX_RECORDS) ? static_cast<int64_t>(size) : BIN_MAX_RECORDS + 1LL,
        // The job's gap rule holds for the steps as for the stored values: a
        // missing record (or a stretch without one) stays missing, is left
        // out, replaced or interpolated before the steps are formed.
        .step_gaps_by_mode = true};
    const int32_t m = TASK_READ_SERIES(unit, name, options, texts, s.M_R8ARR, s.M_R4ARR);
    if (m >= 0) {
      s.value_count = m;
      ok = true;
    }
  }
  FILE_CLOSE(unit);
  return ok;
}

// Codes 1 to 12 are the calendar month itself, 15 is May to October and 16 is November to April.
// The winter range crosses the turn of the year, hence "or" instead of "and". Since
// prepare_process lets through 0 to 16, the codes 0, 13 and 14 reach the last line and keep every
// value.
bool season_keeps(int16_t code, int32_t month) {
  if (code >= 1 && code <= 12) return month == code;
  if (code == 15) return month >= 5 && month <= 10;
  if (code == 16) return month >= 11 || month <= 4;
  return true;
}

// Runs one job for one input element. Variables are bound first, as every later check needs their
// current values; then the words are turned into codes, so that a wrong one fails before a file is
// opened. On a false return units may still be open and work arrays filled, which TZPREP_PROCESS
// cleans up, so it should be called through that.
bool prepare_process(PrepareJob& job, int32_t input_number) {
  SeriesModuleState& s = series_state();
  series_progress("PREPARE." + std::string(job.section.view()));
  s.read_unit = TZPREP_UNIT_BASE + job.object_number;
  // The write unit is one above the read unit, so a job whose object number is one higher reads on
  // the unit this one writes on. Both therefore have to be closed before the next job runs.
  s.write_unit = TZPREP_UNIT_BASE + 1 + job.object_number;
  if (!bind_job_attributes<PrepareJob>(kPrepareRows, job, input_number)) return false;
  // The counterpart to the check in the Expo row: this is the first point at which an exponent
  // taken from a variable has its value.
  if (job.expo_var > 0 && job.Expo == 0.0f) {
    series_error(expo_refused(job.section.view()));
    return false;
  }
  const int32_t period = TSALGO_PERIODCODE(job.TimeMode.view());
  // The upper bound matches the codes season_keeps knows; the negative side is an unknown word.
  if (period < 0 || period > 16) {
    series_error("Input f\xFCr \"TimeMode\" unbekannt! {TZPREP_PROCESS}");
    return false;
  }
  job.period_code = static_cast<int16_t>(period);
  const int32_t gap = TS_GAP_MODE(job.ErrorMode.view());
  if (gap < 0) {
    series_error("Input f\xFCr \"ErrorMode\" unbekannt! {TZPREP_PROCESS}");
    return false;
  }
  job.gap_mode = static_cast<int16_t>(gap);
  // The operator is looked up only when a linked series is named. Without one MathMode is not
  // read, and its content must not fail the job.
  if (job.MathZre.len() != 0) {
    const int32_t op = OPERATOR_CODE(job.MathMode.view());
    if (op < 0) {
      series_error("Input f\xFCr \"MathMode\" unbekannt! {TZPREP_PROCESS}");
      return false;
    }
    job.operator_code = static_cast<int16_t>(op);
    // A positive lag counts values, which has a fixed meaning in time only on equal steps. A lag
    // of 0 or below passes without this condition.
    if (job.MathZreLag >= 1 && (job.TimeStep.len() == 0 || job.TimeStepCount == 0)) {
      series_error("Wenn MathZreLag gesetzt ist m\xFCssen die AttributeTimeStep undTimeStepCount gef\xFCllt sein! "
                   "{TZPREP_PROCESS}");
      return false;
    }
  }
  DateParts grid;
  // A full date with its time, such as "01.11.1990 00:00", has 10 + 1 + 5 = 16 characters, so a
  // bare date of 10 is refused here although it might parse. `grid` serves the test alone; readbin
  // parses the text again for itself.
  if (job.TimeStepDate.len() < 16 || !series_window_end(job.TimeStepDate.view(), grid)) {
    series_error("Attribut \"TimeStepDate\" ist unzulaessig! {TZPREP_PROCESS}");
    return false;
  }
  if (!TZPREP_PROCESS_READ(job)) return false;
  if (!TZPREP_PROCESS_CALC(job)) return false;
  PrepareWork& w = s.prepare;
  // The shift comes after the calculation on purpose: the month filter and the DateSource periods
  // have to see the original dates. Moving the dates earlier would change which values are kept
  // and which mode they get.
  if (job.MoveStep.len() != 0) {
    for (int32_t i = 0; i < w.counts[1]; ++i) {
      int32_t weekday = 0;
      // Each date is moved in one go from its own original, not from the moved date before it, so
      // no error builds up along the series.
      const DATE_VALUE moved = DATE_ADD(w.dates[1][static_cast<size_t>(i)], job.MoveStepCount, job.MoveStep.view(), weekday);
      // A single date that cannot be moved fails the whole job, and nothing has been written by
      // then. The message gives the date before the move, because its slot is overwritten only
      // after this test.
      if (moved == DATE_ERROR_VALUE) {
        int32_t y, mo, d, h, mi, se;
        DATE_SPLIT(w.dates[1][static_cast<size_t>(i)], y, mo, d, h, mi, &se);
        char text[32];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", d, mo, y, h, mi);
        series_error("Datum \"" + std::string(text) + "\" kann nicht um " + series_number(job.MoveStepCount) + " " +
                     std::string(job.MoveStep.view()) + " verschoben werden! {TZPREP_PROCESS}");
        return false;
      }
      w.dates[1][static_cast<size_t>(i)] = moved;
    }
  }
  const std::string out(trim_right_blanks(job.output.view()));
  const int32_t n = w.counts[1];
  // The spans are cut to n, since the arrays were sized for the values before the month filter and
  // may be longer than the result.
  const int32_t written = BIN_WRITESERIES(s.write_unit, out, false, n,
                                          std::span<const double>(w.dates[1].data(), static_cast<size_t>(n)),
                                          std::span<const float>(w.values[1].data(), static_cast<size_t>(n)));
  // Closed before the outcome is looked at, so the unit is free on the error paths as well.
  FILE_CLOSE(s.write_unit);
  if (written < 0) {
    series_error("Fehler beim Schreiben der Werte in Datei \"" + out + "{TZRE_PROCESS_WRITEBIN}!");
    return false;
  }
  // An empty result is a failure of its own, for example when TimeMode keeps a month that does not
  // occur in the window.
  if (written == 0) {
    series_error("Keine Werte geschrieben in Datei \"" + out + "{TZRE_PROCESS_WRITEBIN}!");
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Writes the lists of permitted words for the job's information output. Section names are made of
// the job keyword, a plus sign and the attribute key; Interpretation and MathInterpretation share
// one writer because they take the same values.
void prep_info_lists(int32_t unit) {
  const struct {
    std::string_view name;
    void (*write)(int32_t);
  } lists[] = {{"PREPARE+Interpretation", TASK_INFO_LIST_INTERPOL}, {"PREPARE+TimeStep", TASK_INFO_LIST_TIMEUNIT},
               {"PREPARE+TimeMode", TASK_INFO_LIST_PERIOD},         {"PREPARE+ErrorMode", TASK_INFO_LIST_ERRORMODE},
               {"PREPARE+MathMode", TASK_INFO_LIST_MATHMODE},       {"PREPARE+MathInterpretation", TASK_INFO_LIST_INTERPOL}};
  for (const auto& l : lists) {
    TASK_INFO_SECTION(unit, l.name);
    l.write(unit);
    TASK_INFO_STOP(unit);
  }
}

constexpr JobDocEntry kPrepareOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) of the prepared values, in "
     "the unit of the input series (changed by `Factor`, `Expo` and `AddValue`), with -9999.999 for a missing "
     "value; it is removed before the job runs."},
};

// Describes the job type to the generic life cycle: where the jobs live, which fields hold number,
// id and section, which table is read, and what runs. JobLife takes the kit as a template
// argument, so it has to be a compile-time constant, and the lambdas in it cannot capture
// anything.
constexpr JobKit<PrepareJob> kPrepareKit = {
    .jobs = prepare_jobs,
    .terminate = TZRE_TERMINATE,
    .release = []() { series_state().prepare = PrepareWork{}; },
    .number = &PrepareJob::object_number,
    .id = &PrepareJob::id,
    .preamble = {series_progress, prep_not_opened, series_error},
    .read_mark = "{TZPREP_READ}",
    .section = &PrepareJob::section,
    .attributes = kPrepareRows,
    .process = [](int32_t id, const JobCall& call) { return TZPREP_PROCESS(id, call.input); },
    .info = {.keyword = "PREPARE",
             .description = "Zeitreihe aufbereiten: Zeitfenster, Zeitschritt, Saison, Transformation, Verkn\xFCpfung",
             .lists = prep_info_lists},
    .doc = {.summary = "Prepares the binary series of each input element for later jobs: cuts it to a date window, "
                       "can turn it into equidistant steps, keep the values of one month or season, transform "
                       "every value (`Factor` * v^`Expo` + `AddValue`), combine it value by value with a linked "
                       "series (inside or outside the periods of a date-source series) and shift its dates, and "
                       "writes the result as a new binary series. The steps run in this order: the window read (with "
                       "its steps and gaps), the season kept, the values transformed and combined, the dates "
                       "shifted.",
            .outputs = kPrepareOutputs},
};
using PrepareLife = JobLife<PrepareJob, kPrepareKit>;

}  // namespace

// The functions from here to TZPREP_READ are the public face of the job type; most hand over to
// the life cycle built from the kit.
JobTypeOps TZPREP_OPS() { return PrepareLife::ops(); }
bool TZPREP_INI(int32_t n) { return PrepareLife::INI(n); }
int32_t TZPREP_CREATE() { return PrepareLife::CREATE(); }
PrepareJob* TZPREP_FIND(int32_t id) { return PrepareLife::FIND(id); }
PrepareJob* TZPREP_GETPTR(int32_t slot) { return PrepareLife::FIND(slot); }
// Frees the jobs and, with them, the shared work area, so no series data remains after the last
// job is gone.
void TZPREP_FREE() {
  prepare_jobs().FREE();
  series_state().prepare = PrepareWork{};
}
void TZPREP_SETSECTION(int32_t id, std::string_view text) {
  // An id without a job is passed over silently. Trailing blanks are cut, because the section text
  // is put in front of messages.
  if (PrepareJob* job = TZPREP_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TZPREP_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return PrepareLife::READ(id, section, unit, file);
}

// Wraps prepare_process so that its many early returns need no cleanup of their own: both units
// are closed and the work is freed on success and failure alike. The result is kept in `ok` across
// these calls.
bool TZPREP_PROCESS(int32_t id, int32_t input_number) {
  PrepareJob* job = TZPREP_FIND(id);
  // An id without a job counts as done rather than failed, so the caller goes on.
  if (job == nullptr) return true;
  const bool ok = prepare_process(*job, input_number);
  FILE_CLOSE(series_state().read_unit);
  FILE_CLOSE(series_state().write_unit);
  TZRE_FREEWORK();
  return ok;
}

// Opens readbin, which is local to this source, to callers outside. It relies on
// series_state().read_unit, which prepare_process sets, and leaves its result in the module
// arrays.
bool TZPREP_PROCESS_READBIN(const PrepareJob& job, std::string_view file, int16_t interpretation, bool single_values) {
  return readbin(job, file, interpretation, single_values);
}

// Loads up to three series into the work area and sets linked_series and date_source, which steer
// the value pass. The main series comes first, and its values are copied out before the next
// readbin call reuses the module arrays.
bool TZPREP_PROCESS_READ(PrepareJob& job) {
  SeriesModuleState& s = series_state();
  PrepareWork& w = s.prepare;
  if (!readbin(job, job.input.view(), job.Interpretation, false)) return false;
  const int32_t n = s.value_count;
  // Both slots get room for all n values, as the number that passes the month filter is not known
  // yet. Slot 1 is prepared here so that the calculation can write by index without allocating.
  if (!allocate(w.dates[0], w.values[0], n) || !allocate(w.dates[1], w.values[1], n)) {
    series_error("Fehler beim Allokieren der Haupt-Reihe aus Datei \"" + std::string(trim_right_blanks(job.input.view())) +
                 "\" {TZPREP_PROCESS_READ}!");
    return false;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double d = s.M_R8ARR[static_cast<size_t>(i)];
    // Kept values move up without gaps. With May to October and values dated April, May, November
    // and June, the May value lands at 0 and the June value at 1, and kept ends at 2; the places
    // behind stay zero and are not counted.
    if (!season_keeps(job.period_code, DATE_MONTH(d))) continue;
    w.dates[0][static_cast<size_t>(kept)] = d;
    w.values[0][static_cast<size_t>(kept)] = s.M_R4ARR[static_cast<size_t>(i)];
    ++kept;
  }
  w.counts[0] = kept;
  w.counts[1] = kept;
  const std::string_view math = prep_trim(job.MathZre.view());
  // Reset for every run, because the same job is processed once per input element and its MathZre
  // variable may be empty this time.
  job.linked_series = false;
  // Tests the first character for "?" again, since the check in the attribute table rewrites
  // literals only and a variable can deliver the mark here.
  if (!math.empty() && math[0] != '?') {
    if (!readbin(job, math, job.MathInterpretation, false)) return false;
    if (!allocate(w.dates[2], w.values[2], s.value_count)) {
      series_error("Fehler beim Allokieren der Math-Reihe aus Datei \"" + std::string(math) +
                   "\" bei Attribut \"MathZre\" {TZPREP_PROCESS_READ}!");
      return false;
    }
    std::copy_n(s.M_R8ARR.begin(), s.value_count, w.dates[2].begin());
    std::copy_n(s.M_R4ARR.begin(), s.value_count, w.values[2].begin());
    w.counts[2] = s.value_count;
    job.linked_series = true;
  }
  const std::string_view ds = prep_trim(job.DateSource.view());
  job.date_source = false;
  if (!ds.empty() && ds[0] != '?') {
    // Read with `single`, so the list keeps its stored dates even when the job forms steps;
    // combined into steps, the start and end marks would be lost.
    if (!readbin(job, ds, 2, true)) return false;
    const int32_t c = s.value_count;
    if (c % 2 != 0) {
      series_error(datesource_message(job, "Even number of entries expected!} {TZPREP_PROCESS_READ}!"));
      return false;
    }
    // Four is the smallest even count that holds the leading entry and one pair behind it. It also
    // guarantees that the value pass can read positions 1 and 2 without a test of its own.
    if (c < 4) {
      // Two values hold no complete period, none hold no first value.
      series_error(datesource_message(job, "At least one pair of start- and end dates expected! {TZPREP_PROCESS_READ}!"));
      return false;
    }
    if (!allocate(w.dates[3], w.values[3], c)) {
      series_error("Error while allocating DateSource from file {" + std::string(ds) +
                   "} with attribute {DateSource} {TZPREP_PROCESS_READ}!");
      return false;
    }
    std::copy_n(s.M_R8ARR.begin(), c, w.dates[3].begin());
    std::copy_n(s.M_R4ARR.begin(), c, w.values[3].begin());
    w.counts[3] = c;
    job.date_source = true;
  }
  // The periods do nothing but choose the mode of the operator, and without a linked series no
  // operator is applied. Such a setting is reported instead of being ignored.
  if (job.date_source && !job.linked_series) {
    series_error("If DateSource attribute {DateSource} is set, then attribute {MathZre must be set as well!} "
                 "{TZPREP_PROCESS_READ}!");
    return false;
  }
  return true;
}

namespace {

// The value pass for one operation: `Code` is the operator code fixed for the
// whole pass (kNoLinked without a linked series), so that the operation is
// chosen once, not per value. False after the date-source message.
constexpr int32_t kNoLinked = -100;

// Walks once through slot 0 and writes slot 1 at the same index, so the result has as many values
// as the filtered main series. For each value it finds the mode from the current period,
// transforms the value, and combines it with the linked one. The position in the period list only
// moves forward, which keeps the pass linear but needs ascending dates.
template <int32_t Code>
bool calc_pass(PrepareJob& job) {
  PrepareWork& w = series_state().prepare;
  bool source = job.date_source;
  // Position 0 is the leading entry with value 0, which TZPREP_PROCESS_CALC has checked; pairs
  // start at 1 with the start date and have their end date one place further.
  size_t p = 1;  // zero-based position of the current period's start
  const size_t source_count = static_cast<size_t>(w.counts[3]);
  const int32_t n = w.counts[0];
  const float factor = job.Factor;
  const float expo = job.Expo;
  const float add = job.AddValue;
  const bool ignore = job.gap_mode == 1;
  const double* dates = w.dates[0].data();
  const float* values = w.values[0].data();
  double* out_d = w.dates[1].data();
  float* out_v = w.values[1].data();
  const float* linked = w.values[2].data();
  // Count and lag are held in 64 bits, so that index plus lag cannot overflow even for an extreme
  // MathZreLag.
  const int64_t linked_count = w.counts[2];
  const int64_t lag = job.MathZreLag;
  const double* source_dates = w.dates[3].data();
  const float* source_values = w.values[3].data();
  for (int32_t i = 0; i < n; ++i) {
    const double d = dates[i];
    const float v = values[i];
    int16_t mode = 1;
    double e = 0.0;
    if (source) {
      const double st = source_dates[p];
      e = source_dates[p + 1];
      // Both ends belong to the period: a value dated exactly at the start or at the end has mode
      // 1.
      if (d < st || d > e) {
        mode = 2;
      } else if (e <= st) {
        series_error(datesource_message(job, "End-date lies before start-date! {TZPREP_PROCESS_READ}!"));
        // The marks 1 and 2 are compared with a small tolerance because they are stored as reals.
        // A pair is tested when a value falls into it, so one that no value meets is not examined.
        return false;
      } else if (std::fabs(source_values[p] - 1.0f) > 1e-6f || std::fabs(source_values[p + 1] - 2.0f) > 1e-6f) {
        series_error(datesource_message(
            job, "startdate requires value=1, enddate requires value=2, {TZPREP_PROCESS_READ}!"));
        return false;
      }
    }
    float y;
    // A missing value goes straight to the result, untouched by factor, exponent or operator;
    // otherwise the missing mark itself would be scaled into an ordinary-looking number.
    if (REAL_EQUAL(v, MISSING_VALUE) && !ignore) {
      y = MISSING_VALUE;
    } else {
      // The power is taken before factor and addend: v = 2 with Expo 3, Factor 0.5 and AddValue 1
      // gives 0.5 * 8 + 1 = 5. The common exponent 1 skips the call to pow.
      const float x = expo == 1.0f ? factor * v + add : factor * std::pow(v, expo) + add;
      // Decided at compile time, so the pass without a linked series contains no access to slot 2
      // at all, which may be empty then.
      if constexpr (Code == kNoLinked) {
        y = x;
      } else {
        const int64_t k = static_cast<int64_t>(i) + lag;
        float m = 0.0f;
        // Outside the linked series m stays 0. With a lag of 1 and equal lengths, value 0 meets
        // linked value 1 and the last value finds no partner; with a lag of -2 the first two have
        // none. A sum then leaves x as it is, while a product gives 0.
        if (k >= 0 && k < linked_count) {
          m = linked[k];
          if (REAL_EQUAL(m, MISSING_VALUE)) m = 0.0f;
        }
        float res = 0.0f;
        // The operator reports false where it has no result, such as a division by 0, and the
        // value becomes missing instead of keeping the 0 in res.
        y = operator_apply_inline(Code, mode, x, m, res) ? res : MISSING_VALUE;
      }
    }
    out_d[i] = d;
    out_v[i] = y;
    // Moves on to the next pair once a value lies behind the current end. The bound keeps p + 1 a
    // valid index: with 6 entries the pairs stand at 1, 2 and 3, 4, and at p = 5 the test 6 >= 6
    // ends the use of the list.
    if (source && d > e) {
      p += 2;
      if (p + 1 >= source_count) source = false;
    }
  }
  // Set last, so the count of the result becomes valid only after a complete pass; the error
  // returns above leave it at the 0 set by the caller.
  w.counts[1] = n > 0 ? n : 0;
  return true;
}

}  // namespace

// Checks the head of the period list and picks the value pass. It needs the slots and flags that
// TZPREP_PROCESS_READ has set, and puts its result into slot 1.
bool TZPREP_PROCESS_CALC(PrepareJob& job) {
  PrepareWork& w = series_state().prepare;
  w.counts[1] = 0;
  // Reading entry 0 is permitted because date_source is set only after at least four entries were
  // copied into slot 3.
  if (job.date_source && std::fabs(w.values[3][0]) > 1e-6f) {
    series_error(datesource_message(job, "First entry requires value=0! {TZPREP_PROCESS_READ}!"));
    return false;
  }
  if (!job.linked_series) return calc_pass<kNoLinked>(job);
  // Maps the operator code known at run time to the version of calc_pass compiled for it. A new
  // operator needs a case here; without one it falls to the default and is treated as OP_NONE.
  switch (job.operator_code) {
    case OP_ADD: return calc_pass<OP_ADD>(job);
    case OP_SUB: return calc_pass<OP_SUB>(job);
    case OP_MUL: return calc_pass<OP_MUL>(job);
    case OP_DIV: return calc_pass<OP_DIV>(job);
    case OP_REPLACE: return calc_pass<OP_REPLACE>(job);
    case OP_MEAN: return calc_pass<OP_MEAN>(job);
    case OP_MAX: return calc_pass<OP_MAX>(job);
    case OP_MIN: return calc_pass<OP_MIN>(job);
    case OP_SQRT: return calc_pass<OP_SQRT>(job);
    case OP_EXP: return calc_pass<OP_EXP>(job);
    case OP_LESS: return calc_pass<OP_LESS>(job);
    case OP_GREATER: return calc_pass<OP_GREATER>(job);
    case OP_NOT_EQUAL: return calc_pass<OP_NOT_EQUAL>(job);
    case OP_EQUAL: return calc_pass<OP_EQUAL>(job);
    case OP_ERRORVALUE: return calc_pass<OP_ERRORVALUE>(job);
    default: return calc_pass<OP_NONE>(job);  // any other code: the table's default
  }
}

void TZPREP_INFO(int32_t unit) { PrepareLife::INFO(unit); }

}  // namespace qx
