// The CHK_MINMAX job type: replaces the values of the current input
// element's series that lie below a minimum, above a maximum, equal a match
// value, or are missing; one INFO line per replacement; the checked series
// goes to the output (or a work file that later jobs of the task read).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_reference.h"
#include "tasks/checks/checks_records.h"

namespace qx {

bool TMINMAX_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TMINMAX_PROCESS(int32_t id);
// Before PROCESS: the job's Output file of an earlier run removed (kept when
// it is the job's Input too, or one of `inputs`); false after the ERROR of an
// Output that must not be written.
bool TMINMAX_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs);
// The texts of the job's input attributes at this input, appended.
void TMINMAX_INPUT_NAMES(int32_t id, std::vector<std::string>& names);
void TMINMAX_REFERENCE(JobReference& reference);
// The values in the work arrays checked and replaced with the job's current
// limits and replacements; always true.
bool TMINMAX_CHECK(const MinmaxJob& job);

// The container of the job type's jobs and its life cycle.
JobContainer<MinmaxJob>& minmax_jobs();
bool TMINMAX_INI(int32_t n);
int32_t TMINMAX_CREATE();
MinmaxJob* TMINMAX_FIND(int32_t id);
void TMINMAX_FREE();
MinmaxJob* TMINMAX_GETPTR(int32_t slot);
void TMINMAX_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
