// The post-processing driver: after the runs of a job it reads the step list
// of the system's post-processing file <System>.pop ([SETTINGS] Mode, step
// numbers separated by "|") and runs the steps in their order: 1 the
// return-period statistics of the columns of a result file
// (postproc/post_extreme.h), 2 the conversion of one result series per call
// (postproc/post_convert.h), 4 the report server and 5 the task server. The
// return-period table (postproc/post_wel2wmx.h) is no step of the list.
//
// What the driver cannot reach by layer (the export writer, the report
// server, the task server) is a table of step operations that this module
// owns and app fills; an empty slot fails its step with a console line
// naming what is missing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

// Units of the post-processing steps: the result file, the detail file (or
// the return-period table) and the summary file of the statistics; the
// conversion reads the post-processing file on the first, the result file
// on the second and writes its output on the third.
inline constexpr int32_t POST_UNIT_1 = 162;
inline constexpr int32_t POST_UNIT_2 = 163;
inline constexpr int32_t POST_UNIT_3 = 164;

// The run states the conversion sets and the driver's caller reads: elements
// remain, the last one is converted; and the cancelled run.
inline constexpr int32_t POST_RUNSTATE_RUNNING = 0;
inline constexpr int32_t POST_RUNSTATE_FINISHED = 1;
inline constexpr int32_t POST_RUNSTATE_CANCELLED = -2;

// The step operations app fills in.
struct PostStepOps {
  // The export writer: writes values first..last (1-based, of n) with their
  // dates to the text file open on the unit in the format of the format
  // code; may lower `last` to the end of what it wrote and closes the unit
  // once the end of the series is written. 1 or more on success.
  std::function<int32_t(int32_t first, int32_t& last, int32_t unit, int32_t code, int32_t n,
                        std::span<const DATE_VALUE> dates, std::span<const float> values)>
      ZRE_EXPORT_WRITE;
  // The report server and the task server: each opens the post-processing
  // file on the unit itself, reads its own section, closes the unit and
  // returns its status (0 or less for failure).
  std::function<int32_t(int32_t unit, std::string_view pop_file)> REPORT_SERVER;
  std::function<int32_t(int32_t unit, std::string_view pop_file)> TASK_RUN;
  // The files that the report server and the task server would write for
  // the post-processing file (reports and their logs; the task files' logs,
  // status files and HTML logs), read the same way.
  std::function<std::vector<std::string>(int32_t unit, std::string_view pop_file)> REPORT_OUTPUTS;
  std::function<std::vector<std::string>(int32_t unit, std::string_view pop_file)> TASK_OUTPUTS;
  // Removes what the task files' jobs name as their outputs at each of their
  // inputs, by the rule the jobs follow before they run.
  std::function<void(int32_t unit, std::string_view pop_file)> TASK_REMOVE_OUTPUTS;
};

// One section of the conversion, kept between calls.
struct PostConvertSettings {
  Text512 key;          // Quelix_Kng: element key "_" state code
  Text512 description;  // Quelix_Descript
  Text512 output;       // Outputfile
  Text512 format_word;  // ExportKng
  int32_t code = 0;     // the format code; outlives the section that set it
  float factor = 1.0f;  // Factor
  int32_t header_count = 0;              // HeaderLines, 0 to 100
  std::vector<Text512> CZEILENARR;       // the header lines
  int32_t first = 0, last = 0, count = 0;  // record range and number of values
};

// The columns of the conversion sections still to come, read in one pass
// at the first call that needs them: the result file, its record range and,
// per key, its values (column k at values[k * count ..]).
struct PostConvertCache {
  bool filled = false;
  Text512 input;
  int32_t first = 0, last = 0;
  int32_t range = 0;   // the number of values the range gave
  int32_t last_section = 0;  // the last section whose key was looked at
  int32_t stored = 0;  // the number of rows read
  std::vector<std::string> keys;
  std::vector<DATE_VALUE> dates;
  std::vector<float> values;
};

// The post-processing state, alive for the whole program.
struct PostState {
  Text512 step_list;  // [SETTINGS] Mode, kept between calls
  Text512 pop_file;   // the post-processing file of the first call
  Text512 Inputfile;  // the result file of the statistics and the conversion
  // [STAT_EXTREM]
  Text512 OutputfileDetail;
  Text512 OutputfileSum;
  Text512 POST_CELEMENTTYPE;  // ElementType
  Text512 StatFunction;
  int32_t Outlet = 1;
  // [ZRE_CONVERT] Count
  int32_t conversion_count = 0;
  // The walk: current item, its index and step number.
  Text512 item;
  int32_t item_index = 0;
  int32_t step = 0;
  // The element key of the statistics last processed (blank before any).
  FixedText<8> current_key;
  // The work arrays: dates and values of the series being processed.
  std::vector<DATE_VALUE> POST_R8DATE_ALLOC;
  std::vector<float> POST_R4VAL_ALLOC;
  bool work_allocated = false;
  PostConvertSettings convert;
  PostConvertCache convert_cache;
  // True after a call in which the conversion converted an element and
  // elements remain: only then does a further call of the driver have work.
  bool conversion_pending = false;
  // The output file of the return-period table (no setting fills it).
  Text512 wel2wmx_output;
  PostStepOps ops;
};

PostState& post_state();
// Back to the state of process start, the step operations emptied.
void post_reset();
// The step operations app fills.
PostStepOps& post_step_ops();

// One call of the driver. `unit`: the unit of the post-processing file;
// `counter` 1 for the first call of a post-processing, 2, 3, .. for the
// continuation calls (below 2 counts as first); `run_state` handed to the
// conversion. The result of the last step run (1 when a first call ran none),
// or 0 or less: -101 the file cannot be opened, -125 a setting is missing or
// cannot be read, -145 a step number outside 1 to 5 (or no number), or the
// failing step's own result.
int32_t POST_RUN(int32_t unit, std::string_view file_name, int32_t counter, int32_t& run_state);

// The files that the steps of the post-processing file name as their
// outputs: the statistics' detail and summary files, every conversion's
// output file, and what the report and task servers name (their slots of
// the step operations). Steps of the list only; none when the file cannot
// be read.
// `runs_tasks` (when given) tells whether the list holds the task server.
std::vector<std::string> POST_OUTPUT_FILES(int32_t unit, std::string_view file_name, bool* runs_tasks = nullptr);
// Deletes those files and, when the task server is a step, the outputs its
// jobs name at their inputs, so that a run whose post-processing fails or
// does not come leaves none of an earlier run's outputs.
void POST_DELETE_OUTPUTS(int32_t unit, std::string_view file_name);

// Whether the last call of POST_RUN left elements to convert.
bool post_conversion_pending();

// Releases the work arrays (nothing when they are not allocated).
void POST_FREE_WORK();
// Allocates the work arrays for n dates and `values` values, releasing
// earlier ones first; false when the memory cannot be had.
bool post_alloc_work(size_t n, size_t values);

// The module's version: the text "2.0" and, when asked, the number 2.0.
Text512 POST_VERSION(float* number = nullptr);

// Console line of a step: 17 columns of margin, after `blank_lines` empty lines.
void post_console(std::string_view text, int32_t blank_lines = 0);

}  // namespace qx
