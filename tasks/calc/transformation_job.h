// The TRANSFORMATION job: every value of a series mapped through a tabulated
// function y = f(x), or scaled by it, with one function for the whole year or
// one per calendar month, read from a function file on every run.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/calc/calc_module.h"

namespace qx {

// The code of a CalcMode word: 0 "TRANSFORM", 1 "SCALE", -1 any other text.
int16_t TTRANS_CALCMODE(std::string_view text);
bool TTRANS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
// The function (or the twelve monthly functions) of the job from its function
// file, read on the unit and closed again. False after the ERROR entry.
bool TTRANS_READFUNC(TransformationJob& job, int32_t unit);
bool TTRANS_PROCESS(int32_t id);
// M_R4TRANS from M_R4ARR and M_R8ARR through the job's function(s); the
// dates of M_R8ARR rise, as the series reader leaves them.
bool TTRANS_PROCESS_CALC(const TransformationJob& job);

// The value of the function of n points (n >= 2, x[0] != x[1], x[n-2] !=
// x[n-1]) at v: the segment holding v, the end segments extended outwards.
// Without a search aid (or an empty one) the segment is the one before the
// first point whose x exceeds v, found by a scan from the first point.
float ttrans_function_value(const float* x, const float* y, int32_t n, const TransSearch* search, float v);
// The search aid of the first n points of x, which rise strictly.
void ttrans_build_search(const float* x, int32_t n, TransSearch& search);

}  // namespace qx
