/*
 * Turns the work file of an import job into its final series. The steps run in the order read,
 * calculate, write, and hand the series on through the dates, values and count of the import
 * state, so a new read replaces what the last one left. The job supplies the settings and carries
 * EmptyResult from the read to the write, where it selects a placeholder instead of the arrays.
 * Each step reports its result as a bool and logs its own failures.
 */
#include "formats/import/import_post.h"

#include <cmath>
#include <new>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "postproc/task_server/series_input.h"
#include "timeseries/bin_copy_range.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

constexpr char kQuote = '"';

// A blank text, or one whose date value is not above 0, gives default parts instead of an error,
// so a job without StartDate or EndDate passes through here too.
DateParts parts_of(std::string_view german) {
  if (trim_right_blanks(german).empty()) return {};
  const DATE_VALUE d = import_date_value(german);
  return d > 0.0 ? date_parts(d) : DateParts{};
}

// The empty case: ERROR, or WARNING with EmptyResult when an empty import is
// no error. Always false.
bool empty_case(TIMPORT& job, const std::string& message) {
  if (job.ErrorWhenEmpty) {
    LOG_WRITE(message, LOG_KIND_ERROR());
  } else {
    // The flag outlives the false result: TIMPORT_PROCESS_WRITEBIN looks at it to write the
    // placeholder.
    job.EmptyResult = true;
    LOG_WRITE(message, LOG_KIND_WARNING());
  }
  return false;
}

void import_read_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }

// A message of the series read that names the file.
std::string import_read_text(std::string_view head, std::string_view file) {
  return std::string(head) + " " + std::string(1, kQuote) + std::string(file) + "{TIMPORT_PROCESS_READBIN}!";
}

bool read_back(TIMPORT& job, const DateParts& from, const DateParts& to) {
  ImportState& st = import_state();
  // TIMPORT_PROCESS_READBIN closes these two units by the same offsets, so both places must change
  // together. Job 5 copies to unit 117 and reads from unit 118.
  const int32_t unit_copy = job.JobId + 112;
  const int32_t unit_read = job.JobId + 113;
  const std::string import_target = import_work_name(job.JobId, "taskimpImport");
  const std::string copy = import_work_name(job.JobId, "taskimpConstBin");
  // A copy left under the same job number must not be mixed with the new one.
  FILE_DELETE(copy);
  // A blank TimeStep gives code 0, which passes over the constant-step copy and reads the imported
  // file directly.
  const int32_t code = trim_right_blanks(job.TimeStep.view()).empty() ? 0 : DATE_UNIT_CODE(job.TimeStep.view());
  std::string series = import_target;
  if (code >= 1 && job.TimeStepCount >= 1) {
    int32_t gaps = 0;
    const int32_t n = BIN_COPYRANGE(job.JobId + 111, unit_copy, import_target, copy, from, to, code, job.TimeStepCount,
                                    job.Interpretation, GAP_MODE_ORIGINAL, MISSING_VALUE_WIDE, MISSING_VALUE, gaps,
                                    false);
    if (n < 0) {
      LOG_WRITE("Fehler beim Erzeugen konstanter Zeitschritte in Datei " + std::string(1, kQuote) + copy + kQuote +
                    " {TIMPORT_PROCESS_READBIN}!",
                LOG_KIND_ERROR());
      return false;
    }
    // Zero values is the empty case, which ErrorWhenEmpty decides; a negative result is an error
    // whatever the job says.
    if (n == 0)
      return empty_case(job, "Keine Werte geschrieben in Datei " + std::string(1, kQuote) + copy + kQuote +
                                 " beim Erzeugen konstanter Zeitschritte{TIMPORT_PROCESS_READBIN}!");
    series = copy;
  }
  // Drops the arrays and the count of an earlier series first, so a failed or empty read leaves
  // count at 0.
  TIMPORT_PROCESS_FREE();
  const std::string no_memory = "Fehler beim Allokieren der Zeitreihenwerte aus Datei " + std::string(1, kQuote) +
                                series + kQuote + " {TIMPORT_PROCESS_READBIN}!";
  const SeriesReadTexts texts{
      .error = import_read_error,
      .named = import_read_text,
      .overflow = "Mehr Werte gelesen als allokiert! {TIMPORT_PROCESS_READBIN}!",
      .no_memory_text = no_memory};
  // The period is given here as well, because without the copy this read is the only place that
  // applies it. An empty series is no error at this level, so that empty_case can decide.
  const SeriesReadOptions options{.from = from, .to = to, .interpretation = job.Interpretation,
                                  .gap_mode = GAP_MODE_ORIGINAL, .empty_is_error = false};
  const int32_t m = TASK_READ_SERIES(unit_read, series, options, texts, st.dates, st.values);
  if (m < 0) return false;
  if (m == 0)
    return empty_case(job, "Keine Werte gelesen aus Binaerdatei " + std::string(1, kQuote) + series +
                               "{TIMPORT_PROCESS_READBIN}!");
  st.count = m;
  return true;
}

}  // namespace

std::string import_work_name(int32_t number, std::string_view word) {
  // Number 7 with the word taskimpImport gives %7taskimpImport.tmp$. The writer and the reader of
  // a work file must pass the same number and word to meet in the same file.
  return "%" + std::to_string(number) + std::string(word) + ".tmp$";
}

DATE_VALUE import_date_value(std::string_view german) {
  if (trim_right_blanks(german).empty()) return 0.0;
  char intern[17] = {"                "};
  DATE_GER2INTERN(german, MutableText(intern, 17));
  return DATE_TEXT2R8(std::string_view(intern, 17));
}

bool TIMPORT_PROCESS_READBIN(TIMPORT& job) {
  // The work is done in read_back so that its many early returns all come back here and both units
  // are closed on success and failure alike.
  const bool ok = read_back(job, parts_of(job.StartDate.view()), parts_of(job.EndDate.view()));
  FILE_CLOSE(job.JobId + 112);
  FILE_CLOSE(job.JobId + 113);
  return ok;
}

// Computes Factor * value ** Expo + AddValue in place: with Factor 2, Expo 2 and AddValue 1 a
// value of 3 becomes 19. With Expo 0.5 a value of -4 has no real root and becomes missing.
bool TIMPORT_PROCESS_CALC(TIMPORT& job) {
  ImportState& st = import_state();
  int32_t weekday = 0;
  DATE_VALUE d = 0.0;
  const bool generate = job.AutoDate && !st.keep_dates;
  // Starts one step before AutoStartDate because the loop adds a step before it stores a date.
  // With a start of 02.01.2020 and one day per step, d begins at 01.01.2020 and the first value
  // gets 02.01.2020.
  if (generate)
    d = DATE_ADD(import_date_value(job.AutoStartDate.view()), -job.AutoDateCount, job.AutoDateInc.view(), weekday);
  int32_t not_computable = 0;
  for (int32_t i = 0; i < st.count; ++i) {
    float& v = st.values[static_cast<size_t>(i)];
    // A missing value must not be scaled, or it would turn into an ordinary number. It still takes
    // its generated date below, so the steps stay even.
    if (!REAL_EQUAL(v, MISSING_VALUE)) {
      const float r = job.Factor * std::pow(v, job.Expo) + job.AddValue;
      // A negative value to a broken power (or zero to a negative one) has
      // no real result: it becomes a missing value.
      if (std::isfinite(r)) {
        v = r;
      } else {
        v = MISSING_VALUE;
        ++not_computable;
      }
    }
    if (generate) {
      d = DATE_ADD(d, job.AutoDateCount, job.AutoDateInc.view(), weekday);
      st.dates[static_cast<size_t>(i)] = d;
    }
  }
  if (not_computable > 0)
    LOG_WRITE(std::to_string(not_computable) +
                  " Werte nicht berechenbar (Factor*Wert**Expo), auf -9999.999 gesetzt {TIMPORT_PROCESS_CALC}!",
              LOG_KIND_WARNING());
  return true;
}

bool TIMPORT_PROCESS_WRITEBIN(TIMPORT& job) {
  ImportState& st = import_state();
  const int32_t unit = job.JobId + 114;
  const std::string output(job.Output.view());
  // The old Output goes before the branch, so neither kind of result is written over an earlier
  // series.
  FILE_DELETE(output);
  bool ok = false;
  if (job.EmptyResult && !job.ErrorWhenEmpty) {
    // An empty run's placeholder: the missing value at the first and the
    // latest date.
    const double dates[2] = {1.0, DATE_MAX()};
    const float values[2] = {MISSING_VALUE, MISSING_VALUE};
    ok = BIN_WRITESERIES(unit, output, false, 2, dates, values) > 0;
  } else {
    const int32_t w = BIN_WRITESERIES(unit, output, false, st.count, st.dates, st.values);
    if (w < 0) {
      // A negative count and a count of zero both fail the job; they differ only in the message.
      LOG_WRITE("Fehler beim Schreiben der Werte in Datei " + std::string(1, kQuote) + output +
                    "{TIMPORT_PROCESS_WRITEBIN}!",
                LOG_KIND_ERROR());
    } else if (w == 0) {
      LOG_WRITE("Keine Werte geschrieben in Datei " + std::string(1, kQuote) + output + "{TIMPORT_PROCESS_WRITEBIN}!",
                LOG_KIND_ERROR());
    } else {
      ok = true;
    }
  }
  FILE_CLOSE(unit);
  return ok;
}

void TIMPORT_PROCESS_FREE() {
  ImportState& st = import_state();
  st.count = 0;
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<double>().swap(st.dates);
  std::vector<float>().swap(st.values);
}

}  // namespace qx
