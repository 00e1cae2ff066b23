// The self-description file "TaskSrv_Info.txt": one block per job type that
// describes itself, written by the job type's INFO operation with the line
// writers below, so that every block follows one grammar:
//
//   JOBSTART
//   JOBNAME=<keyword>
//   Description=<text>
//   <attribute>|<"%" or "N">|<type>|<default>|<value list>|<description>|<group>   (one per attribute)
//   STOP                  (only when value lists follow)
//   {<value list>}        (per list: its entries "<label>|<value>", then STOP)
//   JOBEND
//   <empty line>
//
// TASK_WRITE_INFO walks the job-type table in table order and calls each row's
// INFO where one is registered; nothing in a run calls it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "postproc/task_server/job_attributes.h"

namespace qx {

inline constexpr int32_t TASK_INFO_UNIT = 99;
inline constexpr std::string_view TASK_INFO_FILE = "TaskSrv_Info.txt";

void TASK_WRITE_INFO();

// The line writers, each writing whole lines to the unit (texts trimmed).
void TASK_INFO_JOBSTART(int32_t unit, std::string_view keyword);  // "JOBSTART", "JOBNAME=<keyword>"
void TASK_INFO_START(int32_t unit);                               // "JOBSTART"
void TASK_INFO_KEYVALUE(int32_t unit, std::string_view key, std::string_view value);
void TASK_INFO_ATTR(int32_t unit, std::string_view name, std::string_view mark, std::string_view type,
                    std::string_view default_value, std::string_view list, std::string_view description,
                    std::string_view group);
void TASK_INFO_SECTION(int32_t unit, std::string_view list);  // "{<list>}"
void TASK_INFO_STOP(int32_t unit);
void TASK_INFO_JOBEND(int32_t unit);
void TASK_INFO_LINE(int32_t unit, std::string_view text);
void TASK_INFO_BLANK(int32_t unit);
// The entries of the shared value lists (the caller writes the list's name
// line before them and "STOP" after them).
void TASK_INFO_LIST_INTERPOL(int32_t unit);   // interpretations, values 1..5
void TASK_INFO_LIST_TIMEUNIT(int32_t unit);   // time units, values y m w d h n s
void TASK_INFO_LIST_PERIOD(int32_t unit);     // periods, values ALL JAN ... WIN
void TASK_INFO_LIST_MATHMODE(int32_t unit);   // operations with a second series
void TASK_INFO_LIST_ERRORMODE(int32_t unit);  // missing-value handling

// The type column of an attribute that names none: its reader kind's word
// ("STRING" for the texts and the lists).
std::string_view task_info_type(AttrKind kind);

// The attribute line of a row, from its self-description columns.
template <class Job>
void task_info_attribute(int32_t unit, const JobAttribute<Job>& a) {
  TASK_INFO_ATTR(unit, a.key, a.info_mark, a.info_type.empty() ? task_info_type(a.kind) : a.info_type,
                 a.info_default, a.info_list, a.info_description, a.info_group);
}

// The attribute lines of an attribute table: the described rows in table
// order, or the rows in the order of `order` (indices into the table) where
// the description lists them otherwise than READ reads them.
template <class Job>
void task_info_attributes(int32_t unit, std::span<const JobAttribute<Job>> table,
                          std::span<const uint8_t> order = {}) {
  if (!order.empty()) {
    for (const uint8_t i : order) task_info_attribute(unit, table[i]);
    return;
  }
  for (const JobAttribute<Job>& a : table)
    if (a.described) task_info_attribute(unit, a);
}

}  // namespace qx
