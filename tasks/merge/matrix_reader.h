// Reading the matrix result files that the task jobs write: the header
// sections into the MERGE job, the matrix lines into the module's arrays.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/merge/merge_module.h"

namespace qx {

// The sections [TASK-SERVER] and [MatrixHeader] of input k (number i); sets up
// the arrays on the run's first input. True also for an input to be skipped.
bool TMERG_PROCESS_READHEADER(MergeJob& job, int32_t i, int32_t k);
// The column-header line and the data lines the job needs.
bool TMERG_PROCESS_READMATRIX(MergeJob& job, int32_t i, int32_t k);
// One data line r into the row header and the cells.
bool TMERG_PROCESS_READROW(MergeJob& job, int32_t r, std::string_view line);
// The column-header line alone, split at the input's delimiter.
bool TMERG_PROCESS_READCOLHEADER(MergeJob& job, std::string_view line, int32_t length);
// Free-format readers: values separated by blanks or commas.
bool TMERG_PROCESS_READCOLHEADER_FREEFORM(MergeJob& job, std::string_view line, int32_t length);
bool TMERG_PROCESS_READROW_FREEFORM(MergeJob& job, int32_t r, std::string_view line, int32_t length);

// Conversions of one item by type word: false when unreadable. An item of
// asterisks only is the missing marker of its type.
bool merge_item_int(std::string_view item, int32_t& out);
bool merge_item_sngl(std::string_view item, float& out);

}  // namespace qx
