#include "stats/stat_functions.h"

#include <cmath>
#include <limits>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_work.h"

namespace qx {
namespace {

// Coefficients b1..b8 of the polynomial for Gamma(1 + y), 0 <= y < 1.
constexpr double kGammaPoly[8] = {stat_sp(-0.5771917f), stat_sp(0.9882059f),  stat_sp(-0.8970569f), stat_sp(0.9182069f),
                                  stat_sp(-0.7567041f), stat_sp(0.4821994f),  stat_sp(-0.1935278f), stat_sp(0.0358683f)};
constexpr double kLnSqrt2Pi = stat_sp(0.9189385f);
constexpr double kStirlingLimit = 33.0;

// The argument of the Stirling series' logarithm: 1 + 1/(12x) + 1/(288x^2) - ...
double stirling_series(double x) {
  return 1.0 + 1.0 / (12.0 * x) + 1.0 / (288.0 * x * x) - 139.0 / (51840.0 * x * x * x) -
         571.0 / (2488320.0 * x * x * x * x);
}

// Gamma(1 + y) for 0 <= y < 1 by the polynomial; powers by the general power function.
double gamma_poly(double y) {
  double s = 1.0;
  for (int k = 0; k < 8; ++k) s += kGammaPoly[k] * std::pow(y, static_cast<double>(k + 1));
  return s;
}

// Gamma(x) = f * Gamma(1 + y), y in [0, 1): false at a pole (y reaches 0
// from below).
bool gamma_reduce(double x, double& f, double& y) {
  y = x - 1.0;
  f = 1.0;
  if (y < 0.0) {
    do {
      y += 1.0;
      f *= y;
    } while (y < 0.0);
    if (y == 0.0) return false;
    f = 1.0 / f;
  } else {
    while (y >= 1.0) {
      f *= y;
      y -= 1.0;
    }
  }
  return true;
}

// ln Gamma(a) for a > 0.
double ln_gamma(double a) {
  if (a > kStirlingLimit) return (a - 0.5) * std::log(a) - a + std::log(stirling_series(a)) + kLnSqrt2Pi;
  double f = 1.0, y = 0.0;
  gamma_reduce(a, f, y);  // a > 0 has no pole
  return std::log(std::fabs(f * gamma_poly(y)));
}

constexpr double kGammaPTiny = stat_sp(1e-7f);
constexpr double kGammaPTol = stat_sp(1e-8f);
constexpr double kGammaPOverflow = stat_sp(1e28f);
constexpr double kGammaPUnderflow = -85.0;
// Both iterations converge in far fewer terms for every argument the fits
// produce; the limit only keeps a pathological argument from looping forever.
constexpr int kGammaPMaxTerms = 1000000;

}  // namespace

double STAT_MISSING_DBLE() { return MISSING_VALUE_WIDE; }

int32_t STAT_GAMMA(double x, double& gamma) {
  if (x < 0.0 && std::fabs(x - std::trunc(x)) < stat_sp(1e-15f)) return STAT_RC_NO_RESULT;
  if (std::fabs(x) > kStirlingLimit) {
    gamma = std::exp((x - 0.5) * std::log(std::fabs(x)) - x + std::log(stirling_series(x)) + kLnSqrt2Pi);
    return STAT_GAMMA_BY_STIRLING;
  }
  double f = 1.0, y = 0.0;
  if (!gamma_reduce(x, f, y)) return STAT_RC_NO_RESULT;
  gamma = std::fabs(f * gamma_poly(y));
  return STAT_GAMMA_BY_REDUCTION;
}

double STAT_GAMMA_P(double x, double a, int32_t& status) {
  if (!std::isfinite(x) || !std::isfinite(a)) {
    status = STAT_GAMMA_P_NO_RESULT;
    return 0.0;
  }
  if (x <= kGammaPTiny) {
    status = STAT_GAMMA_P_X_TOO_SMALL;
    return 0.0;
  }
  if (a <= kGammaPTiny) {
    status = STAT_GAMMA_P_A_TOO_SMALL;
    return 0.0;
  }
  status = STAT_GAMMA_P_OK;
  StatWork& work = stat_work();
  if (!(work.lngamma_a == a)) {
    work.lngamma_a = a;
    work.lngamma_value = ln_gamma(a);
  }
  const double w0 = a * std::log(x) - x - work.lngamma_value;
  const double factor = w0 <= kGammaPUnderflow ? 0.0 : std::exp(w0);

  if (x > 1.0 && x >= a) {
    // Continued fraction.
    double u = 1.0 - a;
    double v = u + x + 1.0;
    double k = 0.0;
    double p1 = 1.0, p2 = x, p3 = x + 1.0, p4 = x * v;
    double g = p3 / p4;
    for (int it = 0; it < kGammaPMaxTerms; ++it) {
      u += 1.0;
      v += 2.0;
      k += 1.0;
      const double w = u * k;
      const double p5 = v * p3 - w * p1;
      const double p6 = v * p4 - w * p2;
      if (p6 != 0.0) {
        const double r = p5 / p6;
        const double diff = std::fabs(g - r);
        if (diff <= kGammaPTol && diff <= kGammaPTol * r) return 1.0 - factor * g;
        g = r;
      }
      p1 = p3;
      p2 = p4;
      p3 = p5;
      p4 = p6;
      if (std::fabs(p5) >= kGammaPOverflow) {
        p1 /= kGammaPOverflow;
        p2 /= kGammaPOverflow;
        p3 /= kGammaPOverflow;
        p4 /= kGammaPOverflow;
      }
    }
    status = STAT_GAMMA_P_NO_RESULT;
    return 0.0;
  }

  // Series.
  double c = 1.0, g = 1.0, b = a;
  for (int it = 0; it < kGammaPMaxTerms; ++it) {
    b += 1.0;
    c = c * x / b;
    g += c;
    if (c <= kGammaPTol) return factor * g / a;
  }
  status = STAT_GAMMA_P_NO_RESULT;
  return 0.0;
}

double STAT_CDF_NORMAL(double z) {
  const double d = std::fabs(z / stat_sp(1.414214f));
  const double t = 1.0 / (1.0 + stat_sp(0.3275911f) * d);
  const double e =
      t * (stat_sp(0.2548296f) +
           t * (stat_sp(-0.28449672f) + t * (stat_sp(1.4214138f) + t * (stat_sp(-1.4531521f) + t * stat_sp(1.0614054f))))) *
      std::exp(-d * d);
  if (z >= stat_sp(-0.0001f)) return 0.5 + 0.5 * (1.0 - e);
  return 0.5 - 0.5 * (1.0 - e);
}

double stat_normal_quantile(double P) {
  if (!(P > 0.0)) return -std::numeric_limits<double>::infinity();
  if (!(P < 1.0)) return std::numeric_limits<double>::infinity();
  // Polynomial p(r) with coefficients c[0] + c[1] r + ... + c[7] r^7.
  auto poly = [](const double (&c)[8], double r) {
    double v = c[7];
    for (int k = 6; k >= 0; --k) v = v * r + c[k];
    return v;
  };
  const double q = P - 0.5;
  if (std::fabs(q) <= 0.425) {
    // Central region: z = q A(r) / B(r) with r = 0.180625 - q^2.
    static constexpr double A[8] = {3.3871328727963666080e0, 1.3314166789178437745e+2, 1.9715909503065514427e+3,
                                    1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                    3.3430575583588128105e+4, 2.5090809287301226727e+3};
    static constexpr double B[8] = {1.0, 4.2313330701600911252e+1, 6.8718700749205790830e+2,
                                    5.3941960214247511077e+3, 2.1213794301586595867e+4, 3.9307895800092710610e+4,
                                    2.8729085735721942674e+4, 5.2264952788528545610e+3};
    const double r = 0.180625 - q * q;
    return q * poly(A, r) / poly(B, r);
  }
  // Tails: r = sqrt(-ln(min(P, 1 - P))), the intermediate tail up to r = 5.
  static constexpr double C[8] = {1.42343711074968357734e0, 4.63033784615654529590e0, 5.76949722146069140550e0,
                                  3.64784832476320460504e0, 1.27045825245236838258e0, 2.41780725177450611770e-1,
                                  2.27238449892691845833e-2, 7.74545014278341407640e-4};
  static constexpr double D[8] = {1.0, 2.05319162663775882187e0, 1.67638483018380384940e0,
                                  6.89767334985100004550e-1, 1.48103976427480074590e-1, 1.51986665636164571966e-2,
                                  5.47593808499534494600e-4, 1.05075007164441684324e-9};
  static constexpr double E[8] = {6.65790464350110377720e0, 5.46378491116411436990e0, 1.78482653991729133580e0,
                                  2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                  2.71155556874348757815e-5, 2.01033439929228813265e-7};
  static constexpr double F[8] = {1.0, 5.99832206555887937690e-1, 1.36929880922735805310e-1,
                                  1.48753612908506148525e-2, 7.86869131145613259100e-4, 1.84631831751005468180e-5,
                                  1.42151175831644588870e-7, 2.04426310338993978564e-15};
  double r = std::sqrt(-std::log(q < 0.0 ? P : 1.0 - P));
  double z = 0.0;
  if (r <= 5.0) {
    r -= 1.6;
    z = poly(C, r) / poly(D, r);
  } else {
    r -= 5.0;
    z = poly(E, r) / poly(F, r);
  }
  return q < 0.0 ? -z : z;
}

double STAT_CDF_PEARSON3(double mean, double std, double skew, double x, int32_t& status) {
  constexpr double kSmallSkew = stat_sp(0.085f);
  status = STAT_GAMMA_P_OK;
  const bool positive = skew >= 0.0;
  if (std::fabs(skew) >= kSmallSkew) {
    const double alpha = 4.0 / (skew * skew);
    const double xi = mean - 2.0 * std / skew;
    const double y = (2.0 / (std * skew)) * (x - xi);
    if (y < 0.0) return positive ? 0.0 : 1.0;
    const double p = STAT_GAMMA_P(y, alpha, status);
    if (status != STAT_GAMMA_P_OK) return MISSING_VALUE_WIDE;
    return positive ? p : 1.0 - p;
  }
  // Between the normal distribution (skew 0) and skew +-0.085.
  const double g1 = positive ? kSmallSkew : -kSmallSkew;
  const double alpha = stat_sp(553.633f);
  const double xi = mean - 2.0 * std / g1;
  const double y = (2.0 / (std * g1)) * (x - xi);
  if (y < 0.0) return positive ? 0.0 : 1.0;  // beyond the bound, 23.5 standard deviations out
  const double p = STAT_GAMMA_P(y, alpha, status);
  if (status != STAT_GAMMA_P_OK) return MISSING_VALUE_WIDE;
  const double f1 = positive ? p : 1.0 - p;
  const double phi = STAT_CDF_NORMAL((x - mean) / std);
  return phi + (f1 - phi) * skew / g1;
}

double STAT_CDF_PEARSON3_VALUE(double mean, double std, double skew, double x) {
  int32_t status = STAT_GAMMA_P_OK;
  const double f = STAT_CDF_PEARSON3(mean, std, skew, x, status);
  return status == STAT_GAMMA_P_OK ? f : MISSING_VALUE_WIDE;
}

double STAT_CDF_GUMBEL(double a, double xo, double x) { return std::exp(-std::exp(-a * (x - xo))); }

double STAT_CDF_WEIBULL(double /*ignored*/, double c, double beta, double gamma, double x) {
  return 1.0 - std::exp(-std::pow((x - gamma) / (beta - gamma), 1.0 / c));
}

}  // namespace qx
