// The task server's job types: the 36 keywords in the order in which the
// dispatchers test them, the module each belongs to and the call form of its
// process, and the table of operations through which the server reaches a job
// type. The server knows nothing else of a job type: each job-type module fills
// its own rows from its own folder (one registration function per module, called
// from register_modules()), and the server never includes a job type's header.
//
// A row without operations is a job type that is not built: its keyword stays
// valid in a job line, and the job-list allocation refuses a task that has a job
// of it, naming the job type.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_reference.h"

namespace qx {

inline constexpr int32_t JOB_TYPE_COUNT = 36;
inline constexpr int32_t JOB_MODULE_COUNT = 14;

// The job-type modules; each has one terminate shared by its job types.
enum class JobModule : uint8_t {
  import,       // IMPORT
  exporter,     // EXPORT
  statistics,   // EXTREMSTAT, NMATRIX, PERCENTILE, PLOTPOS, MOMENT, DURATION
  drought,      // DROUGHTINDEX_SPI
  save,         // SAVE
  checks,       // CHK_MINMAX, CHK_GRADIENT
  series,       // PREPARE, FLT_PEAKLOW, SEARCH, FLT_THRESHOLD, BINHEADER
  command,      // CMD
  calculation,  // CALCULATE, SERIE, REGRESSION, TRANSFORMATION
  merge,        // MERGE
  class_matrix, // CLASSMATRIX
  mesh,         // SMS_MAX, SMS_ZRE, SMS_ZREREAD, SMS_IMPULS
  grids,        // GIS_FLOWTIME, GIS_EXTREM, GIS_MUSLE, RASTER, GRID_TO_TIMESERIES
  yearbook,     // HYO_HYPOLIMGRZ, HYO_ETPCALC, HYOJAHRBUCH
};

// What the process of a job type receives beside its slot (JobCall).
enum class JobCallForm : uint8_t {
  plain,  // nothing further
  merge,  // mode 1: the task's input count, first and last input; other modes the input number three times
  range,  // the task's input count, first and last input, whatever the mode
  input,  // the input number
};

// What is fixed about a keyword: its place, its text, its module and call form.
struct JobTypeTraits {
  int32_t number = 0;         // place in the table, 1..36
  std::string_view keyword;   // the text a job's JobType is compared with (trailing blanks do not count)
  JobModule module = JobModule::import;
  std::string_view module_name;  // the module's folder name, for messages and the table check
  JobCallForm call = JobCallForm::plain;
};

inline constexpr std::array<JobTypeTraits, JOB_TYPE_COUNT> JOB_TYPE_TRAITS{{
    {1, "IMPORT", JobModule::import, "import", JobCallForm::plain},
    {2, "CHK_MINMAX", JobModule::checks, "checks", JobCallForm::plain},
    {3, "SAVE", JobModule::save, "save", JobCallForm::plain},
    {4, "EXPORT", JobModule::exporter, "export", JobCallForm::plain},
    {5, "EXTREMSTAT", JobModule::statistics, "statistics", JobCallForm::plain},
    {6, "SMS_MAX", JobModule::mesh, "mesh", JobCallForm::plain},
    {7, "CALCULATE", JobModule::calculation, "calculation", JobCallForm::plain},
    {8, "SMS_ZRE", JobModule::mesh, "mesh", JobCallForm::range},
    {9, "NMATRIX", JobModule::statistics, "statistics", JobCallForm::plain},
    {10, "GIS_FLOWTIME", JobModule::grids, "grids", JobCallForm::plain},
    {11, "MERGE", JobModule::merge, "merge", JobCallForm::merge},
    {12, "SERIE      ", JobModule::calculation, "calculation", JobCallForm::plain},
    {13, "GIS_EXTREM", JobModule::grids, "grids", JobCallForm::plain},
    {14, "PERCENTILE", JobModule::statistics, "statistics", JobCallForm::plain},
    {15, "PLOTPOS", JobModule::statistics, "statistics", JobCallForm::plain},
    {16, "MOMENT", JobModule::statistics, "statistics", JobCallForm::plain},
    {17, "PREPARE", JobModule::series, "series", JobCallForm::input},
    {18, "FLT_PEAKLOW", JobModule::series, "series", JobCallForm::plain},
    {19, "DURATION", JobModule::statistics, "statistics", JobCallForm::plain},
    {20, "SEARCH  ", JobModule::series, "series", JobCallForm::plain},
    {21, "REGRESSION", JobModule::calculation, "calculation", JobCallForm::plain},
    {22, "FLT_THRESHOLD", JobModule::series, "series", JobCallForm::plain},
    {23, "TRANSFORMATION", JobModule::calculation, "calculation", JobCallForm::plain},
    {24, "CHK_GRADIENT", JobModule::checks, "checks", JobCallForm::plain},
    {25, "HYO_HYPOLIMGRZ", JobModule::yearbook, "yearbook", JobCallForm::plain},
    {26, "HYO_ETPCALC", JobModule::yearbook, "yearbook", JobCallForm::plain},
    {27, "SMS_ZREREAD", JobModule::mesh, "mesh", JobCallForm::plain},
    {28, "CLASSMATRIX", JobModule::class_matrix, "class_matrix", JobCallForm::plain},
    {29, "HYOJAHRBUCH", JobModule::yearbook, "yearbook", JobCallForm::plain},
    {30, "SMS_IMPULS", JobModule::mesh, "mesh", JobCallForm::plain},
    {31, "DROUGHTINDEX_SPI", JobModule::drought, "drought", JobCallForm::plain},
    {32, "GIS_MUSLE", JobModule::grids, "grids", JobCallForm::plain},
    {33, "BINHEADER", JobModule::series, "series", JobCallForm::plain},
    {34, "CMD", JobModule::command, "command", JobCallForm::plain},
    {35, "RASTER", JobModule::grids, "grids", JobCallForm::plain},
    {36, "GRID_TO_TIMESERIES", JobModule::grids, "grids", JobCallForm::plain},
}};

namespace job_types_detail {
constexpr std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
constexpr bool traits_in_order() {
  for (size_t i = 0; i < JOB_TYPE_TRAITS.size(); ++i)
    if (JOB_TYPE_TRAITS[i].number != static_cast<int32_t>(i + 1)) return false;
  return true;
}
constexpr bool keywords_unique() {
  for (size_t i = 0; i < JOB_TYPE_TRAITS.size(); ++i)
    for (size_t j = i + 1; j < JOB_TYPE_TRAITS.size(); ++j)
      if (trimmed(JOB_TYPE_TRAITS[i].keyword) == trimmed(JOB_TYPE_TRAITS[j].keyword)) return false;
  return true;
}
constexpr int32_t modules_used() {
  int32_t n = 0;
  for (int32_t m = 0; m < JOB_MODULE_COUNT; ++m) {
    bool used = false;
    for (const JobTypeTraits& t : JOB_TYPE_TRAITS) used = used || static_cast<int32_t>(t.module) == m;
    n += used ? 1 : 0;
  }
  return n;
}
}  // namespace job_types_detail
static_assert(job_types_detail::traits_in_order(), "the keyword rows stand in table order");
static_assert(job_types_detail::keywords_unique(), "every keyword has one row");
static_assert(job_types_detail::modules_used() == JOB_MODULE_COUNT, "every module has a job type");

// The call context of a job's process, filled by TASK_JOB_PROCESS after the
// row's call form; a job type whose form is plain ignores it.
struct JobCall {
  int32_t mode = 0;      // 0 per input element, 1 once over all inputs
  int32_t input = 0;     // the input element the job runs for (0 for a merge run)
  int32_t n_inputs = 0;  // merge (mode 1) and range: the task's number of inputs
  int32_t first = 0;     // merge (mode 1) and range: the first input
  int32_t last = 0;      // merge (mode 1) and range: the last input
};

// The operations of one job type, plain function pointers (a function of the
// job type or a lambda without captures).
struct JobTypeOps {
  // Room for n jobs of the type in the current task; a container still present
  // is released first. False after an ERROR entry.
  bool (*INI)(int32_t n) = nullptr;
  // A new job object in the first free slot: its number 1..n, or -301 after an
  // ERROR entry.
  int32_t (*CREATE)() = nullptr;
  // The attributes of the job in the slot from the section of the template
  // file open on the unit. False after the reason was logged.
  bool (*READ)(int32_t slot, std::string_view section, int32_t unit, std::string_view file) = nullptr;
  // Runs the job. False after the reason was logged.
  bool (*PROCESS)(int32_t slot, const JobCall& call) = nullptr;
  // The module's one terminate (every row of a module points at the same
  // function): closes its units, releases its work arrays; may run again and
  // again.
  void (*TERMINATE)() = nullptr;
  // The job type's block of the self-description file, written to the unit;
  // only the job types that describe themselves have one.
  void (*INFO)(int32_t unit) = nullptr;
  // Removes the files the job in the slot writes anew at this input, except
  // those that `inputs` (what the task's jobs read at this input) name; the
  // server calls it right before PROCESS. False after the ERROR of an output
  // that must not be written: the job fails. Only job types with such files
  // have one.
  bool (*CLEAR_OUTPUTS)(int32_t slot, std::span<const std::string> inputs) = nullptr;
  // Appends the texts that the input attributes of the job in the slot name
  // at this input (files it reads, and whatever else those rows hold).
  void (*INPUT_NAMES)(int32_t slot, std::vector<std::string>& names) = nullptr;
  // The job type's reference for the page of the job types (nothing in a run
  // calls it).
  void (*REFERENCE)(JobReference& reference) = nullptr;

  // Every operation a job needs is there.
  bool built() const { return INI && CREATE && READ && PROCESS && TERMINATE; }
};

// The table: one row per keyword, in table order.
class JobTypeTable {
 public:
  // The row of table number 1..36; nullptr outside.
  JobTypeOps* row(int32_t number);
  const JobTypeOps* row(int32_t number) const;
  // The row of a keyword (compared as TASK_JOBTYPE_VALID does), for the
  // registration: table.at("MOMENT") = {TMOM_INI, TMOM_CREATE, ...}. A text
  // that is no keyword gets a spare row that no dispatcher reads, and
  // job_type_table_check() names it.
  JobTypeOps& at(std::string_view keyword);
  bool spare_row_used() const;
  void clear() { rows_.fill(JobTypeOps{}); }

 private:
  std::array<JobTypeOps, JOB_TYPE_COUNT + 1> rows_{};  // the last one is the spare row
};

JobTypeTable& job_type_table();
// Empties every row.
void job_type_table_reset();

// The table number 1..36 of a keyword, 0 when it matches none. The keyword is
// compared with each row's text as a fixed-length text: trailing blanks do not
// count, leading blanks and case do ("SERIE   " is row 12, " IMPORT" none).
int32_t job_type_number(std::string_view keyword);
// The traits of table number 1..36.
const JobTypeTraits& job_type_traits(int32_t number);

// True when the text matches one of the 36 keywords (whether its row is built
// or not).
bool TASK_JOBTYPE_VALID(std::string_view text);

// The consistency of the filled table: every registration named a keyword,
// and every row of a module that has a terminate points at the same one.
// Empty when so; otherwise a text that names the fault (the first module with
// two terminates).
std::string job_type_table_check(const JobTypeTable& table);

}  // namespace qx
