// Binary series cut out of the current input's matrix of a MERGE job: one
// row, one column, or every row as a file of its own.
#pragma once
#include <cstdint>

#include "tasks/merge/merge_module.h"

namespace qx {

// The series of input counter k; true also when there was nothing to write.
bool TMERG_PROCESS_WRITEBIN(MergeJob& job, int32_t k);

}  // namespace qx
