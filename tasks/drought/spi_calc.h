// The numerical core of the SPI job, in single precision: the sums of one
// aggregation period, the gamma fit with a probability of zero per calendar
// month, the regularized incomplete gamma function (series and continued
// fraction), the logarithm of the gamma function, the mixed gamma
// distribution function and its inverse, and the standard normal quantile.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

struct SpiJob;

// Every period of the job; always true.
bool TDROSPI_CALC_ALL(SpiJob& job);
// Period k (1-based) of length m: the series is first the sums of m months,
// then their SPI (-99.0 where there is none).
void TDROSPI_CALC_SPI(SpiJob& job, int32_t k, int32_t m, std::span<float> series);
// The fit of the n values; n = 0 leaves the outputs as they are.
void TDROSPI_CALC_GAMFIT(int32_t n, std::span<const float> R4DATARR, float& alpha, float& beta, float& gamma,
                         float& pzero);
float TDROSPI_CALC_CDF(float beta, float gamma, float pzero, float x);
float TDROSPI_CALC_QUANTILE(float beta, float gamma, float pzero, float p);
float GAMMA_SER(float a, float x);
float GAMMA_CF(float a, float x);
float GAMMA_P(float a, float x);
float GAMMA_Q(float a, float x);
float GAMMA_LN(float a);
// The standard normal quantile; -1e37 / +1e37 for a probability within 1e-6
// of 0 / 1, 0 (after an ERROR entry) outside 0..1.
float TDROSPI_NORM_INV(float p);

}  // namespace qx
