// The group step: every group combines its members' current factors into
// the value of its own control, at the start of a pass and after the last.
#include <algorithm>
#include <cmath>

#include "model/control_step_detail.h"
#include "model/controls.h"

namespace qx {

namespace {

// Walks the groups in ascending order and folds the members' factors from left to right, without
// operator precedence: members 2, 3 and 4 with codes 1 and 3 give (2 + 3) * 4 = 20. The result
// passes the control's limits and then the same new_factor and smoothing as the controls of an
// element. A group can use the control of another group as a member only if that group has the
// lower number, because a later one still holds its older factor.
float combine(int32_t op, float a, float b) {
  switch (op) {
    case 1: return a + b;
    case 2: return a - b;
    case 3: return a * b;
    case 4: return a < b ? a : 0.0f;
    case 5: return a > b ? a : 0.0f;
    case 6: return a <= b ? a : 0.0f;
    case 7: return a >= b ? a : 0.0f;
    case 8: return std::fabs(b) > 1e-6f ? a / b : 0.0f;
    case 9: return b < a ? b : a;
    case 10: return b > a ? b : a;
    default: return 0.0f;
  }
}

const KTR_RECORD* by_id(int32_t id) { return KTR_GETPTR(KTR_FINDID(id)); }

float group_value(const KGRP_RECORD& g, bool final) {
  const int32_t n = std::clamp(g.NMEMBER, 0, KGRP_MEMBERS_MAX);
  if (final) {
    bool any = false;
    float v = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      const KTR_RECORD* m = by_id(g.KTRID[static_cast<size_t>(i)]);
      if (m == nullptr || !m->ZIELBEZUG) continue;
      const float term = m->FAKTOR[1] * g.MULTI[static_cast<size_t>(i)];
      // The first member that counts sets the value and its own code is not used. If no member has
      // ZIELBEZUG, the full combination below applies.
      v = any ? combine(g.VORZID[static_cast<size_t>(i)], v, term) : term;
      any = true;
    }
    if (any) return v;
  }
  if (n < 1) return 0.0f;
  float v = KTR_GETFAKTOR1(g.KTRID[0]) * g.MULTI[0];
  for (int32_t i = 1; i < n; ++i) {
    const KTR_RECORD* m = by_id(g.KTRID[static_cast<size_t>(i)]);
    // An unknown member counts as factor 1, and its MULTI still applies.
    const float f = m != nullptr ? m->FAKTOR[1] : 1.0f;
    v = combine(g.VORZID[static_cast<size_t>(i)], v, f * g.MULTI[static_cast<size_t>(i)]);
  }
  return v;
}

}  // namespace

float KTR_GETFAKTOR1(int32_t id, int32_t) {
  const KTR_RECORD* r = by_id(id);
  return r != nullptr ? r->FAKTOR[1] : 1.0f;
}

bool KGRP_STEP(bool final, const KTR_STEPINFO& s) {
  for (int32_t g = 1, ng = controls_state().KGRPCONT.count(); g <= ng; ++g) {
    const KGRP_RECORD* grp = KGRP_GETPTR(g);
    KTR_RECORD* c = grp != nullptr ? KTR_GETPTR(grp->KTRINDEX) : nullptr;
    if (c == nullptr) continue;
    if (!final || c->ZIELBEZUG) {
      if (!s.first && !ktr_step::due(*c, grp->KTRINDEX, s)) {
        // Not due: the positions return to the value from the end of the last step, whatever an
        // earlier pass left in them.
        c->FAKTOR[1] = c->FAKTOR[2];
        c->FaktorOld = c->FAKTOR[0] = c->FAKTOR[1];
        continue;
      }
    } else if (!s.first) {
      continue;
    }
    if (!c->AKTIV) continue;
    c->FAKTOR[0] = c->FAKTOR[1];
    float v = group_value(*grp, final);
    if (c->GRENZEN) {
      v = std::min(v, c->R4MAX);
      // Below R4MIN the value drops to 0, not to R4MIN: with limits 0.2 and 1, 1.4 becomes 1 and
      // 0.1 becomes 0.
      if (v < c->R4MIN) v = 0.0f;
    }
    ktr_step::new_factor(*c, v, s);
    if (!s.first) {
      ktr_step::threshold_and_smoothing(*c, s);
    } else {
      c->FAKTOR[2] = c->FaktorOld = c->FAKTOR[0] = c->FAKTOR[1];
    }
    ktr_step::test_line(*c, "KGRP_WEL;", s);
  }
  return true;
}

}  // namespace qx
