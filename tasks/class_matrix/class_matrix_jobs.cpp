#include "tasks/class_matrix/class_matrix_jobs.h"

#include "tasks/class_matrix/class_matrix_job.h"
#include "tasks/class_matrix/class_matrix_module.h"

namespace qx {

void register_class_matrix_jobs(JobTypeTable& table) { table.at("CLASSMATRIX") = TCLSMATRIX_OPS(); }

void class_matrix_reset() {
  class_matrix_state_reset();
  class_matrix_jobs().reset();
}

}  // namespace qx
