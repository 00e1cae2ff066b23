// Quantiles of the four distribution families for lists of return periods,
// and the parameter-free empirical growth factor.
//
// Common arguments: the probability mode (0 maxima: non-exceedance
// probability P = 1 - 1/T; 1 minima: P = 1/T), a factor on the return
// periods (T = TN * factor in single precision), the count n, the return
// periods TN(1..n) [years], the family's parameters and the quantiles
// XEXTREM(1..n). A count of 0 returns 1 and touches nothing; a negative
// count gives STAT_RC_BAD_ARGUMENT (-145), a count above an array's size
// STAT_RC_NO_ROOM (-301). A mode other than 0 and 1 gives -145 (the
// empirical factor ignores the mode).
#pragma once
#include <cstdint>
#include <span>

namespace qx {

inline constexpr int16_t STAT_PROBMODE_MAXIMA = 0;
inline constexpr int16_t STAT_PROBMODE_MINIMA = 1;

// Normal quantiles mean + std z(P), z the standard normal quantile to full
// double precision; 0 for T < 1. A return period of exactly 1 (P = 0 or 1)
// takes the point about four standard deviations out where a search on the
// normal distribution function comes within 5e-5 of P. A standard deviation
// <= 0 or a non-finite parameter gives -145 with XEXTREM unchanged.
int32_t STAT_XEXTREM_NORMAL(int16_t mode, float factor, int32_t n, std::span<const float> TN, double mean,
                            double std, std::span<double> XEXTREM);

// Pearson-III quantiles by a search on its distribution function (to 1e-7
// in probability, at most 1000 evaluations per return period); 0 for T < 1.
// Every return period is searched. A period whose search meets a failing
// evaluation takes the distribution's bound (-9999.999 when the skew is
// practically 0, then -305); one whose upward steps fail takes -9999.999
// (result 0 unless worse); one whose search does not converge takes
// -9999.999 (result -305). A skew of at most 1e-6 in magnitude is that of
// the normal distribution: such a Pearson-III distribution takes the normal
// quantiles. Parameters as for the normal quantiles.
int32_t STAT_XEXTREM_PEARSON3(int16_t mode, float factor, int32_t n, std::span<const float> TN, double mean,
                              double std, double skew, std::span<double> XEXTREM);

// Gumbel quantiles x = xo - ln(-ln P)/a; a P outside (0, 1) leaves the entry
// unchanged. a = 0 gives -145 with XEXTREM unchanged.
int32_t STAT_XEXTREM_GUMBEL(int16_t mode, float factor, int32_t n, std::span<const float> TN, double a,
                            double xo, std::span<double> XEXTREM);

// Weibull quantiles x = gamma + (beta - gamma) (-ln(1 - P))^c; a P outside
// (0, 1) leaves the entry unchanged. beta <= gamma gives -145 with XEXTREM
// unchanged; a lower bound gamma above the minimum gives -145 with the
// quantiles computed (also for a count of 0).
int32_t STAT_XEXTREM_WEIBULL(int16_t mode, float factor, int32_t n, std::span<const float> TN, double minimum,
                             double gamma, double c, double beta, std::span<double> XEXTREM);

// The empirical growth factor of return period T; 0 for T <= 1.
int32_t STAT_XEXTREM_EMPIRIC(int16_t mode, float factor, int32_t n, std::span<const float> TN,
                             std::span<double> XEXTREM);

}  // namespace qx
