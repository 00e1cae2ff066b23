// The attribute rows of the statistics job types (read by the task server's
// one reader, read_job_attributes) and the readers of the rows of return
// periods or levels that follow a key line (stat_next_row_item,
// stat_read_tn_rows).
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
#include "tasks/statistics/statistics_module.h"

namespace qx {

// A statistics row: the plain lookup with the family's messages. Every text
// is the section, ":Attribut", the key in double quotes and a tail: a read
// error " kann nicht gelesen werden!" (ERROR, READ fails) unless the row gives
// its own not-read tail (then a WARNING and the absent value); a VARIABLE row
// without a reference " ist nicht als Variable gesetzt!"; an empty key the
// absent value and the WARNING with the row's not-found tail.
template <class Job>
constexpr JobAttribute<Job> stat_row(JobAttribute<Job> row) {
  row.lookup = AttrLookup::plain;
  if (!row.not_read.given()) {
    row.not_read = AttrText(attr_head_attribut, " kann nicht gelesen werden!");
  } else {
    row.unreadable_warns = true;
  }
  if (!row.not_found.given()) row.not_found = AttrText(attr_head_attribut);
  row.not_variable = AttrText(attr_head_attribut, " ist nicht als Variable gesetzt!");
  return row;
}

// A statistics not-found or not-read text: the family's head and the tail.
constexpr AttrText stat_tail(std::string_view tail) { return AttrText(attr_head_attribut, tail); }

// The next item of the rows after a key line: the first blank- or
// comma-delimited word of the next line that is not empty, passing over lines
// whose item is empty or begins with "*" or "#". False at the end of the file.
bool stat_next_row_item(int32_t unit, std::string& item);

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
