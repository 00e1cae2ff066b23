// The special functions of the statistics routines: the gamma function, the
// regularized incomplete gamma function and the distribution functions of the
// four families, by the series and polynomial approximations the fits and
// quantile searches are tuned to (not the library's gamma and error function).
//
// Every numeric constant here is a single-precision literal used in double
// arithmetic.
#pragma once
#include <cstdint>

namespace qx {

// A single-precision constant in double arithmetic: stat_sp(1e-6f) is
// 9.9999997e-7, as every tolerance of the statistics routines.
constexpr double stat_sp(float v) { return static_cast<double>(v); }

// Results of STAT_GAMMA.
inline constexpr int32_t STAT_GAMMA_BY_REDUCTION = 0;  // value by reduction and the polynomial
inline constexpr int32_t STAT_GAMMA_BY_STIRLING = 1;   // value by Stirling's series (|x| > 33)

// Status of STAT_GAMMA_P.
inline constexpr int32_t STAT_GAMMA_P_OK = 0;
inline constexpr int32_t STAT_GAMMA_P_X_TOO_SMALL = 1;  // x <= 1e-7
inline constexpr int32_t STAT_GAMMA_P_A_TOO_SMALL = 2;  // a <= 1e-7
inline constexpr int32_t STAT_GAMMA_P_NO_RESULT = 3;    // a non-finite argument, or no convergence

// The missing value -9999.999 of the series, widened from single precision
// (-9999.9990234375).
double STAT_MISSING_DBLE();

// |Gamma(x)|. Returns STAT_GAMMA_BY_REDUCTION or STAT_GAMMA_BY_STIRLING with
// the value in gamma, or STAT_RC_NO_RESULT (-305) at a pole (0 and the
// negative integers), gamma then unchanged.
int32_t STAT_GAMMA(double x, double& gamma);

// The regularized lower incomplete gamma function P(a, x): by the series for
// x <= 1 or x < a, else by the continued fraction. status: STAT_GAMMA_P_*;
// the result is 0 whenever the status is not STAT_GAMMA_P_OK.
double STAT_GAMMA_P(double x, double a, int32_t& status);

// The standard normal distribution function at z, from the rational
// approximation of the complementary error function.
double STAT_CDF_NORMAL(double z);

// The standard normal quantile z with Phi(z) = P for 0 < P < 1, by the
// rational approximations of Wichura's algorithm AS 241 (relative error
// about 1e-16). P outside (0, 1) gives -infinity or +infinity.
double stat_normal_quantile(double P);

// The Pearson-III distribution function of mean, standard deviation and skew
// at x; a skew below 0.085 in magnitude interpolates between the normal
// distribution and the Pearson-III distribution of skew +-0.085. status is
// that of the gamma evaluation; F is -9999.999 when it failed.
double STAT_CDF_PEARSON3(double mean, double std, double skew, double x, int32_t& status);
// The same without the status: any failure gives -9999.999.
double STAT_CDF_PEARSON3_VALUE(double mean, double std, double skew, double x);

// exp(-exp(-a (x - xo))).
double STAT_CDF_GUMBEL(double a, double xo, double x);

// 1 - exp(-((x - gamma)/(beta - gamma))^(1/c)); the first argument is not used.
double STAT_CDF_WEIBULL(double ignored, double c, double beta, double gamma, double x);

}  // namespace qx
