// The start conditions of every run: the store starts empty (its first step
// sets it), the series numbers of supply and demand become series indices,
// and a storage read from a system state in an earlier run is forgotten.
#include "elements/urban/urban.h"
#include "elements/urban/urban_pairs.h"
#include "model/system_series.h"
#include "network/state_pairs.h"

namespace qx {

bool URB_START(int32_t i) {
  const UrbanState& s = urban_state();
  if (s.NURBREC != s.NURB) return false;
  URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return true;
  state_pairs_start<UrbPairs>(*r, URB_GETKNL(i));
  r->state_read = false;
  if (UZU_RECORD* z = URB_GETSUPPLY(i); z != nullptr && z->ZRENR > 0) z->IZRE = ZRE_FINDBYNUMBER(z->ZRENR);
  if (UDE_RECORD* d = URB_GETDEMAND(i); d != nullptr && d->ZRENR > 0) d->IZRE = ZRE_FINDBYNUMBER(d->ZRENR);
  return true;
}

}  // namespace qx
