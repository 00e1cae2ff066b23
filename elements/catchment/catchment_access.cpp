// The accessors of a catchment that the flow network and the element pass
// use.
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_states.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "network/run_context.h"

namespace qx {

float EZG_GETQ(int32_t idobj, int32_t outlet, int32_t level) {
  const EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr || outlet < 1 || outlet > EZG_NOUTLETS() || level < 1 || level > 2) return 0.0f;
  return r->QEZG[static_cast<size_t>(outlet - 1)][static_cast<size_t>(level - 1)];
}

float EZG_GETAREA(int32_t idobj) {
  const EZG_RECORD* r = EZG_GET(idobj);
  return r != nullptr ? r->Aezg : 0.0f;
}

bool EZG_CWRPENDING(int32_t idobj) {
  if (run_context().crop <= 0) return false;
  const EZG_RECORD* r = EZG_GET(idobj);
  // No catchment asks for nothing: a true answer would ask for a pass.
  if (r == nullptr) return false;
  return !EFL_CWRREADY(r->EZGNR);
}

}  // namespace qx
