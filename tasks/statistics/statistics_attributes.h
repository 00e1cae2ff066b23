// The attributes of a statistics job as data: one constant row per key of the
// job's section, walked in order by one reader. Every attribute is looked up
// with the settings reader (empty default) and its messages are built from the
// section, ":Attribut", the key in double quotes and the row's tail:
//   read error      ERROR " kann nicht gelesen werden!" and READ fails (a row
//                   with a read-error tail only warns with it and takes its
//                   empty value);
//   Input/Output    must be "%" and a variable number; anything else is the
//                   ERROR " ist nicht als Variable gesetzt!";
//   empty           the row's empty value and the WARNING with its tail;
//   "%n"            the variable number (the value stays as it is);
//   other text      converted by the row's kind; a text that does not convert
//                   is the ERROR "Falsches Format bei \"<key>" and READ fails.
// The rows of return periods or levels that follow a key line are read by
// stat_next_row_item and stat_read_tn_rows.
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

enum class StatAttrKind : uint8_t {
  VARIABLE,    // Input, Output: a variable reference only
  TEXT,        // a text (its first 512 characters)
  INT,         // an integer
  INT2,        // an integer of -32768..32767
  SNGL,        // a real number
  BOOL_ABOVE0, // an integer, true above 0
  BOOL_ONE,    // an integer, true when 1
};

template <class Job>
struct StatAttribute {
  std::string_view key;
  StatAttrKind kind = StatAttrKind::TEXT;
  AttrTarget<Job> target = {};
  std::string_view empty_value = {};  // the value an empty attribute takes
  std::string_view empty_tail = {};   // the WARNING's tail then
  std::string_view read_error_tail = {};  // not empty: a read error only warns
};

// Converts a plain value into the row's member; false when it does not convert.
template <class Job>
bool stat_attr_assign(const StatAttribute<Job>& row, Job& job, std::string_view text) {
  const AttrTarget<Job>& t = row.target;
  int32_t i = 0;
  switch (row.kind) {
    case StatAttrKind::VARIABLE:
      return true;
    case StatAttrKind::TEXT:
      t.text(job).assign(text);
      return true;
    case StatAttrKind::INT:
      if (!attr_read_int(text, i)) return false;
      job.*(t.int4) = i;
      return true;
    case StatAttrKind::INT2:
      if (!attr_read_int(text, i) || i < -32768 || i > 32767) return false;
      job.*(t.int2) = static_cast<int16_t>(i);
      return true;
    case StatAttrKind::SNGL: {
      float x = 0.0f;
      if (!attr_read_real(text, x)) return false;
      job.*(t.sngl) = x;
      return true;
    }
    case StatAttrKind::BOOL_ABOVE0:
    case StatAttrKind::BOOL_ONE:
      if (!attr_read_int(text, i)) return false;
      job.*(t.boolean) = row.kind == StatAttrKind::BOOL_ONE ? i == 1 : i > 0;
      return true;
  }
  return false;
}

template <class Job>
bool read_stat_attributes(std::span<const StatAttribute<Job>> rows, Job& job, int32_t unit,
                          std::string_view section, std::string_view file) {
  for (const StatAttribute<Job>& row : rows) {
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, section, row.key, "", value, status);
    if (status < 0) {
      if (row.read_error_tail.empty()) {
        stat_error(stat_attr_msg(section, row.key, " kann nicht gelesen werden!"));
        return false;
      }
      stat_warning(stat_attr_msg(section, row.key, row.read_error_tail));
      stat_attr_assign(row, job, row.empty_value);
      continue;
    }
    const int32_t var = TASK_PARAM_NUMBER(value.view());
    if (row.kind == StatAttrKind::VARIABLE) {
      if (var < 1) {
        stat_error(stat_attr_msg(section, row.key, " ist nicht als Variable gesetzt!"));
        return false;
      }
      job.*(row.target.variable) = var;
      continue;
    }
    if (value.len() == 0) {
      stat_attr_assign(row, job, row.empty_value);
      stat_warning(stat_attr_msg(section, row.key, row.empty_tail));
      continue;
    }
    if (var >= 1) {
      job.*(row.target.variable) = var;
      continue;
    }
    if (!stat_attr_assign(row, job, value.view())) {
      stat_error("Falsches Format bei \"" + std::string(row.key));
      return false;
    }
  }
  return true;
}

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

}  // namespace qx
