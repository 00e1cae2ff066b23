// The depth-duration-frequency table of an NMATRIX evaluation: the depths
// hN(T, D) = u(D) + w(D) ln T of 21 durations and 8 return periods from the
// final range formulas, written as the rows of the matrix result file, and
// with the rain intensities as the IDF table of the report.
#pragma once
#include <cstdint>

#include "tasks/statistics/nmatrix_regression.h"

namespace qx {

inline constexpr int32_t NMATRIX_PERIODS = 8;
// The return periods in years.
inline constexpr float R4T[NMATRIX_PERIODS] = {0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f};
// The durations as shown with their unit words.
inline constexpr float R4D[NMATRIX_DURATIONS] = {5,   10,  15,  20,   30,   45,   60,   90,   120,  180, 240,
                                                 360, 540, 720, 1080, 1440, 2880, 4320, 5760, 7200, 8640};
inline constexpr const char* CWORT[NMATRIX_DURATIONS] = {"min", "min", "min", "min", "min", "min", "min",
                                                         "min", "min", "min", "  h", "  h", "  h", "  h",
                                                         "  h", "  d", "  d", "  d", "  d", "  d", "  d"};

// The rows of the tables: every duration, or with Skip<DAY the six from 1440
// minutes on (the shorter ones are not evaluated).
inline int32_t nmatrix_row_count(bool skipday) { return skipday ? 6 : NMATRIX_DURATIONS; }

// The depth of duration index i (1..21) and return period T by the range the
// skip flags give it (Skip5min and Skip<DAY: range 2 up to 2880 minutes,
// range 3 beyond); 0 for a negative or undefined depth.
float nmatrix_depth(const NmatrixFits& fits, bool skip5min, bool skipday, int32_t i, float T);

// Writes the matrix rows (the header written before) and the report's IDF
// table, each with nmatrix_row_count rows. False after a failed write (ERROR entry), the rest unwritten.
bool TNSTAT_NMATRIX_IDF(bool skip5min, bool skipday, int32_t matrix_unit, int32_t report_unit,
                        const NmatrixFits& fits);

}  // namespace qx
