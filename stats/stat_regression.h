// Paired series and regression: pairs of two series on the same stamps (Y
// taken lag steps after X), fitted by a linear, exponential or power model,
// with the residuals of the fit and their moments; variants without filters,
// with a month filter, of a series on itself, and the selection of the values
// of a series that pass a comparison.
#pragma once
#include <cstdint>
#include <span>

#include "timeseries/date_value.h"

namespace qx {

// Regression models.
inline constexpr int16_t TSALGO_REG_LINEAR = 0;       // y = a + b x
inline constexpr int16_t TSALGO_REG_EXPONENTIAL = 1;  // y = a e^(b x), fitted to ln y
inline constexpr int16_t TSALGO_REG_POWER = 2;        // y = a x^b, fitted to log10 x and log10 y

// The pairs (X(i), Y(i + lag)) whose month lies in the period (a
// TSALGO_PERIODCODE) and whose X lies within the bounds (a missing bound is
// open), a missing X or Y leaving the pair out, transformed by the model
// (pairs outside its domain left out) and, with the shift switch, shifted by
// X0, Y0; written to the pair arrays. Fits r, a and b (a turned back to y's
// units for models 1 and 2; constant X gives r 1, b missing and a the last
// x). With the residual switch the residuals y - y_hat of the fitted pairs,
// y_hat from the fit's variable turned back to y's units, into R4RESIDUEN
// with their mean, standard deviation, variance and skew; the residual flag
// is set when they cannot be formed. mean_x, mean_y: the means of the
// transformed values before the shift (shift switch only). Returns the
// number of pairs; -145 for N < 2, N <= lag, crossed bounds, an unknown
// model or pair arrays shorter than N; -130 for fewer than two pairs.
int32_t TSALGO_PAIR_XY(int16_t model, int16_t period, bool residuals, double x_lower, double x_upper, bool shift,
                       double X0, double Y0, int32_t lag, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                       std::span<const double> WERTX, std::span<const double> WERTY,
                       std::span<DATE_VALUE> DBLEDATUMOUT, std::span<double> WERTXOUT, std::span<double> WERTYOUT,
                       double& mean_x, double& mean_y, double& r, double& a, double& b, double& residual_mean,
                       double& residual_std, double& residual_variance, double& residual_skew, bool& residual_flag,
                       std::span<float> R4RESIDUEN);

// The residuals y - y_hat of the model with coefficients a, b over the
// steps whose month lies in the period and whose X lies within the bounds
// (pairs with a missing value left out), with their mean, standard
// deviation, variance and skew. Returns the number of residuals; -145 for
// crossed bounds, an unknown model or a residual array shorter than N; -130
// for fewer than two residuals.
int32_t TSALGO_RESIDUALS(int16_t model, int16_t period, double x_lower, double x_upper, int32_t N,
                         std::span<const DATE_VALUE> R8DATUM, std::span<const double> R8WERTX,
                         std::span<const double> R8WERTY, double a, double b, double& mean, double& std,
                         double& variance, double& skew, std::span<float> R4RESIDUEN);

// The regression of N single-precision pairs without filters; a is not
// turned back. Returns the number of pairs used, or -145 for N < 2 or an
// unknown model.
int32_t TSALGO_REGRESSION_SNGL(int16_t model, int32_t N, std::span<const float> R4X, std::span<const float> R4Y,
                               float& r, float& a, float& b);

// The regression of (X(i), Y(i + lag)) for the month (0 every month) and X
// bounds, by sample covariance and standard deviations. Returns the number
// of pairs (0 when N <= 1 or lag >= N).
int32_t TSALGO_REGRESSION_LAG(int32_t month, int32_t model, float x_lower, float x_upper, int32_t N,
                              std::span<const DATE_VALUE> RDATUM, std::span<const float> WERTX,
                              std::span<const float> WERTY, int32_t lag, double& r, double& a, double& b);

// The regression of the series on itself: x = WERT(i + lag), y = WERT(i).
int32_t TSALGO_AUTOREGRESSION(int32_t lag, int32_t N, std::span<const float> WERT, double& r, double& a, double& b);

// Writes the values of the period that pass the comparison (a
// TSALGO_COMPARECODE on WERTY with limits L1, L2; 0 takes every value),
// missing values passed over; with the insert switch, each change between
// passing and failing writes a point at the current date with the limit
// value (0 for "<" and "<=", L1 otherwise) first. Returns the number of
// points written; -301 when the output arrays cannot hold them.
int32_t TSALGO_SELECT_SERIES(int32_t comparison, int16_t period, float L1, float L2, int32_t N,
                             std::span<const double> WERTX, std::span<const float> WERTY,
                             std::span<const float> WERTY2, bool insert, std::span<double> XNEU,
                             std::span<float> YNEU, std::span<float> YNEU2);

}  // namespace qx
