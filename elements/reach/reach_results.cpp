// The reach's result keys: output flags and state-vector slots, names and
// units of the result series, the values of the step, the entries in the
// state vector, and the capacity and flood base discharge.
#include <algorithm>

#include "core/fixed_text.h"
#include "elements/reach/reach_run.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {

namespace {

// The enumerators are used as indices into TRS_KEYS, state_slot, out_flag, UNITS and by_key, so a
// reordered or added key must be matched in each of them.
enum Key : size_t { K1ZU, K1AB, K2AB, KWSP, KVEL, KVOL, KOBF };

// The order of the result series: OBF before VOL.
constexpr std::array<Key, 7> OUTPUT_ORDER = {K1ZU, K1AB, K2AB, KWSP, KVEL, KOBF, KVOL};
// Indexed by Key, not by position in the output: KVOL (5) takes "Tsd.m3" and KOBF (6) takes "m2",
// although OBF is written first.
constexpr std::array<std::string_view, 7> UNITS = {"    m3/s", "    m3/s", "    m3/s", "       m",
                                                   "     m/s", "  Tsd.m3", "      m2"};

// The value of a key; the volume in m3.
float key_value(const TRS_RECORD& r, Key k) {
  switch (k) {
    case K1ZU: return r.Q1ZU;
    case K1AB: return r.Q1AB;
    case K2AB: return r.Q2AB;
    // The level lives in the record of the reach's kind, found through KINDIDX; another kind or a
    // missing record gives 0.
    case KWSP: {
      const ReachState& st = reach_state();
      if (r.KIND == TRS_KIND_TGER) {
        const TGER_RECORD* g = st.TGERCONT.GET(r.KINDIDX);
        return g != nullptr ? g->WSPAKT[0] : 0.0f;
      }
      if (r.KIND == TRS_KIND_TKNL) {
        const TKNL_RECORD* c = st.TKNLCONT.GET(r.KINDIDX);
        return c != nullptr ? c->WSPAKT[0] : 0.0f;
      }
      return 0.0f;
    }
    case KVEL: return r.VEL;
    case KVOL: return r.r4Volg[0];
    case KOBF: return r.OBF;
  }
  return 0.0f;
}

// A selected key without a slot in the state vector is not output, so both TRS_OUTFLAGS and
// TRS_STATEIDX must have run before the counts and values mean anything.
bool in_output(Key k) {
  const ReachState& st = reach_state();
  return st.state_slot[k] > 0 && st.out_flag[k];
}

// "       " + text placed from column 8.
ResultName padded(std::string_view text) {
  std::array<char, 15> t;
  t.fill(' ');
  // Seven blanks leave eight of the 15 characters for text; anything longer is cut without notice.
  for (size_t i = 0; i < text.size() && 7 + i < t.size(); ++i) t[7 + i] = text[i];
  return ResultName(std::string_view(t.data(), t.size()));
}

}  // namespace

void TRS_OUTFLAGS() {
  ReachState& st = reach_state();
  const auto selected = run_context().result_selected;
  // Without a selection callback every flag becomes false and no series is output.
  for (size_t k = 0; k < TRS_KEYS.size(); ++k) st.out_flag[k] = selected != nullptr && selected("TRS", TRS_KEYS[k]);
}

void TRS_STATEIDX() {
  ReachState& st = reach_state();
  for (size_t k = 0; k < TRS_KEYS.size(); ++k) st.state_slot[k] = ZUST_FINDKEY(TRS_KEYS[k], 0);
}

// Uses the same test as TRS_OUTPUT and TRS_OUTVALUES, so the count agrees with the names and
// values they deliver.
int32_t TRS_NOUTVALUES(int32_t /*i*/) {
  int32_t n = 0;
  for (const Key k : OUTPUT_ORDER) n += in_output(k) ? 1 : 0;
  return n;
}

int32_t TRS_OUTPUT(int32_t /*i*/, std::string_view key, int32_t room, std::span<ResultName> names,
                   std::span<ResultName> units) {
  // Room for all seven series is demanded even when fewer are selected; on -1 the spans are left
  // untouched.
  if (room < 7) return -1;
  for (size_t m = 0; m < 7 && m < names.size() && m < units.size(); ++m) {
    names[m].clear();
    units[m].clear();
  }
  std::string k4(key.substr(0, std::min<size_t>(4, key.size())));
  // Four characters exactly: "AB" becomes "AB  ". With the underscore this leaves three characters
  // of the padded text for the key's name.
  k4.resize(4, ' ');
  int32_t m = 0;
  for (const Key k : OUTPUT_ORDER) {
    if (!in_output(k)) continue;
    // The position advances even past the end of a span, so the return value is the full number of
    // series, not the number written.
    const size_t at = static_cast<size_t>(m++);
    if (at < names.size()) names[at] = padded(k4 + "_" + std::string(TRS_KEYS[k]));
    if (at < units.size()) units[at] = padded(UNITS[k]);
  }
  return m;
}

int32_t TRS_OUTVALUES(int32_t i, std::span<float> values) {
  const ReachState& st = reach_state();
  const TRS_RECORD* r = st.TRSCONT.GET(i);
  if (r == nullptr) return 0;
  // The level is the only value kept in the kind's own record: read it once.
  float level = 0.0f;
  if (st.state_slot[KWSP] > 0 && st.out_flag[KWSP]) {
    if (r->KIND == TRS_KIND_TGER) {
      if (const TGER_RECORD* g = st.TGERCONT.GET(r->KINDIDX)) level = g->WSPAKT[0];
    } else if (r->KIND == TRS_KIND_TKNL) {
      if (const TKNL_RECORD* c = st.TKNLCONT.GET(r->KINDIDX)) level = c->WSPAKT[0];
    }
  }
  // Listed in Key order because the loop picks by key. The volume is converted to match its unit
  // here, 2500 m3 giving 2.5, while the state vector keeps m3.
  const std::array<float, 7> by_key = {r->Q1ZU, r->Q1AB, r->Q2AB, level, r->VEL, r->r4Volg[0] / 1000.0f, r->OBF};
  size_t m = 0;
  for (const Key k : OUTPUT_ORDER) {
    if (!(st.state_slot[k] > 0 && st.out_flag[k])) continue;
    if (m < values.size()) values[m] = by_key[k];
    ++m;
  }
  return static_cast<int32_t>(m);
}

int32_t TRS_NSTATE(int32_t /*i*/) {
  const ReachState& st = reach_state();
  return static_cast<int32_t>(std::count_if(st.state_slot.begin(), st.state_slot.end(), [](int32_t s) { return s > 0; }));
}

int32_t TRS_STATENAMES(int32_t /*i*/, std::span<StateName> names) {
  const ReachState& st = reach_state();
  int32_t n = 0;
  for (size_t k = 0; k < TRS_KEYS.size(); ++k) {
    const int32_t slot = st.state_slot[k];
    if (slot < 1) continue;
    ++n;
    // Slots count from 1 and fix the position, unlike the packed output series: slot 3 fills
    // names[2], and is still counted when the span is too short.
    if (static_cast<size_t>(slot) <= names.size()) names[static_cast<size_t>(slot - 1)] = TRS_KEYS[k];
  }
  return n;
}

// Places each value at the slot where TRS_STATENAMES puts its name, so the two spans correspond
// element by element.
int32_t TRS_STATEVALUES(int32_t i, std::span<float> values) {
  const TRS_RECORD* r = TRS_GET(i);
  if (r == nullptr) return 0;
  const ReachState& st = reach_state();
  int32_t n = 0;
  for (size_t k = 0; k < TRS_KEYS.size(); ++k) {
    const int32_t slot = st.state_slot[k];
    if (slot < 1) continue;
    ++n;
    if (static_cast<size_t>(slot) <= values.size())
      values[static_cast<size_t>(slot - 1)] = key_value(*r, static_cast<Key>(k));
  }
  return n;
}

float TRS_GETQMAX(int32_t i) {
  const TRS_RECORD* r = TRS_GET(i);
  // A missing reach gives 0, which a caller cannot tell from a stored capacity of 0.
  return r != nullptr ? r->QCAP : 0.0f;
}

bool TRS_GETFLOODQBASE(int32_t i, std::string_view key, float& value) {
  const ReachState& st = reach_state();
  if (i < 1 || i > st.NTRSREC) return false;
  // Trailing blanks in the key are ignored, but case matters; on any false return value keeps what
  // the caller had in it.
  if (trim_right_blanks(key) != "FloodQBase") return false;
  const TRS_RECORD* r = TRS_GET(i);
  if (r == nullptr) return false;
  value = r->FloodQBase;
  return true;
}

}  // namespace qx
