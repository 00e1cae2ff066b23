// The quality result keys: their slots among a substance's state values,
// the output flag of every kind's keys, the keys of each kind in column
// order, and the values an element gives the state vector.
#include <algorithm>

#include "elements/quality/quality.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {

namespace {

constexpr std::array<std::string_view, QUAL_NKEYS_ALL> KEY_TEXT = {"F1Z", "F1A", "F2A", "F3A", "FVO",
                                                                   "C1Z", "C1A", "C2A", "C3A", "CVO"};

bool has_slot(const QualityState& st, QualKey k) {
  const int32_t slot = st.slot[static_cast<size_t>(k)];
  return slot >= 1 && slot <= ZUST_SUBSTANCE_VALUES;
}

bool flag_of(const QualityState& st, int32_t ksys, QualKey k) {
  return ksys >= 0 && ksys < QUAL_NKINDS && st.out_flag[static_cast<size_t>(ksys)][static_cast<size_t>(k)];
}

}  // namespace

std::string_view qual_key_text(int32_t key) {
  return key >= 0 && key < QUAL_NKEYS_ALL ? KEY_TEXT[static_cast<size_t>(key)] : std::string_view();
}

std::span<const QualKey> qual_kind_keys(int32_t ksys) { return kind_traits(ksys).quality_keys; }

float qual_key_value(const QUAL_ELEM_RECORD& r, QualKey key) {
  switch (key) {
    case QK_F1Z: return r.FZU[0];
    case QK_F1A: return r.FAB[0][0];
    case QK_F2A: return r.FAB[1][0];
    case QK_F3A: return r.FAB[2][0];
    case QK_FVO: return r.FVOL[0];
    case QK_C1Z: return r.CZU[0];
    case QK_C1A: return r.CAB[0][0];
    case QK_C2A: return r.CAB[1][0];
    case QK_C3A: return r.CAB[2][0];
    case QK_CVO: return r.CVOL[0];
  }
  return 0.0f;
}

void QUAL_STATEIDX() {
  QualityState& st = quality_state();
  for (int32_t k = 0; k < QUAL_NKEYS_ALL; ++k) st.slot[static_cast<size_t>(k)] = ZUST_FINDKEY(KEY_TEXT[static_cast<size_t>(k)], 1);
}

void QUAL_OUTFLAGS() {
  QualityState& st = quality_state();
  for (auto& row : st.out_flag) row.fill(false);
  const auto selected = run_context().result_selected;
  for (const int32_t ksys : KINDS_IN_MODULE_FLAG_ORDER)
    for (const QualKey k : qual_kind_keys(ksys))
      st.out_flag[static_cast<size_t>(ksys)][static_cast<size_t>(k)] =
          selected != nullptr && selected(kind_traits(ksys).name, KEY_TEXT[static_cast<size_t>(k)]);
}

int32_t QUAL_NOUTKEYS(int32_t ksys) {
  const QualityState& st = quality_state();
  int32_t n = 0;
  for (const QualKey k : qual_kind_keys(ksys))
    if (has_slot(st, k) && flag_of(st, ksys, k)) ++n;
  return n;
}

int32_t QUAL_NKEYS(int32_t ksys) {
  const QualityState& st = quality_state();
  int32_t n = 0;
  for (const QualKey k : qual_kind_keys(ksys))
    if (has_slot(st, k)) ++n;
  return n;
}

int32_t QUAL_STATENAMES(std::span<FixedText<3>, 22> names) {
  const QualityState& st = quality_state();
  int32_t n = 0;
  for (int32_t k = 0; k < QUAL_NKEYS_ALL; ++k) {
    if (!has_slot(st, static_cast<QualKey>(k))) continue;
    names[static_cast<size_t>(st.slot[static_cast<size_t>(k)] - 1)] = KEY_TEXT[static_cast<size_t>(k)];
    ++n;
  }
  return n;
}

int32_t QUAL_STATEVALUES(int32_t s, int32_t j, std::span<float> R4WERT) {
  const QUAL_ELEM_RECORD* r = QUAL_GETREC(s, j);
  if (r == nullptr) return 0;
  const QualityState& st = quality_state();
  int32_t n = 0;
  for (const QualKey k : qual_kind_keys(r->KSYS)) {
    const int32_t slot = st.slot[static_cast<size_t>(k)];
    if (slot < 1 || static_cast<size_t>(slot) > R4WERT.size()) continue;
    R4WERT[static_cast<size_t>(slot - 1)] = qual_key_value(*r, k);
    ++n;
  }
  return n;
}

}  // namespace qx
