// The CLASSMATRIX job's input: the check of its settings, the series, the
// event list (binary event file, GSU event table or the whole series) and the
// module's read buffers.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "tasks/class_matrix/class_matrix_job.h"

namespace qx {

bool TCLSMATRIX_CHECK(ClassMatrixJob& job);
// A whole binary series into the read buffers; `events`: an event list of
// begin and end dates, whose dates need not ascend.
bool TMATRIX_PROCESS_READBIN(std::string_view name, bool events = false);
bool TCLSMATRIX_PROCESS_READZRE(ClassMatrixJob& job);
bool TCLSMATRIX_PROCESS_READEVENTS(ClassMatrixJob& job);
bool TCLSMATRIX_ALLOCATE_DEFAULT(int32_t n);
bool TCLSMATRIX_ALLOCATE_EVENTS(int32_t n);
// The name "%<slot 7>gsutaskstatOut.tmp$".
void TCLSMATRIX_GSU_WORKNAME(const ClassMatrixJob& job, Text512& name);
// The twelve distribution fits of each duration class's durations.
bool TCLSMATRIX_EXTREM(ClassMatrixJob& job);

}  // namespace qx
