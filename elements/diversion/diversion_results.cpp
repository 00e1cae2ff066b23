// The diversion's result series and state-vector entries: its inflow and
// the discharges to its two outlets, of the main flow stream.
#include <cstddef>
#include <string>

#include "elements/diversion/diversion.h"
#include "network/result_keys.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {

namespace {

constexpr std::string_view UNIT_TEXT = "           m3/s";  // 7 blanks and "    m3/s"

float value_of(const VER_RECORD& r, size_t k) {
  switch (k) {
    case 0: return r.QZU;
    case 1: return r.QABV[0];
    default: return r.QABV[1];
  }
}

// Calls f(position from 0, key index) for every key in the result series.
template <typename F>
int32_t each_series_key(F f) {
  const DiversionState& s = diversion_state();
  return result_keys_each_series(s.out_flag, s.state_slot, f);
}

// Calls f(slot index from 0, key index) for every key with a slot.
template <typename F>
int32_t each_state_key(size_t room, F f) {
  return result_keys_each_state(diversion_state().state_slot, room, f);
}

}  // namespace

void VER_OUTFLAGS() { result_keys_flags(diversion_state().out_flag, run_context().result_selected, "VER", VER_KEY_CODES); }

void VER_STATEIDX() { result_keys_slots(diversion_state().state_slot, VER_KEY_CODES); }

int32_t VER_OUTPUT(int32_t i, std::string_view key, int32_t nmax, std::span<ResultName> names,
                   std::span<ResultName> units) {
  if (nmax < 3) return -1;
  const size_t room = std::min({static_cast<size_t>(nmax), names.size(), units.size()});
  for (size_t k = 0; k < room; ++k) {
    names[k] = "";
    units[k] = "";
  }
  if (VER_GET(i) == nullptr) return 0;
  const std::string head = "       " + std::string(FixedText<4>(key).full()) + "_";
  return each_series_key([&](size_t at, size_t k) {
    if (at >= room) return;
    names[at] = head + std::string(VER_KEY_CODES[k]);
    units[at] = UNIT_TEXT;
  });
}

int32_t VER_NOUTVALUES(int32_t i) {
  if (VER_GET(i) == nullptr) return 0;
  return each_series_key([](size_t, size_t) {});
}

int32_t VER_OUTVALUES(int32_t i, std::span<float> values) {
  const VER_RECORD* r = VER_GET(i);
  if (r == nullptr) return 0;
  return each_series_key([&](size_t at, size_t k) {
    if (at < values.size()) values[at] = value_of(*r, k);
  });
}

int32_t VER_NSTATE(int32_t i) {
  if (VER_GET(i) == nullptr) return 0;
  return each_state_key(0, [](size_t, size_t) {});
}

int32_t VER_STATENAMES(int32_t i, std::span<StateName> names) {
  if (VER_GET(i) == nullptr) return 0;
  return each_state_key(names.size(), [&](size_t at, size_t k) { names[at] = VER_KEY_CODES[k]; });
}

int32_t VER_STATEVALUES(int32_t i, std::span<float> values) {
  const VER_RECORD* r = VER_GET(i);
  if (r == nullptr) return 0;
  return each_state_key(values.size(), [&](size_t at, size_t k) { values[at] = value_of(*r, k); });
}

bool VER_ISEXTRAPOL(int32_t i) {
  const VKNL_RECORD* k = VER_GETKNL(i);
  return k != nullptr && k->LKNLExpol[0];
}

}  // namespace qx
