// The one reader of a binary series into a job's work arrays: the period's
// records located, the arrays sized for them, the dates checked and the
// records read with the job type's interpretation, gap handling and missing
// values; or, in its step mode, the period read into equidistant steps. Every job type that reads a binary series reads it here, so that a
// series whose dates cannot be computed with is refused in one place:
// a date that is not finite, lies outside the years 1 to 9999 of the date
// arithmetic, or is not later than the date before it is the ERROR
//   Ungueltiges Datum in Binaerdatei "<file>", Datensatz <n>: <reason>!
// with the data record's number (1 the first after the header) and the reason
// "nicht endlich", "ausserhalb der Jahre 1 bis 9999" or "nicht aufsteigend".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/missing_values.h"
#include "core/work_vector.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

// The period and the reading of its records.
struct SeriesReadOptions {
  DateParts from{};  // all zero: from the first record
  DateParts to{};    // all zero: to the last record
  int16_t interpretation = 1;
  int16_t gap_mode = 0;
  double error_value = MISSING_VALUE_WIDE;
  float replacement = MISSING_VALUE;
  std::optional<int32_t> month = std::nullopt;  // only the values of this calendar month
  bool empty_is_error = true;                   // a period without a record is the no-values ERROR
  bool ascending = true;  // false: a list of dates whose order is its own (an event list); only finite, in range
  bool dates_checked = false;  // the caller checked the file's dates before
  // The step mode: the period from `from` to `to` read into equidistant steps
  // of step_count units of the DATE_UNIT code step_unit (gaps interpolated),
  // in arrays with room for `capacity` steps (step_count 0: the records as
  // they are). The caller checked the file's dates before.
  int32_t step_unit = 0;
  int32_t step_count = 0;
  int64_t capacity = 0;
  // true: the step mode treats a gap by gap_mode (and the replacement of
  // REPLACE) as the plain read does, in place of interpolating it.
  bool step_gaps_by_mode = false;
};

// The job type's messages: its ERROR entry, its form of a message that names
// the file, and the heads of the four failures.
struct SeriesReadTexts {
  void (*error)(std::string_view text) = nullptr;
  std::string (*named)(std::string_view head, std::string_view file) = nullptr;
  std::string_view read_failed = "Fehler beim Lesen der Werte aus Binaerdatei";
  std::string_view no_values = "Keine Werte gelesen aus Bin\xE4rdatei";
  std::string_view no_memory = "Fehler beim Allokieren der Zeitreihenwerte aus Datei";
  std::string_view overflow = {};  // the whole text when more values came than were allocated
  std::string_view no_memory_text = {};  // not empty: the whole text when the arrays cannot be allocated
  std::string_view no_steps = {};  // the head of the failure of the step mode's read
  // The entry of an unsound date when it is not `error` (a job type whose
  // failed reads are warnings still refuses such a series as an ERROR).
  void (*date_error)(std::string_view text) = nullptr;
};

// Reads the file on the unit (the unit is closed again) into the arrays,
// sized here for the located records (in the step mode for `capacity`
// steps). The number of values read (0 only for an empty period that is no
// error); -1 after the ERROR entry. The places
// of the arrays after the values read hold 0. Work vectors take their size
// without a pass of zeros over the places the read fills.
int32_t TASK_READ_SERIES(int32_t unit, std::string_view file, const SeriesReadOptions& options,
                         const SeriesReadTexts& texts, std::vector<double>& dates, std::vector<float>& values);
int32_t TASK_READ_SERIES(int32_t unit, std::string_view file, const SeriesReadOptions& options,
                         const SeriesReadTexts& texts, WorkVector<double>& dates, WorkVector<float>& values);

// The dates of data records first..last of the file: 0 when every one is
// finite, within the years 1 to 9999 and (`ascending`) later than the one
// before; otherwise
// the number of the first record that is not, after the ERROR entry through
// `error`; -1 when the records cannot be read (no entry).
int32_t TASK_CHECK_SERIES_DATES(int32_t unit, std::string_view file, int32_t first, int32_t last,
                                void (*error)(std::string_view text), bool ascending = true);

// The check over all records of a file, for a job type that computes with
// the file's dates before it reads them: true when they are sound or when the
// file cannot be located (the job's own read reports that); false after the
// ERROR entry.
bool TASK_SERIES_DATES_SOUND(int32_t unit, std::string_view file, void (*error)(std::string_view text),
                             bool ascending = true);

// The same check over dates held in memory, numbered from `first_record`.
int32_t task_check_dates(std::string_view file, const double* dates, int64_t count, int64_t first_record,
                         void (*error)(std::string_view text), bool ascending = true);

}  // namespace qx
