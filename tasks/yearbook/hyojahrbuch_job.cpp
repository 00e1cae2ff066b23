/*
 * Runs the duration-curve job for a daily series from attributes to result files. THYOBUCH_PROCESS
 * binds the attributes, has THYO_PROCESS_READBIN load the series into the work area behind
 * hyo_work(), lets THYOBUCH_PROCESS_CALC turn it into mean, minimum and maximum per day count, and
 * then has the results written. These steps hand the series and the result arrays on through that
 * one shared work area, so they must run in this order and for one job at a time. Creating,
 * finding and reading jobs comes from the JobLife template, fed by the attribute table and the
 * kit.
 */
#include "tasks/yearbook/hyojahrbuch_job.h"

#include <limits>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_hydro_year.h"
#include "tasks/yearbook/yearbook_module.h"
#include "tasks/yearbook/yearbook_report.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kHyojahrbuchJobsTexts = {
    "TASK-HYOBUCH",
    "TASK-HYOBUCH {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-HYOBUCH Types bereits besetzt {Create}!",
    "",
    "TASK-HYOBUCH {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-HYOBUCH> {objptr} konnte nicht allokiert werden {Create}!"};
// Must stay below its texts: objects of one source file are initialised in the order of their
// definitions, and the container is built from them.
JobContainer<THYOBUCH> g_hyojahrbuch_jobs{kHyojahrbuchJobsTexts};

}  // namespace

// The kit refers to the container through this function, because a constexpr table can hold a
// function's address but not the state of an object built at run time.
JobContainer<THYOBUCH>& hyojahrbuch_jobs() { return g_hyojahrbuch_jobs; }

namespace {

// As a float this becomes about -9999.99902, which is not equal to the double. A test for missing
// values has to compare in one and the same type.
constexpr double kHyobuchMissing = -9999.999;

// A German date text as the six fields of the range reader: all 0 for a
// blank text.
DateParts hyobuch_date_parts(std::string_view german) {
  // A blank text has to leave before the conversion, so that an unset bound stays all 0 instead of
  // depending on what the date routines make of blanks.
  DateParts parts;
  if (trim_right_blanks(german).empty()) return parts;
  // DATE_TEXT_SPLIT works on the internal form, so the German text is converted first.
  DateText17 intern;
  DATE_GER2INTERN(german, MutableText(intern));
  DATE_TEXT_SPLIT(intern.full(), parts.year, parts.month, parts.day, parts.hour, parts.minute, &parts.second);
  return parts;
}

// Allocates the three result arrays with n entries of 0.
bool hyobuch_alloc_results(int32_t n) {
  // n must not be negative: the cast would turn -1 into a huge size, and the std::length_error
  // that follows is not caught here. The callers pass 1 or a day count already tested to be at
  // least 1.
  HyoWork& w = hyo_work();
  w.M_R4HYOARRMEAN.clear();
  w.M_R4HYOARRMIN.clear();
  w.M_R4HYOARRMAX.clear();
  try {
    w.M_R4HYOARRMEAN.assign(static_cast<size_t>(n), 0.0f);
    w.M_R4HYOARRMIN.assign(static_cast<size_t>(n), 0.0f);
    w.M_R4HYOARRMAX.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    // The arrays may now differ in length: if the second assign fails, the mean has n entries and
    // the other two are empty. The caller must give up the calculation on false.
    return false;
  }
  return true;
}

}  // namespace

namespace {

// One row per attribute. THYOBUCH_READ works from this table through the kit, and THYOBUCH_PROCESS
// passes the same table to bind_job_attributes, so a new attribute needs its field, its variable
// field and a row here.
constexpr JobAttribute<THYOBUCH> kHyobuchAttributes[] = {
    hyo_variable_row<THYOBUCH>("Input", [](THYOBUCH& j) { return TextOut(j.Input); }, &THYOBUCH::input_var, false,
                               "The binary series of daily values to evaluate; a missing value is filled by linear "
                               "interpolation in time between its valid neighbours. Must be a task variable (`%n`); "
                               "a plain value makes the job fail, a blank value when the job runs too.",
                               "\" nicht gesetzt! {THYOBUCH_PROCESS}"),
    hyo_variable_row<THYOBUCH>("Output", [](THYOBUCH& j) { return TextOut(j.Output); }, &THYOBUCH::output_var, true,
                               "The Matrix result file written; the report goes beside it (see the files below). "
                               "Must be a task variable (`%n`); when its value is blank, the job writes the work "
                               "file `%<n>taskhyoOut.tmp$` and stores that name in the variable."),
    hyo_text_row<THYOBUCH>("Key", [](THYOBUCH& j) { return TextOut(j.Key); }, &THYOBUCH::key_var, {},
                           {.doc = "A label of the results, written into the report and the Matrix header. Empty: "
                                   "blank with a WARNING."}),
    {.key = "Interpretation",
     .kind = AttrKind::INT2,
     .target = {.int2 = &THYOBUCH::interpretation, .variable = &THYOBUCH::interpretation_var},
     .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
     .not_found = {hyo_attr_head, " ist nicht angegeben. Wird gesetzt zu <2=Block Rechts>"},
     .lookup = AttrLookup::plain,
     .absent_value = "2",
     .doc = "How the daily values stand for time, which sets the weight of each value in a year's duration curve. "
            "An integer or a task variable; empty: 2 with a WARNING.",
     .doc_values = "1: INTERPOL, a value weighs half the interval to the value before and half that to the value "
                   "after\n2: BLOCKR, the value holds until the next value (the interval after it)\n3: BLOCKL, the "
                   "value holds since the value before (the interval before it)\n4: SUMME: the computation fails\n"
                   "5: SUMDT, as 3\n<any other>: every value weighs 1"},
    hyo_text_row<THYOBUCH>("StartDate", [](THYOBUCH& j) { return TextOut(j.StartDate); }, &THYOBUCH::startdate_var,
                           kHyoStartAbsent,
                           {.doc = "The first date of the series read, DD.MM.YYYY hh:mm (its first 16 characters). "
                                   "Empty or not a valid date: from the beginning of the series, with a WARNING.",
                            .type = "DATE"}),
    hyo_text_row<THYOBUCH>("EndDate", [](THYOBUCH& j) { return TextOut(j.EndDate); }, &THYOBUCH::enddate_var,
                           kHyoEndAbsent,
                           {.doc = "The last date of the series read, as StartDate. Empty or not a valid date: to "
                                   "the end of the series, with a WARNING.",
                            .type = "DATE"}),
};
// An invalid row stops the build instead of showing up when a job is read.
static_assert(job_attributes_valid<THYOBUCH>(kHyobuchAttributes));

constexpr JobDocEntry kHyobuchOutputs[] = {
    {"Output",
     "A Matrix result file (a header block with `Job=HYOJAHRBUCH`, the Key, a tab as delimiter, 365 rows and 3 "
     "columns, one column-head line, values from the second item on), then the heads `Tag`, `Mittel`, `Min`, "
     "`Max` and one line per day count 1 to 365: the day count and the mean, smallest and largest value of the "
     "years (5 decimals, 15 characters each, separated by tabs), in the series' unit."},
    {"<Output without extension>_Report.txt",
     "A text report beside Output: a head (`[TASK-SERVER]`, the version, the title), the Key, the input series, "
     "the number of hydrological years, the first and the last (01.11.YYYY 00:00, 31.10.YYYY 00:00) and the "
     "number of values (365); then the same table as Output, the fields separated by `;`."},
};

// Joins the container, the identifying fields, the attribute table and the run function for
// JobLife. The process entry drops the JobCall argument, since THYOBUCH_PROCESS needs the job's ID
// alone.
constexpr JobKit<THYOBUCH> kHyobuchKit = {
    .jobs = hyojahrbuch_jobs,
    .terminate = THYO_TERMINATE,
    .number = &THYOBUCH::slot,
    .id = &THYOBUCH::id,
    .preamble = kHyoReadPreamble,
    .read_mark = "{THYOBUCH_READ}",
    .section = &THYOBUCH::section,
    .attributes = kHyobuchAttributes,
    .process = [](int32_t id, const JobCall&) { return THYOBUCH_PROCESS(id); },
    .doc = JobDoc<THYOBUCH>{
        .summary = "Computes the yearbook duration curve of a daily series: it divides the series into complete "
                   "hydrological years (1 November to 31 October) and gives, for every day count 1 to 365, the "
                   "mean, the smallest and the largest over the years of the value that the series stays at or "
                   "below on that many days of the year. A series that holds no complete hydrological year makes "
                   "the job fail.",
        .outputs = kHyobuchOutputs},
};
using HyobuchLife = JobLife<THYOBUCH, kHyobuchKit>;

}  // namespace

// The functions from here to THYOBUCH_READ add no logic of their own; a change in how jobs are
// created, found or read belongs in the kit or the attribute table.
JobTypeOps THYOBUCH_OPS() { return HyobuchLife::ops(); }
bool THYOBUCH_INI(int32_t n) { return HyobuchLife::INI(n); }
int32_t THYOBUCH_CREATE() { return HyobuchLife::CREATE(); }
THYOBUCH* THYOBUCH_FIND(int32_t number) { return HyobuchLife::FIND(number); }
THYOBUCH* THYOBUCH_GET(int32_t slot) { return HyobuchLife::FIND(slot); }
void THYOBUCH_DELETE() { hyojahrbuch_jobs().FREE(); }

bool THYOBUCH_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file) {
  return HyobuchLife::READ(number, section, unit, file);
}

// Replaces the series in the shared work area. True means that the read did not fail, not that
// there are values: a result of 0 passes and leaves value_count at 0.
bool THYO_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file) {
  HyoWork& w = hyo_work();
  const std::string name(trim_right_blanks(file));
  const DateParts from = hyobuch_date_parts(start);
  const DateParts to = hyobuch_date_parts(end);
  // Held in a named local so that its characters outlive the read below, even if the texts only
  // refer to them.
  const std::string no_values = hyo_text("Keine Werte gelesen aus Binärdatei");
  const SeriesReadTexts texts{
      .error = [](std::string_view t) { hyo_error(t); },
      .named = [](std::string_view head, std::string_view f) {
        return std::string(head) + " \"" + std::string(f) + "\" {TYHO_PROCESS_READBIN}!";
      },
      .no_values = no_values,
      .overflow = "Mehr Werte gelesen als allokiert! {THYO_PROCESS_READBIN}!"};
  // The interpretation given here is fixed and is not the job's attribute of that name, which
  // takes effect later, in THYOBUCH_PROCESS_CALC. The missing value goes in twice, as a double to
  // recognise and as a float to put in its place.
  const SeriesReadOptions options{.from = from,
                                  .to = to,
                                  .interpretation = 1,
                                  .gap_mode = 3,
                                  .error_value = kHyobuchMissing,
                                  .replacement = static_cast<float>(kHyobuchMissing)};
  // Zeroed before the read, so that a failure cannot leave the count of an earlier series beside
  // changed arrays.
  w.value_count = 0;
  const int32_t got = TASK_READ_SERIES(unit, name, options, texts, w.M_R8ARR, w.M_R4ARR);
  if (got < 0) return false;
  w.value_count = got;
  return true;
}

// Calls HYOJAHR_CALC twice with the same series: the first result is taken as the number of day
// counts, which sizes the arrays, and the second as the number of years. The arrays of the first
// call are one-entry placeholders.
bool THYOBUCH_PROCESS_CALC(THYOBUCH& job) {
  HyoWork& w = hyo_work();
  const std::string alloc_failed =
      task_msg({"Fehler beim Allokieren der Tageswerte", " zum hydrologischen Jahrbuch", " {THYOBUCH_PROCESS_CALC}!"});
  if (!hyobuch_alloc_results(1)) {
    hyo_error(alloc_failed);
    return false;
  }
  // Must be 0 for the first call, also when the job has run before; the second call gets the real
  // size here.
  job.day_count = 0;
  // Limits the count to the values really held, should value_count and the array disagree.
  const int32_t n = std::min<int32_t>(w.value_count, static_cast<int32_t>(w.M_R4ARR.size()));
  const int32_t days = HYOJAHR_CALC(job.interpretation, n, w.M_R8ARR, w.M_R4ARR, job.year_start, job.year_end,
                                    job.day_count, w.M_R4HYOARRMEAN, w.M_R4HYOARRMIN, w.M_R4HYOARRMAX);
  if (days < 1) {
    hyo_error(task_msg({"Keine Anzahl an Tageswerten bei Abfrage", " zum hydrologischen Jahrbuch",
                        " {THYOBUCH_PROCESS_CALC}!"}));
    return false;
  }
  // Size and arrays change together: with 365 days, day_count is 365 and each array gets 365 fresh
  // zeros before the second call fills them.
  job.day_count = days;
  if (!hyobuch_alloc_results(days)) {
    hyo_error(alloc_failed);
    return false;
  }
  // The return value now means years, not days. Less than one complete year is a failure, so
  // year_count is set only to 1 or more.
  const int32_t years = HYOJAHR_CALC(job.interpretation, n, w.M_R8ARR, w.M_R4ARR, job.year_start, job.year_end,
                                     job.day_count, w.M_R4HYOARRMEAN, w.M_R4HYOARRMIN, w.M_R4HYOARRMAX);
  if (years < 1) {
    hyo_error(task_msg({"Fehler bei der Berechnung der Tageswerte", " zum hydrologischen Jahrbuch",
                        " {THYOBUCH_PROCESS_CALC}!"}));
    return false;
  }
  job.year_count = years;
  return true;
}

// An unknown number returns true without doing anything, so true does not prove that files were
// written. Once a job is found, the result is true only if binding, reading, calculating and
// writing all succeed.
bool THYOBUCH_PROCESS(int32_t number) {
  THYOBUCH* found = THYOBUCH_FIND(number);
  if (found == nullptr) return true;
  THYOBUCH& job = *found;
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "HYOJAHRBUCH;" + std::string(job.section.view()),
            LOG_KIND_INFO());
  // The ranges of neighbouring slots overlap: slot 1 takes base + 1 to base + 3, slot 2 takes base
  // + 2 to base + 4. That works only because the units are closed again before this function
  // returns.
  hyo_input_unit() = THYOBUCH_UNIT_BASE + job.slot;
  hyo_output_unit() = THYOBUCH_UNIT_BASE + 1 + job.slot;
  hyo_report_unit() = THYOBUCH_UNIT_BASE + 2 + job.slot;
  bool ok = false;
  if (bind_job_attributes<THYOBUCH>(kHyobuchAttributes, job)) {
    job.Report = Text512(std::string(PATH_DIR(job.Output.view()).view()) +
                         std::string(PATH_FILE(job.Output.view(), true).view()) + "_Report.txt");
    // An invalid date costs a warning and not the job; the run goes on to the read after both
    // checks.
    const auto date_warning = [&](std::string_view key, std::string_view tail) {
      hyo_warning(task_msg({"Attribut \"", key, "\"", " ist unzulaessig!", tail, " der Zeitreihe", "\"",
                            " {THYOBUCH_PROCESS}!"}));
    };
    if (!hyo_check_date(job.StartDate)) date_warning("StartDate", " Einlesen erfolgt ab Beginn");
    if (!hyo_check_date(job.EndDate)) date_warning("EndDate", " Einlesen erfolgt bis Ende");
    if (THYO_PROCESS_READBIN(hyo_input_unit(), job.StartDate.view(), job.EndDate.view(), job.Input.view())) {
      // The order of the operands matters: nothing is written unless the calculation has
      // succeeded.
      ok = THYOBUCH_PROCESS_CALC(job) && THYOBUCH_PROCESS_WRITE(job);
    }
  }
  // Reached after every outcome of the steps above, including a failed binding, so no unit stays
  // taken for the next job.
  FILE_CLOSE(hyo_input_unit());
  FILE_CLOSE(hyo_output_unit());
  FILE_CLOSE(hyo_report_unit());
  return ok;
}

}  // namespace qx
