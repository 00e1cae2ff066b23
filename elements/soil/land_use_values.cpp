/*
 * Works out the values of a land use on a date from its record and its annual cycles, and answers
 * for static values, similarity, merging and soil calibration factors. Root depth, leaf-area index
 * and coverage come from a per-run copy in the module state once LNZ_RUN_START has filled it, and
 * from the record before that; merging two land uses writes to that copy. Calls by id look up the
 * record and evaluate afresh, while calls with a record can reuse date values kept per slot under
 * the key from lnz_step_key. Evaluating also writes the records' _AKT fields, so asking for values
 * changes state.
 */
#include "elements/soil/land_use_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/messages.h"
#include "elements/soil/soil_calibration.h"
#include "model/cycles.h"
#include "network/run_context.h"

namespace qx {

namespace {

LandUseValuesState g_lnz;  // the module's one state

// The land use's values that merging may have changed: the run's copy once
// there is one, the record otherwise.
LnzRunValues current_values(int32_t position, const LNZ_RECORD& r) {
  // Positions count from 1, so position 3 reads run[2]; a position outside the copy falls back to
  // the record.
  if (g_lnz.run_started && position >= 1 && static_cast<size_t>(position) <= g_lnz.run.size())
    return g_lnz.run[static_cast<size_t>(position - 1)];
  return LnzRunValues{r.WE, r.LAI, r.BEDGRAD};
}

// The annual-cycle value of `value` at the date (hour 1, no weekly or daily
// cycle); a cycle number that names no cycle gives the value itself.
float cycle_value(float value, int32_t month, int32_t day, int32_t weekday, int32_t jgg) {
  return JGG_GETVALUE(value, month, day, weekday, 1, jgg, 0, 0);
}

// The factors start at 1, so a land use without a factor cycle leaves whatever they multiply
// unchanged.
struct DateValues {
  float maxintc = 0.0f, lai = 0.0f, bedgrad = 0.0f, faktor1 = 1.0f, faktor2 = 1.0f, we = 0.0f;
};

// The values of the date; writes the current values of the evaluated cycles.
DateValues evaluate_values(const LnzRunValues& v, LNZ_RECORD& r, int32_t month, int32_t day, int32_t weekday) {
  DateValues d;
  d.lai = r.LAI_JGG != 0 ? cycle_value(v.LAI, month, day, weekday, r.LAI_JGG) : v.LAI;
  // A quadratic in the date's leaf-area index: 0 gives 0.935, and 4 gives 1.992 + 0.935 - 0.092 =
  // 2.835.
  d.maxintc = (0.498f * d.lai + 0.935f) - (0.00575f * d.lai) * d.lai;
  const float cover = r.BEDGRAD_JGG != 0 ? cycle_value(v.BEDGRAD, month, day, weekday, r.BEDGRAD_JGG) : v.BEDGRAD;
  // Coverage is a percentage, so a cycle result of 120 counts as 100; there is no lower limit
  // here.
  d.bedgrad = std::min(100.0f, cover);
  // Without a cycle the factor stays 1 and FAKTOR1_AKT keeps what it held before.
  if (r.FAKTOR1_JGG > 0) {
    d.faktor1 = cycle_value(1.0f, month, day, weekday, r.FAKTOR1_JGG);
    r.FAKTOR1_AKT = d.faktor1;
  }
  if (r.FAKTOR2_JGG > 0) {
    d.faktor2 = cycle_value(1.0f, month, day, weekday, r.FAKTOR2_JGG);
    r.FAKTOR2_AKT = d.faktor2;
  }
  // With a cycle v.WE is not used at all, so merged root depths show in the date's value only for
  // land uses without one.
  if (r.WE_JGG > 0) {
    // The cycle holds the depth itself.
    d.we = cycle_value(1.0f, month, day, weekday, r.WE_JGG);
    r.WE_AKT = d.we;
  } else {
    d.we = v.WE;
  }
  return d;
}

// position and r must belong to the same land use: the run values are picked by position, the
// cycle numbers come from r.
DateValues evaluate(int32_t position, LNZ_RECORD& r, int32_t month, int32_t day, int32_t weekday) {
  return evaluate_values(current_values(position, r), r, month, day, weekday);
}

// Added and halved in double, so the result is rounded to float only once.
float mean_of(float x, float y) { return static_cast<float>((static_cast<double>(x) + static_cast<double>(y)) * 0.5); }

// Equal within the relative tolerance; two equal values (zeros included)
// differ by 0.
bool within(float x, float y, double tolerance) {
  // The difference is taken relative to the mean: 90 and 110 differ by 20 / 100 = 0.2. Two zeros
  // would otherwise give 0 / 0, a NaN that fails the comparison. The comparison is strict, so a
  // tolerance of 0 rejects even equal values.
  const float rel = x == y ? 0.0f : (x - y) / (0.5f * (x + y));
  return tolerance > std::fabs(static_cast<double>(rel));
}

}  // namespace

LandUseValuesState& land_use_values_state() { return g_lnz; }
// Drops the run copy, the kept date values and the started flag together; queries then read the
// records until the next run start.
void land_use_values_reset() { g_lnz = LandUseValuesState(); }

bool LNZ_RUN_START() {
  const auto& cont = soil_state().LNZCONT;
  // Sized by capacity rather than by the number of land uses, so a slot's position leads straight
  // to its entry.
  const int32_t n = cont.capacity();
  try {
    g_lnz.run.assign(static_cast<size_t>(std::max(n, 0)), LnzRunValues{});
    // Fresh entries have kept = false, so no date value of an earlier run can be taken again.
    g_lnz.date_values.assign(static_cast<size_t>(std::max(n, 0)), LnzDateValues{});
  } catch (const std::bad_alloc&) {
    // Both lists are emptied and the flag is cleared, so that current_values goes back to the
    // records instead of a half-made copy.
    g_lnz.run.clear();
    g_lnz.date_values.clear();
    g_lnz.run_started = false;
    MSG_ERROR(MSG_NO_MEMORY, "LNZ ", "    ", n);
    return false;
  }
  // Slots without a record keep the zeros from the assignment above.
  for (int32_t i = 1; i <= n; ++i) {
    if (const LNZ_RECORD* r = LNZ_BYINDEX(i)) g_lnz.run[static_cast<size_t>(i - 1)] = {r->WE, r->LAI, r->BEDGRAD};
  }
  g_lnz.run_started = true;
  return true;
}

bool LNZ_GETPARAMS(int32_t id, int32_t month, int32_t day, int32_t weekday, float& maxintc, float& lai,
                   float& bedgrad, float& faktor1, float& faktor2, int32_t& bd_shift, float& ptaw, float& we,
                   float* kst) {
  // This form evaluates on every call and neither reads nor fills the kept date values.
  const int32_t pos = LNZ_INDEX(id);
  LNZ_RECORD* r = LNZ_BYINDEX(pos);
  if (r == nullptr) return false;
  const DateValues d = evaluate(pos, *r, month, day, weekday);
  maxintc = d.maxintc;
  lai = d.lai;
  bedgrad = d.bedgrad;
  faktor1 = d.faktor1;
  faktor2 = d.faktor2;
  bd_shift = r->BD_SHIFT;
  ptaw = r->PTAW;
  we = d.we;
  if (kst != nullptr) *kst = r->KST;
  return true;
}

void LNZ_GETPARAMS(LNZ_RECORD& r, const LnzRunValues& v, int32_t month, int32_t day, int32_t weekday, float& maxintc,
                   float& lai, float& bedgrad, float& faktor1, float& faktor2, int32_t& bd_shift, float& ptaw,
                   float& we, float* kst) {
  // r's slot (r is a record of the container).
  const std::span<const LNZ_RECORD> records = soil_state_detail::state.LNZCONT.records();
  // The addresses are compared as integers, because ordering or subtracting pointers is defined
  // only within one array. A record two sizes past the base gets slot 2; one below the base gets a
  // slot past the end, for which nothing is kept.
  const uintptr_t base = reinterpret_cast<uintptr_t>(records.data()), at = reinterpret_cast<uintptr_t>(&r);
  const size_t slot = at >= base ? (at - base) / sizeof(LNZ_RECORD) : records.size();
  LnzDateParams p;
  LNZ_GETPARAMS(r, slot, v, LnzDate{month, day, weekday}, p);
  maxintc = p.maxintc;
  lai = p.lai;
  bedgrad = p.bedgrad;
  faktor1 = p.faktor1;
  faktor2 = p.faktor2;
  we = p.we;
  bd_shift = p.bd_shift;
  ptaw = p.ptaw;
  if (kst != nullptr) *kst = p.kst;
}

// Off the path of the other steps of a day, which take the kept values.
[[gnu::noinline]] void lnz_evaluate_and_keep(LNZ_RECORD& r, LnzDateValues* c, uint64_t generation,
                                             const LnzRunValues& v, LnzDate date, LnzDateParams& out) {
  const DateValues d = evaluate_values(v, r, date.month, date.day, date.weekday);
  out.maxintc = d.maxintc;
  out.lai = d.lai;
  out.bedgrad = d.bedgrad;
  out.faktor1 = d.faktor1;
  out.faktor2 = d.faktor2;
  out.we = d.we;
  // The whole key is stored with the values, since the next call reuses them only if every part
  // agrees. The order of the cycle numbers matters: the inline LNZ_GETPARAMS compares them in
  // pairs by position.
  if (c != nullptr) {
    c->kept = true;
    c->cycles_generation = generation;
    c->date = date;
    c->in = v;
    c->cycles = {r.LAI_JGG, r.BEDGRAD_JGG, r.FAKTOR1_JGG, r.FAKTOR2_JGG, r.WE_JGG};
    // bd_shift, ptaw and kst in out are not set yet at this point; the inline caller fills them
    // from the record on each call.
    c->values = out;
  }
}

LnzStepKey lnz_step_key() {
  // Outside a step of a started run the pointers stay null and n stays 0, so no slot passes the
  // caller's check.
  LnzStepKey key{g_lnz.run_started && run_context().step_no > 0, cycles_generation()};
  if (key.keep) {
    const std::span<const LNZ_RECORD> records = soil_state_detail::state.LNZCONT.records();
    key.records = records.data();
    key.values = g_lnz.date_values.data();
    // The smaller size, so that each slot below n has both a record and a kept entry.
    key.n = std::min(records.size(), g_lnz.date_values.size());
  }
  return key;
}

void LNZ_GETPARAMS(LNZ_RECORD& r, size_t slot, const LnzRunValues& v, LnzDate date, LnzDateParams& out) {
  LNZ_GETPARAMS(r, slot, v, date, lnz_step_key(), out);
}

bool LNZ_RUNVALUES(int32_t id, LnzRunValues& v) {
  const int32_t pos = LNZ_INDEX(id);
  const LNZ_RECORD* r = LNZ_BYINDEX(pos);
  if (r == nullptr) return false;
  v = current_values(pos, *r);
  return true;
}

void LNZ_MERGE(LnzRunValues& a, const LnzRunValues& b) {
  // Repeated merging weights the later values more: 10 with 20 gives 15, and then with 30 gives
  // 22.5, not the mean 20 of all three.
  a.WE = mean_of(a.WE, b.WE);
  a.LAI = mean_of(a.LAI, b.LAI);
  a.BEDGRAD = mean_of(a.BEDGRAD, b.BEDGRAD);
}

bool LNZ_SIMILAR(int32_t a, int32_t b, double tolerance) {
  const int32_t pa = LNZ_INDEX(a), pb = LNZ_INDEX(b);
  LNZ_RECORD* ra = LNZ_BYINDEX(pa);
  LNZ_RECORD* rb = LNZ_BYINDEX(pb);
  if (ra == nullptr || rb == nullptr) return false;
  bool similar = true;
  // Samples the first day of each month. Both evaluations run for all twelve months even after a
  // mismatch, so the _AKT fields of evaluated cycles end at their December values. The two factors
  // are not compared.
  for (int32_t month = 1; month <= 12; ++month) {
    const DateValues x = evaluate(pa, *ra, month, 1, 1);
    const DateValues y = evaluate(pb, *rb, month, 1, 1);
    similar = similar && within(x.maxintc, y.maxintc, tolerance) && within(x.lai, y.lai, tolerance) &&
              within(x.bedgrad, y.bedgrad, tolerance) && within(x.we, y.we, tolerance);
  }
  return similar;
}

bool LNZ_MERGE(int32_t a, int32_t b) {
  const int32_t pa = LNZ_INDEX(a), pb = LNZ_INDEX(b);
  const LNZ_RECORD* ra = LNZ_BYINDEX(pa);
  const LNZ_RECORD* rb = LNZ_BYINDEX(pb);
  if (ra == nullptr || rb == nullptr) return false;
  // Merging needs the copy to write to, so it is made here if the run has none; running out of
  // memory then also answers false.
  if (!g_lnz.run_started && !LNZ_RUN_START()) return false;
  // Read after the copy exists, so earlier merges into b count.
  const LnzRunValues vb = current_values(pb, *rb);
  LNZ_MERGE(g_lnz.run[static_cast<size_t>(pa - 1)], vb);
  return true;
}

float LNZ_GET(int32_t id) {
  // Gives the record's KST; an unknown id gives 0.
  const LNZ_RECORD* r = LNZ_BYINDEX(LNZ_INDEX(id));
  return r != nullptr ? r->KST : 0.0f;
}

float LNZ_GETWE(int32_t id) {
  const int32_t pos = LNZ_INDEX(id);
  const LNZ_RECORD* r = LNZ_BYINDEX(pos);
  // The run's depth with merges but without the annual cycle; 0 can also mean that the id is
  // unknown.
  return r != nullptr ? current_values(pos, *r).WE : 0.0f;
}

double LNZ_GETWE_DBLE(int32_t id, double& we) {
  we = static_cast<double>(LNZ_GETWE(id));
  return we;
}

int32_t LNZ_GETBDSHIFT(int32_t id) {
  const LNZ_RECORD* r = LNZ_BYINDEX(LNZ_INDEX(id));
  return r != nullptr ? r->BD_SHIFT : 0;
}

bool LNZ_GETSTATIC(int32_t id, float& we, float& bedgrad, float& lai, float* kst) {
  const int32_t pos = LNZ_INDEX(id);
  const LNZ_RECORD* r = LNZ_BYINDEX(pos);
  if (r == nullptr) return false;
  // Merged values count here, but no cycle is applied; the outputs stay untouched when the id is
  // unknown.
  const LnzRunValues v = current_values(pos, *r);
  we = v.WE;
  bedgrad = v.BEDGRAD;
  lai = v.LAI;
  if (kst != nullptr) *kst = r->KST;
  return true;
}

double LNZ_APPLYFACTOR(int32_t id, int32_t month, int32_t day, int32_t weekday, double value, const double* factor) {
  // A factor handed in takes precedence: no land use is looked up and FAKTOR1_AKT stays as it is.
  if (factor != nullptr) return value * *factor;
  LNZ_RECORD* r = LNZ_BYINDEX(LNZ_INDEX(id));
  if (r == nullptr) return value;
  float f = 1.0f;
  if (r->FAKTOR1_JGG > 0) {
    f = cycle_value(1.0f, month, day, weekday, r->FAKTOR1_JGG);
    // A cycle factor near zero or negative is replaced by 1, so the value passes unchanged instead
    // of vanishing.
    if (f < 1e-6f) f = 1.0f;
  }
  // Written even without a cycle, then as 1, unlike in evaluate_values.
  r->FAKTOR1_AKT = f;
  return static_cast<double>(f) * value;
}

void BF_SOILCLASS(int32_t kind, int32_t& soil_class, bool* upper) {
  // Kind 5 gives class 2 with upper true. The kind is not checked, so a caller that indexes by the
  // class must check its range first.
  soil_class = kind <= 3 ? kind : kind - 3;
  if (upper != nullptr) *upper = kind > 3;
}

float BF_GETKFFAKTOR(int32_t layer, int32_t month) {
  if (layer < 1 || layer > 3 || month < 1 || month > 12) return 1.0f;
  const SoilCalibrationState& c = soil_calibration_state();
  const BfMonths& m = layer == 1 ? c.BF_FAKTOR_KF1JGG : layer == 2 ? c.BF_FAKTOR_KF2JGG
                                                                   : c.BF_FAKTOR_KF3JGG;
  // Layer 2 in March multiplies BF_FAKTOR_KF[1] by entry 2 of BF_FAKTOR_KF2JGG, in double, and
  // rounds once.
  return static_cast<float>(static_cast<double>(c.BF_FAKTOR_KF[static_cast<size_t>(layer - 1)]) *
                            m[static_cast<size_t>(month - 1)]);
}

float BF_GETKFINTFAKTOR(int32_t layer, int32_t month) {
  if (layer < 1 || layer > 2 || month < 1 || month > 12) return 1.0f;
  const SoilCalibrationState& c = soil_calibration_state();
  const BfMonths& m = layer == 1 ? c.BF_FAKTOR_KF1INTJGG : c.BF_FAKTOR_KF2INTJGG;
  return static_cast<float>(static_cast<double>(c.BF_FAKTOR_KFINT[static_cast<size_t>(layer - 1)]) *
                            m[static_cast<size_t>(month - 1)]);
}

float BF_GET_FKT_STARTX(int32_t kind) {
  // Checked before the class is formed, because k - 1 indexes the table; kinds 2 and 5 both read
  // row 1.
  if (kind < 1 || kind > 6) return 0.0f;
  int32_t k = 0;
  BF_SOILCLASS(kind, k);
  return static_cast<float>(soil_calibration_state().BF_FKT_STARTX[static_cast<size_t>(k - 1)][1]);
}

}  // namespace qx
