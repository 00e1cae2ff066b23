// The values of one time step of the evapotranspiration job and its four
// formulas: daily depths [mm/d] after Penman, Haude, Turc and Blaney-Criddle.
// Single precision throughout, evaluated in the order written.
#pragma once
#include <array>
#include <cstdint>

namespace qx {

struct TETPCALC;

// The Haude factors by month (entry 0 serves no month).
inline constexpr std::array<float, 13> R4FT = {0.0f,  0.22f, 0.22f, 0.22f, 0.29f, 0.29f, 0.28f,
                                               0.26f, 0.25f, 0.23f, 0.22f, 0.22f, 0.22f};

// The values of step i (0-based) from the work arrays, with the month, the
// day of the year and the terms R0, S0 and Rg. Always true.
bool TETPCALC_PROCESS_STEP(TETPCALC& job, int32_t i);

// The step's fields of a given date (no work arrays): the date's month and
// day of the year, then the terms.
void tetp_step_terms(TETPCALC& job);

float TETPCALC_PENMAN(const TETPCALC& job);
float TETPCALC_HAUDE(const TETPCALC& job);
float TETPCALC_TURC(const TETPCALC& job);
float TETPCALC_BLANEYCRIDDLE(const TETPCALC& job);

}  // namespace qx
