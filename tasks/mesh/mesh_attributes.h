// The attribute rows of the mesh job types, read by the task server's one
// reader (read_job_attributes); the attributes after a failing one are not
// read.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "core/settings_file.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

// How an empty key ends: FAIL the not-read ERROR, REQUIRED the ERROR
// " ist nicht angegeben.", DEFAULT the absent value and the WARNING with the
// row's not-found tail.
enum class MeshIfEmpty : uint8_t { FAIL,
                                   REQUIRED,
                                   DEFAULT };

// The check of an upper end of a window: absent, or of magnitude below
// 1.0E-6, it is no upper end.
template <class Job, float Job::*End>
bool mesh_end_check(Job& job, const AttrContext& at) {
  if (at.outcome == AttrOutcome::absent || (at.outcome == AttrOutcome::value && std::fabs(job.*End) < 1.0e-6f))
    job.*End = SMS_NO_END;
  return true;
}

// A mesh row: the plain lookup with the family's messages, the section,
// ":Attribut", the key in double quotes and a tail: a read error, and a
// VARIABLE row without a reference, " kann nicht gelesen werden!" (ERROR,
// READ fails); an empty key as `if_empty` says.
template <class Job>
constexpr JobAttribute<Job> mesh_row(JobAttribute<Job> row, MeshIfEmpty if_empty = MeshIfEmpty::FAIL) {
  constexpr AttrText not_read(attr_head_attribut, " kann nicht gelesen werden!");
  row.lookup = AttrLookup::plain;
  row.not_read = not_read;
  row.not_variable = not_read;
  switch (if_empty) {
    case MeshIfEmpty::FAIL:
      row.absent = AttrAbsent::fail;
      row.not_found = not_read;
      break;
    case MeshIfEmpty::REQUIRED:
      row.absent = AttrAbsent::fail;
      row.not_found = AttrText(attr_head_attribut, " ist nicht angegeben.");
      break;
    case MeshIfEmpty::DEFAULT:
      row.absent = AttrAbsent::go_on;
      row.not_found = AttrText(attr_head_attribut, row.not_found.tail);
      break;
  }
  return row;
}

// The warning tails of the window attributes.
inline constexpr std::string_view SMS_START_TAIL = " ist nicht angegeben. Es wird ab 1.Zeitschritt gelesen!";
inline constexpr std::string_view SMS_END_TAIL =
    " ist nicht angegeben. Es wird bis zum letzten Zeitschritt gelesen!";

}  // namespace qx
