// The urban area's nine result series and its entries in the state vector:
// every key but the groundwater withdrawal is a state; the gross demand net
// of the withdrawal and the demand are never negative there.
#include <algorithm>
#include <cstddef>
#include <string>

#include "elements/urban/urban.h"
#include "network/result_keys.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {

namespace {

constexpr std::string_view URB_UNIT_TEXT = "           m3/s";  // 7 blanks and "    m3/s"
constexpr size_t URB_ZGW = static_cast<size_t>(UrbKey::ZGW);

float urb_result_of(const URB_RECORD& r, size_t k) {
  switch (static_cast<UrbKey>(k)) {
    case UrbKey::Q1ZU: return r.Q1ZU;
    case UrbKey::BDG: return r.BDG;
    case UrbKey::BED: return r.BED;
    case UrbKey::ZUS: return r.ZUS;
    case UrbKey::ZGW: return r.ZGW;
    case UrbKey::DEF: return r.DEF;
    case UrbKey::VER: return r.VER;
    case UrbKey::Q1AB: return r.Q1AB;
    default: return r.Q2AB;
  }
}

float urb_state_of(const URB_RECORD& r, size_t k) {
  switch (static_cast<UrbKey>(k)) {
    case UrbKey::BDG: {
      const float bdg = r.GWMODE == URB_GW_SHARE ? std::max(0.0f, r.BDG - r.ZGW) : r.BDG;
      return std::max(0.0f, bdg);
    }
    case UrbKey::BED: return std::max(0.0f, r.BED);
    default: return urb_result_of(r, k);
  }
}

// Calls f(position from 0, key index) for every key in the result series.
template <typename F>
int32_t urb_each_series_key(F f) {
  const UrbanState& s = urban_state();
  return result_keys_each_series(s.out_flag, s.state_slot, f);
}

// Calls f(slot index from 0, key index) for every state key with a slot
// (the groundwater share is none).
template <typename F>
int32_t urb_each_state_key(size_t room, F f) {
  return result_keys_each_state(urban_state().state_slot, room, f, [](size_t k) { return k != URB_ZGW; });
}

}  // namespace

void URB_OUTFLAGS() { result_keys_flags(urban_state().out_flag, run_context().result_selected, "URB", URB_KEY_CODES); }

void URB_STATEIDX() { result_keys_slots(urban_state().state_slot, URB_KEY_CODES); }

int32_t URB_NOUTVALUES(int32_t /*i*/) {
  return urb_each_series_key([](size_t, size_t) {});
}

int32_t URB_OUTPUT(int32_t /*i*/, std::string_view key, int32_t nmax, std::span<ResultName> names,
                   std::span<ResultName> units) {
  if (nmax < static_cast<int32_t>(URB_KEY_CODES.size())) return -1;
  const size_t room = std::min({static_cast<size_t>(nmax), names.size(), units.size()});
  for (size_t k = 0; k < room; ++k) {
    names[k] = "";
    units[k] = "";
  }
  const std::string head = "       " + std::string(FixedText<4>(key).full()) + "_";
  return urb_each_series_key([&](size_t at, size_t k) {
    if (at >= room) return;
    names[at] = head + std::string(URB_KEY_CODES[k]);
    units[at] = URB_UNIT_TEXT;
  });
}

int32_t URB_OUTVALUES(int32_t i, std::span<float> values) {
  const URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return 0;
  return urb_each_series_key([&](size_t at, size_t k) {
    if (at < values.size()) values[at] = urb_result_of(*r, k);
  });
}

int32_t URB_NSTATE(int32_t /*i*/) {
  return urb_each_state_key(0, [](size_t, size_t) {});
}

int32_t URB_STATENAMES(int32_t /*i*/, std::span<StateName> names) {
  return urb_each_state_key(names.size(), [&](size_t at, size_t k) { names[at] = URB_KEY_CODES[k]; });
}

int32_t URB_STATEVALUES(int32_t i, std::span<float> values) {
  const URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return 0;
  return urb_each_state_key(values.size(), [&](size_t at, size_t k) { values[at] = urb_state_of(*r, k); });
}

}  // namespace qx
