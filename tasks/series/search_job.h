// The SEARCH job: the maximum, mean, sum, minimum, first or last value of a
// series in time windows that a date-source series defines, written as a
// series (one value per window) and a text report.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/series/series_records.h"

namespace qx {

// The container of the job type's jobs and its life cycle.
JobContainer<SearchJob>& search_jobs();
bool TZSEARCH_INI(int32_t n);
int32_t TZSEARCH_CREATE();
SearchJob* TZSEARCH_FIND(int32_t id);
void TZSEARCH_FREE();
SearchJob* TZSEARCH_GETPTR(int32_t slot);
void TZSEARCH_SETSECTION(int32_t id, std::string_view text);
// The row of operations of the job type.
JobTypeOps TZSEARCH_OPS();
bool TZSEARCH_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TZSEARCH_PROCESS(int32_t id);
bool TZSEARCH_PROCESS_CALC(SearchJob& job);
int32_t TZSEARCH_PROCESS_FINDREC(SearchJob& job, int32_t& p);
bool TZSEARCH_PROCESS_WRITE(SearchJob& job);

}  // namespace qx
