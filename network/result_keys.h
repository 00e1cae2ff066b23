// The result keys of a kind with a fixed list of them ("1ZU", "1AB", ...):
// per key an output flag, set by the run's result selection, and a slot
// among the element's state values. The walks over them serve the kind's
// result series (its names, units and values) and its state values alike.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network/state_vector.h"

namespace qx {

using ResultSelection = bool (*)(std::string_view kind, std::string_view key);

// Every key's output flag: whether the selection asks for it under the kind.
template <size_t N>
void result_keys_flags(std::array<bool, N>& out_flag, ResultSelection selected, std::string_view kind,
                       const std::array<std::string_view, N>& codes) {
  for (size_t k = 0; k < N; ++k) out_flag[k] = selected != nullptr && selected(kind, codes[k]);
}

// Every key's slot among the state values (0: none).
template <size_t N>
void result_keys_slots(std::array<int32_t, N>& slot, const std::array<std::string_view, N>& codes) {
  for (size_t k = 0; k < N; ++k) slot[k] = ZUST_FINDKEY(codes[k]);
}

// Whether key k is in the result series: it has a slot and its flag is set.
template <size_t N>
bool result_key_in_series(const std::array<bool, N>& out_flag, const std::array<int32_t, N>& slot, size_t k) {
  return out_flag[k] && slot[k] >= 1;
}

// Calls f(position from 0, key index) for every key in the result series;
// their number.
template <size_t N, typename F>
int32_t result_keys_each_series(const std::array<bool, N>& out_flag, const std::array<int32_t, N>& slot, F f) {
  int32_t n = 0;
  for (size_t k = 0; k < N; ++k)
    if (result_key_in_series(out_flag, slot, k)) f(static_cast<size_t>(n++), k);
  return n;
}

// Calls f(slot index from 0, key index) for every key with a slot that
// is_state(k) admits; a slot beyond the room is counted but not written.
template <size_t N, typename F, typename IsState>
int32_t result_keys_each_state(const std::array<int32_t, N>& slot, size_t room, F f, IsState is_state) {
  int32_t n = 0;
  for (size_t k = 0; k < N; ++k) {
    if (slot[k] < 1 || !is_state(k)) continue;
    ++n;
    if (static_cast<size_t>(slot[k]) <= room) f(static_cast<size_t>(slot[k] - 1), k);
  }
  return n;
}
template <size_t N, typename F>
int32_t result_keys_each_state(const std::array<int32_t, N>& slot, size_t room, F f) {
  return result_keys_each_state(slot, room, f, [](size_t) { return true; });
}

// A kind's module state made anew for a new allocation: its result flags
// and slots are the job's (set before the kinds are read) and survive it.
template <typename State>
void result_keys_renew_state(State& s) {
  const auto flags = s.out_flag;
  const auto slots = s.state_slot;
  s = State{};
  s.out_flag = flags;
  s.state_slot = slots;
}

}  // namespace qx
