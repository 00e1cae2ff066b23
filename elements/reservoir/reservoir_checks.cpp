// The steepness check of a reservoir's release tables: a segment whose
// scaled slope is too steep for the storage solver makes the check fail
// and leaves a flatter table as a proposal in "$$$Fkt.ERR".
#include <algorithm>

#include "elements/reservoir/reservoir_run.h"
#include "model/release_tables.h"
#include "model/run_error.h"

namespace qx {

bool TAL_CHECKFKT(const TAL_RECORD& r, int32_t NZREI, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                  std::span<std::array<double, TAL_TABLE_MAX>> XWERT,
                  std::span<const std::array<double, TAL_TABLE_MAX>> YWERT, std::span<const double> BELA,
                  std::span<const double> BELAX) {
  const size_t nfun = std::min({static_cast<size_t>(std::clamp(NFUN, 0, TAL_NFUN_MAX)), ANZSTZ.size(),
                                XWERT.size(), YWERT.size()});
  const size_t npre = static_cast<size_t>(std::max(NZREI, 0));
  for (size_t i = 0; i < nfun && npre + i < std::min(BELA.size(), BELAX.size()); ++i) {
    const double a = BELA[npre + i], b = BELAX[npre + i];
    const int32_t n = std::clamp(ANZSTZ[i], 0, TAL_TABLE_MAX);
    double* X = XWERT[i].data();
    const double* Y = YWERT[i].data();
    const int32_t seg = release_table_steep_point(n, X, Y, a, b, TAL_SLOPEMAX);
    if (seg == 0) continue;
    SIM_ERRCODE() = TAL_ERR_TOO_STEEP;
    // The proposal widens the reservoir's own table in place.
    release_table_proposal(TAL_PROPOSAL_UNIT, TAL_PROPOSAL_FILE, r.KENSYS.full(), r.KENFUN[i].full(), n, seg, a, b,
                           TAL_SLOPEMAX, X, Y);
    return false;
  }
  return true;
}

}  // namespace qx
