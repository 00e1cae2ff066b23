#include "elements/reservoir/reservoir_wants_pass.h"

#include <algorithm>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_run.h"

namespace qx {

namespace {
uint64_t g_tal_pass_facts = 1;
}  // namespace

uint64_t tal_pass_facts() { return g_tal_pass_facts; }
void tal_pass_facts_changed() { ++g_tal_pass_facts; }

// An active reservoir's step builds, in every pass, the table of each of
// its weir, pipe-outlet and power-plant functions with a structure and
// stores the structure's control factor of that moment in the function's
// HYAFAK; the check after the pass reads the same structure's factor again.
// Where no control moves a value within the step, the two are the same
// whole number and the check finds nothing. A structure function of any
// other kind keeps the HYAFAK it had, and a reservoir not computed builds
// no table: there the check may find a difference in any pass.
bool tal_pass_possible(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return false;
  // The records of the FUNID list, which the step's pass links to.
  const ReservoirState& s = reservoir_state();
  const size_t nfun = static_cast<size_t>(std::clamp(r->NFUN, 0, TAL_NFUN_MAX));
  for (size_t j = 0; j < nfun; ++j) {
    const TFKT_RECORD* f = s.TFKTCONT.GET(r->FUNID[j]);
    if (f == nullptr || f->HYAID <= 0) continue;
    const int32_t kind = f->SKALTYP;
    if (!r->LAKTIV || (kind != TAL_SOURCE_WEIR && kind != TAL_SOURCE_PIPE && kind != TAL_SOURCE_POWER)) return true;
  }
  return false;
}

}  // namespace qx
