// The result files of a CLASSMATRIX job: one binary series per duration class
// with the value class bounds of its stored periods, and the class-matrix
// result file.
#pragma once

#include "tasks/class_matrix/class_matrix_job.h"

namespace qx {

// The per-class value series "<OutputClsResults>.result<j>.bin"; true after
// the last class.
bool TCLSMATRIX_PROCESS_WRITE_SERIES(ClassMatrixJob& job);
bool TCLSMATRIX_PROCESS_WRITE(ClassMatrixJob& job);

}  // namespace qx
