// The smoothing of the NMATRIX parameters u(D) and w(D) over the three
// duration ranges (up to 3 h, 3 h to 48 h, 48 h to 6 d): fits against ln D in a
// single-logarithmic, a double-logarithmic and (u of range 1) a hyperbolic
// form with their coefficients of variation, the choice of a form per range,
// the joining of the ranges at 3 h and 48 h and the final range formulas.
// Single precision throughout.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

inline constexpr int32_t NMATRIX_DURATIONS = 21;
inline constexpr int32_t NMATRIX_RANGES = 3;

// The 21 durations in minutes.
inline constexpr int32_t IDAUER[NMATRIX_DURATIONS] = {5,   10,  15,  20,   30,   45,   60,   90,   120,  180, 240,
                                                      360, 540, 720, 1080, 1440, 2880, 4320, 5760, 7200, 8640};

// The coefficients of one evaluation; index [r-1][t-1] for range r and form t
// (1 single-logarithmic a + b ln D, 2 double-logarithmic exp(a + b ln D), 3
// hyperbolic a D / (b + D) for u of range 1, otherwise form 2's values).
struct NmatrixFits {
  float R4AU[3][3] = {};
  float R4BU[3][3] = {};
  float R4AW[3][3] = {};
  float R4BW[3][3] = {};
  float R4AU_END[3] = {};
  float R4BU_END[3] = {};
  float R4AW_END[3] = {};
  float R4BW_END[3] = {};
  int32_t ITYP_RSU[3] = {};  // chosen form of u per range; 0: not fitted
  int32_t ITYP_RSW[3] = {};
  float u3h = -9999.999f;  // the limit values
  float w3h = -9999.999f;
  float u48h = -9999.999f;
  float w48h = -9999.999f;
};

// u(i) and w(i) of the durations and which of them the evaluation computed.
struct NmatrixDurations {
  float R4UP[NMATRIX_DURATIONS] = {};
  float R4WP[NMATRIX_DURATIONS] = {};
  bool computed[NMATRIX_DURATIONS] = {};
};

// Everything an evaluation starts from: no form chosen, limit values and
// durations unset.
void TNSTAT_NMATRIX_RESET(NmatrixFits& fits, NmatrixDurations& durations);

// Fits the range whose upper limit is 180 (range 1), 2880 (2) or 8640 (3)
// over the computed durations from the lower limit to the upper one, writes
// its four report blocks to the unit and chooses its forms ("KOSTRA": the
// double-logarithmic ones). Status 0; negative after a failed write (ERROR
// entry) or for limits that name no range of at least two durations.
void TNSTAT_NMATRIX_REGRESSION(int32_t unit, const NmatrixDurations& durations, int32_t& status, int32_t lower,
                               int32_t upper, NmatrixFits& fits, std::string_view regression_type);

// The limit values at 3 h and 48 h, the limit block of the report and the
// final coefficients of every fitted range, then the range formulas. Status
// 0, negative after a failed write.
void TNSTAT_NMATRIX_LIMITS(int32_t unit, const NmatrixDurations& durations, int32_t& status, NmatrixFits& fits);

// The depth formula N(Tn,D) of every range with both forms chosen: 0, or
// negative after a failed write.
int32_t TNSTAT_NMATRIX_RESULTS(int32_t unit, const NmatrixFits& fits);

// The value at D of range r's fit in form t (1 or 2) of u (or of w).
float nmatrix_fit_value(const NmatrixFits& fits, bool of_u, int32_t r, int32_t t, float D);

}  // namespace qx
