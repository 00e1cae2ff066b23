// The land-use values that the hydrotopes and catchments ask for: the values
// of a date (annual cycles of coverage, leaf-area index, root depth, crop
// coefficient and yield response factor), static values, the comparison and
// merging of two land uses, and the monthly kf factors and the percolation
// start abscissa of the soil calibration.
//
// The read land-use records stay as read. Root depth, leaf-area index and
// coverage are taken from a per-run copy once `LNZ_RUN_START` has made one;
// `LNZ_MERGE` changes only that copy, so a second run that starts with
// `LNZ_RUN_START` sees the values as read again.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "elements/soil/soil_types.h"

namespace qx {

// The values of one land use that merging changes.
struct LnzRunValues {
  float WE = 0.0f;       // root depth [m]
  float LAI = 0.0f;      // leaf-area index [-]
  float BEDGRAD = 0.0f;  // coverage [%]
};

// The date a land use's cycle values are asked for.
struct LnzDate {
  int32_t month = 1, day = 1, weekday = 1;
};

// The values of a land use at a date that a hydrotope step reads.
struct LnzDateParams {
  float maxintc = 0.0f, lai = 0.0f, bedgrad = 0.0f, faktor1 = 1.0f, faktor2 = 1.0f, we = 0.0f;
  float ptaw = 0.0f, kst = 0.0f;
  int32_t bd_shift = 0;
};

// The cycle values of a land use at the date of one pass of a step, kept
// for the next hydrotope of the same land use in the same pass (see
// LNZ_GETPARAMS): the key is the pass, the date asked and every input of
// the evaluation (the run values by their bits).
struct LnzDateValues {
  bool kept = false;
  uint64_t cycles_generation = 0;  // cycles_generation() of the evaluation
  LnzDate date{};
  LnzRunValues in{};
  std::array<int32_t, 5> cycles{};  // LAI, BEDGRAD, FAKTOR1, FAKTOR2, WE cycles
  LnzDateParams values{};           // the date's values (ptaw, kst and bd_shift not kept)
};

struct LandUseValuesState {
  std::vector<LnzRunValues> run;           // per land-use slot (1-based at [slot-1])
  std::vector<LnzDateValues> date_values;  // per land-use slot; emptied at every run start
  bool run_started = false;
};

LandUseValuesState& land_use_values_state();
void land_use_values_reset();

// The per-run copy of every land use, taken from the values as read. False
// after message 50 when the copy cannot be had.
bool LNZ_RUN_START();

// Values of the date. False, outputs untouched, when no land use has the id.
bool LNZ_GETPARAMS(int32_t id, int32_t month, int32_t day, int32_t weekday, float& maxintc, float& lai,
                   float& bedgrad, float& faktor1, float& faktor2, int32_t& bd_shift, float& ptaw, float& we,
                   float* kst = nullptr);
// The same for land use r with the values v of one user's own copy (see
// LNZ_RUNVALUES and the record form of LNZ_MERGE): no look-up.
void LNZ_GETPARAMS(LNZ_RECORD& r, const LnzRunValues& v, int32_t month, int32_t day, int32_t weekday, float& maxintc,
                   float& lai, float& bedgrad, float& faktor1, float& faktor2, int32_t& bd_shift, float& ptaw,
                   float& we, float* kst = nullptr);
// The same for land use r at slot `slot` of the container (0-based), which
// the caller keeps; the values land in out.
void LNZ_GETPARAMS(LNZ_RECORD& r, size_t slot, const LnzRunValues& v, LnzDate date, LnzDateParams& out);
// What the kept values of a step are valid for: whether a step of a
// started run keeps them at all, and the cycles' generation. A caller that
// asks for many land uses within one step (where no cycle changes, and no
// land use or kept value is added or removed) forms it once and hands it
// to the form below. With them, where the land uses and their kept values
// lie: the first n slots have both (none where nothing is kept).
struct LnzStepKey {
  bool keep = false;
  uint64_t generation = 0;
  const LNZ_RECORD* records = nullptr;
  LnzDateValues* values = nullptr;
  size_t n = 0;
};
LnzStepKey lnz_step_key();
// The values of the date evaluated, kept in c where there is one: the
// form below off the path of the other steps of a day.
void lnz_evaluate_and_keep(LNZ_RECORD& r, LnzDateValues* c, uint64_t generation, const LnzRunValues& v, LnzDate date,
                           LnzDateParams& out);
// Two 32-bit values that lie side by side, as one 64-bit word; and two
// values joined in the same order (a first, b after it).
inline uint64_t lnz_pair(const void* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
// The pair at byte `offset` of object o, where the two are members side
// by side.
template <typename T>
inline uint64_t lnz_pair_at(const T& o, size_t offset) {
  return lnz_pair(reinterpret_cast<const unsigned char*>(&o) + offset);
}
inline uint64_t lnz_join(uint32_t a, uint32_t b) {
  const std::array<uint32_t, 2> ab = {a, b};
  return lnz_pair(ab.data());
}
// The pairs that lnz_pair reads lie side by side.
static_assert(offsetof(LnzDate, day) == offsetof(LnzDate, month) + 4 &&
                  offsetof(LnzDateValues, in) == offsetof(LnzDateValues, date) + offsetof(LnzDate, weekday) + 4 &&
                  offsetof(LnzRunValues, BEDGRAD) == offsetof(LnzRunValues, LAI) + 4 &&
                  offsetof(LNZ_RECORD, FAKTOR2_JGG) == offsetof(LNZ_RECORD, FAKTOR1_JGG) + 4 &&
                  sizeof(LnzDate) == 12 && sizeof(LnzRunValues) == 12,
              "the land-use key's pairs lie side by side");

// Inline: the hydrotope step asks for every hydrotope's land use.
inline void LNZ_GETPARAMS(LNZ_RECORD& r, size_t slot, const LnzRunValues& v, LnzDate date, const LnzStepKey& key,
                          LnzDateParams& out) {
  // The values depend on the date, the run values, the land use's cycle
  // numbers and the cycles alone, and the cycles move their generation on
  // at every change: the hydrotopes of one land use share its values, and
  // the other steps of a day take them again, evaluated once. A slot that
  // is not r's keeps nothing.
  LnzDateValues* c = key.keep && slot < key.n && key.records + slot == &r ? key.values + slot : nullptr;
  // The date and the run values compared by their bits: a value kept for
  // the same bits is the one an evaluation gives. The key's eleven 32-bit
  // values are compared two at a time where they lie side by side, all
  // differences joined before the one test.
  constexpr size_t weekday_and_we = offsetof(LnzDateValues, date) + offsetof(LnzDate, weekday);
  if (c != nullptr && c->kept && c->cycles_generation == key.generation &&
      ((lnz_pair(&c->date.month) ^ lnz_pair(&date.month)) |
       (lnz_pair_at(*c, weekday_and_we) ^
        lnz_join(std::bit_cast<uint32_t>(date.weekday), std::bit_cast<uint32_t>(v.WE))) |
       (lnz_pair(&c->in.LAI) ^ lnz_pair(&v.LAI)) |
       (lnz_pair(&c->cycles[0]) ^ lnz_join(std::bit_cast<uint32_t>(r.LAI_JGG), std::bit_cast<uint32_t>(r.BEDGRAD_JGG))) |
       (lnz_pair(&c->cycles[2]) ^ lnz_pair_at(r, offsetof(LNZ_RECORD, FAKTOR1_JGG))) |
       static_cast<uint64_t>(std::bit_cast<uint32_t>(c->cycles[4]) ^ std::bit_cast<uint32_t>(r.WE_JGG))) == 0) {
    // Taken again: the outputs and the current values straight from the
    // kept ones.
    if (r.FAKTOR1_JGG > 0) r.FAKTOR1_AKT = c->values.faktor1;
    if (r.FAKTOR2_JGG > 0) r.FAKTOR2_AKT = c->values.faktor2;
    if (r.WE_JGG > 0) r.WE_AKT = c->values.we;
    const LnzDateParams& k = c->values;
    out.maxintc = k.maxintc;
    out.lai = k.lai;
    out.bedgrad = k.bedgrad;
    out.faktor1 = k.faktor1;
    out.faktor2 = k.faktor2;
    out.we = k.we;
  } else {
    lnz_evaluate_and_keep(r, c, key.generation, v, date, out);
  }
  out.bd_shift = r.BD_SHIFT;
  out.ptaw = r.PTAW;
  out.kst = r.KST;
}
// The run's values of a land use (the per-run copy once made, the values
// as read before). False when no land use has the id.
bool LNZ_RUNVALUES(int32_t id, LnzRunValues& v);
// A user's own copy a takes the means of a and b in root depth, LAI and
// coverage; the land uses themselves stay as they are.
void LNZ_MERGE(LnzRunValues& a, const LnzRunValues& b);
// True when the two land uses agree within the relative tolerance in every
// month; false when either does not exist.
bool LNZ_SIMILAR(int32_t a, int32_t b, double tolerance);
// Land use a takes the means of a and b in root depth, LAI and coverage
// (per-run copy). False when either does not exist.
bool LNZ_MERGE(int32_t a, int32_t b);
float LNZ_GET(int32_t id);
float LNZ_GETWE(int32_t id);
double LNZ_GETWE_DBLE(int32_t id, double& we);
int32_t LNZ_GETBDSHIFT(int32_t id);
bool LNZ_GETSTATIC(int32_t id, float& we, float& bedgrad, float& lai, float* kst = nullptr);
double LNZ_APPLYFACTOR(int32_t id, int32_t month, int32_t day, int32_t weekday, double value,
                       const double* factor = nullptr);

// Soil class 1..3 of a soil kind: the kind itself up to 3, kind - 3 above;
// `upper` marks kinds 4 and above.
void BF_SOILCLASS(int32_t kind, int32_t& soil_class, bool* upper = nullptr);

// Monthly kf factor of layer 1..3; 1.0 for any other layer or month.
float BF_GETKFFAKTOR(int32_t layer, int32_t month);
// Monthly kf-interflow factor of layer 1..2; 1.0 for any other layer or month.
float BF_GETKFINTFAKTOR(int32_t layer, int32_t month);
// Start factor of the percolation function for the class of a soil kind
// 1..6; 0.0 for any other kind.
float BF_GET_FKT_STARTX(int32_t kind);

}  // namespace qx
