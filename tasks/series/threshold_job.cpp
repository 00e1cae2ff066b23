/*
 * Filters a binary series against one or two thresholds and writes the points that result as a new
 * series. A constexpr table of attribute rows drives both the reading of a job from its section
 * and the binding of its values before each run, and a job kit hands that table, the container and
 * the process function to the shared life cycle. TFLTTHD_PROCESS binds, reads the series into the
 * module state, lets TFLTTHD_PROCESS_CALC turn it into filtered points in the state's threshold
 * member, and writes those. The state is shared by the module, so each run clears its work there
 * before it returns.
 */
#include "tasks/series/threshold_job.h"

#include <memory>
#include <new>
#include <span>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/text_util.h"
#include "postproc/task_server/task_variables.h"
#include "stats/series_thresholds.h"
#include "stats/stat_keywords.h"
#include "tasks/series/filter_attributes.h"
#include "tasks/series/series_module.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kThresholdJobsTexts = {
    "TASK-FILTER(Schwellwerte)",
    "TASK-FILTER(Schwellwerte) {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FILTER(Schwellwerte) Types bereits besetzt {Create}!",
    "",
    "TASK-FILTER(Schwellwerte) {ID} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FILTER(Schwellwerte) konnte nicht allokiert werden {Create}!"};
// Defined below its texts on purpose: objects of one source file are initialised in the order of
// their definitions, so the texts exist when the container takes them.
JobContainer<ThresholdJob> g_threshold_jobs{kThresholdJobsTexts};

}  // namespace

// The way to the container from outside this file, since the object itself has internal linkage.
// The kit below stores this function rather than the object.
JobContainer<ThresholdJob>& threshold_jobs() { return g_threshold_jobs; }

namespace {

// A switch read as an integer, its default when left out.
constexpr JobAttribute<ThresholdJob> thd_switch_row(std::string_view key, AttrKind kind, bool ThresholdJob::*value,
                                                    int32_t ThresholdJob::*variable, std::string_view not_found,
                                                    std::string_view absent) {
  // Sets no text for an unreadable value, in contrast to the two thresholds. The default is handed
  // over as text, as it would stand in the section, so "0" and "1" are used here and not false and
  // true.
  return filter_row<ThresholdJob>({.key = key,
                                   .kind = kind,
                                   .target = {.boolean = value, .variable = variable},
                                   .not_found = filter_tail(not_found),
                                   .absent_value = absent});
}

// The thresholds' texts: an unreadable or empty key takes the default.
constexpr std::string_view kLowNotRead = " kann nicht gelesen werden! Wird auf 0.0 gesetzt!";
constexpr std::string_view kLowNotFound = " ist nicht angegeben. Wird auf 0.0 gesetzt!";
// "unendlich" in these texts is the finite number 1.0E15 that the row gives as its default. It
// fits a float, and the band comparison needs no special case for a missing upper bound.
constexpr std::string_view kHighNotRead = " kann nicht gelesen werden! Wird auf unendlich gesetzt!";
constexpr std::string_view kHighNotFound = " ist nicht angegeben. Wird auf unendlich gesetzt!";

// One table serves two moments: READ goes through it by way of the kit, and TFLTTHD_PROCESS passes
// it to bind_job_attributes for each element. A row ties a key to a member of the record and to
// the member with its variable number, so a new attribute needs both members in ThresholdJob
// first. Text members are reached through a small function that returns a TextOut on the field,
// numbers and switches through member pointers.
constexpr JobAttribute<ThresholdJob> kThresholdRows[] = {
    documented(filter_series_row<ThresholdJob>("Input", [](ThresholdJob& j) { return TextOut(j.input); },
                                               &ThresholdJob::input_var, false, "\" nicht gesetzt! {TFLTTHD_PROCESS}"),
               "The task variable (`%n`) that names the binary series filtered at each input element (read "
               "whole; a missing value -9999.999 takes part in the comparisons as that number); a literal file "
               "name is refused.",
               {}, {}, "FILE"),
    documented(filter_series_row<ThresholdJob>("Output", [](ThresholdJob& j) { return TextOut(j.output); },
                                               &ThresholdJob::output_var, true),
               "The task variable that names the result series written; when its value is empty, the result "
               "goes to the work file `%<n>taskzreOut.tmp$`, which the variable then holds.",
               {}, {}, "FILE"),
    documented(filter_row<ThresholdJob>({.key = "Key",
                                         .kind = AttrKind::STRING,
                                         .target = {.text = [](ThresholdJob& j) { return TextOut(j.Key); },
                                                    .variable = &ThresholdJob::key_var}}),
               "A name of the job's result; it is read and kept, and changes nothing in the result (a task "
               "variable given here is not looked up)."),
    documented(filter_row<ThresholdJob>({.key = "ThresholdLow",
                              .kind = AttrKind::SNGL,
                              .target = {.sngl = &ThresholdJob::ThresholdLow, .variable = &ThresholdJob::low_var},
                              .not_read = filter_tail(kLowNotRead),
                              .not_found = filter_tail(kLowNotFound),
                              .absent_value = "0.0"}),
               "The threshold of `<`, `<=`, `>=` and `>`, and the lower bound of `<>`.", "the series' unit"),
    documented(filter_row<ThresholdJob>({.key = "ThresholdHigh",
                              .kind = AttrKind::SNGL,
                              .target = {.sngl = &ThresholdJob::ThresholdHigh, .variable = &ThresholdJob::high_var},
                              .not_read = filter_tail(kHighNotRead),
                              .not_found = filter_tail(kHighNotFound),
                              .absent_value = "1.0E15"}),
               "The upper bound of `<>` (a WARNING when it is not above `ThresholdLow`); the other comparisons do "
               "not use it. Left out: 1.0E15, no upper bound.",
               "the series' unit"),
    documented(filter_row<ThresholdJob>({.key = "Interpretation",
                              .kind = AttrKind::INT2,
                              .target = {.int2 = &ThresholdJob::Interpretation,
                                         .variable = &ThresholdJob::interpretation_var},
                              .not_found = filter_tail(" ist nicht angegeben. Wird gesetzt zu \"1=Interpolieren\""),
                              .absent_value = "1"}),
               "How the series runs between its values: with 1 the points where it crosses a threshold are "
               "found by linear interpolation between two stored values and put into the result.", {},
               "1: interpolation: crossing points are inserted\n"
               "4: cumulative sum: no result at all (the job fails with its WARNING `Keine Werte in Zeitreihe`)\n"
               "any other: each value by itself, no crossings (an `INTERSECT` return then finds no point)"),
    documented(filter_row<ThresholdJob>({.key = "ValueMode",
                              .kind = AttrKind::STRING,
                              .target = {.text = [](ThresholdJob& j) { return TextOut(j.ValueMode); },
                                         .variable = &ThresholdJob::valuemode_var},
                              .not_found = filter_tail(" ist nicht angegeben. Wird auf (0=alle Werte) gesetzt!")}),
               "The comparison that makes a value valid; the words are exact (case and blanks count). A valid "
               "value of `>`, `>=` and `<>` becomes its distance above `ThresholdLow`, one that fails becomes 0 "
               "(above `ThresholdHigh`: the band's width); under `<` and `<=` a valid value stays and one that "
               "fails becomes `ThresholdLow` (see `KeepOriginalValues`, `ShowDirection`, `KeepValidOnly`).",
               {},
               "<: valid below ThresholdLow\n"
               "<=: valid at or below ThresholdLow\n"
               ">=: valid at or above ThresholdLow\n"
               ">: valid above ThresholdLow\n"
               "<>: valid between ThresholdLow and ThresholdHigh\n"
               "any other, or left out: every value valid and kept as it is", {}, "none: every value"),
    documented(filter_row<ThresholdJob>({.key = "ReturnMode",
                              .kind = AttrKind::STRING,
                              .target = {.text = [](ThresholdJob& j) { return TextOut(j.ReturnMode); },
                                         .variable = &ThresholdJob::returnmode_var},
                              .not_found = filter_tail(" ist nicht angegeben. Alle Werte werden zurueckgegeben!"),
                              .absent_value = "MEAN"}),
               "Which points the result holds and what they carry: a list of items separated by `|`, of which the "
               "first decides; a second item `DURATION` or `COUNT` after an `INTERSECT` word sets the value, and "
               "the item after a `DURATION` the unit of the durations (`y`, `m`, `w`, `d`, `h`, `n`, `s`; "
               "default `h`), e.g. `INTERSECT|DURATION|d`.",
               {},
               "INTERSECT: only the crossing points (and, with interpolation, the first value); with `|DURATION` "
               "each downward crossing carries the time since the point before it, every other point 0; with "
               "`|COUNT` each point 1\n"
               "INTERSECT_UP: only the upward crossings; with `|DURATION` each point but the first carries the "
               "time since the one before\n"
               "INTERSECT_DOWN: only the downward crossings, likewise\n"
               "COUNT: every point, 1 where valid and 0 where not\n"
               "DURATION: every point, the time since the point before it (0 for the first)\n"
               "MEAN, or any other word: every point with its filtered value"),
    documented(thd_switch_row("KeepOriginalValues", AttrKind::BOOL, &ThresholdJob::KeepOriginalValues,
                              &ThresholdJob::keeporiginal_var, " ist nicht angegeben. Wird gesetzt zu \"0=FALSE\"",
                              "0"),
               "Whether the result carries the input values (and the threshold at a crossing) in place of the "
               "distances to `ThresholdLow` and the replacements of `ValueMode`.", {},
               "0 or below: distances and replacements\n"
               "1 or above: the input values; `ShowDirection` is then ignored, with a WARNING"),
    documented(thd_switch_row("ShowDirection", AttrKind::BOOL, &ThresholdJob::ShowDirection,
                              &ThresholdJob::showdirection_var, " ist nicht angegeben. Wird gesetzt zu \"0=FALSE\"",
                              "0"),
               "Whether the values become markers of the side of the threshold (with `Interpretation=1`, and for "
               "`>`, `>=` and `<>` also without it).", {},
               "0 or below: the values\n"
               "1 or above: +1 on the upper side and at an upward crossing, -1 on the lower side and at a downward "
               "crossing, 0 at a stored value just after a crossing"),
    documented(thd_switch_row("KeepValidOnly", AttrKind::BOOL, &ThresholdJob::KeepValidOnly,
                              &ThresholdJob::keepvalid_var, " ist nicht angegeben. Wird gesetzt zu \"0=FALSE\"", "0"),
               "Whether a value that fails the comparison becomes 0 and starts no crossing.", {},
               "0 or below: a failing value is replaced as `ValueMode` says\n"
               "1 or above: a failing value becomes 0, no crossing from it"),
    documented(thd_switch_row("DateIncreasing", AttrKind::BOOL_NONZERO, &ThresholdJob::DateIncreasing,
                              &ThresholdJob::dateincreasing_var, " ist nicht angegeben. Wird gesetzt zu \"1=TRUE\"",
                              "1"),
               "Whether the result's dates are forced to rise: a point less than one second after the one before "
               "it is moved to one second after it (a crossing that falls on a stored date).", {},
               "0: the dates stay, equal dates possible\n"
               "any other integer: dates rise by at least one second"),
};
// Checks the table while compiling, so a malformed row stops the build instead of showing up in a
// run. This needs the table and the functions that build its rows to stay constexpr.
static_assert(job_attributes_valid<ThresholdJob>(kThresholdRows));

// Descriptive text for the kit's documentation; the calculation does not use it. Adapt it when the
// written result changes.
constexpr JobDocEntry kThresholdOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) of the result points in "
     "date order: stored dates and crossing dates, with values in the series' unit, or counts (0/1), side "
     "markers (+1/-1) or durations in the unit `ReturnMode` names, as `ReturnMode`, `KeepOriginalValues` and "
     "`ShowDirection` say."},
};

// Binds the generic life cycle to this job type. The release step replaces the threshold work by
// an empty one, which frees its arrays, and the process step passes on just the id, because the
// job finds everything else in its record and in the module state. The object is a template
// argument of JobLife below, so it has to remain a constant expression.
constexpr JobKit<ThresholdJob> kThresholdKit = {
    .jobs = threshold_jobs,
    .terminate = TZRE_TERMINATE,
    .release = []() { series_state().threshold = ThresholdWork{}; },
    .number = &ThresholdJob::object_number,
    .id = &ThresholdJob::id,
    .preamble = kFilterPreamble,
    .read_mark = "{TFLTTHD_READ}",
    .section = &ThresholdJob::section,
    .attributes = kThresholdRows,
    .process = [](int32_t id, const JobCall&) { return TFLTTHD_PROCESS(id); },
    .doc = {.summary = "Filters the binary series of each input element against a threshold (or a band of two) "
                       "and writes the result as a new binary series: the values that pass the comparison (the "
                       "others replaced), the times at which the series crosses a threshold (by linear "
                       "interpolation between two stored values), the durations between crossings, or 0/1 markers "
                       "of validity. A filter that yields no point fails the job with a WARNING.",
            .outputs = kThresholdOutputs},
};
using ThresholdLife = JobLife<ThresholdJob, kThresholdKit>;

}  // namespace

// The entry through which general code can run this job type without knowing ThresholdJob. The
// functions that follow offer the same life cycle by name.
JobTypeOps TFLTTHD_OPS() { return ThresholdLife::ops(); }
bool TFLTTHD_INI(int32_t n) { return ThresholdLife::INI(n); }
int32_t TFLTTHD_CREATE() { return ThresholdLife::CREATE(); }
ThresholdJob* TFLTTHD_FIND(int32_t id) { return ThresholdLife::FIND(id); }
// Slot and id are the same number for these jobs, so the look-up by slot can use the look-up by
// id.
ThresholdJob* TFLTTHD_GETPTR(int32_t slot) { return ThresholdLife::FIND(slot); }
// Also drops the filter arrays in the module state, which the container does not own and would
// leave behind.
void TFLTTHD_FREE() {
  threshold_jobs().FREE();
  series_state().threshold = ThresholdWork{};
}
// An id without a job is passed over silently. Trailing blanks are cut first, so a blank-padded
// text gives the same section name as a short one.
void TFLTTHD_SETSECTION(int32_t id, std::string_view text) {
  if (ThresholdJob* job = TFLTTHD_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

// Reads with the rows, the preamble and the read mark of kThresholdKit, so a change of attributes
// is made in the table and not here.
bool TFLTTHD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return ThresholdLife::READ(id, section, unit, file);
}

// Expects the series in the module state, as TZRE_PROCESS_READBIN leaves it, and a record that is
// bound and has its valuemode_code. On success the points are in s.threshold and the series read
// has been released. On failure an entry has been logged and the arrays may still be held; the
// caller releases them.
bool TFLTTHD_PROCESS_CALC(ThresholdJob& job) {
  SeriesModuleState& s = series_state();
  // A missing value is no value to compare: the crossings are sought across it.
  series_drop_missing_values();
  // A reference, not a copy: the points must outlive this function, because TFLTTHD_PROCESS writes
  // them from the module state.
  ThresholdWork& w = s.threshold;
  // Frees the arrays of an earlier element before the new ones are allocated, so that both are not
  // held at once.
  w = ThresholdWork{};
  // Taken after the missing values are dropped, because that step can lower the count. With 4
  // values left the room below is 12 places; the count is widened to size_t before the
  // multiplication, so a long series does not overflow 32 bits.
  const int32_t n = s.value_count;
  // At most three candidates per value ("<>" across both thresholds); the
  // filter writes each place before it reads it.
  const size_t room = n > 0 ? 3 * static_cast<size_t>(n) : 0;
  // Both allocations are covered by one handler. If the second fails, the first array already
  // belongs to the module state and is released by the caller's clean-up.
  try {
    w.dates = std::make_unique_for_overwrite<double[]>(room);
    w.values = std::make_unique_for_overwrite<float[]>(room);
  } catch (const std::bad_alloc&) {
    series_error("Fehler beim Allokieren der Filterwerte\" {TFLTTHD_PROCESS_CALC}!");
    return false;
  }
  // Returns the number of points written to the two spans, or a value below 1. Both spans have the
  // same length, since a date and its value share one index. The "h" is the unit for durations
  // when ReturnMode names none.
  const int32_t m = TSALGO_THRESHOLD(job.valuemode_code, job.Interpretation, job.KeepOriginalValues,
                                     job.ShowDirection, job.KeepValidOnly, job.ThresholdLow, job.ThresholdHigh,
                                     trim_right_blanks(job.ReturnMode.view()), "h", n, s.M_R8ARR, s.M_R4ARR,
                                     std::span(w.dates.get(), room), std::span(w.values.get(), room));
  const std::string file(trim_right_blanks(job.input.view()));
  // Tested before the count is used as an array length. The second condition refuses a count
  // beyond the allocated places, such as 13 for a series of 4 values, so the loop below and the
  // writer stay inside the arrays.
  if (m == -301 || (m > 0 && static_cast<size_t>(m) > room)) {
    series_error("Zu viele Filterwerte in Zeitreihe " + file + " {TFLTTHD_PROCESS_CALC}!");
    return false;
  }
  // No point at all is logged as a warning but still fails the job, so no result series is written
  // for this element.
  if (m < 1) {
    series_warning("Keine Werte in Zeitreihe " + file + " fuer die Filter-Eigenschaften gefunden! {TFLTTHD_PROCESS_CALC}");
    return false;
  }
  // The series read is done with; the filtered one is the job's result.
  TZRE_FREEWORK();
  // Set after the checks, so the count in the module state is one that the arrays can hold.
  w.count = m;
  double* d = w.dates.get();
  // Crossings can fall on a stored date, which gives two points with the same date. Without this
  // switch they stay as they are.
  if (job.DateIncreasing) {
    // A date less than a second after the one before moves to one second after it.
    for (int32_t i = 1; i < m; ++i) {
      const size_t k = static_cast<size_t>(i);
      // Dates are in hours, hence the factor 3600 to get seconds. The comparison uses the date
      // before as already moved, so a shift carries on: three points all at 10.0 end at 10.0, one
      // second later and two seconds later. The first point keeps its date. A negative difference
      // also counts as less than one second.
      if ((d[k] - d[k - 1]) * 3600.0 < 1.0) {
        int32_t wd = 0;
        // The call needs wd as an argument; its value is not used afterwards.
        d[k] = DATE_ADD(d[k - 1], 1, "s", wd);
      }
    }
  }
  return true;
}

// Runs one job for the current element. An id without a job counts as done and returns true,
// without an entry in the log. Every later exit goes through the local function done, and false
// means that a step failed.
bool TFLTTHD_PROCESS(int32_t id) {
  ThresholdJob* job = TFLTTHD_FIND(id);
  if (job == nullptr) return true;
  SeriesModuleState& s = series_state();
  const std::string sec(trim_right_blanks(job->section.view()));
  series_progress("FLT_THRESHOLD." + sec);
  // The units follow from the job's number: number 3 reads on the base plus 3 and writes on the
  // base plus 4. They must be set before the series is read.
  s.read_unit = TFLTTHD_UNIT_BASE + job->object_number;
  s.write_unit = s.read_unit + 1;
  // The common exit: it releases the series and the filter arrays and passes the result on. Its
  // argument is evaluated before its body runs, so in the last return the writer has finished with
  // the spans before their memory is freed.
  auto done = [&](bool ok) {
    TZRE_FREEWORK();
    s.threshold = ThresholdWork{};
    return ok;
  };
  // Must come first among the steps that use attributes, since an attribute can stand for a task
  // variable whose value changes from element to element.
  if (!bind_job_attributes<ThresholdJob>(kThresholdRows, *job)) return done(false);
  // Derived after the binding, because the comparison word itself can come from a variable.
  job->valuemode_code = static_cast<int16_t>(TSALGO_COMPARECODE(trim_right_blanks(job->ValueMode.view())));
  // Written as a negated "less than" so that equal bounds are reported too: 5.0 and 5.0 give the
  // warning. The run goes on with the bounds as they are.
  if (job->valuemode_code == 5 && !(job->ThresholdLow < job->ThresholdHigh))
    series_warning(sec + ":Attribut {ThresholdLow} ist >= {ThresholdHigh} !");
  // The two switches ask for different values at the same points, so one has to give way before
  // the calculation sees them.
  if (job->KeepOriginalValues && job->ShowDirection) {
    job->ShowDirection = false;
    series_warning(sec + ":Attribut {KeepOriginalValues} und {ShowDirection} sind gesetzt! Es wird "
                         "{KeepOriginalValues} verwendet.");
  }
  if (!TZRE_PROCESS_READBIN("", "", trim_right_blanks(job->input.view()), 1, 0)) return done(false);
  if (!TFLTTHD_PROCESS_CALC(*job)) return done(false);
  // Refers to the arrays in the module state, so nothing may replace s.threshold until the writer
  // returns.
  const ThresholdWork& w = s.threshold;
  const size_t m = static_cast<size_t>(w.count);
  return done(TZRE_PROCESS_WRITEBIN(trim_right_blanks(job->output.view()), w.count,
                                    std::span<const double>(w.dates.get(), m), std::span<const float>(w.values.get(), m)));
}

}  // namespace qx
