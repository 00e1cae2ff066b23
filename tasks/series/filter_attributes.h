// The attribute rows and READ preamble that SEARCH, FLT_PEAKLOW and
// FLT_THRESHOLD share: the plain lookup, a number read from the first 100
// characters of its value, and the family's texts. Every text is the
// section, ":Attribut", the key in double quotes and a tail: a read error
// " kann nicht gelesen werden!" (ERROR, READ fails) unless the row gives its
// own not-read text (then a WARNING and the absent value); an empty key the
// absent value and the WARNING with the row's not-found tail (by default
// " ist nicht angegeben."). Input and Output must be task variables.
#pragma once
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "core/text_out.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/common/task_log.h"
#include "tasks/series/series_module.h"

namespace qx {

template <class Job>
constexpr JobAttribute<Job> filter_row(JobAttribute<Job> row) {
  row.lookup = AttrLookup::plain_fixed;
  if (!row.not_read.given()) {
    row.not_read = AttrText(attr_head_attribut, " kann nicht gelesen werden!");
  } else {
    row.unreadable_warns = true;
  }
  if (!row.not_found.given()) row.not_found = AttrText(attr_head_attribut, " ist nicht angegeben.");
  return row;
}

// A row with what the page of the job types says of it: what it does, its
// unit, its values' meanings, and the type and default shown where the row's
// own would mislead.
template <class Job>
constexpr JobAttribute<Job> documented(JobAttribute<Job> row, std::string_view doc, std::string_view unit = {},
                                       std::string_view values = {}, std::string_view type = {},
                                       std::string_view shown_default = {}) {
  row.doc = doc;
  row.doc_unit = unit;
  row.doc_values = values;
  row.doc_type = type;
  row.doc_default = shown_default;
  return row;
}

// A filter text: the family's head and the tail.
constexpr AttrText filter_tail(std::string_view tail) { return AttrText(attr_head_attribut, tail); }

// A literal where a task variable must stand: the ERROR, READ fails.
template <class Job>
bool filter_variable_only(Job&, const AttrContext& at) {
  if (at.outcome != AttrOutcome::value) return true;
  task_log_error(std::string(trim_right_blanks(at.section)) + ":Attribute {" + std::string(at.key) +
                 "} must be a variable!");
  return false;
}

// The row of Input or Output: a task variable, an empty key the read ERROR.
// At PROCESS an Input variable without text is the ERROR "Input für Variable
// "%<n>" nicht gesetzt! {<step>}" (the tail names the step), an Output one
// names the temporary file "%<n>taskzreOut.tmp$".
template <class Job>
constexpr JobAttribute<Job> filter_series_row(std::string_view key, TextOut (*text)(Job&), int32_t Job::*variable,
                                              bool output, std::string_view unset_tail = {}) {
  return filter_row<Job>({.key = key,
                          .kind = AttrKind::STRING,
                          .target = {.text = text, .variable = variable},
                          .not_found = filter_tail(" kann nicht gelesen werden!"),
                          .absent = AttrAbsent::fail,
                          .check = filter_variable_only<Job>,
                          .output = output,
                          .temporary = output ? kSeriesTemporary : std::string_view(),
                          .unset = output ? AttrText() : AttrText(attr_head_input_unset, unset_tail)});
}

inline std::string filter_not_opened(std::string_view file) {
  return "\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!";
}

inline constexpr ReadPreamble kFilterPreamble = {series_progress, filter_not_opened, series_error};

}  // namespace qx
