// The evaluation of a CLASSMATRIX job: per event and value class bound the
// periods on the critical side of the bound, the event listing, the lists of
// the duration classes and their return-period classes.
#pragma once
#include <cstdint>

#include "tasks/class_matrix/class_matrix_job.h"

namespace qx {

bool TCLSMATRIX_EVALUATE(ClassMatrixJob& job);
bool TCLSMATRIX_ALLOCATE(ClassMatrixJob& job, int32_t n);
bool TCLSMATRIX_WRITE_EVENT(int32_t unit, int32_t eventno, double begin, double end, float duration);
// Without a bound it writes an event line.
bool TCLSMATRIX_WRITE_PERIOD(int32_t unit, int32_t eventno, double begin, double end, float duration,
                             int32_t decimals, const float* bound = nullptr, int32_t crossings = 0);
bool TCLSMATRIX_PROCESS_CLASS(ClassMatrixJob& job, int32_t unit, int32_t eventno, int32_t first, int32_t last,
                              float evmin, float evmax, float rmin, float rmax);
// The closing of one period; the longest period of the scan passed in and out.
bool TCLSMATRIX_CLOSE_PERIOD(ClassMatrixJob& job, int32_t unit, int32_t eventno, double begin, double end,
                             float duration, float bound, int32_t crossings, double& longest_begin,
                             float& longest_duration, float& longest_bound);
void TCLSMATRIX_STORE_PERIOD(ClassMatrixJob& job, double begin, float duration, float bound);
void TCLSMATRIX_CLASS_MINMAX(int32_t m, float bound);
void TCLSMATRIX_STATISTICS(ClassMatrixJob& job);

}  // namespace qx
