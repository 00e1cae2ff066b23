// The substances of inflow elements: a concentration or a load given for
// the element, with the load or concentration that its discharge makes of it.
#include "elements/quality/quality.h"
#include "elements/quality/quality_internal.h"

namespace qx {

namespace {

// The value pair of the inflow (k = 0) or of outlet k of the record.
struct Target {
  float* c = nullptr;
  float* f = nullptr;
};

Target target(int32_t s, int32_t e, int32_t k) {
  if (s < 1 || s > QUAL_COUNT() || k < 0 || k > 3) return {};
  QUAL_ELEM_RECORD* r = QUAL_GETREC(s, e);
  if (r == nullptr) return {};
  r->CMODE = "FRA";
  r->LQUALSET = true;
  if (k == 0) return {&r->CZU[0], &r->FZU[0]};
  const size_t j = static_cast<size_t>(k - 1);
  return {&r->CAB[j][0], &r->FAB[j][0]};
}

}  // namespace

void QUAL_SETCONC(int32_t s, int32_t e, int32_t k, int32_t dt, float q, float c) {
  const Target t = target(s, e, k);
  if (t.c == nullptr) return;
  const float cc = q >= QUAL_TINY ? c : 0.0f;
  *t.c = cc;
  const float fdt = static_cast<float>(dt);
  const float w = 1000.0f * fdt * q;  // [l]
  *t.f = fdt > 0.0f ? (cc * w / 1.0e6f) / fdt : 0.0f;
}

void QUAL_SETLOAD(int32_t s, int32_t e, int32_t k, int32_t dt, float q, float f) {
  const Target t = target(s, e, k);
  if (t.c == nullptr) return;
  const float ff = q >= QUAL_TINY ? f : 0.0f;
  *t.f = ff;
  const float fdt = static_cast<float>(dt);
  const float w = 1000.0f * fdt * q;
  *t.c = w <= QUAL_TINY ? 0.0f : fdt * (1.0e6f * ff / w);
}

void QUAL_SETREFERENCE(int32_t s, int32_t e, int32_t element, int32_t outlet) {
  if (s < 1 || s > QUAL_COUNT()) return;
  QUAL_ELEM_RECORD* r = QUAL_GETREC(s, e);
  if (r == nullptr) return;
  r->SYSVERWEIS = element;
  r->QABVERWEIS = outlet;
}

}  // namespace qx
