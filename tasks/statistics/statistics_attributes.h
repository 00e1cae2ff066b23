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

// The page of the job types: the keys of the Tn rows, which READ reads after
// the table (stat_read_tn_rows).
template <class Job>
inline constexpr JobAttribute<Job> kTnDocRows[] = {
    {.key = "Tn",
     .variable = false,
     .mandatory = true,
     .read = false,
     .doc = "The return periods: a number n, and then the n lines after the StartTn line of the job's section "
            "hold one return period each (the first number of the line; blank lines are passed over); or `{name}`, "
            "and the return periods are the rows after the `Count=` line of the section [name] of the task file "
            "(see Tn rows below). At most 50; 0 gives none. A task variable may not stand here.",
     .doc_unit = "years",
     .doc_type = "INT or {section}"},
    {.key = "StartTn",
     .variable = false,
     .read = false,
     .doc = "The line after which the return periods of a plain Tn count stand; its value is not used. Without it "
            "a count above 0 fails READ.",
     .doc_type = "STRING",
     .doc_default = "-"},
};

// The row section of the Tn rows.
inline constexpr JobDocEntry kTnDocSection = {
    "Tn rows",
    "With `Tn={name}`: the section [name] holds `Count=<k>` (at most 50), and the k lines after it are the return "
    "periods in years, one a line (the first blank- or comma-delimited word of the line; lines whose word begins "
    "with `*` or `#` and empty lines are passed over). With `Tn=<k>`: the k lines after `StartTn=` in the job's "
    "own section, one number a line."};

// The Tn rows of a job as the rest of its READ.
template <class Job>
bool read_tn_rows(Job& job, int32_t unit, std::string_view section, std::string_view file) {
  return stat_read_tn_rows(unit, section, file, job.R4TN, job.tn_count);
}

}  // namespace qx
