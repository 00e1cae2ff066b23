// The start conditions of a basin, set before every simulation run, and
// the start contents of scenario starts.
#include <algorithm>

#include "elements/basin/basin.h"
#include "model/functions.h"

namespace qx {

bool BEK_START(int32_t i) {
  BasinState& s = basin_state();
  if (s.NBEKUSED != s.NBEK) return false;
  BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return false;
  r->QZU = 0.0;
  const double v = std::max(1.0, std::min(r->VOLMAX, r->VOLSTART));
  r->VOLBEK = {v, v};
  r->VOLZU = {0.0, 0.0};
  r->VOLAB = {0.0, 0.0};
  r->VOLSURFACE = {0.0, 0.0};
  r->FKTQAB = {0.0f, 0.0f};
  // The functions of the basin's own tables are known once the functions
  // are read; the structure tables are built afresh in every run.
  for (size_t k = 0; k < BEK_MAXFUN; ++k) {
    if (r->FKTTMPID[k] > 0) r->FKTID[k] = FKT_FINDBYIDFKTTMP(r->FKTTMPID[k]);
    r->structure[k].valid = false;
  }
  return true;
}

void BEK_SETSTARTVOL(int32_t i, double v) {
  if (i < 1 || i > basin_state().NBEKUSED) return;
  BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return;
  r->VOLSTART = std::max(1.0, std::min(1000.0 * v, r->VOLMAX));
}

void BEK_RESETVOL(int32_t i) {
  if (i < 1 || i > basin_state().NBEKUSED) return;
  BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return;
  const double v = std::max(1.0, r->VOLSTART);
  r->VOLBEK = {v, v};
}

}  // namespace qx
