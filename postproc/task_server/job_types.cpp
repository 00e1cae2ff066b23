/*
 * Holds the process's one table of job-type operations and finds job types by number or keyword.
 * Registrations fill rows through at(), and row() hands them back by number.
 * job_type_table_check() belongs after the registrations, since it detects an unknown keyword by
 * the spare row that at() gave it.
 */
#include "postproc/task_server/job_types.h"

namespace qx {

namespace {

struct JobTypeTableState {
  JobTypeTable table;
};

JobTypeTableState g_job_types;

}  // namespace

JobTypeOps* JobTypeTable::row(int32_t number) {
  if (number < 1 || number > JOB_TYPE_COUNT) return nullptr;
  return &rows_[static_cast<size_t>(number - 1)];
}

const JobTypeOps* JobTypeTable::row(int32_t number) const {
  // The non-const row() only computes an address and changes nothing, so the cast lets both forms
  // share one range test.
  return const_cast<JobTypeTable*>(this)->row(number);
}

JobTypeOps& JobTypeTable::at(std::string_view keyword) {
  const int32_t k = job_type_number(keyword);
  // Number 0 leads to index 36, the spare row; "IMPORT", number 1, leads to index 0.
  return rows_[static_cast<size_t>(k == 0 ? JOB_TYPE_COUNT : k - 1)];
}

JobTypeTable& job_type_table() { return g_job_types.table; }

void job_type_table_reset() { g_job_types.table.clear(); }

int32_t job_type_number(std::string_view keyword) {
  const std::string_view k = trim_right_blanks(keyword);
  for (const JobTypeTraits& t : JOB_TYPE_TRAITS)
    if (trim_right_blanks(t.keyword) == k) return t.number;
  return 0;
}

const JobTypeTraits& job_type_traits(int32_t number) {
  // A number outside 1..36 gets row 1, so the 0 of an unknown keyword yields IMPORT's traits.
  const int32_t k = number < 1 || number > JOB_TYPE_COUNT ? 1 : number;
  return JOB_TYPE_TRAITS[static_cast<size_t>(k - 1)];
}

bool TASK_JOBTYPE_VALID(std::string_view text) { return job_type_number(text) != 0; }

bool JobTypeTable::spare_row_used() const {
  const JobTypeOps& r = rows_[JOB_TYPE_COUNT];
  return r.INI || r.CREATE || r.READ || r.PROCESS || r.TERMINATE || r.INFO;
}

std::string job_type_table_check(const JobTypeTable& table) {
  if (table.spare_row_used()) return "a registration names a text that is no job-type keyword";
  std::array<void (*)(), JOB_MODULE_COUNT> terminate{};
  for (const JobTypeTraits& t : JOB_TYPE_TRAITS) {
    const JobTypeOps* ops = table.row(t.number);
    if (ops->TERMINATE == nullptr) continue;
    // The first terminate met for a module is the one its later rows are compared with.
    auto& seen = terminate[static_cast<size_t>(t.module)];
    if (seen == nullptr) {
      seen = ops->TERMINATE;
    } else if (seen != ops->TERMINATE) {
      return "the job types of module \"" + std::string(t.module_name) + "\" have two terminates (row " +
             std::to_string(t.number) + ", \"" + std::string(trim_right_blanks(t.keyword)) + "\")";
    }
  }
  return {};
}

}  // namespace qx
