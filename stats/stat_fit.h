// Moment estimates of the four distribution families for one sample, their
// validity per distribution identifier, and the operations on such a fit:
// the parameter vector of one distribution, the Kolmogorov-Smirnov
// statistic and the quantile of a return period of 1 from two longer ones.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qx {

// The fit record of one sample (already transformed for the Log and Sqrt
// variants). Parameters are 0 where they cannot be estimated.
struct STAT_DIST_FIT {
  double mean = 0.0;           // "Mittelwert"
  double std = 0.0;            // "StdAbw"
  double skew = 0.0;           // "Schiefe"
  double gumbel_a = 0.0;       // "Gumbel_a", scale
  double gumbel_xo = 0.0;      // "Gumbel_xo", location
  double weibull_min = 0.0;    // "Weibull_Min", the smallest sample value
  double grenzwert = 0.0;      // "Grenzwert", bound of the Pearson-III distribution
  double weibull_gamma = 0.0;  // "Weibull_gamma", lower bound
  double weibull_ua = 0.0;     // "Weibull_ua", exponent c of the quantile formula (1/alpha)
  double weibull_beta = 0.0;   // "Weibull_beta", characteristic value
  double weibull_alpha = 0.0;  // "Weibull_alpha", shape
  // Per distribution identifier (entry id - 1): the record holds valid
  // parameters for it. A family's flag is set for all three of its variants.
  std::array<bool, 12> ISVERTLGPARAOK{};
};

// Fits the four families to the first NSAMPLE values by the method of
// moments: mean, standard deviation and skew are those of the NSAMPLE values,
// whatever span of years they cover (turning the events of a partial series
// into return periods is the caller's business). Returns 1; -145 for a
// negative NSAMPLE, -301 for one above the array's size (the record then
// cleared).
int32_t STAT_DIST_ESTIMATE(int32_t NSAMPLE, std::span<const double> DBLEX, STAT_DIST_FIT& fit);

// The Weibull exponent c whose distribution has the skew g, and the factors
// N = 1/sqrt(Gamma(1+2c) - Gamma(1+c)^2) and M = (1 - Gamma(1+c)) N that turn
// mean and standard deviation into the bound and the characteristic value.
// Returns 1, STAT_RC_NO_RESULT (-305) at a gamma pole or a negative variance
// term, STAT_RC_WEIBULL_NO_CONVERGENCE (-306) after 5000 evaluations.
int32_t STAT_WEIBULL_SHAPE(double g, double& c, double& N, double& M);

// The parameter vector of distribution id in the order of its parameter
// names. Returns 1; -145 for an id outside 1..12 (nothing written), -301 when
// NPARA or the array is too small for the family's parameters.
int32_t STAT_DIST_PARA(int32_t id, const STAT_DIST_FIT& fit, int32_t NPARA, std::span<double> PARA);

// The Kolmogorov-Smirnov statistic D of the fit of distribution id to the
// NSAMPLE values (taken in ascending order). Returns 1 with D; 0 when a
// Pearson-III evaluation fails and STAT_RC_WEIBULL_BOUND_ABOVE_MIN (-402)
// when the Weibull bound lies above the smallest value, D then -9999.999;
// -145 for an id outside 1..12 or a negative count, -301 for a count above
// the array's size, -136 when no work memory can be had.
int32_t STAT_DIST_KSTEST(int32_t id, const STAT_DIST_FIT& fit, int32_t NSAMPLE, std::span<const double> DBLEX,
                         double& D);

// The sample of a variant (STAT_VARIANT_*) in double precision: the values,
// their base-10 logarithms (every value must exceed 1e-6) or their square
// roots taken in single precision (no value may be negative). Returns 1, or
// STAT_RC_NO_RESULT (-305) when a value lies outside the variant's domain,
// STAT_RC_NO_MEMORY (-136) when out cannot be sized. n must fit RWERT.
int32_t stat_variant_sample(int32_t variant, int32_t n, std::span<const float> RWERT, std::vector<double>& out);

// The quantile of the return period 1 on the straight line through (T2, X2)
// and (T3, X3); 0 when T2 and T3 coincide.
double STAT_EXTRAPOLATE_T1(float T2, float T3, float X2, float X3);

}  // namespace qx
