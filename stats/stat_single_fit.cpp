#include "stats/stat_single_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/array_scans.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_fit.h"
#include "stats/stat_functions.h"
#include "stats/stat_moments.h"
#include "stats/stat_names.h"
#include "stats/stat_quantiles.h"
#include "stats/stat_work.h"

namespace qx {
namespace {

int32_t fit_count(int32_t n, size_t size) {
  if (n < 0) return STAT_RC_BAD_ARGUMENT;
  if (static_cast<size_t>(n) > size) return STAT_RC_NO_ROOM;
  return STAT_RC_OK;
}

// The sample of id's variant, its fit and the parameter vector; 1 when the
// fit is valid for id.
int32_t fit_one(int32_t id, int32_t NSAMPLE, std::span<const float> RWERT, int32_t NPARA, std::span<double> PARA,
                STAT_DIST_FIT& fit) {
  StatWork& work = stat_work();
  if (const int32_t rc = stat_variant_sample(stat_dist_variant(id), NSAMPLE, RWERT, work.sample); rc < 0) return rc;
  if (const int32_t rc = STAT_DIST_ESTIMATE(NSAMPLE, work.sample, fit); rc < 0) return rc;
  if (const int32_t rc = STAT_DIST_PARA(id, fit, NPARA, PARA); rc < 0) return rc;
  return fit.ISVERTLGPARAOK[static_cast<size_t>(id - 1)] ? STAT_RC_OK : STAT_RC_NO_RESULT;
}

}  // namespace

int32_t STAT_DIST_FIT_PROB(int32_t id, int32_t NSAMPLE, int32_t /*NYEARS*/, std::span<const float> RWERT,
                           int32_t NPARA, std::span<double> PARA, int32_t NX, std::span<float> RXRESULT,
                           std::span<float> RPROB) {
  const int32_t k = STAT_DIST_NPARAM(id);
  if (k < 0 || k > NPARA) return STAT_RC_BAD_ARGUMENT;
  for (const int32_t rc : {fit_count(NSAMPLE, RWERT.size()), fit_count(NPARA, PARA.size()),
                           fit_count(NX, std::min(RXRESULT.size(), RPROB.size()))})
    if (rc != STAT_RC_OK) return rc;
  StatWork& work = stat_work();
  if (!stat_work_size(work.quantiles, static_cast<size_t>(NX))) return STAT_RC_NO_MEMORY;
  std::vector<double>& x = work.quantiles;
  std::fill(x.begin(), x.end(), 0.0);
  std::fill_n(RXRESULT.begin(), NX, 0.0f);

  STAT_DIST_FIT fit;
  if (const int32_t rc = fit_one(id, NSAMPLE, RWERT, NPARA, PARA, fit); rc < 0) return rc;
  const int32_t family = stat_dist_family(id);
  const int16_t back = static_cast<int16_t>(stat_dist_variant(id) + 1);
  for (int32_t i = 1; i <= NX; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    const float T = 1.0f / (static_cast<float>(i) / static_cast<float>(NX + 1));
    RPROB[at] = T;
    const std::span<const float> one_T(&T, 1);
    const std::span<double> one_x(&x[at], 1);
    const double P = 1.0 / static_cast<double>(T);  // minima: the probability is 1/T
    bool usable = false;
    switch (family) {
      case STAT_FAMILY_NORMAL:
        usable = STAT_XEXTREM_NORMAL(STAT_PROBMODE_MINIMA, 1.0f, 1, one_T, fit.mean, fit.std, one_x) >= 1;
        break;
      case STAT_FAMILY_PEARSON3:
        usable = STAT_XEXTREM_PEARSON3(STAT_PROBMODE_MINIMA, 1.0f, 1, one_T, fit.mean, fit.std, fit.skew, one_x) >= 1;
        break;
      case STAT_FAMILY_GUMBEL:
        x[at] = fit.gumbel_xo - std::log(-std::log(P)) / fit.gumbel_a;
        usable = true;
        break;
      default:
        if (fit.weibull_min >= fit.weibull_gamma && P > 0.0 && P < 1.0) {
          x[at] = fit.weibull_gamma + std::exp(std::log(fit.weibull_beta - fit.weibull_gamma) +
                                               fit.weibull_ua * std::log(-std::log(1.0 - P)));
          usable = true;
        }
        break;
    }
    RPROB[at] = 1.0f / RPROB[at];
    if (usable) {
      STAT_BACKTRANSFORM(back, 1, one_x, RXRESULT.subspan(at, 1));
    } else {
      RXRESULT[at] = MISSING_VALUE;
    }
  }
  return STAT_RC_OK;
}

int32_t STAT_DIST_CDF_GRID(int32_t id, float RSTEP, int32_t NSAMPLE, int32_t /*NYEARS*/, std::span<const float> RWERT,
                           int32_t NPARA, std::span<double> PARA, int32_t NX, std::span<float> RXOUT,
                           std::span<float> RPROB) {
  if (!stat_dist_valid(id)) return STAT_RC_NO_RESULT;
  if (!(RSTEP > 0.0f) || !std::isfinite(RSTEP)) return STAT_RC_BAD_ARGUMENT;
  if (const int32_t rc = fit_count(NSAMPLE, RWERT.size()); rc != STAT_RC_OK) return rc;
  if (NSAMPLE == 0 && (NX == 0 || NPARA == 0)) return 0;  // nothing to cover
  // The grid starts at the smallest sample value, found anew on every call.
  float minimum = 0.0f, maximum = 0.0f;
  ARRAY_MINMAX_GAPS(GAP_MODE_IGNORE, MISSING_VALUE_WIDE, 1.0f, NSAMPLE, RWERT, minimum, maximum);
  const float origin = minimum;

  if (NX == 0 || NPARA == 0) {
    const float steps = std::round((maximum - minimum) / RSTEP);
    if (!(std::fabs(steps) <= static_cast<float>(std::numeric_limits<int32_t>::max() / 2))) return STAT_RC_NO_ROOM;
    return static_cast<int32_t>(steps);
  }
  if (NPARA != STAT_DIST_NPARAM(id)) return STAT_RC_BAD_ARGUMENT;
  for (const int32_t rc : {fit_count(NPARA, PARA.size()), fit_count(NX, std::min(RXOUT.size(), RPROB.size()))})
    if (rc != STAT_RC_OK) return rc;

  STAT_DIST_FIT fit;
  if (const int32_t rc = fit_one(id, NSAMPLE, RWERT, NPARA, PARA, fit); rc < 0) return rc;
  const int32_t family = stat_dist_family(id);
  const int32_t variant = stat_dist_variant(id);
  for (int32_t i = 1; i <= NX; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    const float x = static_cast<float>(i - 1) * RSTEP + origin;
    // The distribution was fitted in the variable of the variant.
    double t = x;
    if (variant == STAT_VARIANT_LOG) t = std::log10(static_cast<double>(x));
    if (variant == STAT_VARIANT_SQRT) t = static_cast<double>(std::sqrt(x));
    double F = MISSING_VALUE_WIDE;
    switch (family) {
      case STAT_FAMILY_NORMAL: F = STAT_CDF_NORMAL((t - fit.mean) / fit.std); break;
      case STAT_FAMILY_GUMBEL: F = std::exp(-std::exp(-(t - fit.gumbel_xo) * fit.gumbel_a)); break;
      case STAT_FAMILY_PEARSON3: F = STAT_CDF_PEARSON3_VALUE(fit.mean, fit.std, fit.skew, t); break;
      default:
        // Nothing lies below the lower bound.
        F = t <= fit.weibull_gamma ? 0.0
                                   : 1.0 - std::exp(-std::pow((t - fit.weibull_gamma) /
                                                                  (fit.weibull_beta - fit.weibull_gamma),
                                                              1.0 / fit.weibull_ua));
        break;
    }
    RXOUT[at] = x;
    RPROB[at] = static_cast<float>(F);
  }
  return STAT_RC_OK;
}

bool STAT_DISTPARAM(int32_t id, int32_t NSAMPLE, int32_t /*NYEARS*/, std::span<const float> R4WERT, int32_t NPARA,
                    std::span<double> PARA, std::span<const TextOut> CPARA) {
  const int32_t k = STAT_DIST_NPARAM(id);
  if (k < 0 || k > NPARA) return false;
  if (fit_count(NSAMPLE, R4WERT.size()) != STAT_RC_OK) return false;
  if (static_cast<size_t>(k) > PARA.size() || static_cast<size_t>(k) > CPARA.size()) return false;
  StatWork& work = stat_work();
  if (stat_variant_sample(stat_dist_variant(id), NSAMPLE, R4WERT, work.sample) < 0) return false;
  STAT_DIST_FIT fit;
  if (STAT_DIST_ESTIMATE(NSAMPLE, work.sample, fit) < 0) return false;
  if (!fit.ISVERTLGPARAOK[static_cast<size_t>(id - 1)]) return false;
  if (STAT_DIST_PARA(id, fit, k, PARA) < 0) return false;
  for (int32_t i = 1; i <= k; ++i) {
    const TextOut& name = CPARA[static_cast<size_t>(i - 1)];
    name.clear();
    name.assign(stat_dist_paramname_text(id, i));
  }
  return true;
}

}  // namespace qx
