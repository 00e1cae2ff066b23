// A catchment's entries in the state vector, its end-of-step commit and its
// block in the system-state file.
#include <algorithm>
#include <array>

#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_results.h"
#include "elements/catchment/catchment_states.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "network/system_state_file.h"

namespace qx {
namespace {

// Index of a balance sum in the record by its name.
constexpr size_t balance_index(std::string_view name) {
  for (size_t i = 0; i < EZG_BALANCE_NAMES.size(); ++i)
    if (EZG_BALANCE_NAMES[i] == name) return i;
  return EZG_BALANCE_NAMES.size();
}

// The balance sums in the order of the block.
constexpr std::array<std::string_view, EZG_NBALANCE> BLOCK_BALANCE_ORDER = {
    "Nied", "DurchNied", "DurchNiedUrb", "ETp", "ETa", "ETa_INTC", "ETa_Urb", "ETa_Nat", "DepLoss", "Excess", "RunoffNat",
    "RunoffUrb", "Infil", "Int", "Exx", "hNBrutto", "hNSnowAkk", "hNSnowAb", "Irrig", "Upstream", "UiS"};

constexpr std::array<size_t, EZG_NBALANCE> block_balance_indices() {
  std::array<size_t, EZG_NBALANCE> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = balance_index(BLOCK_BALANCE_ORDER[i]);
  return out;
}
constexpr std::array<size_t, EZG_NBALANCE> BLOCK_BALANCE = block_balance_indices();
static_assert(std::all_of(BLOCK_BALANCE.begin(), BLOCK_BALANCE.end(), [](size_t i) { return i < EZG_NBALANCE; }),
              "every balance sum of the block is a sum of the record");

void commit(FloatPair& p) { p[1] = p[0]; }
void commit(DoublePair& p) { p[1] = p[0]; }
template <size_t N>
void commit_first(std::array<FloatPair, N>& a, size_t n) {
  for (size_t i = 0; i < n && i < N; ++i) a[i][1] = a[i][0];
}

// Whether the catchment's hydrotopes take part in its commit and block.
bool with_hydrotopes(const EZG_RECORD& r) {
  return r.LOSSOPTION == 3 || (r.LOSSOPTION == 2 && r.WITHSOIL && r.NEFL > 0);
}

// An m x n table addressed as a(i, j) (i the first subscript), held by the
// state file column by column: line j holds a(1..m, j).
template <typename Get>
bool io_table(std::string_view key, std::string_view name, int32_t m, int32_t n, Get get) {
  std::array<float, 15> v{};
  const size_t mm = static_cast<size_t>(m), nn = static_cast<size_t>(n);
  for (size_t j = 0; j < nn; ++j)
    for (size_t i = 0; i < mm; ++i) v[j * mm + i] = get(i, j);
  const bool ok = STATE_R4ARR2D(key, name, m, n, std::span<float>(v.data(), mm * nn));
  if (STATE_IS_READING())
    for (size_t j = 0; j < nn; ++j)
      for (size_t i = 0; i < mm; ++i) get(i, j) = v[j * mm + i];
  return ok;
}

}  // namespace

void EZG_COMMIT(EZG_RECORD& r) {
  commit_first(r.QEZG, 3);
  for (FloatPair* p : {&r.HN, &r.ETpot, &r.Del, &r.SumHN, &r.SumREG, &r.VWERT, &r.HVAU, &r.Sbas, &r.Sint, &r.Sint2,
                       &r.r4Irr})
    commit(*p);
  for (DoublePair* p : {&r.ETa, &r.Inc, &r.Bof, &r.Runoff, &r.Inf, &r.Int, &r.Int2, &r.Exx, &r.UiS}) commit(*p);
  for (DoublePair& p : r.BALANCE) commit(p);
  commit_first(r.SVAB, 3);
  commit_first(r.SUNVAB, 3);
  for (Float3Pair& storage : r.UFFLA) commit_first(storage, 3);
  for (Float3Pair& storage : r.UFVG) commit_first(storage, 1);
  for (Float5Pair* c : {&r.UFINT, &r.UFINT2, &r.UFBAS, &r.UFBAS2}) commit_first(*c, 5);
  for (Float5Pair* c : {&r.UFZUNAT, &r.UFZUINT, &r.UFZUINT2, &r.UFZUBAS, &r.UFZUBAS2}) commit_first(*c, 3);
  commit_first(r.UFZUURB, 1);
  // The step shifts the daily sums from their committed copy, so that a
  // repeated pass shifts from the same values as the first.
  r.VRGOLD = r.VRG;
}

bool EZG_STATE_WRITE(int32_t idobj, bool state_file, double /*value1*/, double /*value2*/) {
  EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr) return true;
  EZG_COMMIT(*r);
  if (with_hydrotopes(*r) &&
      !EFL_STATE_WRITE(r->EZGNR, r->KENSYS.view(), r->HRUNETWORK, false, r->EFLFIRST, r->NEFL))
    return false;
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

  auto pair3 = [&](std::string_view name, Float3Pair& a) {
    io_table(key, name, 3, 2, [&](size_t i, size_t j) -> float& { return a[i][j]; });
  };
  auto pair5 = [&](std::string_view name, Float5Pair& a) {
    io_table(key, name, 5, 2, [&](size_t i, size_t j) -> float& { return a[i][j]; });
  };
  // One half of a (5, 3) cascade table: line c holds storages 1..5 of cascade c.
  auto half53 = [&](std::string_view name, Float53Pair& a, size_t half) {
    io_table(key, name, 5, 3, [&](size_t i, size_t c) -> float& { return a[i][c][half]; });
  };

  pair3("Qezg", r.QEZG);
  STATE_R4ARR(key, "HN", r.HN);
  STATE_R4ARR(key, "ETpot", r.ETpot);
  STATE_R8ARR(key, "ETa", r.ETa);
  STATE_R8ARR(key, "Inc", r.Inc);
  STATE_R4ARR(key, "Del", r.Del);
  STATE_R8ARR(key, "Bof", r.Bof);
  STATE_R8ARR(key, "Runoff", r.Runoff);
  STATE_R8ARR(key, "Inf", r.Inf);
  STATE_R8ARR(key, "Int", r.Int);
  STATE_R8ARR(key, "Int2", r.Int2);
  STATE_R8ARR(key, "Exx", r.Exx);
  STATE_R8ARR(key, "UiS", r.UiS);
  STATE_R4ARR(key, "SumHN", r.SumHN);
  STATE_R4ARR(key, "SumREG", r.SumREG);
  STATE_R4ARR(key, "Sbas", r.Sbas);
  STATE_R4ARR(key, "Sint", r.Sint);
  STATE_R4ARR(key, "Sint2", r.Sint2);
  STATE_R4ARR(key, "HVAU", r.HVAU);
  STATE_R4ARR(key, "VWERT", r.VWERT);
  pair3("SVAB", r.SVAB);
  pair3("SUNVAB", r.SUNVAB);
  half53("UFFLA", r.UFFLA, 0);
  half53("UFFLA", r.UFFLA, 1);
  pair5("UFZUNAT", r.UFZUNAT);
  half53("UFVG", r.UFVG, 0);
  half53("UFVG", r.UFVG, 1);
  pair5("UFZUURB", r.UFZUURB);
  pair5("UFINT", r.UFINT);
  pair5("UFZUINT", r.UFZUINT);
  pair5("UFINT2", r.UFINT2);
  pair5("UFZUINT2", r.UFZUINT2);
  pair5("UFBAS", r.UFBAS);
  pair5("UFZUBAS", r.UFZUBAS);
  pair5("UFBAS2", r.UFBAS2);
  pair5("UFZUBAS2", r.UFZUBAS2);
  for (size_t k = 0; k < BLOCK_BALANCE.size(); ++k)
    STATE_R8ARR(key, BLOCK_BALANCE_ORDER[k], r.BALANCE[BLOCK_BALANCE[k]]);
  STATE_R4ARR(key, "r4Irr", r.r4Irr);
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
