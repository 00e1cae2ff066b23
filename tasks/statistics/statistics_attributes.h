// The readers of the rows of return periods that follow a key line of the
// statistics job types (stat_read_tn_rows); the rows themselves are built
// with the family's row helpers (tasks/common/statistics_rows.h).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "core/settings_file.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/common/statistics_rows.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

// The return periods of a Tn attribute (EXTREMSTAT, PLOTPOS) into R4TN (50
// places) and the count: "{name}" the rows after Count of [name], otherwise
// a count and as many lines after the job's StartTn line, each beginning with
// a number. A negative count is 0. False after the ERROR entry.
bool stat_read_tn_rows(int32_t unit, std::string_view section, std::string_view file, std::span<float> R4TN,
                       int32_t& count);

// The Tn rows of a job as the rest of its READ.
template <class Job>
bool read_tn_rows(Job& job, int32_t unit, std::string_view section, std::string_view file) {
  return stat_read_tn_rows(unit, section, file, job.R4TN, job.tn_count);
}

}  // namespace qx
