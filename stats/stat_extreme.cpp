#include "stats/stat_extreme.h"

#include <algorithm>
#include <cmath>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_fit.h"
#include "stats/stat_moments.h"
#include "stats/stat_names.h"
#include "stats/stat_quantiles.h"
#include "stats/stat_work.h"

namespace qx {
namespace {

// The family's quantile routine with the parameters of the fit.
int32_t family_quantiles(int32_t family, int16_t mode, float factor, int32_t n, std::span<const float> TN,
                         const STAT_DIST_FIT& fit, std::span<double> out) {
  switch (family) {
    case STAT_FAMILY_NORMAL: return STAT_XEXTREM_NORMAL(mode, factor, n, TN, fit.mean, fit.std, out);
    case STAT_FAMILY_GUMBEL: return STAT_XEXTREM_GUMBEL(mode, factor, n, TN, fit.gumbel_a, fit.gumbel_xo, out);
    case STAT_FAMILY_PEARSON3:
      return STAT_XEXTREM_PEARSON3(mode, factor, n, TN, fit.mean, fit.std, fit.skew, out);
    default:
      return STAT_XEXTREM_WEIBULL(mode, factor, n, TN, fit.weibull_min, fit.weibull_gamma, fit.weibull_ua,
                                  fit.weibull_beta, out);
  }
}

}  // namespace

int32_t STAT_EXTREM_CALC(int16_t NPROBFUNCTION, std::span<const int16_t> IPROBFUNCTION, int16_t IPROBMODE,
                         float RTNFACTOR, int32_t NTN, std::span<const float> TN, int32_t NSAMPLE, int32_t /*NYEARS*/,
                         std::span<const float> RWERT, std::span<int16_t> IPROBFUNCTIONCALC, int32_t NRESULT,
                         std::span<float> RRESULT) {
  constexpr size_t kLists = static_cast<size_t>(STAT_DIST_COUNT);
  if (NPROBFUNCTION == 0) return STAT_RC_EMPTY_LIST;
  if (IPROBFUNCTION.size() < kLists || IPROBFUNCTIONCALC.size() < kLists) return STAT_RC_NO_ROOM;
  std::fill_n(IPROBFUNCTIONCALC.begin(), kLists, int16_t{0});
  if (NTN < 0 || NSAMPLE < 0) return STAT_RC_BAD_ARGUMENT;
  const int64_t block = static_cast<int64_t>(NTN) + 1;
  if (static_cast<int64_t>(NRESULT) < 12 * block) return STAT_RC_NO_ROOM;
  if (static_cast<size_t>(NRESULT) > RRESULT.size() || static_cast<size_t>(NTN) > TN.size() ||
      static_cast<size_t>(NSAMPLE) > RWERT.size())
    return STAT_RC_NO_ROOM;

  StatWork& work = stat_work();
  if (!stat_work_size(work.quantiles, static_cast<size_t>(NTN))) return STAT_RC_NO_MEMORY;
  const std::span<double> quantiles(work.quantiles);
  STAT_DIST_FIT fit;
  for (int32_t variant = STAT_VARIANT_PLAIN; variant <= STAT_VARIANT_SQRT; ++variant) {
    const int32_t rc = stat_variant_sample(variant, NSAMPLE, RWERT, work.sample);
    if (rc == STAT_RC_NO_RESULT) continue;  // a value outside the variant's domain
    if (rc < 0) return rc;
    const std::span<const double> sample(work.sample);
    if (const int32_t est = STAT_DIST_ESTIMATE(NSAMPLE, sample, fit); est < 0) return est;
    for (int32_t family = STAT_FAMILY_NORMAL; family <= STAT_FAMILY_WEIBULL; ++family) {
      const int32_t id = family + 4 * variant;
      const size_t b = static_cast<size_t>(id - 1);
      if (IPROBFUNCTION[b] <= 0 || !fit.ISVERTLGPARAOK[b]) continue;
      const size_t s = b * static_cast<size_t>(block);
      const std::span<float> out = RRESULT.subspan(s, static_cast<size_t>(block));
      // An entry a routine leaves alone must not carry the previous family's quantile.
      std::fill(quantiles.begin(), quantiles.end(), MISSING_VALUE_WIDE);
      const int32_t r = family_quantiles(family, IPROBMODE, RTNFACTOR, NTN, TN, fit, quantiles);
      if (r > 0) {
        if (STAT_BACKTRANSFORM(static_cast<int16_t>(variant + 1), NTN, quantiles, out) > 0)
          IPROBFUNCTIONCALC[b] = 1;
        double D = MISSING_VALUE_WIDE;
        STAT_DIST_KSTEST(id, fit, NSAMPLE, sample, D);
        out[static_cast<size_t>(NTN)] = static_cast<float>(D);
      }
      if (NTN >= 3 && std::fabs(TN[0] - 1.0f) <= TOL_REAL) out[0] = static_cast<float>(STAT_EXTRAPOLATE_T1(TN[1], TN[2], out[1], out[2]));
    }
  }
  return STAT_RC_OK;
}

}  // namespace qx
