/*
 * Searches a time series for events, each a peak with a trough on either side, and writes a
 * reduced series through those points, a text report and up to three further series.
 * TFLTEXT_PROCESS binds the attributes, derives the report name and loads the input into the
 * shared series state. TFLTEXT_PROCESS_CALC then replaces that input with the trough-peak series
 * and leaves the single events in the state's peaklow arrays, and TFLTEXT_PROCESS_WRITE needs
 * both. In those arrays index 0 holds the peaks, 1 the right troughs and 2 the left troughs, an
 * order that all later steps rely on. The work arrays are released at the end of every run that
 * found its job.
 */
#include "tasks/series/peaklow_job.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/text_util.h"
#include "postproc/task_server/task_variables.h"
#include "stats/series_peaks.h"
#include "tasks/series/filter_attributes.h"
#include "tasks/series/series_module.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kPeaklowJobsTexts = {
    "TASK-FILTER(Scheitel/Tal)",
    "TASK-FILTER(Scheitel/Tal) {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FILTER(Scheitel-Tal) Types bereits besetzt {Create}!",
    "",
    "TASK-FILTER(Scheitel/Tal) {ID} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FILTER(Scheitel-Tal) konnte nicht allokiert werden {Create}!"};
// Must follow its texts, since the constructor takes them and run-time initialisation within one
// source file goes from top to bottom.
JobContainer<PeakLowJob> g_peaklow_jobs{kPeaklowJobsTexts};

}  // namespace

JobContainer<PeakLowJob>& peaklow_jobs() { return g_peaklow_jobs; }

namespace {

// Cuts blanks at both ends, where the library function cuts only the right one. A name made up of
// blanks comes back empty, which the writing step takes as "no such series wanted".
std::string_view peak_trimmed(std::string_view v) {
  v = trim_right_blanks(v);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

// " ", the German date text and " " appended.
void peak_append_german(std::string& out, DATE_VALUE d) {
  // Holds exactly the 16 characters of DD.MM.YYYY HH:MM with no place for a closing zero, so the
  // append below has to give the length itself.
  char german[16];
  date_german_text16(d, german);
  out += ' ';
  out.append(german, 16);
  out += ' ';
}

// Sets text flush right in w columns: "Anlaufzeit [h]" has 14 characters, so a width of 27 puts 13
// blanks before it. Longer text is appended whole rather than cut, and the size test also keeps
// the unsigned subtraction from wrapping round.
void peak_right(std::string& out, std::string_view text, size_t w) {
  if (text.size() < w) out.append(w - text.size(), ' ');
  out += text;
}

// A further series the job writes; none when the key is left out.
constexpr JobAttribute<PeakLowJob> peak_series_row(std::string_view key, TextOut (*text)(PeakLowJob&),
                                                   int32_t PeakLowJob::*variable) {
  // Marked as an output but given no temporary name, unlike the main Output row. An empty name
  // therefore stays empty and means that the series is not written.
  return filter_row<PeakLowJob>(
      {.key = key,
       .kind = AttrKind::STRING,
       .target = {.text = text, .variable = variable},
       .not_found = filter_tail(" ist nicht angegeben. Es wird keine Bin\xE4rdatei erzeugt!"),
       .output = true});
}

// A number of the event search: its default when left out or unreadable.
constexpr JobAttribute<PeakLowJob> peak_number_row(std::string_view key, float PeakLowJob::*value,
                                                   int32_t PeakLowJob::*variable, std::string_view not_read,
                                                   std::string_view not_found, std::string_view absent) {
  // Giving a not-read text is what makes filter_row turn an unreadable number into a WARNING with
  // the absent value; without one, READ would fail. The default is passed three times, as the
  // value and inside both messages, and the three must agree.
  return filter_row<PeakLowJob>({.key = key,
                                 .kind = AttrKind::SNGL,
                                 .target = {.sngl = value, .variable = variable},
                                 .not_read = filter_tail(not_read),
                                 .not_found = filter_tail(not_found),
                                 .absent_value = absent});
}

// The wrapper documented() sets nothing but documentation, so how a row behaves is decided by the
// call inside it. Input and Output refuse literals through filter_series_row, the further outputs
// accept them, and the five numbers fall back to their defaults. The same table serves READ and
// the binding at each run.
constexpr JobAttribute<PeakLowJob> kPeakLowRows[] = {
    documented(filter_series_row<PeakLowJob>("Input", [](PeakLowJob& j) { return TextOut(j.input); },
                                             &PeakLowJob::input_var, false, "\" nicht gesetzt! {TFLTEXT_PROCESS}"),
               "The task variable (`%n`) that names the binary series searched at each input element (read "
               "whole, missing values kept); a literal file name is refused.",
               {}, {}, "FILE"),
    documented(filter_series_row<PeakLowJob>("Output", [](PeakLowJob& j) { return TextOut(j.output); },
                                             &PeakLowJob::output_var, true),
               "The task variable that names the peak-trough series written; when its value is empty, the "
               "result goes to the work file `%<n>taskzreOut.tmp$`, which the variable then holds. The report "
               "is written beside it.",
               {}, {}, "FILE"),
    documented(peak_series_row("OutputPeak", [](PeakLowJob& j) { return TextOut(j.OutputPeak); },
                               &PeakLowJob::peak_var),
               "A binary series of the events' peaks (date and value of each peak); empty or left out: not "
               "written.",
               {}, {}, "FILE"),
    documented(peak_series_row("OutputdtAn", [](PeakLowJob& j) { return TextOut(j.OutputdtAn); },
                               &PeakLowJob::dtan_var),
               "A binary series of the events' rise times, the hours from the left trough to the peak, each "
               "dated at its left trough; empty or left out: not written.",
               {}, {}, "FILE"),
    documented(peak_series_row("OutputdtAb", [](PeakLowJob& j) { return TextOut(j.OutputdtAb); },
                               &PeakLowJob::dtab_var),
               "A binary series of the events' fall times, the hours from the peak to the right trough, each "
               "dated at its peak; empty or left out: not written.",
               {}, {}, "FILE"),
    documented(filter_row<PeakLowJob>({.key = "Key",
                                       .kind = AttrKind::STRING,
                                       .target = {.text = [](PeakLowJob& j) { return TextOut(j.Key); },
                                                  .variable = &PeakLowJob::key_var}}),
               "A name of the job's result; it is read and kept, and changes nothing in the result (a task "
               "variable given here is not looked up)."),
    documented(peak_number_row("Threshold", &PeakLowJob::Threshold, &PeakLowJob::threshold_var,
                               " kann nicht gelesen werden! Es wird auf 0.0 gesetzt!",
                               " ist nicht angegeben. Es wird auf 0.0 gesetzt!", "0.0"),
               "An event starts only at a peak above this value: a value higher than the one before it, at least "
               "as high as the one after it, and above `Threshold`.",
               "the series' unit"),
    documented(peak_number_row("FactorLowerRight", &PeakLowJob::FactorLowerRight, &PeakLowJob::lower_right_var,
                               " kann nicht gelesen werden! Es wird auf 0.5 gesetzt!",
                               " ist nicht angegeben. Es wird auf 0.5 gesetzt!", "0.5"),
               "An event ends on the right only at a trough below this share of its peak (and where the series "
               "has risen again by more than `FactorPeakLower` above that trough); smaller: longer events that "
               "merge more rises. Below 0 draws a WARNING and is used as given.",
               "share of the peak"),
    documented(peak_number_row("FactorLowerLeft", &PeakLowJob::FactorLowerLeft, &PeakLowJob::lower_left_var,
                               " kann nicht gelesen werden! Es wird auf 0.5 gesetzt!",
                               " ist nicht angegeben. Es wird auf 0.5 gesetzt!", "0.5"),
               "Walking back from the peak, the left trough (the start of the rise) is taken only below this "
               "share of the event's reference peak (see `FactorPeakPeak`), where the value before it is more than "
               "`FactorPeakLower` times higher. Below 0 "
               "draws a WARNING and is used as given.",
               "share of the peak"),
    documented(peak_number_row("FactorPeakLower", &PeakLowJob::FactorPeakLower, &PeakLowJob::peak_lower_var,
                               " kann nicht gelesen werden! Es wird auf 1.25 gesetzt!",
                               " ist nicht angegeben. Es wird auf 1.25 gesetzt!", "1.25"),
               "The rise factor: the series counts as rising again (so that a trough can end an event) when a "
               "value is more than this factor times the trough before it. Below 0 draws a WARNING and is used "
               "as given.",
               "ratio"),
    documented(peak_number_row("FactorPeakPeak", &PeakLowJob::FactorPeakPeak, &PeakLowJob::peak_peak_var,
                               " kann nicht gelesen werden! Es wird auf 1.25 gesetzt!",
                               " ist nicht angegeben. Es wird auf 1.25 gesetzt!", "1.25"),
               "A higher peak inside an event becomes the point from which the left trough is searched only when "
               "its rise above the event's lowest value exceeds this factor times the rise of the earlier peak; "
               "larger: the left trough lies further back, before the earlier, smaller peak. Below 0 draws a "
               "WARNING and is used as given.",
               "ratio"),
};
// A row that breaks the attribute reader's rules stops the build here, which requires the table
// and its helper functions to remain constexpr.
static_assert(job_attributes_valid<PeakLowJob>(kPeakLowRows));


constexpr JobDocEntry kPeakLowOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) through the left trough, "
     "the peak and the right trough of every event in event order (a right trough that is also the next event's "
     "left trough stands once; overlapping events give dates out of order), in the unit of the input series."},
    {"<Output>_Report.txt",
     "beside the output file, named after it without its extension (for the work file "
     "`%<n>taskzreOut_Report.txt` in the working folder): the lines `[TASK-SERVER]`, `Version=2.1.0`, "
     "`REPORT= Zeitreihen-Scheitel-Tal-Auswertung`, two empty lines, the heads `Scheitel [m\xC2\xB3/s]` (whatever the "
     "series' unit), "
     "`Anlaufzeit [h]`, `Ablaufzeit [h]` and a rule, then one line per event: peak date (`DD.MM.YYYY HH:MM`) "
     "and peak value, left-trough date and rise time in hours, right-trough date and fall time in hours, each "
     "number in 10 columns with 2 decimals."},
    {"OutputPeak, OutputdtAn, OutputdtAb",
     "binary series of one value per event: the peaks (the series' unit), the rise times and the fall times "
     "(hours)."},
};

// Besides the usual entries this kit has a release function: the events lie in the shared series
// state, outside the job container, so freeing the jobs alone would leave them in memory.
constexpr JobKit<PeakLowJob> kPeakLowKit = {
    .jobs = peaklow_jobs,
    .terminate = TZRE_TERMINATE,
    .release = []() { series_state().peaklow = PeakLowWork{}; },
    .number = &PeakLowJob::object_number,
    .id = &PeakLowJob::id,
    .preamble = kFilterPreamble,
    .read_mark = "{TFLTEXT_READ}",
    .section = &PeakLowJob::section,
    .attributes = kPeakLowRows,
    .process = [](int32_t id, const JobCall&) { return TFLTEXT_PROCESS(id); },
    .doc = {.summary = "Finds the flood events of the binary series of each input element: each event is a peak "
                       "with a trough on its left, where the rise begins, and one on its right, where the fall "
                       "ends. `Threshold` and four shape factors decide what counts as a peak and where an event "
                       "ends; a series without any event fails the job. It writes the series through the troughs "
                       "and peaks, a report of the events and, when named, the peaks, rise times and fall times "
                       "as series of their own.",
            .outputs = kPeakLowOutputs},
};
using PeakLowLife = JobLife<PeakLowJob, kPeakLowKit>;

}  // namespace

JobTypeOps TFLTEXT_OPS() { return PeakLowLife::ops(); }
bool TFLTEXT_INI(int32_t n) { return PeakLowLife::INI(n); }
int32_t TFLTEXT_CREATE() { return PeakLowLife::CREATE(); }
PeakLowJob* TFLTEXT_FIND(int32_t id) { return PeakLowLife::FIND(id); }
// Uses the slot as an id, through the same lookup as TFLTEXT_FIND.
PeakLowJob* TFLTEXT_GETPTR(int32_t slot) { return PeakLowLife::FIND(slot); }
void TFLTEXT_FREE() {
  peaklow_jobs().FREE();
  // Assigning an empty object drops the arrays of the last run together with their count, so no
  // count is left that speaks of missing arrays.
  series_state().peaklow = PeakLowWork{};
}
void TFLTEXT_SETSECTION(int32_t id, std::string_view text) {
  // Does nothing for an id without a job.
  if (PeakLowJob* job = TFLTEXT_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TFLTEXT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return PeakLowLife::READ(id, section, unit, file);
}

// Turns the loaded series into events and then into the trough-peak series. On success M_R8ARR,
// M_R4ARR and value_count no longer describe the input. On failure they still hold the input
// without its missing values, and the caller must not go on to write.
bool TFLTEXT_PROCESS_CALC(PeakLowJob& job) {
  // A missing value is no trough nor peak: the events are sought across it.
  series_drop_missing_values();
  SeriesModuleState& s = series_state();
  PeakLowWork& w = s.peaklow;
  // Read only after the missing values have been dropped; a count taken earlier could be larger
  // than the number of values left.
  const int32_t n = s.value_count;
  // Used by the slower way below. It refers to the arrays in w by reference, so it sees the sizes
  // that allocate has given them by the time of each call. With room 0 it serves to count the
  // events, with room c to store them.
  auto run = [&](int32_t room) {
    return TSALGO_EXTREMES(job.Threshold, n, s.M_R8ARR, s.M_R4ARR, job.FactorLowerRight, job.FactorLowerLeft,
                           job.FactorPeakLower, job.FactorPeakPeak, room, w.dates[0], w.values[0], w.dates[1],
                           w.values[1], w.dates[2], w.values[2]);
  };
  // Gives all six arrays the same length. Running out of memory is reported here, so callers only
  // have to pass the failure on.
  auto allocate = [&](int32_t c) {
    try {
      for (int k = 0; k < 3; ++k) {
        w.dates[k].assign(static_cast<size_t>(c), 0.0);
        w.values[k].assign(static_cast<size_t>(c), 0.0f);
      }
    } catch (const std::bad_alloc&) {
      series_error("Fehler beim Allokieren der Ereignis-Arrays {TFLTEXT_PROCESS_CALC}!");
      return false;
    }
    return true;
  };
  // Two events lie at least two values apart (a peak is higher than the
  // value before it and not lower than the one after it), so n / 2 + 1
  // places hold every event and one pass finds and stores them. Only the
  // places written are touched; the events are then copied to the job's arrays.
  const size_t room = static_cast<size_t>(std::max(n, 0)) / 2 + 1;
  // Cleared before anything can fail, so an early return does not leave the event count of an
  // earlier run behind.
  w.count = 0;
  std::unique_ptr<double[]> found_dates[3];
  std::unique_ptr<float[]> found_values[3];
  try {
    for (int k = 0; k < 3; ++k) {
      // The for_overwrite form leaves the elements unset, whereas assign would write to every
      // place of a buffer that may be far larger than the number of events. Only the first c
      // elements may therefore be read afterwards.
      found_dates[k] = std::make_unique_for_overwrite<double[]>(room);
      found_values[k] = std::make_unique_for_overwrite<float[]>(room);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory is no error yet. Whatever was obtained is given back, both to leave
    // more for the slower way and to make the null test that follows reliable.
    for (int k = 0; k < 3; ++k) {
      found_dates[k].reset();
      found_values[k].reset();
    }
  }
  int32_t c = 0;
  // This array is the last one allocated, so when it exists the other five do too.
  if (found_values[2] != nullptr) {
    c = TSALGO_EXTREMES(job.Threshold, n, s.M_R8ARR, s.M_R4ARR, job.FactorLowerRight, job.FactorLowerLeft,
                        job.FactorPeakLower, job.FactorPeakPeak, static_cast<int32_t>(room),
                        std::span(found_dates[0].get(), room), std::span(found_values[0].get(), room),
                        std::span(found_dates[1].get(), room), std::span(found_values[1].get(), room),
                        std::span(found_dates[2].get(), room), std::span(found_values[2].get(), room));
    // No event at all is treated as a failure, so a flat series, or one that never exceeds the
    // threshold, ends the job here.
    if (c < 1) {
      series_error("Fehler beim ersten Aufruf {TFLTEXT_PROCESS_CALC}");
      return false;
    }
    try {
      for (int k = 0; k < 3; ++k) {
        // Copies just the c events found, which brings the arrays in w to their exact size; the
        // large buffers are dropped further down.
        w.dates[k].assign(found_dates[k].get(), found_dates[k].get() + c);
        w.values[k].assign(found_values[k].get(), found_values[k].get() + c);
      }
    } catch (const std::bad_alloc&) {
      series_error("Fehler beim Allokieren der Ereignis-Arrays {TFLTEXT_PROCESS_CALC}!");
      return false;
    }
    // Set only after all six copies have succeeded, so the count never promises more than the
    // arrays hold.
    w.count = c;
  } else {
    // Without room for every event: the events counted first, then stored.
    if (!allocate(1)) return false;
    w.count = 0;
    c = run(0);
    if (c < 1) {
      series_error("Fehler beim ersten Aufruf {TFLTEXT_PROCESS_CALC}");
      return false;
    }
    if (!allocate(c)) return false;
    w.count = c;
    // The same search again with the same input and factors, this time with room for exactly the c
    // events just counted.
    if (run(c) < 1) {
      series_error("Fehler beim zweiten Aufruf {TFLTEXT_PROCESS_CALC}");
      return false;
    }
  }
  // The large buffers go before the next arrays are built, which keeps the memory needed at one
  // time lower. After the slower way they are already empty and the reset changes nothing.
  for (int k = 0; k < 3; ++k) {
    found_dates[k].reset();
    found_values[k].reset();
  }
  // The peak-trough series in arrays of its own (3 points per event at most).
  WorkVector<double> d;
  WorkVector<float> v;
  try {
    // At most 1 point is added before the loop, 3 per further event and 2 after it, which makes 1
    // + 3(c - 1) + 2 = 3c; two events give up to 6. Reserving that here means push_back never has
    // to allocate outside the try block.
    d.reserve(static_cast<size_t>(3 * c));
    v.reserve(static_cast<size_t>(3 * c));
  } catch (const std::bad_alloc&) {
    series_error("Fehler beim Allokieren der Ereignis-Arrays {TFLTEXT_PROCESS_CALC}!");
    return false;
  }
  auto add = [&](int k, int32_t i) {
    d.push_back(w.dates[k][static_cast<size_t>(i)]);
    v.push_back(w.values[k][static_cast<size_t>(i)]);
  };
  // Starts the rule the loop keeps: the left trough of event cur, or the shared trough standing
  // for it, is already dealt with, while its peak and right trough are still to be added.
  add(2, 0);
  int32_t cur = 0;
  for (int32_t next = 1; next < c; ++next) {
    const size_t ci = static_cast<size_t>(cur);
    const size_t ni = static_cast<size_t>(next);
    // The next event's peak lies after the right trough of cur, so cur is complete and both of its
    // open points can be added.
    if (w.dates[0][ni] > w.dates[1][ci]) {
      add(0, cur);
      add(1, cur);
      // With cur ending at 20:00 and the next event starting at 20:00, the difference is 0 and the
      // shared trough stands once. A left trough before 20:00 is left out as well, since adding it
      // would take the series back in time.
      if (DATE_DIFF(w.dates[1][ci], w.dates[2][ni], "n") > 0.0) add(2, next);
      cur = next;
      continue;
    }
    // Event next begins before event cur has ended.
    series_warning("Ereignisse " + std::to_string(cur + 1) + " und " + std::to_string(next + 1) +
                   " \xFC" "berschneiden sich! {TFLTEXT_PROCESS_CALC}");
    // Say cur peaks at 10:00 and ends at 30:00 counted in hours, and next starts at 20:00 and
    // peaks at 25:00: the peak at 10:00 and the trough at 20:00 are added, and the end at 30:00 is
    // dropped. Had next started at 08:00, nothing would be added and cur would stay open for the
    // event after it. Either way both events remain in w, so the report still lists them.
    if (w.dates[2][ni] > w.dates[0][ci]) {
      add(0, cur);
      add(2, next);
      cur = next;
    }
  }
  // The loop leaves the last open event without its peak and right trough; these two calls close
  // it. With a single event the loop does not run and the result is its three points.
  add(0, cur);
  add(1, cur);
  // The size has to be taken before the move, because a moved-from array can no longer be relied
  // on for it.
  s.value_count = static_cast<int32_t>(d.size());
  s.M_R8ARR = std::move(d);
  s.M_R4ARR = std::move(v);
  return true;
}

// Writes the trough-peak series first, then the report, then the optional series. The first
// failure ends the function, and files already written stay where they are.
bool TFLTEXT_PROCESS_WRITE(PeakLowJob& job) {
  SeriesModuleState& s = series_state();
  PeakLowWork& w = s.peaklow;
  const std::string output(trim_right_blanks(job.output.view()));
  const std::string report(trim_right_blanks(job.report.view()));
  // The old report is removed before the series is written, so a run that fails at the series does
  // not leave an earlier report standing beside it.
  FILE_DELETE(report);
  // Has to come before the rise and fall times further down, which reuse these two arrays and
  // overwrite the trough-peak series.
  if (!TZRE_PROCESS_WRITEBIN(output, s.value_count, s.M_R8ARR, s.M_R4ARR)) return false;
  // Binary mode keeps each line end as the single character put into the text; text mode on
  // Windows would turn it into two.
  std::FILE* f = std::fopen(report.c_str(), "wb");
  if (f == nullptr) {
    series_error("Fehler beim \xD6" "ffnen der Datei \"" + report + "\"!");
    return false;
  }
  // The whole report is gathered in memory first, so one write and one comparison of sizes cover
  // it completely.
  std::string out = "[TASK-SERVER]\nVersion=2.1.0  \nREPORT= Zeitreihen-Scheitel-Tal-Auswertung\n\n\n";
  // Each column is 28 characters wide: a blank and 27 characters of heading here, and in the event
  // lines a blank, 16 characters of date, a blank and 10 of number. Changing the number width
  // means changing the 27 here and in the rule below.
  for (std::string_view head : {std::string_view("Scheitel [m\xB3/s]"), std::string_view("Anlaufzeit [h]"),
                                std::string_view("Ablaufzeit [h]")}) {
    out += " ";
    peak_right(out, head, 27);
  }
  out += "\n";
  for (int k = 0; k < 3; ++k) out += " " + std::string(27, '-');
  out += "\n";
  // Runs over the events in w, not over the reduced series, so overlapping events appear in full
  // with both of their troughs.
  for (int32_t i = 0; i < w.count; ++i) {
    const size_t e = static_cast<size_t>(i);
    // The rise runs from the left trough (2) to the peak (0), the fall from the peak to the right
    // trough (1); with this order of arguments both come out positive for an event whose points
    // follow one another in time.
    const double rise = DATE_DIFF(w.dates[2][e], w.dates[0][e], "h");
    const double fall = DATE_DIFF(w.dates[0][e], w.dates[1][e], "h");
    peak_append_german(out, w.dates[0][e]);
    put_F(out, w.values[0][e], 10, 2);
    peak_append_german(out, w.dates[2][e]);
    put_F(out, static_cast<float>(rise), 10, 2);
    peak_append_german(out, w.dates[1][e]);
    put_F(out, static_cast<float>(fall), 10, 2);
    out += "\n";
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed before the result is tested, so the failing way does not leave it open.
  std::fclose(f);
  if (!written) {
    series_error("Fehler beim Schreiben des Reports in Datei \"" + report + "\"!");
    return false;
  }
  const std::string peak(peak_trimmed(job.OutputPeak.view()));
  if (!peak.empty()) {
    // The peaks already lie in w as a pair of dates and values, so they are written from there
    // without touching the shared arrays.
    if (!TZRE_PROCESS_WRITEBIN(peak, w.count, w.dates[0], w.values[0])) return false;
  }
  // The first pass writes the rise times, the second the fall times; a blank name skips only its
  // own pass.
  for (int k = 0; k < 2; ++k) {
    const std::string name(peak_trimmed((k == 0 ? job.OutputdtAn : job.OutputdtAb).view()));
    if (name.empty()) continue;
    // The shared arrays serve as scratch space here, sized to one value per event. The count
    // handed to the writer is therefore w.count, as value_count still belongs to the trough-peak
    // series.
    s.M_R8ARR.assign(static_cast<size_t>(w.count), 0.0);
    s.M_R4ARR.assign(static_cast<size_t>(w.count), 0.0f);
    for (int32_t i = 0; i < w.count; ++i) {
      const size_t e = static_cast<size_t>(i);
      const DATE_VALUE from = k == 0 ? w.dates[2][e] : w.dates[0][e];
      const DATE_VALUE to = k == 0 ? w.dates[0][e] : w.dates[1][e];
      // Each duration is dated at its beginning. A left trough at 06:00 with a peak at 18:00 gives
      // 12.0 at 06:00 in the rise series; a right trough at 18:00 the next day gives 24.0 at 18:00
      // in the fall series.
      s.M_R8ARR[e] = from;
      s.M_R4ARR[e] = static_cast<float>(DATE_DIFF(from, to, "h"));
    }
    if (!TZRE_PROCESS_WRITEBIN(name, w.count, s.M_R8ARR, s.M_R4ARR)) return false;
  }
  return true;
}

bool TFLTEXT_PROCESS(int32_t id) {
  PeakLowJob* job = TFLTEXT_FIND(id);
  // An id without a job counts as success, and the shared state is left untouched.
  if (job == nullptr) return true;
  SeriesModuleState& s = series_state();
  series_progress("FLT_PEAKLOW." + std::string(trim_right_blanks(job->section.view())));
  // Three consecutive units are derived from the object number and stored in the shared state
  // before the first step that might need them.
  s.read_unit = TFLTEXT_UNIT_BASE + job->object_number;
  s.write_unit = s.read_unit + 1;
  s.extra_unit = s.read_unit + 2;
  // Every return below goes through this function so that the work arrays are released. Its
  // argument is evaluated before its body, so in the last line the writing is finished before the
  // arrays go.
  auto done = [&](bool ok) {
    TZRE_FREEWORK();
    return ok;
  };
  // Must precede the report name: the binding may give an empty Output its temporary name, and the
  // report is named after the result.
  if (!bind_job_attributes<PeakLowJob>(kPeakLowRows, *job)) return done(false);
  {
    // The folder is cut off before the last dot is sought, so a dot in a folder name does no harm:
    // run.1\q.bin gives run.1\q_Report.txt. Only the last extension goes, a.b.bin becoming
    // a.b_Report.txt, and a name without a dot is kept whole. The backslash is the only separator
    // looked for.
    const std::string o(trim_right_blanks(job->output.view()));
    const size_t slash = o.find_last_of('\\');
    const std::string dir = slash == std::string::npos ? "" : o.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? o : o.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    job->report = Text512(dir + name + "_Report.txt");
  }
  const float* numbers[] = {&job->FactorLowerRight, &job->FactorLowerLeft, &job->FactorPeakLower,
                            &job->FactorPeakPeak};
  // Runs parallel to the array of pointers above; the two must keep the same order, or a warning
  // would name the wrong attribute.
  const char* keys[] = {"FactorLowerRight", "FactorLowerLeft", "FactorPeakLower", "FactorPeakPeak"};
  // A negative factor is reported but neither corrected nor refused, and the search uses it as it
  // is. Threshold is not among the four, so a negative threshold draws no warning.
  for (size_t k = 0; k < 4; ++k)
    if (*numbers[k] < 0.0f)
      series_warning(std::string(trim_right_blanks(job->section.view())) + ":Attribut \"" + keys[k] +
                     "\" ist < 0!Der Wert muss > 0 sein!");
  // Fills the shared arrays and the value count from which TFLTEXT_PROCESS_CALC works.
  if (!TZRE_PROCESS_READBIN("", "", trim_right_blanks(job->input.view()), 1, 0)) return done(false);
  if (!TFLTEXT_PROCESS_CALC(*job)) return done(false);
  return done(TFLTEXT_PROCESS_WRITE(*job));
}

}  // namespace qx
