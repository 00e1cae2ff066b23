// A basin's entries in the state vector of the current element, the end of
// its step and its block "VolBek" in the system-state file.
#include <algorithm>
#include <array>

#include "elements/basin/basin.h"
#include "network/state_pairs.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

float state_value(int32_t i, const BEK_RECORD& r, size_t k) {
  switch (k) {
    case 0: return static_cast<float>(r.VOLBEK[0]);
    case 1: return i >= 1 && i <= basin_state().NBEKUSED ? bek_level_at(r, r.VOLBEK[0]) : 0.0f;
    default: return static_cast<float>(r.QZU);
  }
}

// The basin's pairs, listed once: the content (the one pair in its block)
// and the summed volumes, which the end of the step moves on. A run's start
// sets them itself.
struct BekPairs {
  template <typename Fields>
  static void fields(BEK_RECORD& r, Fields& f) {
    f.pair("VolBek", r.VOLBEK, {.start = false});
    f.pair("VolZu", r.VOLZU, {.block = false, .start = false});
    f.pair("VolAb", r.VOLAB, {.block = false, .start = false});
    f.pair("VolSurface", r.VOLSURFACE, {.block = false, .start = false});
  }
};

// The state file's lines; a line that fails ends the block.
struct BekBlockLines : StateFileLines {
  static constexpr bool stop_at_failure = true;
};

// The block of basin i in the state file's direction.
bool state_block(BEK_RECORD& r) {
  const std::string_view key = r.KENSYS.view();
  FixedText<17> name;
  if (!STATE_BLOCK(key, name)) return false;
  if (!name.empty() && name.view() != key) return false;
  if (!state_pairs_block_with<BekPairs>(BekBlockLines{}, key, r)) return false;
  return !STATE_ERROR();
}

}  // namespace

int32_t BEK_NSTATE(int32_t i) {
  const BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return 0;
  const BasinState& s = basin_state();
  return static_cast<int32_t>(std::count_if(s.state_slot.begin(), s.state_slot.end(), [](int32_t v) { return v >= 1; })) +
         r->NFUN;
}

int32_t BEK_STATENAMES(int32_t i, std::span<StateName> CZUST) {
  if (BEK_GETPTR(i) == nullptr) return 0;
  const BasinState& s = basin_state();
  int32_t n = 0;
  for (size_t k = 0; k < BEK_NKEYS; ++k) {
    const int32_t slot = s.state_slot[k];
    if (slot < 1 || static_cast<size_t>(slot) > CZUST.size()) continue;
    CZUST[static_cast<size_t>(slot - 1)] = BEK_KEYS[k];
    ++n;
  }
  return n;
}

int32_t BEK_STATEVALUES(int32_t i, std::span<float> WERT) {
  const BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return 0;
  const BasinState& s = basin_state();
  int32_t n = 0;
  for (size_t k = 0; k < BEK_NKEYS; ++k) {
    const int32_t slot = s.state_slot[k];
    if (slot < 1 || static_cast<size_t>(slot) > WERT.size()) continue;
    WERT[static_cast<size_t>(slot - 1)] = state_value(i, *r, k);
    ++n;
  }
  return n;
}

bool BEK_STATE_WRITE(int32_t i, bool LWRITE) {
  BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return true;
  state_pairs_commit<BekPairs>(*r);
  if (!LWRITE) return true;
  return state_block(*r);
}

bool BEK_STATE_READ(int32_t i) {
  BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return false;
  // The content the block holds replaces the start content only when the
  // whole block reads.
  const std::array<double, 2> before = r->VOLBEK;
  if (!state_block(*r)) {
    r->VOLBEK = before;
    return false;
  }
  return true;
}

}  // namespace qx
