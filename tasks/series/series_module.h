// The series task module: the job types PREPARE, SEARCH, FLT_PEAKLOW,
// FLT_THRESHOLD and BINHEADER. It owns one container per type, the file units
// that its jobs set from their type's unit base and their object number, each
// type's own work arrays, and the one series in memory that the module's
// shared reader fills and its writer writes (dates, values and one count).
// Every PROCESS leaves the shared arrays released and its units closed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_types.h"
#include "timeseries/bin_file.h"
#include "tasks/series/series_records.h"
#include "tasks/common/task_log.h"

namespace qx {

// Unit bases: read unit = base + object number, write unit = base + 1 +
// object number (SEARCH and FLT_PEAKLOW a third one at base + 2).
inline constexpr int32_t TZPREP_UNIT_BASE = 1410;
inline constexpr int32_t TFLTEXT_UNIT_BASE = 1610;
inline constexpr int32_t TFLTTHD_UNIT_BASE = 1620;
inline constexpr int32_t TZSEARCH_UNIT_BASE = 1810;
inline constexpr int32_t TZHEADER_UNIT_BASE = 2610;

// The work arrays of the types that keep their own.
struct PrepareWork {
  std::vector<double> dates[4];
  std::vector<float> values[4];
  int32_t counts[4] = {0, 0, 0, 0};
};
struct SearchWork {
  std::vector<double> dates;  // the date source's dates
  std::vector<float> values;
  int32_t count = 0;
  // The run of the target's records that the windows read, one buffer for
  // every window (written before it is read).
  std::unique_ptr<double[]> block_dates;
  std::unique_ptr<float[]> block_values;
};
struct PeakLowWork {
  std::vector<double> dates[3];  // peaks, right troughs, left troughs
  std::vector<float> values[3];
  int32_t count = 0;
};
// The filtered series: room for every candidate, written before it is read.
struct ThresholdWork {
  std::unique_ptr<double[]> dates;
  std::unique_ptr<float[]> values;
  int32_t count = 0;
};

// The module's state; each job type keeps its container in its job file.
struct SeriesModuleState {
  // The units of the job being processed: the series read and written, and
  // the further file of SEARCH and FLT_PEAKLOW (0: none set).
  int32_t read_unit = 0;
  int32_t write_unit = 0;
  int32_t extra_unit = 0;
  // The series in memory.
  WorkVector<double> M_R8ARR;  // DATE_VALUE
  WorkVector<float> M_R4ARR;
  std::vector<int32_t> M_I4ARR;  // SEARCH: the status of each window
  std::vector<float> M_R4ARR2;   // released with the others; no job fills it
  int32_t value_count = 0;
  PrepareWork prepare;
  SearchWork search;
  PeakLowWork peaklow;
  ThresholdWork threshold;
};

SeriesModuleState& series_state();
// The module's state as at process start (series_reset() also empties the job
// types' containers).
void series_state_reset();






// Count 0, the four shared arrays released.
void TZRE_FREEWORK();
// Leaves the missing values out of the series in memory (M_R8ARR, M_R4ARR,
// value_count): the evaluations that compare values read across a gap.
void series_drop_missing_values();
// Closes the module's units, releases the five containers with their work
// arrays, then TZRE_FREEWORK. Harmless when there is nothing left (defined
// beside the registration, which knows the containers).
void TZRE_TERMINATE();
// "1.0" into the text, 1.0 as the result.
float TZRE_VERSION(std::string& text);

// The records of the file that fall into the window (German date texts; a
// blank one leaves that end open) into M_R8ARR, M_R4ARR and the count, read
// on the read unit, which is closed on every way out. False after the ERROR
// entry. `ascending` false: a list of dates of its own order (only finite
// dates in the years 1 to 9999 are asked for).
bool TZRE_PROCESS_READBIN(std::string_view start, std::string_view end, std::string_view file,
                          int16_t interpretation, int16_t gap_mode, bool ascending = true);
// The series as the file's new content (it replaces an older file of the
// name once written; the task server removed that file before the job ran),
// written on the write unit, which is closed on every way out. True
// when at least one record was written; false after the ERROR entry.
bool TZRE_PROCESS_WRITEBIN(std::string_view file, int32_t count, std::span<const double> dates,
                           std::span<const float> values);
// The temporary name's middle of the module's outputs ("%<n>taskzreOut.tmp$"
// names the file of an Output variable that holds no text).
inline constexpr std::string_view kSeriesTemporary = "taskzreOut";

// One end of a read window from a German date text: all zero for a blank
// text; false for a text that is no valid date.
bool series_window_end(std::string_view date, DateParts& parts);

// The rows of the series types that are built (BINHEADER).
void register_series_jobs(JobTypeTable& table);

}  // namespace qx
