// The SEARCH job: the maximum, mean, sum, minimum, first or last value of a
// series in time windows that a date-source series defines, written as a
// series (one value per window) and a text report.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_types.h"
#include "tasks/series/series_records.h"

namespace qx {

// The row of operations of the job type.
JobTypeOps TZSEARCH_OPS();
bool TZSEARCH_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TZSEARCH_PROCESS(int32_t id);
bool TZSEARCH_PROCESS_CALC(SearchJob& job);
int32_t TZSEARCH_PROCESS_FINDREC(SearchJob& job, int32_t& p);
bool TZSEARCH_PROCESS_WRITE(SearchJob& job);

}  // namespace qx
