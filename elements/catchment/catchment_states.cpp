// A catchment's entries in the state vector, its end-of-step commit and its
// block in the system-state file.
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/lanes.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_pairs.h"
#include "elements/catchment/catchment_results.h"
#include "elements/catchment/catchment_states.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "network/system_state_file.h"

namespace qx {
namespace {

// Whether the catchment's hydrotopes take part in its commit and block.
bool with_hydrotopes(const EZG_RECORD& r) {
  return r.LOSSOPTION == 3 || (r.LOSSOPTION == 2 && r.WITHSOIL && r.NEFL > 0);
}

}  // namespace

namespace {

// The commit in two forms: pair by pair through the list, and, where the
// processor has AVX, with the pairs that lie one after the other in the
// record moved several at a time by duplicating the new half of each pair
// into the old (four single or two double pairs per register), the rest
// through the list. Both move the same bits.
static_assert(offsetof(EZG_RECORD, UiS) == offsetof(EZG_RECORD, ETa) + 8 * sizeof(DoublePair) &&
                  offsetof(EZG_RECORD, Inc) == offsetof(EZG_RECORD, ETa) + sizeof(DoublePair) &&
                  offsetof(EZG_RECORD, Exx) == offsetof(EZG_RECORD, ETa) + 7 * sizeof(DoublePair) &&
                  sizeof(DoublePair) == 2 * sizeof(double),
              "the sums ETa to UiS lie one after the other");
static_assert(offsetof(EZG_RECORD, SUNVAB) == offsetof(EZG_RECORD, SVAB) + sizeof(Float3Pair) &&
                  sizeof(Float3Pair) == 6 * sizeof(float) && sizeof(Float53Pair) == 30 * sizeof(float),
              "the depressions' pairs lie one after the other");
static_assert(offsetof(EZG_RECORD, UFINT2) == offsetof(EZG_RECORD, UFINT) + sizeof(Float5Pair) &&
                  offsetof(EZG_RECORD, UFBAS) == offsetof(EZG_RECORD, UFINT) + 2 * sizeof(Float5Pair) &&
                  offsetof(EZG_RECORD, UFBAS2) == offsetof(EZG_RECORD, UFINT) + 3 * sizeof(Float5Pair) &&
                  sizeof(Float5Pair) == 10 * sizeof(float),
              "the subsurface cascades' storages lie one after the other");

#if QX_LANES_X86
QX_LANES_AVX_BEGIN
// Old half := new half of the blocks of pairs the list leaves out with
// `blocks_moved`.
void move_blocks_wide(EZG_RECORD& r) {
  double* const sums = &r.ETa[0];  // ETa to UiS: 9 pairs
  for (size_t i = 0; i < 16; i += 4) lanes::wide::duplicate_firsts_avx(sums + i);
  sums[17] = sums[16];
  double* const balance = &r.BALANCE[0][0];  // 21 pairs
  for (size_t i = 0; i < 40; i += 4) lanes::wide::duplicate_firsts_avx(balance + i);
  balance[41] = balance[40];
  float* const depressions = &r.SVAB[0][0];  // SVAB, SUNVAB: 6 pairs
  lanes::wide::duplicate_firsts8_avx(depressions);
  lanes::wide::duplicate_firsts(depressions + 8);
  float* const surface = &r.UFFLA[0][0][0];  // 15 pairs
  for (size_t i = 0; i < 24; i += 8) lanes::wide::duplicate_firsts8_avx(surface + i);
  lanes::wide::duplicate_firsts(surface + 24);
  surface[29] = surface[28];
  float* const subsurface = &r.UFINT[0][0];  // UFINT, UFINT2, UFBAS, UFBAS2: 20 pairs
  for (size_t i = 0; i < 40; i += 8) lanes::wide::duplicate_firsts8_avx(subsurface + i);
}
QX_LANES_AVX_END
#else
void move_blocks_wide(EZG_RECORD&) {}  // never taken: no processor without x86 has AVX
#endif

bool g_ezg_commit_wide = lanes::has_avx();

}  // namespace

bool ezg_commit_use_wide(bool wide) {
  g_ezg_commit_wide = wide && lanes::has_avx();
  return g_ezg_commit_wide;
}

void EZG_COMMIT(EZG_RECORD& r) {
  if (g_ezg_commit_wide) {
    move_blocks_wide(r);
    state_pairs_commit<EzgStatePairs>(r, true);
  } else {
    state_pairs_commit<EzgStatePairs>(r);
  }
  // The step shifts the daily sums from their committed copy, so that a
  // repeated pass shifts from the same values as the first.
  r.VRGOLD = r.VRG;
}

bool EZG_STATE_WRITE(int32_t idobj, bool state_file, double /*value1*/, double /*value2*/) {
  EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr) return true;
  EZG_COMMIT(*r);
  // Hydrotopes that moved on right after the catchment's step are not moved
  // again (the crop-water sub-areas' turn would pass twice). Only a flow
  // network's routing changes their linear storages: without one the
  // commit leaves them alone.
  const bool committed = r->EFLCOMMITTED;
  r->EFLCOMMITTED = false;
  if (with_hydrotopes(*r) && !committed)
    EFL_COMMIT(r->EZGNR, r->HRUNETWORK, r->EFLFIRST, r->NEFL, {.linear_storages = r->HRUNETWORK});
  if (state_file && !EZG_STATE_IO(idobj)) return false;
  return true;
}

bool EZG_STATE_IO(int32_t idobj) {
  EZG_RECORD* rp = EZG_GET(idobj);
  if (rp == nullptr) return true;
  EZG_RECORD& r = *rp;
  const std::string_view key = r.KENSYS.view();
  FixedText<17> text;
  // A block line that does not read ends the block; one of another element
  // leaves the rest of the file to the reader.
  if (!STATE_BLOCK(key, text)) return false;
  if (!text.empty() && text.view() != key) return false;

  // A file written before the liquid water of the step was kept lacks its
  // line: the depressions then take the gross precipitation, as they did.
  const bool reading = STATE_IS_READING();
  if (reading) r.WIN = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  state_pairs_block<EzgStatePairs>(key, r);
  if (reading && std::isnan(r.WIN[1])) r.WIN = r.HN;
  if (with_hydrotopes(r) && !EFL_STATE_IO(r.EZGNR, key, r.EFLFIRST, r.NEFL)) return false;
  return !STATE_ERROR();
}

// --- State vector ----------------------------------------------------------------

namespace {

// A state value of the catchment and when it takes part beyond its slot.
struct StateCode {
  EzgKey key;
  int32_t min_further_outlets;  // 2AB and 3AB need NQAB >= 1 and >= 2
  float (*value)(const EZG_RECORD& r);
};

float rounded(const DoublePair& p) { return static_cast<float>(p[0]); }

constexpr StateCode STATE_CODES[] = {
    {EzgKey::Q1ZU, 0, [](const EZG_RECORD& r) { return r.Q1ZU; }},
    {EzgKey::NIE, 0, [](const EZG_RECORD& r) { return r.HN[0]; }},
    {EzgKey::NEF, 0, [](const EZG_RECORD& r) { return r.NEF; }},
    {EzgKey::TEM, 0, [](const EZG_RECORD& r) { return r.TEM; }},
    {EzgKey::ETP, 0, [](const EZG_RECORD& r) { return r.ETpot[0]; }},
    {EzgKey::ETA, 0, [](const EZG_RECORD& r) { return rounded(r.ETa); }},
    {EzgKey::INC, 0, [](const EZG_RECORD& r) { return rounded(r.Inc); }},
    {EzgKey::DEL, 0, [](const EZG_RECORD& r) { return r.Del[0]; }},
    {EzgKey::SCH, 0, [](const EZG_RECORD& r) { return SNOW_GETVALUE(r.SNOWID); }},
    {EzgKey::BOF, 0, [](const EZG_RECORD& r) { return rounded(r.Bof); }},
    {EzgKey::EXC, 0, [](const EZG_RECORD& r) { return rounded(r.Runoff); }},
    {EzgKey::INF, 0, [](const EZG_RECORD& r) { return rounded(r.Inf); }},
    {EzgKey::UIS, 0, [](const EZG_RECORD& r) { return rounded(r.UiS); }},
    {EzgKey::INT, 0, [](const EZG_RECORD& r) { return rounded(r.Int); }},
    {EzgKey::ITT, 0, [](const EZG_RECORD& r) { return rounded(r.Int2); }},
    {EzgKey::EXX, 0, [](const EZG_RECORD& r) { return rounded(r.Exx); }},
    {EzgKey::QOB, 0, [](const EZG_RECORD& r) { return r.QOB; }},
    {EzgKey::QUO, 0, [](const EZG_RECORD& r) { return r.QUO; }},
    {EzgKey::QNO, 0, [](const EZG_RECORD& r) { return r.QNO; }},
    {EzgKey::QIN, 0, [](const EZG_RECORD& r) { return r.QIN; }},
    {EzgKey::QIT, 0, [](const EZG_RECORD& r) { return r.QIT; }},
    {EzgKey::QBA, 0, [](const EZG_RECORD& r) { return r.QBA; }},
    {EzgKey::QGW, 0, [](const EZG_RECORD& r) { return r.QGW; }},
    {EzgKey::Q1AB, 0, [](const EZG_RECORD& r) { return r.QEZG[0][0]; }},
    {EzgKey::Q2AB, 1, [](const EZG_RECORD& r) { return r.QEZG[1][0]; }},
    {EzgKey::Q3AB, 2, [](const EZG_RECORD& r) { return r.QEZG[2][0]; }},
    {EzgKey::IAQ, 0, [](const EZG_RECORD& r) { return EFL_GETIAQ(r.EZGNR); }},
    {EzgKey::IDQ, 0, [](const EZG_RECORD& r) { return EFL_GETIDQ(r.EZGNR); }},
};

// Calls f(slot index 0..149, code) for every state value taking part.
template <typename F>
int32_t for_each_state(const EZG_RECORD& r, size_t room, F f) {
  int32_t n = 0;
  for (const StateCode& c : STATE_CODES) {
    const int32_t slot = EZG_STATESLOT(c.key);
    if (slot < 1 || r.NQAB < c.min_further_outlets) continue;
    ++n;
    if (static_cast<size_t>(slot) <= room) f(static_cast<size_t>(slot - 1), c);
  }
  return n;
}

}  // namespace

int32_t EZG_NSTATE(int32_t idobj) {
  const EZG_RECORD* r = EZG_GET(idobj);
  return r != nullptr ? for_each_state(*r, 0, [](size_t, const StateCode&) {}) : 0;
}

int32_t EZG_STATENAMES(int32_t idobj, std::span<StateName> names) {
  const EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr) return 0;
  return for_each_state(*r, names.size(), [&](size_t i, const StateCode& c) {
    names[i] = EZG_KEY_CODES[static_cast<size_t>(c.key)];
  });
}

int32_t EZG_STATEVALUES(int32_t idobj, std::span<float> values) {
  const EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr) return 0;
  return for_each_state(*r, values.size(), [&](size_t i, const StateCode& c) { values[i] = c.value(*r); });
}

}  // namespace qx
