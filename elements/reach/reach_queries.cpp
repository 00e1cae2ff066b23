// Small queries on a reach and its tables, and the records of the five
// containers by index.
#include <algorithm>

#include "elements/reach/reach_run.h"

namespace qx {

namespace {

// Answers questions about a reach by its one-based index and copies out its level table. A query
// fetches the reach record, and where the answer lies in the kind's own record, channel_of or
// curve_of follows KIND and KINDIDX to it. A reach that is not there or has no such record yields
// a neutral value instead of a failure. All records live in the containers of the shared reach
// state.
constexpr float TRS_NO_BASE_LEVEL = -9999.999f;

// KINDIDX counts within the container of the reach's own kind, so KIND is tested first: a curve's
// index would otherwise pick an unrelated channel.
const TGER_RECORD* channel_of(const TRS_RECORD* r) {
  return r != nullptr && r->KIND == TRS_KIND_TGER ? reach_state().TGERCONT.GET(r->KINDIDX) : nullptr;
}
const TKNL_RECORD* curve_of(const TRS_RECORD* r) {
  return r != nullptr && r->KIND == TRS_KIND_TKNL ? reach_state().TKNLCONT.GET(r->KINDIDX) : nullptr;
}

template <typename Rec>
int32_t copy_table(const Rec& t, std::span<float, TRS_NROWS_MAX> levels, std::span<double, TRS_NROWS_MAX> volumes,
                   std::span<double, TRS_NROWS_MAX> discharges, std::span<double, TRS_NROWS_MAX> slopes) {
  const int32_t n = std::clamp(t.NROWS, 0, TRS_NROWS_MAX);
  for (int32_t j = 1; j <= n; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    levels[k] = t.WSP[k];
    // VSAM holds volume per metre of section, so DX makes it the volume of one section: 2.5 m3/m
    // at a DX of 400 m gives 1000 m3.
    volumes[k] = static_cast<double>(t.DX) * t.VSAM(j, 1);
    discharges[k] = t.QSAM(j, 1);
    slopes[k] = t.MSAM(j, 1);
  }
  return n;
}

}  // namespace

int32_t TRS_GETKIND(int32_t i) {
  const TRS_RECORD* r = TRS_GET(i);
  return r != nullptr ? r->KIND : 0;
}

void TRS_SETQREF(int32_t i, float q) {
  if (TRS_RECORD* r = TRS_GET(i)) r->QREF = q;
}

float TRS_GETQREF(int32_t i) {
  const TRS_RECORD* r = TRS_GET(i);
  return r != nullptr ? r->QREF : 0.0f;
}

float TRS_GETKSTMAIN(int32_t i) {
  const TGER_RECORD* g = channel_of(TRS_GET(i));
  return g != nullptr ? g->KSTMAIN : 0.0f;
}

float TRS_GETKSTREST(int32_t i) {
  const TGER_RECORD* g = channel_of(TRS_GET(i));
  return g != nullptr ? g->KSTREST : 0.0f;
}

float TRS_GETBASELEVEL(int32_t i, bool relative) {
  const TRS_RECORD* r = TRS_GET(i);
  float first = 0.0f;
  if (const TGER_RECORD* g = channel_of(r)) {
    first = g->WSP[0];
  } else if (const TKNL_RECORD* c = curve_of(r)) {
    first = c->WSP[0];
  } else {
    // TRS_EFFSLOPE relies on this value lying below -9999: it then finds no level downstream and
    // keeps the reach's own slope.
    return TRS_NO_BASE_LEVEL;
  }
  // r cannot be null here, as both lookups give null for a null reach. With ZBASE 120 and a first
  // level of 0.5 the result is 120.5, or 0.5 if relative.
  return relative ? first : r->ZBASE + first;
}

int32_t TRS_GETTABLE(int32_t i, std::span<float, TRS_NROWS_MAX> levels, std::span<double, TRS_NROWS_MAX> volumes,
                     std::span<double, TRS_NROWS_MAX> discharges, std::span<double, TRS_NROWS_MAX> slopes) {
  // Cleared first, so that rows past the returned count, and the whole table of a reach without
  // one, read as zero.
  std::fill(levels.begin(), levels.end(), 0.0f);
  std::fill(volumes.begin(), volumes.end(), 0.0);
  std::fill(discharges.begin(), discharges.end(), 0.0);
  std::fill(slopes.begin(), slopes.end(), 0.0);
  const TRS_RECORD* r = TRS_GET(i);
  if (const TGER_RECORD* g = channel_of(r)) return copy_table(*g, levels, volumes, discharges, slopes);
  if (const TKNL_RECORD* c = curve_of(r)) return copy_table(*c, levels, volumes, discharges, slopes);
  return 0;
}

bool TRS_EXISTS(int32_t id) {
  if (id < 1) return false;  // a free entry holds 0
  const ReachState& st = reach_state();
  for (int32_t k = 1; k <= st.NTRS; ++k)
    if (st.TRSCONT.ID(k) == id) return true;
  return false;
}

TRS_RECORD* TRS_PTR(int32_t i) { return reach_state().TRSCONT.GET(i); }
TFIK_RECORD* TFIK_PTR(int32_t i) { return reach_state().TFIKCONT.GET(i); }
TROR_RECORD* TROR_PTR(int32_t i) { return reach_state().TRORCONT.GET(i); }
TGER_RECORD* TGER_PTR(int32_t i) { return reach_state().TGERCONT.GET(i); }
TKNL_RECORD* TKNL_PTR(int32_t i) { return reach_state().TKNLCONT.GET(i); }

}  // namespace qx
