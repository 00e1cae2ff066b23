/*
 * Checks a series for steps that are too steep and corrects them in place. For each element the
 * job binds its attributes, refuses bad settings, reads the whole series into the module's shared
 * arrays, walks it once and writes it back out. The walk carries the last two points along, tests
 * each value against a band opening from the newer one, and tries the mode words in order when the
 * value lies outside. Because a correction is stored before the walk moves on, later values are
 * judged against the corrected series. The attribute table and the job kit supply the remaining
 * life cycle.
 */
#include "tasks/checks/gradient_job.h"

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/checks/checks_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kGradientJobsTexts = {
    "TASK-STEIGUNG",
    "TASK-STEIGUNG {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-STEIGUNG Types bereits besetzt {Create}!",
    "",
    "TASK-STEIGUNG {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-STEIGUNG {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<GradientJob> g_gradient_jobs{kGradientJobsTexts};

}  // namespace

JobContainer<GradientJob>& gradient_jobs() { return g_gradient_jobs; }

namespace {

std::string grad_must_be_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}

// A row of the job's section: looked up plainly, an unreadable key ends READ,
// and an attribute left out takes its absent value (a number's start value:
// an empty text reads as 0) without a word unless the row says otherwise.
constexpr JobAttribute<GradientJob> grad_row(JobAttribute<GradientJob> row) {
  row.lookup = AttrLookup::plain;
  row.not_read = AttrText(attr_head_attribut, " kann nicht gelesen werden!");
  // Key is the one row that brings its own not_found text, so it is the one whose absence is
  // reported.
  if (!row.not_found.given()) row.absent = AttrAbsent::quiet;
  return row;
}

// DeltaTime_min, TimeCheck_min, DeltaValueUp and DeltaValueDown have no absent_value: left out,
// they quietly become 0 here and are refused only by grad_process. LenOut and DecimalOut carry 15
// and 3, so leaving them out is harmless.
constexpr JobAttribute<GradientJob> kGradientAttributes[] = {
    grad_row({.key = "Input",
              .kind = AttrKind::VARIABLE,
              .target = {.text = [](GradientJob& j) { return TextOut(j.input); }, .variable = &GradientJob::input_var},
              .not_variable = grad_must_be_variable,
              .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TCHKSLOPE_PROCESS}"),
              .doc = "The task variable (`%n`) that names the binary series checked at each input element (read "
                     "whole, missing values kept); a literal file name is refused.",
              .doc_type = "FILE",
              .doc_default = "required"}),
    grad_row({.key = "Output",
              .kind = AttrKind::VARIABLE,
              .target = {.text = [](GradientJob& j) { return TextOut(j.output); }, .variable = &GradientJob::output_var},
              .not_variable = grad_must_be_variable,
              .output = true,
              .temporary = kChecksTemporary,
              .doc = "The task variable that names the checked series written; when its value is empty, the "
                     "series goes to the work file `%<n>taskchkOut  .tmp$` (two blanks before the dot), which the"
                     " variable then holds for later jobs.",
              .doc_type = "FILE",
              .doc_default = "required"}),
    grad_row({.key = "Key",
              .kind = AttrKind::STRING,
              .target = {.text = [](GradientJob& j) { return TextOut(j.Key); }, .variable = &GradientJob::key_var},
              .not_found = AttrText(attr_head_attribut, " ist nicht angegeben."),
              .doc = "A label written at the end of every replacement line of the log."}),
    grad_row({.key = "Source",
              .kind = AttrKind::STRING,
              .target = {.text = [](GradientJob& j) { return TextOut(j.Source); },
                         .variable = &GradientJob::source_var},
              .doc = "A binary series that holds the values before the checked series (for example the series' "
                     "previous period): its last two records at or before one minute before the series' first "
                     "value are the points the check starts from, so the first values are checked too. Empty, or "
                     "no such record: the series' own first two values are the start and are not checked.",
              .doc_type = "FILE"}),
    grad_row({.key = "DeltaTime_min",
              .kind = AttrKind::INT,
              .target = {.int4 = &GradientJob::DeltaTime_min, .variable = &GradientJob::deltatime_var},
              .doc = "The time base of `DeltaValueUp` and `DeltaValueDown`: the band opens by those values per "
                     "this many minutes. 0 or left out fails the job.",
              .doc_unit = "min",
              .doc_default = "0: the job fails"}),
    grad_row({.key = "TimeCheck_min",
              .kind = AttrKind::INT,
              .target = {.int4 = &GradientJob::TimeCheck_min, .variable = &GradientJob::timecheck_var},
              .doc = "With `INTERPOLATION`: how far, in minutes after the last accepted value, the search for an "
                     "acceptable later value may reach through values outside the band; beyond it the "
                     "interpolation gives up (an INFO line) and the next mode word is tried. 0 or left out fails "
                     "the job.",
              .doc_unit = "min",
              .doc_default = "0: the job fails"}),
    grad_row({.key = "DeltaValueUp",
              .kind = AttrKind::SNGL,
              .target = {.sngl = &GradientJob::DeltaValueUp, .variable = &GradientJob::up_var},
              .doc = "The largest rise allowed within `DeltaTime_min` minutes from the last accepted value; a "
                     "value above the band's upper edge is a violation (a value on the edge is inside). 0 or left"
                     " out fails the job.",
              .doc_unit = "the series' unit",
              .doc_default = "0: the job fails"}),
    grad_row({.key = "DeltaValueDown",
              .kind = AttrKind::SNGL,
              .target = {.sngl = &GradientJob::DeltaValueDown, .variable = &GradientJob::down_var},
              .doc = "The largest fall allowed within `DeltaTime_min` minutes, as a positive number; a value "
                     "below the band's lower edge is a violation. 0 or left out fails the job.",
              .doc_unit = "the series' unit",
              .doc_default = "0: the job fails"}),
    grad_row({.key = "ReplaceMode",
              .kind = AttrKind::STRING,
              .target = {.text = [](GradientJob& j) { return TextOut(j.ReplaceMode); },
                         .variable = &GradientJob::replacemode_var},
              .doc = "How a value outside the band is replaced: up to three words separated by `|`, tried in "
                     "order until one replaces it (e.g. `INTERPOLATION|MAXGRADIENT`); the words are exact (case "
                     "and blanks count), others replace nothing. Empty: no value is replaced, the output equals "
                     "the input. A replaced value counts as accepted, so the check goes on from the corrected "
                     "series.",
              .doc_values = "INTERPOLATION: the straight line from the last accepted value to the next acceptable"
                            " one (within `TimeCheck_min`); needs a slope between the two points before\n"
                            "MAXGRADIENT: the band's edge (the largest rise or fall allowed)\n"
                            "EXTRAPOLATION: replaces nothing (the next word is tried)",
              .doc_default = "empty: nothing replaced"}),
    grad_row({.key = "LenOut",
              .kind = AttrKind::INT,
              .target = {.int4 = &GradientJob::LenOut, .variable = &GradientJob::lenout_var},
              .absent_value = "15",
              .doc = "The field width of the old and new value in the replacement lines of the log; it must be "
                     "greater than `DecimalOut` and at most 99, else the job fails. A value that does not fit "
                     "shows asterisks.",
              .doc_unit = "characters"}),
    grad_row({.key = "DecimalOut",
              .kind = AttrKind::INT,
              .target = {.int4 = &GradientJob::DecimalOut, .variable = &GradientJob::decimalout_var},
              .absent_value = "3",
              .doc = "The decimals of the values in the replacement lines of the log; at least 0."}),
};
// The table is checked while compiling, so a row that breaks the rules stops the build instead of
// a run.
static_assert(job_attributes_valid<GradientJob>(kGradientAttributes));

std::string grad_not_opened(std::string_view file) {
  // The literal is split after the escape because a hex escape takes in every hex digit that
  // follows, and the next letters "ff" would be read as part of it.
  return "\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!";
}

// The module's work state of one check.
struct GradientRun {
  const GradientJob* job;
  GradientBand band;
  // (p1, v1) is the point the band opens from, (p2, v2) the one before it; the line through both
  // gives the slope that interpolation follows. Dates count in hours, which is why minutes are
  // divided by 60 and date differences multiplied by 60 elsewhere.
  double p1 = 0.0, p2 = 0.0;
  float v1 = 0.0f, v2 = 0.0f;
};

// The edges of a value against the point (p, w), in double precision
// rounded to single.
void grad_edges(const GradientBand& band, double date, double p, float w, float& upper, float& lower) {
  // With rise 10 and fall -8 per hour and w = 20, a value 15 minutes after p has the edges 10 *
  // 0.25 + 20 = 22.5 and -8 * 0.25 + 20 = 18. The fall is already negative, so both edges use the
  // same sum.
  upper = static_cast<float>(static_cast<double>(band.rise) * (date - p) + static_cast<double>(w));
  lower = static_cast<float>(static_cast<double>(band.fall) * (date - p) + static_cast<double>(w));
}

// Looks ahead from the offending value at i0 for the first value that fits the expected course,
// then puts i0 on the straight line from the last accepted point to it. The replacement is written
// only on success; on false the caller's value is untouched and the next mode word gets its turn.
// The values from i0 on are still as read, because the walk corrects none ahead of itself.
bool TCHKSLOPE_INTERPOLATE(const GradientRun& r, int32_t i0, float slope, float& replacement) {
  ChecksModuleState& s = checks_state();
  const double* t = s.M_R8ARR.data();
  const float* v = s.M_R4ARR.data();
  const int32_t n = s.value_count;
  // (d, w) is a moving reference that starts at the last accepted point and then follows the slope
  // from date to date, so the band does not widen with the length of the gap.
  double d = r.p1;
  float w = r.v1;
  // The test overwrites its report text, so it gets a scratch string here; the caller still needs
  // its own report for the replacement line.
  std::string scratch;
  for (int32_t j = i0; j < n; ++j) {
    // The first pass, j = i0, fails as it did in the caller and only moves the reference on.
    // Example: last accepted 20 at hour 10, slope 0, rise 10; 40 at 10.25 fails, then 22 at 10.5
    // lies below 20 + 2.5 and is accepted.
    if (TCHKSLOPE_GRADIENT_TEST(r.band, t[j], v[j], d, w, scratch)) {
      // The line runs from the last accepted point, not from the moving reference. In the example
      // islope is (22 - 20) / 0.5 = 4, and the value at 10.25 becomes 4 * 0.25 + 20 = 21.
      const float islope = static_cast<float>(static_cast<double>(v[j] - r.v1) / (t[j] - r.p1));
      replacement = static_cast<float>(static_cast<double>(islope) * (t[i0] - r.p1) + static_cast<double>(r.v1));
      return true;
    }
    const float next_w = static_cast<float>(static_cast<double>(slope) * (t[j] - d) + static_cast<double>(w));
    const double elapsed = (t[j] - r.p1) * 60.0;
    // The limit is tested only after a value has failed, so an acceptable value is taken even if
    // it lies beyond the limit itself. With a limit of 20, a failure at 15 minutes lets the search
    // go on, and a fitting value at 30 minutes still counts.
    if (elapsed > static_cast<double>(r.job->TimeCheck_min)) {
      series_info("Zeitspanne bei Interpolation ueberschritten;" + tchk_date_text(t[i0]) + ";;;  " +
                  std::string(r.job->Key.view()));
      return false;
    }
    d = t[j];
    w = next_w;
  }
  // The series ended before an acceptable value was found, as happens when the offending value is
  // the last one.
  series_info("Interpolation nicht moeglich bei Datum; " + tchk_date_text(t[i0]) + ";;;  " +
              std::string(r.job->Key.view()) + ";" + std::string(r.job->input.view()));
  return false;
}

// The previous points from the Source, or from the series itself; the index
// the check starts at, or -1 when the series is not checked.
int32_t TCHKSLOPE_PROCESS_PREVIOUS(GradientRun& r) {
  ChecksModuleState& s = checks_state();
  const double* t = s.M_R8ARR.data();
  const float* v = s.M_R4ARR.data();
  const int32_t n = s.value_count;
  // An empty series has no t[0], which the search date below is built from.
  if (n < 1) return -1;
  const GradientJob& job = *r.job;
  bool failed = false;
  if (job.Source.len() > 0) {
    int32_t weekday = 0;
    // Searching from one minute before the first value keeps a record of the same date out, for
    // instance when the Source overlaps the checked series.
    const DATE_VALUE search = DATE_ADD(t[0], -1, "n", weekday);
    const DateParts p = date_parts(search);
    const std::string source(job.Source.view());
    const int32_t k = BIN_FINDREC(s.source_unit, false, p.year, p.month, p.day, p.hour, p.minute, p.second, source);
    // The look-up may leave the file open: closed here, so that the next
    // element's look-up finds its unit free.
    FILE_CLOSE(s.source_unit);
    if (k >= 1) {
      // Record numbers start at 1. For k = 7 the records 6 and 7 are read; for k = 1 there is no
      // earlier one and a single record is read.
      const int32_t first = k >= 2 ? k - 1 : 1;
      std::vector<double> d(2, 0.0);
      std::vector<float> w(2, 0.0f);
      int32_t gaps = 0;
      const int32_t got = BIN_READRANGE(s.source_unit, source, first, k, 1, 0, MISSING_VALUE_WIDE, MISSING_VALUE,
                                        gaps, 2, d, w);
      FILE_CLOSE(s.source_unit);
      if (got < 0) {
        std::string code;
        put_I(code, got, 5);
        series_error("Fehler beim Auslesen der Vorwerte aus Datei " + source + " mit Fehlernummer: " + code);
        failed = true;
      } else if (got >= 1) {
        // The records come in file order, so the last one read is the newer point. With a single
        // record both points coincide, the first value then has no slope, and INTERPOLATION is
        // passed over for it.
        r.p1 = d[static_cast<size_t>(got - 1)];
        r.v1 = w[static_cast<size_t>(got - 1)];
        r.p2 = got >= 2 ? d[0] : r.p1;
        r.v2 = got >= 2 ? w[0] : r.v1;
        // Both points lie before the series, so its very first value is checked as well. When
        // nothing was read, control falls through to the start from the series itself.
        return 0;
      }
    }
  }
  // After a read error the job does not fail: the first value that is not missing serves as both
  // points and the check starts right behind it. With three missing values in front, index 3 is
  // the start point and 4 is returned. A series of missing values alone is left unchecked.
  if (failed) {
    for (int32_t i = 0; i < n; ++i) {
      if (REAL_DBLE_EQUAL(v[i], MISSING_VALUE_WIDE)) continue;
      r.p1 = r.p2 = t[i];
      r.v1 = r.v2 = v[i];
      return i + 1;
    }
    return -1;
  }
  // The first two values become the start points, so a series of two has nothing left to check; it
  // is still written out unchanged.
  if (n < 3) return -1;
  r.p2 = t[0];
  r.v2 = v[0];
  r.p1 = t[1];
  r.v1 = v[1];
  return 2;
}

// Expects the series in the shared arrays and a DeltaTime_min above 0, because the band's width
// per hour is divided by it; grad_process sees to both. Corrections go straight into M_R4ARR, and
// the dates are not touched.
void TCHKSLOPE_PROCESS_CHECK(const GradientJob& job) {
  ChecksModuleState& s = checks_state();
  GradientRun r{&job, {}, 0.0, 0.0, 0.0f, 0.0f};
  // With DeltaTime_min = 30 this is 0.5, so a DeltaValueUp of 5 gives a rise of 10 per hour.
  const float hours = static_cast<float>(job.DeltaTime_min) / 60.0f;
  r.band.rise = job.DeltaValueUp / hours;
  r.band.fall = -job.DeltaValueDown / hours;
  const int32_t start = TCHKSLOPE_PROCESS_PREVIOUS(r);
  if (start < 0) return;
  double* t = s.M_R8ARR.data();
  float* v = s.M_R4ARR.data();
  const int32_t n = s.value_count;
  std::string report;
  for (int32_t i = start; i < n; ++i) {
    // Two points at practically the same date give no slope; the test keeps the division below
    // away from zero.
    const bool sloped = r.p1 - r.p2 > static_cast<double>(0.000001f);
    const float slope = sloped ? static_cast<float>(static_cast<double>(r.v1 - r.v2) / (r.p1 - r.p2)) : 0.0f;
    if (!TCHKSLOPE_GRADIENT_TEST(r.band, t[i], v[i], r.p1, r.v1, report)) {
      bool replaced = false;
      float value = v[i];
      // The words are tried in order and the first that replaces ends the search, so a word placed
      // after MAXGRADIENT is not reached. Empty or unknown words match no branch and replace
      // nothing.
      for (const Text512& word : job.CREPLACEMODE) {
        if (word.view() == "INTERPOLATION" && sloped) {
          replaced = TCHKSLOPE_INTERPOLATE(r, i, slope, value);
        } else if (word.view() == "MAXGRADIENT") {
          value = TCHKSLOPE_MAXGRADIENT(r.band, t[i], v[i], r.p1, r.v1);
          replaced = true;
        }
        if (replaced) break;
      }
      if (replaced) {
        // The line is logged before the store below, while v[i] still holds the old value.
        series_info(tchk_replacement_line(report, t[i], v[i], value, job.LenOut, job.DecimalOut, job.Key.view()));
        v[i] = value;
      }
    }
    // The two points move on after every value, replaced or not. A value outside the band that no
    // word replaced therefore becomes the point the next band opens from.
    r.p2 = r.p1;
    r.v2 = r.v1;
    r.p1 = t[i];
    r.v1 = v[i];
  }
}

bool grad_process(GradientJob& job) {
  ChecksModuleState& s = checks_state();
  series_progress("CHK_GRADIENT." + std::string(job.section.view()));
  // The numbers of neighbouring jobs overlap: object 3 uses 5013 to 5015, object 4 uses 5014 to
  // 5016. Each unit must therefore be closed again before another job runs.
  s.input_unit = TCHK_UNIT_BASE + job.object_number;
  s.output_unit = TCHK_UNIT_BASE + 1 + job.object_number;
  s.source_unit = TCHK_UNIT_BASE + 2 + job.object_number;
  if (!bind_job_attributes<GradientJob>(kGradientAttributes, job)) return false;
  // Must follow the binding, since ReplaceMode may come from a task variable and can differ from
  // element to element.
  TCHKSLOPE_SPLIT_MODES(job.ReplaceMode.view(), job.CREPLACEMODE);
  const std::string_view sec = job.section.view();
  const auto refuse = [&](std::string_view key, std::string_view tail) {
    series_error(task_msg({sec, ":", "Attribut ", key, tail}));
    return false;
  };
  // The three format tests complement each other: LenOut 0 with DecimalOut -1 passes this one and
  // is stopped by the next, while LenOut 5 with DecimalOut -1 is stopped by the last.
  if (job.LenOut <= job.DecimalOut) {
    series_error(task_msg({sec, ":", "Attribut ", "LenOut", "muss groesser sein als Attribut", " ", "DecimalOut"}));
    return false;
  }
  if (job.LenOut <= 0) return refuse("LenOut", "muss > 0 sein!");
  // The value format holds two digits for each.
  if (job.LenOut > 99) return refuse("LenOut", "muss <= 99 sein!");
  if (job.DecimalOut < 0) return refuse("DecimalOut", "muss >= 0 sein!");
  if (job.DeltaTime_min <= 0) return refuse("DeltaTime_min", "muss > 0 sein!");
  if (job.TimeCheck_min <= 0) return refuse("TimeCheck_min", "muss > 0 sein!");
  // Written as a negated comparison so that a NaN is refused too.
  if (!(job.DeltaValueUp > 0.0f)) return refuse("DeltaValueUp", "muss > 0 sein!");
  if (!(job.DeltaValueDown > 0.0f)) return refuse("DeltaValueDown", "muss > 0 sein!");
  // No series is read until all settings have passed, and a failed read returns before the output
  // is written.
  if (!TCHK_PROCESS_READBIN(job.input.view())) return false;
  TCHKSLOPE_PROCESS_CHECK(job);
  return TMINMAX_PROCESS_WRITEBIN(job.output.view());
}

}  // namespace

// True when the value lies within the band opened from (p1, v1). Both comparisons are strict and
// use edges rounded to single, so a value equal to an edge passes. The report is set on a failure
// and emptied on a pass, so it speaks for the latest call only.
bool TCHKSLOPE_GRADIENT_TEST(const GradientBand& band, double date, float value, double p1, float v1,
                             std::string& report) {
  float upper = 0.0f;
  float lower = 0.0f;
  grad_edges(band, date, p1, v1, upper, lower);
  if (value > upper) {
    report = "Gradient-Oben: Max. Steigung ueberschritten ";
    return false;
  }
  if (value < lower) {
    report = "Gradient-Oben: Min. Steigung ueberschritten ";
    return false;
  }
  report.clear();
  return true;
}

// Uses the same edges as the test, so the result is a value that TCHKSLOPE_GRADIENT_TEST accepts
// from the same point: with edges 18 and 22.5, a 30 becomes 22.5, a 10 becomes 18, and a 20 stays.
float TCHKSLOPE_MAXGRADIENT(const GradientBand& band, double date, float value, double p1, float v1) {
  float upper = 0.0f;
  float lower = 0.0f;
  grad_edges(band, date, p1, v1, upper, lower);
  if (value > upper) return upper;
  if (value < lower) return lower;
  return value;
}

void TCHKSLOPE_SPLIT_MODES(std::string_view text, std::array<Text512, TCHKSLOPE_MODE_COUNT>& words) {
  // All words are emptied first, so a shorter list leaves no word over from the previous element.
  for (Text512& w : words) w = Text512();
  std::string_view rest = trim_right_blanks(text);
  for (size_t k = 0; k < words.size(); ++k) {
    const size_t bar = rest.find('|');
    // Without a further bar the rest is the last word: "INTERPOLATION|MAXGRADIENT" fills two words
    // and leaves the third empty. In "A|B|C|D" the third pass stores C and the loop ends, so D is
    // dropped.
    if (bar == std::string_view::npos) {
      words[k] = Text512(rest);
      return;
    }
    words[k] = Text512(rest.substr(0, bar));
    rest = rest.substr(bar + 1);
  }
}

namespace {

// The log wording quoted here repeats the texts in TCHKSLOPE_GRADIENT_TEST and
// TCHKSLOPE_INTERPOLATE; a change there needs the same change here.
constexpr JobDocEntry kGradientOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) of the same dates as the "
     "input, every value as checked (replaced or as it was), in the unit of the input series."},
    {"log",
     "one INFO line per replaced value in the task's log: `Gradient-Oben: Max. Steigung ueberschritten` (a rise) "
     "or `Gradient-Oben: Min. Steigung ueberschritten` (a fall), the date (`DD.MM.YYYY HH:MM:SS`), the old and "
     "the new value (`LenOut`, `DecimalOut`) and the `Key`, separated by `;`; an interpolation that fails logs "
     "`Zeitspanne bei Interpolation ueberschritten` or `Interpolation nicht moeglich bei Datum`."},
};

// Ties the container, the id fields, the attribute table and the process call together, from which
// JobLife builds the functions that the wrappers below pass on.
constexpr JobKit<GradientJob> kGradientKit = {
    .jobs = gradient_jobs,
    .terminate = TCHK_TERMINATE,
    .number = &GradientJob::object_number,
    .id = &GradientJob::id,
    .preamble = {series_progress, grad_not_opened, series_error},
    .read_mark = "{TCHKSLOPE_READ}",
    .section = &GradientJob::section,
    .attributes = kGradientAttributes,
    .process = [](int32_t id, const JobCall&) { return TCHKSLOPE_PROCESS(id); },
    .doc = {.summary = "Checks the binary series of each input element for rises and falls steeper than allowed: "
                       "every value is compared with a band that opens from the last accepted value by "
                       "`DeltaValueUp` upward and `DeltaValueDown` downward per `DeltaTime_min` minutes. A value "
                       "outside the band is replaced as `ReplaceMode` says (by interpolation or the band's edge), "
                       "each replacement is logged as an INFO line, and the checked series is written.",
            .outputs = kGradientOutputs},
};
using GradientLife = JobLife<GradientJob, kGradientKit>;

}  // namespace

JobTypeOps TCHKSLOPE_OPS() { return GradientLife::ops(); }
bool TCHKSLOPE_INI(int32_t n) { return GradientLife::INI(n); }
int32_t TCHKSLOPE_CREATE() { return GradientLife::CREATE(); }
GradientJob* TCHKSLOPE_FIND(int32_t id) { return GradientLife::FIND(id); }
void TCHKSLOPE_FREE() { gradient_jobs().FREE(); }
GradientJob* TCHKSLOPE_GETPTR(int32_t slot) { return GradientLife::FIND(slot); }
void TCHKSLOPE_SETSECTION(int32_t id, std::string_view text) {
  // An unknown id is passed over without a message.
  if (GradientJob* job = TCHKSLOPE_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TCHKSLOPE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return GradientLife::READ(id, section, unit, file);
}

// The work arrays are released here and not in grad_process, because that function returns early
// from many places; this way a refused job or a failed read also leaves them empty. An id without
// a job counts as success.
bool TCHKSLOPE_PROCESS(int32_t id) {
  GradientJob* job = TCHKSLOPE_FIND(id);
  const bool ok = job == nullptr || grad_process(*job);
  TCHK_FREEWORK();
  return ok;
}

}  // namespace qx
