// The quality result keys: their slots among a substance's state values,
// the output flag of every kind's keys, the keys of each kind in column
// order, and the values an element gives the state vector.
#include <algorithm>
#include <cstring>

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

namespace {

// The plan of the state values of every kind, made from the slots of the
// keys as they are now.
const QualValuePlan& make_value_plan(QualityState& st) {
  QualValuePlan& plan = st.value_plan;
  const QUAL_ELEM_RECORD probe;
  const auto offset_of = [&probe](QualKey k) {
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&qual_key_ref(probe, k)) -
                                 reinterpret_cast<const char*>(&probe));
  };
  for (int32_t ksys = 0; ksys < QUAL_NKINDS; ++ksys) {
    QualKindValues& kv = plan.kinds[static_cast<size_t>(ksys)];
    kv = QualKindValues{};
    for (const QualKey k : qual_kind_keys(ksys)) {
      const int32_t slot = st.slot[static_cast<size_t>(k)];
      if (slot < 1 || kv.n >= QUAL_NKEYS_ALL) continue;
      kv.copy[static_cast<size_t>(kv.n)] = {offset_of(k), static_cast<uint32_t>(slot - 1)};
      kv.max_slot = std::max(kv.max_slot, slot);
      ++kv.n;
    }
    // The copies after the last repeat it, so that the values go over in a
    // sweep of fixed length: the same value to the same place again.
    for (int32_t i = kv.n; i > 0 && i < QUAL_NKEYS_ALL; ++i)
      kv.copy[static_cast<size_t>(i)] = kv.copy[static_cast<size_t>(kv.n - 1)];
  }
  plan.made_for = st.slot;
  plan.made = true;
  return plan;
}

// The plan, made again when the slots have changed since it was made.
inline const QualValuePlan& value_plan(QualityState& st) {
  const QualValuePlan& plan = st.value_plan;
  return plan.made && plan.made_for == st.slot ? plan : make_value_plan(st);
}

}  // namespace

namespace {

// The values of record r at their slots of `out` by the plan; the number
// written.
[[gnu::always_inline]] inline int32_t qual_values_into(const QualityState& st, const QualValuePlan& plan, const QUAL_ELEM_RECORD& r,
                                std::span<float> out) {
  const uint32_t ksys = static_cast<uint32_t>(r.KSYS);
  if (ksys < static_cast<uint32_t>(QUAL_NKINDS)) [[likely]] {
    const QualKindValues& kv = plan.kinds[ksys];
    if (static_cast<size_t>(kv.max_slot) <= out.size()) [[likely]] {
      const char* base = reinterpret_cast<const char*>(&r);
      float* to = out.data();
      const int32_t n = kv.n;
      // The n copies in their order, counted from the end of the run of
      // them, with one jump into the run.
      const QualValueCopy* end = kv.copy.data() + n;
      const auto put = [base, to](const QualValueCopy* c) {
        float v;
        std::memcpy(&v, base + c->offset, sizeof v);
        to[c->at] = v;
      };
      static_assert(QUAL_NKEYS_ALL == 10);
      switch (n) {
        case 10: put(end - 10); [[fallthrough]];
        case 9: put(end - 9); [[fallthrough]];
        case 8: put(end - 8); [[fallthrough]];
        case 7: put(end - 7); [[fallthrough]];
        case 6: put(end - 6); [[fallthrough]];
        case 5: put(end - 5); [[fallthrough]];
        case 4: put(end - 4); [[fallthrough]];
        case 3: put(end - 3); [[fallthrough]];
        case 2: put(end - 2); [[fallthrough]];
        case 1: put(end - 1); [[fallthrough]];
        default: break;
      }
      return n;
    }
  }
  int32_t n = 0;
  for (const QualKey k : qual_kind_keys(r.KSYS)) {
    const int32_t slot = st.slot[static_cast<size_t>(k)];
    if (slot < 1 || static_cast<size_t>(slot) > out.size()) continue;
    out[static_cast<size_t>(slot - 1)] = qual_key_value(r, k);
    ++n;
  }
  return n;
}

}  // namespace

int32_t QUAL_STATEVALUES(int32_t s, int32_t j, std::span<float> R4WERT) {
  const QUAL_ELEM_RECORD* r = QUAL_GETREC(s, j);
  if (r == nullptr) return 0;
  QualityState& st = quality_state();
  return qual_values_into(st, value_plan(st), *r, R4WERT);
}

void qual_publish_values(int32_t j, int32_t n, std::span<float> values) {
  QualityState& st = quality_state();
  const QualValuePlan& plan = value_plan(st);
  StateVectorState& zs = state_vector_state();
  constexpr size_t per = static_cast<size_t>(ZUST_SUBSTANCE_VALUES);
  // Where substances 1..n are the ones computed, in their order, each with
  // its record at j and a block, the records lie side by side at j.
  const size_t na = static_cast<size_t>(st.n_active);
  if (n >= 1 && static_cast<size_t>(n) == na && n == st.count && n <= zs.NSUBST && j >= 1 && j <= st.nsys &&
      values.size() >= per && zs.M_R4STOFF2D.size() >= static_cast<size_t>(n) * per) [[likely]] {
    const size_t at = static_cast<size_t>(j - 1) * na;
    bool direct = true;
    for (size_t a = 0; a < na && direct; ++a)
      direct = st.created[a] != 0 && st.QUALPARCONT[a].active_slot == static_cast<int32_t>(a) &&
               st.record_made[at + a] != 0;
    if (direct) {
      const QUAL_ELEM_RECORD* rec = st.records.data() + at;
      float* block = zs.M_R4STOFF2D.data();
      for (size_t a = 0; a < na; ++a, block += per) {
        qual_values_into(st, plan, rec[a], values);
        std::memcpy(block, values.data(), per * sizeof(float));
      }
      return;
    }
  }
  // A substance without a record leaves `values` as the one before left it,
  // and its block takes them so.
  for (int32_t s = 1; s <= n; ++s) {
    if (const QUAL_ELEM_RECORD* r = QUAL_GETREC(s, j)) qual_values_into(st, plan, *r, values);
    if (s > zs.NSUBST) continue;
    float* block = zs.M_R4STOFF2D.data() + static_cast<size_t>(s - 1) * per;
    if (values.size() >= per) {
      std::memcpy(block, values.data(), per * sizeof(float));
    } else {
      std::copy_n(values.begin(), values.size(), block);
    }
  }
}

}  // namespace qx
