// The result keys of the temperature systems, their values in the element's
// state buffer, the end-of-step shift with the block "TEMP" of the
// system-state file, and the switch update.
#include <string>

#include "elements/temperature/temperature.h"
#include "network/kind_traits.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {

namespace {

// The values of one system in the order of the state block, written or
// read through the state file's record routines. The outlet and layer
// arrays go as one record per outlet or layer with the current and the
// previous value.
bool system_block(const StateRecordOps& io, std::string_view key, TEMP_SYSTEM& s) {
  for (const auto& [name, pair] : {std::pair<std::string_view, std::array<float, 2>*>{"QZU", &s.QZU},
                                   std::pair<std::string_view, std::array<float, 2>*>{"TZU", &s.TZU},
                                   std::pair<std::string_view, std::array<float, 2>*>{"VOL", &s.VOL},
                                   std::pair<std::string_view, std::array<float, 2>*>{"TVOL", &s.TVOL}})
    if (!io.STATE_R4ARR(key, name, std::span<float>(*pair))) return false;
  auto columns = [&](std::string_view name, auto& levels) {
    for (size_t k = 0; k < levels[0].size(); ++k) {
      std::array<float, 2> v = {levels[0][k], levels[1][k]};
      if (!io.STATE_R4ARR(key, name, std::span<float>(v))) return false;
      levels[0][k] = v[0];
      levels[1][k] = v[1];
    }
    return true;
  };
  return columns("QAB", s.QAB) && columns("TAB", s.TAB) && columns("T", s.T);
}

// The block in the direction of the open state file: the head "TEMP", then
// one block per system. A block line read that is not blank and not the
// expected key ends it with false.
bool state_block() {
  const StateRecordOps& io = state_record_ops();
  if (!io.STATE_BLOCK || !io.STATE_R4ARR) return false;
  FixedText<17> text;
  if (!io.STATE_BLOCK("TEMP", text)) return false;
  if (!text.view().empty() && text.view() != "TEMP") return false;
  TemperatureState& st = temperature_state();
  for (int32_t o = 1; o <= st.count; ++o) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(o);
    if (obj == nullptr) continue;
    for (int32_t i = 0; i < obj->NSYS; ++i) {
      TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(i)];
      const std::string key = "TEMP" + std::string(s.CKENSYS.view());
      if (!io.STATE_BLOCK(key, text)) return false;
      if (!text.view().empty() && text.view() != key) return false;
      if (!system_block(io, key, s)) return false;
    }
  }
  return !(io.STATE_ERROR && io.STATE_ERROR());
}

}  // namespace

void TEMP_STATEIDX() {
  TemperatureState& st = temperature_state();
  for (int32_t k = 0; k < TEMP_NKEYS; ++k)
    st.slot[static_cast<size_t>(k)] = ZUST_FINDKEY(temp_key_text(static_cast<TempKey>(k)), 0);
  st.links_ready = false;
}

void TEMP_OUTFLAGS() {
  TemperatureState& st = temperature_state();
  const auto selected = run_context().result_selected;
  for (const int32_t code : KINDS_IN_MODULE_FLAG_ORDER) {
    const KindTraits& kind = kind_traits(code);
    for (const TempKey key : kind.temperature_flag_keys)
      st.out_flag[static_cast<size_t>(code)][static_cast<size_t>(key)] =
          selected != nullptr && selected(kind.name, temp_key_text(key));
  }
}

int32_t TEMP_STATEVALUES(int32_t object, int32_t system, std::span<float> state) {
  TemperatureState& st = temperature_state();
  if (object < 1 || object > st.count) return 0;
  TEMP_OBJECT* obj = TEMP_GETOBJ(object);
  if (obj == nullptr || system < 1 || system > obj->NSYS) return 0;
  if (!st.links_ready) temp_resolve_links();
  const TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(system - 1)];
  int32_t n = 0;
  for (int32_t k = 0; k < s.n_slots; ++k) {
    const TempSlotValue& v = s.slots[static_cast<size_t>(k)];
    if (static_cast<size_t>(v.slot) >= state.size()) continue;
    state[static_cast<size_t>(v.slot)] = *v.value;
    ++n;
  }
  return n;
}

bool TEMP_STATE_WRITE(bool write_now) {
  TemperatureState& st = temperature_state();
  if (!st.on) return true;
  for (int32_t o = 1; o <= st.count; ++o) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(o);
    if (obj == nullptr) continue;
    for (int32_t i = 0; i < obj->NSYS; ++i) {
      TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(i)];
      s.QZU[1] = s.QZU[0];
      s.TZU[1] = s.TZU[0];
      s.VOL[1] = s.VOL[0];
      s.TVOL[1] = s.TVOL[0];
      s.QAB[1] = s.QAB[0];
      s.TAB[1] = s.TAB[0];
      s.T[1] = s.T[0];
    }
  }
  if (!write_now) return true;
  return state_block();
}

bool TEMP_STATE_READ() { return state_block(); }

int32_t TEMP_UPDATE(std::string_view key, std::string_view, int32_t n_values, double value) {
  if (trim_right_blanks(key) != "TEMPERATURE") return 1;
  if (n_values < 1) return 0;
  temp_set_switch(value > 0.0);
  return 1;
}

}  // namespace qx
