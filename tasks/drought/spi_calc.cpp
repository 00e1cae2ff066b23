#include "tasks/drought/spi_calc.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "postproc/task_server/task_messages.h"
#include "tasks/drought/drought_module.h"
#include "tasks/drought/spi_job.h"

namespace qx {

namespace {

constexpr int32_t kMaxSteps = 100;
constexpr float kEps = 3e-7f;
constexpr int32_t kWarnings = 20;

// The probability of x under the month's parameters (the scale checked by the caller).
float mixed_probability(float beta, float gamma, float pzero, float x) {
  if (x <= 0.0f) return pzero;
  const float r = x / beta;
  const float p = r < gamma + 1.0f ? GAMMA_SER(gamma, r) : 1.0f - GAMMA_CF(gamma, r);
  return (1.0f - pzero) * p + pzero;
}

}  // namespace

bool TDROSPI_CALC_ALL(SpiJob& job) {
  for (int32_t k = 1; k <= job.period_count && k <= SPI_PERIODS; ++k)
    TDROSPI_CALC_SPI(job, k, job.IAGGMONTH[k - 1], job.R4SPI[k - 1]);
  return true;
}

void TDROSPI_CALC_SPI(SpiJob& job, int32_t k, int32_t m, std::span<float> series) {
  SpiCalcWork& w = drought_state().calc;
  w.counts.fill(0);
  // Every calculation starts from no fit: a month without values keeps none of another job's.
  w.alpha.fill(0.0f);
  w.beta.fill(0.0f);
  w.gamma.fill(0.0f);
  w.pzero.fill(0.0f);
  const int32_t n = static_cast<int32_t>(series.size());
  for (int32_t i = 1; i < m && i <= n; ++i) series[i - 1] = SPI_EMPTY;
  if (m < 1 || m > n) return;
  for (int32_t i = m; i <= n; ++i) {
    float sum = 0.0f;
    bool empty = false;
    for (int32_t j = i - m + 1; j <= i && !empty; ++j) {
      empty = spi_empty(job.R4PREC[j - 1]);
      sum += job.R4PREC[j - 1];
    }
    series[i - 1] = empty ? SPI_EMPTY : sum;
  }
  for (int32_t j = 0; j < 12; ++j) {
    const int32_t o = m + j;
    const int32_t c = (o - 1) % 12;
    w.counts[c] = 0;
    for (int32_t i = o; i <= n; i += 12) {
      if (spi_empty(series[i - 1]) || w.counts[c] >= SPI_LIST_MAX) continue;
      w.R4TMPARR[c][w.counts[c]++] = series[i - 1];
    }
  }
  for (int32_t c = 0; c < 12; ++c) {
    if (w.counts[c] > 0)
      TDROSPI_CALC_GAMFIT(w.counts[c], w.R4TMPARR[c], w.alpha[c], w.beta[c], w.gamma[c], w.pzero[c]);
  }
  const int32_t p = k - 1;
  if (job.Calibration) {
    job.R4ALPHA[p] = w.alpha;
    job.R4BETA[p] = w.beta;
    job.R4GAMM[p] = w.gamma;
    job.R4PZERO[p] = w.pzero;
  }
  int32_t infinite = 0;
  for (int32_t i = m; i <= n; ++i) {
    float& x = series[i - 1];
    if (spi_empty(x)) continue;
    const int32_t c = (i - 1) % 12;
    const float beta = job.R4BETA[p][c];
    const float gamma = job.R4GAMM[p][c];
    const float q = job.R4PZERO[p][c];
    if (x > 0.0f && (beta <= 0.0f || gamma <= 0.0f)) {
      // No distribution to measure against.
      x = SPI_EMPTY;
      continue;
    }
    const float h = mixed_probability(beta, gamma, q, x);
    const float t0 = h > 0.5f ? 1.0f - h : h;
    if (std::isnan(h) || (t0 >= 0.0f && t0 < 1e-6f)) {
      x = SPI_EMPTY;
      ++infinite;
      continue;
    }
    x = TDROSPI_NORM_INV(h);
  }
  if (infinite > 0) {
    std::string msg = "Period ";
    put_I(msg, m, 0);
    msg += "m: ";
    put_I(msg, infinite, 0);
    msg += " SPI values without a finite quantile set to -99.0 {TDROSPI_CALC_SPI}";
    dro_warning(msg);
  }
}

void TDROSPI_CALC_GAMFIT(int32_t n, std::span<const float> R4DATARR, float& alpha, float& beta, float& gamma,
                         float& pzero) {
  if (n <= 0) return;
  float sum = 0.0f;
  float sumlog = 0.0f;
  int32_t npos = 0;
  float zeros = 0.0f;
  float mean = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float x = R4DATARR[static_cast<size_t>(i)];
    if (x > 0.0f) {
      sum += x;
      sumlog += std::log(x);
      ++npos;
    } else {
      zeros += 1.0f;
    }
  }
  pzero = zeros / static_cast<float>(n);
  if (npos > 0) mean = sum / static_cast<float>(npos);
  float a = 0.0f;
  if (npos > 1 && pzero != 1.0f) a = std::log(mean) - sumlog / static_cast<float>(npos);
  if (npos <= 1 || pzero == 1.0f || a <= 0.0f) {
    // One value, none, or all equal: the exponential of the mean.
    alpha = 0.0f;
    gamma = 1.0f;
    beta = mean;
    return;
  }
  alpha = a;
  gamma = (1.0f + std::sqrt(1.0f + 4.0f * a / 3.0f)) / (4.0f * a);
  beta = mean / gamma;
}

float GAMMA_LN(float a) {
  const float x = a - 1.0f;
  float t = x + 5.5f;
  t = t - (x + 0.5f) * std::log(t);
  const float s = 1.0f + 76.18009173f / (x + 1.0f) - 86.50532033f / (x + 2.0f) + 24.01409822f / (x + 3.0f) -
                  1.231739516f / (x + 4.0f) + 0.120858003e-2f / (x + 5.0f) - 0.536382e-5f / (x + 6.0f);
  return std::log(2.50662827465f * s) - t;
}

float GAMMA_SER(float a, float x) {
  const float g = GAMMA_LN(a);
  if (x == 0.0f) return 0.0f;
  float ap = a;
  float sum = 1.0f / a;
  float del = sum;
  bool converged = false;
  for (int32_t n = 1; n <= kMaxSteps; ++n) {
    ap += 1.0f;
    del = del * x / ap;
    sum += del;
    if (std::fabs(sum) * kEps > std::fabs(del)) {
      converged = true;
      break;
    }
  }
  if (!converged) {
    int32_t& failures = drought_state().calc.ser_failures;
    ++failures;
    if (failures < kWarnings) {
      std::string first;
      put_list_A(first, "GAMMA_SER(");
      put_list_R(first, a);
      put_list_R(first, x);
      put_list_A(first, "): not converging.");
      std::string second;
      put_list_A(second, " Approximate value of ");
      put_list_R(second, sum);
      put_list_A(second, " + /-");
      put_list_R(second, del);
      put_list_A(second, " used.");
      dro_warning(task_msg({first, second}));
    }
  }
  return sum * std::exp(-x + a * std::log(x) - g);
}

float GAMMA_CF(float a, float x) {
  const float g = GAMMA_LN(a);
  float gold = 0.0f;
  float G = 0.0f;
  float a0 = 1.0f;
  float a1 = x;
  float b0 = 0.0f;
  float b1 = 1.0f;
  float fac = 1.0f;
  bool converged = false;
  for (int32_t n = 1; n <= kMaxSteps; ++n) {
    const float an = static_cast<float>(n);
    const float ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const float anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 != 0.0f) {
      fac = 1.0f / a1;
      G = b1 * fac;
      if (std::fabs((G - gold) / G) < kEps) {
        converged = true;
        break;
      }
      gold = G;
    }
  }
  if (!converged) {
    int32_t& failures = drought_state().calc.cf_failures;
    ++failures;
    if (failures < kWarnings) {
      std::string first;
      put_list_A(first, "GAMMA_CF(");
      put_list_R(first, a);
      put_list_R(first, x);
      put_list_A(first, "): not converging.");
      std::string second;
      put_list_A(second, "Inaccurate value of ");
      put_list_R(second, G);
      put_list_A(second, " +/- ");
      put_list_R(second, std::fabs(G - gold));
      put_list_A(second, " used.");
      dro_warning(task_msg({first, second}));
    }
  }
  return std::exp(-x + a * std::log(x) - g) * G;
}

float GAMMA_P(float a, float x) { return x < a + 1.0f ? GAMMA_SER(a, x) : 1.0f - GAMMA_CF(a, x); }
float GAMMA_Q(float a, float x) { return x < a + 1.0f ? 1.0f - GAMMA_SER(a, x) : GAMMA_CF(a, x); }

float TDROSPI_CALC_CDF(float beta, float gamma, float pzero, float x) {
  if (x <= 0.0f) return pzero;
  const float r = x / beta;
  const float p = r < gamma + 1.0f ? GAMMA_SER(gamma, r) : 1.0f - GAMMA_CF(gamma, r);
  return pzero + p * (1.0f - pzero);
}

float TDROSPI_CALC_QUANTILE(float beta, float gamma, float pzero, float p) {
  if (pzero >= p) return 0.0f;
  const float target = (p - pzero) / (1.0f - pzero);
  float u = 2e-7f;
  // The doubling ends after 128 steps (the float range) when the target cannot be reached.
  for (int32_t i = 0; i < 128 && GAMMA_P(gamma, u / beta) < target; ++i) u *= 2.0f;
  float l = u / 2.0f;
  // The interval stops shrinking once its midpoint equals a bound in single precision.
  for (int32_t i = 0; i < 200 && u - l > 1e-7f; ++i) {
    const float mid = (l + u) / 2.0f;
    if (mid == l || mid == u) break;
    if (GAMMA_P(gamma, mid / beta) < target) {
      l = mid;
    } else {
      u = mid;
    }
  }
  return (l + u) / 2.0f;
}

float TDROSPI_NORM_INV(float p) {
  float sign = -1.0f;
  float t0 = p;
  if (p > 0.5f) {
    sign = 1.0f;
    t0 = 1.0f - p;
  }
  if (t0 < 0.0f) {
    dro_error(task_msg({"Error while calculating invers of probability!", " Prob. not in [0/1.0]"}));
    return 0.0f;
  }
  if (t0 < 1e-6f) return sign * 1e37f;
  const float t = std::sqrt(std::log(1.0f / (t0 * t0)));
  return sign * (t - (2.515517f + 0.802853f * t + 0.010328f * t * t) /
                         (1.0f + 1.432788f * t + 0.189269f * t * t + 0.001308f * t * t * t));
}

}  // namespace qx
