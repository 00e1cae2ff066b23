// A reservoir's result series, its entries in the state vector, its block
// in the system-state file and its accessors.
#include "elements/reservoir/reservoir_results.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "core/missing_values.h"
#include "elements/reservoir/reservoir_links_checked.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_temperature.h"
#include "model/storage_curves.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"

namespace qx {
namespace {

enum TalKey : size_t { K_VOL, K_WSP, K_WSA, K_NIE, K_EPQ, K_INF, K_1ZU, K_1AB, K_2AB, K_3AB };

// The keys that become result series, in the order of the series.
constexpr std::array<TalKey, 4> SERIES_KEYS = {K_VOL, K_WSP, K_WSA, K_1ZU};
constexpr std::array<std::string_view, 4> SERIES_UNITS = {"  Tsd.m3", "     mNN", "      ha", "    m3/s"};
constexpr std::string_view FUNCTION_UNIT = "    m3/s";

int32_t slot_of(TalKey k) { return reservoir_state().state_slot[k]; }
bool written(TalKey k) { return slot_of(k) >= 1 && reservoir_state().out_flag[k]; }

int32_t nfun_of(const TAL_RECORD& r) { return std::clamp(r.NFUN, 0, TAL_NFUN_MAX); }

// The current discharge of function j (0-based) of r; 0 for an identifier
// that names no function.
double function_q(const TAL_RECORD& r, size_t j) {
  const TFKT_RECORD* f = TFKT_GET(r.FUNID[j]);
  return f != nullptr ? f->QFKT[1] : 0.0;
}

// Whether the reservoir's layered temperature model takes part.
bool with_layers(const TAL_RECORD& r) { return run_context().temperature_on && r.LHYPO; }

ResultName series_name(std::string_view key, std::string_view code) {
  std::string s(7, ' ');
  s += FixedText<4>(key).full();
  s += '_';
  s += FixedText<3>(code).full();
  return ResultName(s);
}
ResultName series_unit(std::string_view unit) { return ResultName(std::string(7, ' ') + std::string(unit)); }

// Writes v at the key's slot when the key has one; whether it has.
bool put_state(TalKey k, float v, std::span<float> values) {
  const int32_t slot = slot_of(k);
  if (slot < 1) return false;
  if (static_cast<size_t>(slot) <= values.size()) values[static_cast<size_t>(slot - 1)] = v;
  return true;
}

// The value kept in p when it was read on r's curve at r's content (V at
// least 0, the same bits), else read(): the step's end keeps the level and
// the area there for the results.
template <typename Read>
double kept_or(const TAL_RECORD::CurvePoint& p, const TAL_RECORD& r, Read read) {
  const double V = r.VOLTAL[0];
  if (p.FKNLID == r.FKNLID && p.FKNLID != 0 && V >= 0.0 &&
      std::bit_cast<uint64_t>(p.V) == std::bit_cast<uint64_t>(V))
    return p.value;
  return read();
}

}  // namespace

// --- Results ----------------------------------------------------------------------

void TAL_OUTFLAGS(bool (*selected)(std::string_view kind, std::string_view key)) {
  ReservoirState& s = reservoir_state();
  for (size_t k = 0; k < TAL_RESULT_KEYS.size(); ++k)
    s.out_flag[k] = selected != nullptr && selected("TAL", TAL_RESULT_KEYS[k]);
}

void TAL_STATEIDX() {
  ReservoirState& s = reservoir_state();
  for (size_t k = 0; k < TAL_RESULT_KEYS.size(); ++k) s.state_slot[k] = ZUST_FINDKEY(TAL_RESULT_KEYS[k]);
}

int32_t TAL_NOUTVALUES(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  int32_t n = nfun_of(*r);
  for (TalKey k : SERIES_KEYS) n += written(k) ? 1 : 0;
  return n;
}

int32_t TAL_OUTPUT(int32_t i, std::string_view key, int32_t room, std::span<ResultName> names,
                   std::span<ResultName> units) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  const int32_t nfun = nfun_of(*r);
  if (room < nfun + 4) return -1;
  const size_t n = std::min({static_cast<size_t>(room), names.size(), units.size()});
  for (size_t k = 0; k < n; ++k) {
    names[k].clear();
    units[k].clear();
  }
  size_t at = 0;
  auto put = [&](std::string_view code, std::string_view unit) {
    if (at < n) {
      names[at] = series_name(key, code);
      units[at] = series_unit(unit);
    }
    ++at;
  };
  for (size_t k = 0; k < SERIES_KEYS.size(); ++k)
    if (written(SERIES_KEYS[k])) put(TAL_RESULT_KEYS[SERIES_KEYS[k]], SERIES_UNITS[k]);
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) put(r->KENFUN[j].full(), FUNCTION_UNIT);
  return static_cast<int32_t>(at);
}

namespace {

// The values of the series keys the run writes, in their order, from
// `to` on; their number (at most SERIES_KEYS.size()).
[[gnu::always_inline]] inline size_t series_values(TAL_RECORD& r, float* to) {
  // The keys written are the same for every reservoir of the run.
  const ReservoirState& s = reservoir_state();
  const auto out = [&s](TalKey k) { return s.state_slot[k] >= 1 && s.out_flag[k]; };
  float* const from = to;
  if (out(K_VOL)) *to++ = static_cast<float>(r.VOLTAL[0] / 1000.0);
  if (out(K_WSP)) *to++ = static_cast<float>(kept_or(r.level_at, r, [&r] { return tal_level_at(r, r.VOLTAL[0]); }));
  if (out(K_WSA)) *to++ = static_cast<float>(kept_or(r.area_at, r, [&r] { return TAL_GETAREA_REC(r, r.VOLTAL[0]); }));
  if (out(K_1ZU)) *to++ = r.QZU;
  return static_cast<size_t>(to - from);
}

// The functions' current discharges from `to` on; `complete`: every F[j]
// is a record.
template <bool complete = false>
[[gnu::always_inline]] inline void function_values(std::span<TFKT_RECORD* const> F, float* to) {
  for (size_t j = 0; j < F.size(); ++j)
    to[j] = complete || F[j] != nullptr ? static_cast<float>(F[j]->QFKT[1]) : 0.0f;
}

// Too little room for all of r's values: what fits is written; the count
// of all. Out of the common path, which then keeps no list of its own.
[[gnu::noinline]] int32_t outvalues_cut(TAL_RECORD& r, std::span<TFKT_RECORD* const> F, std::span<float> values) {
  const size_t nfun = F.size();
  std::array<float, SERIES_KEYS.size() + TAL_NFUN_MAX> all{};
  const size_t at = series_values(r, all.data());
  function_values(F, all.data() + at);
  std::copy_n(all.data(), std::min(values.size(), at + nfun), values.data());
  return static_cast<int32_t>(at + nfun);
}

}  // namespace

int32_t TAL_OUTVALUES(int32_t i, std::span<float> values) {
  TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  // The function records as the kind's step of this step found them, else
  // as kept from the pass.
  const bool marked = tal_links_marked(*r, run_context().step_no);
  const std::span<TFKT_RECORD* const> F = marked ? tal_marked_records(*r) : tal_function_records(*r);
  const size_t nfun = F.size();
  if (values.size() >= SERIES_KEYS.size() + nfun) [[likely]] {
    // Room for all: written without a test per value.
    const size_t at = series_values(*r, values.data());
    if (marked) [[likely]]
      function_values<true>(F, values.data() + at);
    else
      function_values(F, values.data() + at);
    return static_cast<int32_t>(at + nfun);
  }
  return outvalues_cut(*r, F, values);
}

float TAL_GETAREA_R4(int32_t i, double& V) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0.0f;
  return static_cast<float>(TAL_GETAREA_REC(*r, V));
}

double TAL_GETAREA_REC(const TAL_RECORD& r, double& V) {
  if (V < 0.0) V = 1e-6;
  return tal_area_at(r, V);
}

bool tal_keep_level_area(const TAL_RECORD& r, double V) {
  if (r.FKNLID == 0 || !(V >= 0.0)) return false;
  const FKNLRecord* c = FKNL_GETPTR(r.FKNLID);
  if (c == nullptr) return false;
  // The points both look-ups read: NPKT bounded by the columns.
  const int64_t n = c->NPKT;
  const int64_t nw = std::min<int64_t>({n, static_cast<int64_t>(c->WSP.size()), static_cast<int64_t>(c->VOLF.size())});
  const int64_t na = std::min<int64_t>({n, static_cast<int64_t>(c->A.size()), static_cast<int64_t>(c->VOLF.size())});
  if (nw != na || nw < 2) return false;
  const double* X = c->VOLF.data();
  const float* L = c->WSP.data();
  const double* A = c->A.data();
  const size_t last = static_cast<size_t>(nw - 1);
  // Each value by the operations, in the order, of its own table
  // interpolation: the level's difference of two points formed in single
  // precision, the area's in double.
  double level = 0.0, area = 0.0;
  size_t k = 1;  // inside: the upper point is the first whose volume exceeds V
  if (!(V < X[0]) && !(V >= X[last]))
    while (k < last && !(X[k] > V)) ++k;
  if (V < X[0]) {
    // The first segment extended, never below the tolerance.
    const double w = X[1] - X[0];
    const double d = V - X[0];
    level = w == 0.0 ? static_cast<double>(L[0])
                     : static_cast<double>(L[1] - L[0]) / w * d + static_cast<double>(L[0]);
    area = w == 0.0 ? A[0] : (A[1] - A[0]) / w * d + A[0];
    if (level < static_cast<double>(TOL_REAL)) level = 0.0;
    if (area < static_cast<double>(TOL_REAL)) area = 0.0;
  } else if (!(V >= X[last]) && X[k] > V) {
    const double w = X[k] - X[k - 1];
    const double d = V - X[k - 1];
    level = static_cast<double>(L[k] - L[k - 1]) * d / w + static_cast<double>(L[k - 1]);
    area = (A[k] - A[k - 1]) * d / w + A[k - 1];
  } else {
    // At or beyond the last point: the last segment extended.
    const double w = X[last] - X[last - 1];
    const double d = V - X[last];
    level = w == 0.0 ? static_cast<double>(L[last])
                     : static_cast<double>(L[last] - L[last - 1]) / w * d + static_cast<double>(L[last]);
    area = w == 0.0 ? A[last] : (A[last] - A[last - 1]) / w * d + A[last];
  }
  r.level_at = {r.FKNLID, V, static_cast<double>(static_cast<float>(level))};
  r.area_at = {r.FKNLID, V, area};
  return true;
}

// --- State vector -----------------------------------------------------------------

int32_t TAL_STATENAMES(int32_t i, std::span<StateName> names) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  int32_t n = 0;
  for (size_t k = 0; k < TAL_RESULT_KEYS.size(); ++k) {
    const int32_t slot = reservoir_state().state_slot[k];
    if (slot < 1) continue;
    if (static_cast<size_t>(slot) <= names.size()) names[static_cast<size_t>(slot - 1)] = TAL_RESULT_KEYS[k];
    ++n;
  }
  const TalTemperatureOps& t = tal_temperature_ops();
  if (with_layers(*r) && t.TEMP_HYPO_STATENAMES) n += t.TEMP_HYPO_STATENAMES(r->ELEMNR, names);
  return n;
}

int32_t TAL_STATEVALUES(int32_t i, std::span<float> values) {
  TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  int32_t n = 0;
  auto put = [&](TalKey k, float v) { n += put_state(k, v, values) ? 1 : 0; };
  put(K_VOL, static_cast<float>(r->VOLTAL[0]));
  if (slot_of(K_WSP) >= 1) put(K_WSP, tal_level_at(*r, r->VOLTAL[0]));
  if (slot_of(K_WSA) >= 1) put(K_WSA, static_cast<float>(TAL_GETAREA_REC(*r, r->VOLTAL[0])));
  put(K_1ZU, r->QZU);
  put(K_1AB, r->QOUT[0]);
  put(K_2AB, r->QOUT[1]);
  put(K_3AB, r->QOUT[2]);
  // Precipitation, evaporation and seepage functions fill the state codes
  // of their own names; of two with one name the later one stays.
  for (size_t j = 0; j < static_cast<size_t>(nfun_of(*r)); ++j) {
    const std::string_view code = r->KENFUN[j].full();
    const TalKey k = code == "NIE" ? K_NIE : code == "EPQ" ? K_EPQ : code == "INF" ? K_INF : K_VOL;
    if (k != K_VOL) put(k, static_cast<float>(function_q(*r, j)));
  }
  const TalTemperatureOps& t = tal_temperature_ops();
  if (with_layers(*r) && t.TEMP_HYPO_STATEVALUES) n += t.TEMP_HYPO_STATEVALUES(r->ELEMNR, values);
  return n;
}

int32_t TAL_NSTATE(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  std::array<StateName, 150> scratch{};
  return TAL_STATENAMES(i, scratch) + nfun_of(*r);
}

// --- System-state block ------------------------------------------------------------

bool TAL_STATE_IO(int32_t i) {
  TAL_RECORD* rp = TAL_GET(i);
  if (rp == nullptr) return false;
  TAL_RECORD& r = *rp;
  const std::string_view key = r.KENSYS.view();
  FixedText<17> text;
  if (!STATE_BLOCK(key, text)) return false;
  if (!text.empty() && text.view() != key) return false;
  state_pairs_block<TalPairs>(key, r);
  const bool reading = STATE_IS_READING();
  // A warm-started run starts with the content read: its balance counts
  // from there.
  if (reading) r.VOLSTART = r.VOLTAL[1];
  for (size_t j = 0; j < static_cast<size_t>(nfun_of(r)); ++j) {
    const std::string fkey = std::string(key) + std::string(r.KENFUN[j].view());
    if (!STATE_BLOCK(fkey, text)) return false;
    if (!text.empty() && text.view() != fkey) return false;
    TFKT_RECORD spare;
    TFKT_RECORD* fp = TFKT_GET(r.FUNID[j]);
    TFKT_RECORD& f = fp != nullptr ? *fp : spare;
    tfkt_triples(f, [&fkey](std::string_view name, auto& t) {
      StateFileLines::values(fkey, name, std::span(t.data(), 2));
    });
    if (reading) {
      // The step after a warm start counts its due dates and hands the
      // solver its previous discharges from the step the state was taken
      // at, as the continuous run's commit left them.
      tfkt_commit(f);
      r.QOUTLAST[j] = static_cast<float>(f.QFKT[1]);
    }
  }
  return !STATE_ERROR();
}

bool TAL_STATE_READ(int32_t i) { return TAL_STATE_IO(i); }

// --- Accessors ----------------------------------------------------------------------

int32_t TAL_FIND(std::string_view key) {
  const FixedText<4> k(key);
  const int32_t n = reservoir_state().NTALUSED;
  for (int32_t i = 1; i <= n; ++i) {
    const TAL_RECORD* r = TAL_GET(i);
    if (r != nullptr && r->KENSYS.full() == k.full()) return i;
  }
  return 0;
}

double TAL_GETSTARTVOL(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  return r != nullptr ? r->VOLSTART : 0.0;
}

void TAL_SETSTARTVOL(int32_t i, double V) {
  TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return;
  double start = 1000.0 * V;
  if (start > r->VOLMAX) start = r->VOLMAX;
  if (start < 1.0) start = 1.0;
  r->VOLSTART = start;
}

void TAL_INITVOL(int32_t i) {
  TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return;
  const double x = r->VOLSTART < 1.0 ? 1.0 : r->VOLSTART;
  r->VOLTAL = {x, x};
}

void TAL_GETVOLSUMS(int32_t i, double& inflow, double& releases, double& surface) {
  const TAL_RECORD* r = TAL_GET(i);
  inflow = r != nullptr ? r->VOLZU[0] : 0.0;
  releases = r != nullptr ? r->VOLAB[0] : 0.0;
  surface = r != nullptr ? r->VOLSURFACE[0] : 0.0;
}

namespace {
// The reservoir when it has at least n functions.
const TAL_RECORD* with_functions(int32_t i, int32_t n) {
  const TAL_RECORD* r = TAL_GET(i);
  return r != nullptr && n <= nfun_of(*r) ? r : nullptr;
}
}  // namespace

int32_t TAL_GETKENFUN(int32_t i, int32_t n, std::span<StateName> codes) {
  const TAL_RECORD* r = with_functions(i, n);
  if (r == nullptr) return 0;
  for (size_t j = 0; j < static_cast<size_t>(std::max(n, 0)) && j < codes.size(); ++j) codes[j] = r->KENFUN[j];
  return nfun_of(*r);
}

int32_t TAL_GETFUNOUTLET(int32_t i, int32_t n, std::span<int32_t> outlets) {
  const TAL_RECORD* r = with_functions(i, n);
  if (r == nullptr) return 0;
  for (size_t j = 0; j < static_cast<size_t>(std::max(n, 0)) && j < outlets.size(); ++j) {
    const TFKT_RECORD* f = TFKT_GET(r->FUNID[j]);
    outlets[j] = f != nullptr ? f->IABNR : 0;
  }
  return nfun_of(*r);
}

int32_t TAL_GETFUNQ(int32_t i, int32_t n, std::span<StateName> codes, std::span<double> discharges) {
  const TAL_RECORD* r = with_functions(i, n);
  if (r == nullptr) return 0;
  for (size_t j = 0; j < static_cast<size_t>(std::max(n, 0)); ++j) {
    const TFKT_RECORD* f = TFKT_GET(r->FUNID[j]);
    if (j < codes.size()) codes[j] = f != nullptr ? f->CKNG : StateName();
    if (j < discharges.size()) discharges[j] = f != nullptr ? f->QFKT[1] : 0.0;
  }
  return nfun_of(*r);
}

int32_t TAL_GETQUAL(int32_t i, std::span<FixedText<4>> codes, std::span<float> concentrations,
                    std::span<float> loads) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  const int32_t n = std::clamp(r->NQUAL, 0, TAL_NQUAL_MAX);
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    if (k < codes.size()) codes[k] = r->CQUAL[k];
    if (k < concentrations.size()) concentrations[k] = r->R4CVOL[k];
    if (k < loads.size()) loads[k] = r->R4FVOL[k];
  }
  return n;
}

}  // namespace qx
