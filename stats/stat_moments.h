// Sample moments of a series, restricted to a period of the year and to
// values that satisfy a comparison; the time-weighted moments; moments of
// twelve groups from accumulated sums; and the back-transformation of
// quantiles fitted to logarithms or square roots.
//
// Series are parallel arrays of time stamps and single-precision values;
// MISSING_VALUE marks a gap. Results that cannot be formed are the missing
// value widened to double precision (-9999.9990234375).
#pragma once
#include <cstdint>
#include <span>

#include "timeseries/date_value.h"

namespace qx {

// Codes of STAT_BACKTRANSFORM: the variant the quantiles were computed for.
inline constexpr int16_t STAT_BACK_NONE = 1;
inline constexpr int16_t STAT_BACK_LOG = 2;   // base-10 logarithms
inline constexpr int16_t STAT_BACK_SQRT = 3;  // square roots

// Count, sum, mean, standard deviation, variance, coefficient of variation,
// skew, minimum and maximum of the values of the first N that lie in the
// period (a TSALGO_PERIODCODE) and pass the comparison (a
// TSALGO_COMPARECODE with limits L1, and L2 for the range code 5, limits
// included), of their natural logarithms with the log switch (values <= 0
// then skipped). Returns 1, or STAT_RC_NO_VALID_VALUE (-304) when N is 0 or
// the series holds no valid value (sum 0, minimum 1e15, maximum -1e15, the
// rest untouched); -145 for a negative N, -301 for an N above an array's size.
int32_t STAT_MOMENTS(int16_t comparison, float L1, float L2, int16_t period, bool log_switch, double& sum,
                     double& mean, double& std, double& variance, double& cv, double& skew, double& minimum,
                     double& maximum, int32_t& count, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                     std::span<const float> RWERT);

// The same with every value weighted by the minutes to the next stamp (the
// last value by the step before it) and taken as its step value by the
// interpretation (a TS_INTERPRETATION code); with the unweighted switch the
// weights are 1. Gaps are skipped, and so is a step whose value needs a
// missing next value. sum_values: the plain sum of the used start values;
// sum_steps: the plain sum of the used step values (in logarithms with the
// log switch; not written when no value was used). Returns the number of
// used values; -145 when N < 1, -304 when the series holds no valid value,
// -301 for an N above an array's size.
int32_t STAT_MOMENTS_WEIGHTED(int16_t interpretation, bool unweighted, int16_t comparison, float L1, float L2,
                              int16_t period, bool log_switch, double& sum_values, double& sum_steps,
                              double& mean, double& std, double& variance, double& cv, double& skew,
                              double& minimum, double& maximum, int32_t& count, int32_t N,
                              std::span<const DATE_VALUE> DBLEDATUM, std::span<const float> RWERT);

// Mean, standard deviation and skew of each of twelve groups from its count
// and its sums of values, squares and cubes. A group with a count below 1 is
// left unchanged; a count of 1 gives a missing standard deviation; the skew
// needs a count of 3 (below: unchanged) and a standard deviation above 1e-6
// (else missing).
void STAT_MOMENTS_FROM_SUMS(std::span<const int32_t, 12> ANZ, std::span<const double, 12> SUMME,
                            std::span<const double, 12> SUMME2, std::span<const double, 12> SUMME3,
                            std::span<double, 12> MITTEL, std::span<double, 12> STDABW,
                            std::span<double, 12> SCHIEFE);

// Turns n quantiles back into the units of the series: code 2 10^x (values
// within 1e-4 of -1, -2 and -999 left as they are, they mark results that
// have none), code 3 x^2 with the sign of x, any other code x itself. An
// input equal to the missing value leaves its output unchanged. Returns n;
// -145 for a negative n, -301 for an n above an array's size.
int32_t STAT_BACKTRANSFORM(int16_t code, int32_t n, std::span<const double> WERTIN, std::span<float> WERTOUT);

}  // namespace qx
