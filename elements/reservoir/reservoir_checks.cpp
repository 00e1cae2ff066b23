// The steepness check of a reservoir's release tables: a segment whose
// scaled slope is too steep for the storage solver makes the check fail
// and leaves a flatter table as a proposal in "$$$Fkt.ERR".
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "elements/reservoir/reservoir_run.h"
#include "model/run_error.h"

namespace qx {

namespace {

// The proposal: function k's table with segment `seg` (its upper point,
// 1-based) widened to the limit slope, and the file that shows it.
void propose(const TAL_RECORD& r, size_t k, int32_t n, int32_t seg, double a, double b, double* X, const double* Y) {
  const size_t s = static_cast<size_t>(seg - 1);
  const double xm = b * (X[s - 1] + X[s]) / 2.0;
  const double ym = a * (Y[s - 1] + Y[s]) / 2.0;
  const double half = std::fabs(ym - a * Y[s - 1]) / TAL_SLOPEMAX;
  if (seg == n) {
    X[s - 1] = b * X[s] - 2.0 * half;
  } else if (seg == 2) {
    X[1] = b * X[0] + 2.0 * half;
  } else {
    X[s - 1] = xm - half;
    X[s] = xm + half;
  }
  if (unit_connect(TAL_PROPOSAL_UNIT, TAL_PROPOSAL_FILE, unit_spec_write()) != UnitError::None) return;
  unit_write_line(TAL_PROPOSAL_UNIT, " Funktionsvorschlag: ");
  unit_write_line(TAL_PROPOSAL_UNIT, std::string(" f\xFCr die Funktion: ") + std::string(r.KENSYS.full()) + " " +
                                         std::string(r.KENFUN[k].full()));
  unit_write_line(TAL_PROPOSAL_UNIT, " <X-Wert > <Y-Wert > ");
  for (int32_t j = 0; j < n; ++j) {
    std::string line = " ";
    put_F(line, X[j], 10, 0);
    line += " ";
    put_F(line, Y[j], 10, 0);
    unit_write_line(TAL_PROPOSAL_UNIT, line);
  }
  unit_disconnect(TAL_PROPOSAL_UNIT);
}

}  // namespace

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
    for (int32_t j = 1; j < n; ++j) {
      const double dq = (Y[j] - Y[j - 1]) * a;
      // A segment along which the discharge does not change is never too
      // steep, also where two points share their volume.
      if (dq == 0.0) continue;
      const double s = dq / ((X[j] - X[j - 1]) * b);
      if (std::fabs(s) <= TAL_SLOPEMAX) continue;
      SIM_ERRCODE() = TAL_ERR_TOO_STEEP;
      propose(r, i, n, j + 1, a, b, X, Y);
      return false;
    }
  }
  return true;
}

}  // namespace qx
