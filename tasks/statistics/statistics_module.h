// The statistics task module: the job types MOMENT, EXTREMSTAT, PERCENTILE,
// PLOTPOS, NMATRIX and DURATION. It owns one container of job objects per type,
// the two file units that every PROCESS sets from its type's unit base and the
// job's slot, and the work arrays into which the jobs read their input series.
// Every PROCESS leaves the work arrays released and its units closed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/job_types.h"
#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/nmatrix_job.h"
#include "tasks/statistics/nmatrix_regression.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"

namespace qx {

// The texts of one job type's life cycle: the container's (tag, INI failure,
// no free slot) and the two allocation failures that a container of pre-sized
// slots cannot meet (the id table, a job object), kept with them.
struct StatisticsTypeTexts {
  JobContainerTexts container;
  std::string_view id_table_failed;
  std::string_view object_failed;
};

extern const StatisticsTypeTexts TMOM_TEXTS;
extern const StatisticsTypeTexts TSTAT_TEXTS;
extern const StatisticsTypeTexts TPERC_TEXTS;
extern const StatisticsTypeTexts TPLOTPOS_TEXTS;
extern const StatisticsTypeTexts TNSTAT_TEXTS;
extern const StatisticsTypeTexts TDAUER_TEXTS;

// Unit bases: input unit = base + slot, output unit = base + slot + 1.
inline constexpr int32_t TMOM_UNIT_BASE = 1310;
inline constexpr int32_t TSTAT_UNIT_BASE = 310;
inline constexpr int32_t TPERC_UNIT_BASE = 2810;
inline constexpr int32_t TPLOTPOS_UNIT_BASE = 1210;
inline constexpr int32_t TNSTAT_UNIT_BASE = 810;
inline constexpr int32_t TDAUER_UNIT_BASE = 1710;

// The module's work arrays (thirteen) and counters (seven).
struct StatisticsWork {
  WorkVector<double> M_R8ARR;   // dates of the series read (DATE_VALUE)
  WorkVector<float> M_R4ARR;    // its values
  std::vector<double> M_R8ARR2;  // second pair, same length, for the job's own use
  std::vector<float> M_R4ARR2;
  std::vector<double> M_R8ARR3;
  std::vector<float> M_R4ARR3;   // PLOTPOS: the return period of each ranked value
  std::vector<float> M_R4ARR4;
  std::vector<float> M_R4ARR5;
  std::vector<float> M_R4ARR6;
  std::vector<int32_t> M_I4ARR;
  std::vector<int32_t> M_I4ARR2;  // DURATION: the sort index
  std::vector<int32_t> M_I4ARR3;
  std::vector<int16_t> M_I2ARR;
  int32_t value_count = 0;   // values in M_R8ARR / M_R4ARR
  int32_t sample_count = 0;  // EXTREMSTAT: values in the sample (M_R8ARR2 / M_R4ARR2)
  int32_t counters[5] = {0, 0, 0, 0, 0};
};

struct StatisticsModuleState {
  JobContainer<MomentJob> TMOM{TMOM_TEXTS.container};
  JobContainer<PercentileJob> TPERC{TPERC_TEXTS.container};
  JobContainer<PlotposJob> TPLOTPOS{TPLOTPOS_TEXTS.container};
  JobContainer<ExtremstatJob> TSTAT{TSTAT_TEXTS.container};
  JobContainer<DurationJob> TDAUER{TDAUER_TEXTS.container};
  JobContainer<NmatrixJob> TNSTAT{TNSTAT_TEXTS.container};
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t report_unit = 0;  // NMATRIX: the text report
  StatisticsWork work;
  float MYR4TN[TSTAT_MAX_TN] = {};  // EXTREMSTAT: the return periods handed to the fit
  // NMATRIX: u and w of the durations, the range fits and the reader's period.
  NmatrixDurations nmx_durations;
  NmatrixFits nmx_fits;
  NmatrixPeriod nmx_period;
  NmatrixCheckedInput nmx_checked;
};

StatisticsModuleState& statistics_state();
void statistics_reset();

// Sets the seven counters to 0 and releases every work array.
void TSTATIST_FREEWORK();
// Closes the two units and releases the work arrays; the containers stay.
void TSTATIST_TERMINATE();
// "1.1" into the text, 1.1 as the result.
float TSTATIST_VERSION(std::string& text);

// The rows MOMENT, EXTREMSTAT, PERCENTILE, PLOTPOS, NMATRIX and DURATION of the
// job-type table (the types that are built).
void register_statistics_jobs(JobTypeTable& table);

// --- The life cycle shared by the six types ---------------------------------

// Room for n jobs (none for n <= 0); what the last INI made is released
// first, with the units and the work arrays.
template <class Job>
bool stat_ini(JobContainer<Job>& jobs, int32_t n) {
  TSTATIST_TERMINATE();
  return jobs.INI(n > 0 ? n : 0);
}
// A job with its start values in the first free slot: its id (the slot), or
// -301 after the entry.
template <class Job>
int32_t stat_create(JobContainer<Job>& jobs) {
  const int32_t slot = jobs.CREATE();
  if (slot < 1) return slot;
  Job* job = jobs.GET(slot);
  job->slot = slot;
  job->id = slot;
  return slot;
}
// The job object of an id (slots are taken in order, so a created job's slot
// lies in 1..count); nullptr, without an entry, when there is none.
template <class Job>
Job* stat_find(JobContainer<Job>& jobs, int32_t id) {
  return id >= 1 && id <= jobs.count() ? jobs.GET(id) : nullptr;
}
template <class Job>
void stat_free(JobContainer<Job>& jobs) {
  TSTATIST_TERMINATE();
  jobs.FREE();
}

// The kit's pieces shared by the six types: the READ preamble, the start
// values a job takes from its slot and the section it stores.
std::string stat_not_opened(std::string_view file);
void stat_progress(std::string_view text);
void stat_error(std::string_view text);
inline constexpr ReadPreamble kStatReadPreamble{stat_progress, stat_not_opened, stat_error};
template <class Job>
void stat_created(Job& job, int32_t slot) {
  job.slot = slot;
  job.id = slot;
}
template <class Job>
void stat_set_section(Job& job, std::string_view section) {
  job.section = Text512(section);
}

// --- Helpers of the types' READ and PROCESS -----------------------------------

// A literal of the source (UTF-8) as the Windows-1252 bytes of the log and files.
std::string stat_text(std::string_view utf8);
// "<section>:Attribut \"<key>\"" and the tail.
std::string stat_attr_msg(std::string_view section, std::string_view key, std::string_view tail);
// The PROGRESS entry " ---" + text.
void stat_progress(std::string_view text);
void stat_error(std::string_view text);
void stat_warning(std::string_view text);
// The number as an integer without blanks.
std::string stat_int_text(int64_t n);
// The number right-aligned in five columns (asterisks when too wide).
std::string stat_i5(int64_t n);
// Sets the module's units from the type's base and the slot.
void stat_set_units(int32_t base, int32_t slot);
// The Output of a job: the variable's value, or for a blank one the temporary
// name "%<n>taskstatOut.tmp$", which is also stored into the variable.
Text512 stat_output_name(int32_t output_var);
// The text right-aligned in w columns (its first w characters when longer).
void stat_put_right(std::string& out, std::string_view s, int w);
// The task file opened on the unit for reading (left open when it is open).
bool stat_open_task_file(int32_t unit, std::string_view file);

}  // namespace qx
