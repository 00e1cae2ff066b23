// The result keys of the temperature systems, their values in the element's
// state buffer, the end-of-step shift with the block "TEMP" of the
// system-state file, and the switch update.
#include <algorithm>
#include <string>
#include <vector>

#include "elements/temperature/hypolimnion.h"
#include "elements/temperature/temperature.h"
#include "network/kind_traits.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"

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

// The layered model of a reservoir in the direction of the open state file,
// after its system's values: every value its next step reads (the layers,
// the profile, the day's gradients and the circulation's marks) and the
// levels its searches fall back on. A file written without them is read
// without them: the model then keeps the layers of its start.
bool hypolimnion_block(std::string_view key, Hypolimnion_Objekt& m) {
  if (STATE_IS_READING() && !STATE_NEXT_LINE_IS("HypoProfile")) return true;
  std::array<int32_t, 8> counts = {m.NPROFIL, m.IGRADOBEN, m.IGRADUNTEN, m.IJAHR,
                                   m.NTAGE,   m.IZIRK,     m.IZIRKENDE,  m.NANSTIEG};
  std::array<double, 8> values = {m.R8GRADMITTEL, m.R8GRADMITTELALT, m.R8DATTAG, m.R8SUMDH,
                                  m.R8SUMDT,      m.R8TLUFT,         m.R8VHYPO,  m.last_level_10};
  std::array<bool, 3> marks = {m.LZUGEORDNET, m.LZIRKBEREIT, m.LNEUERTAG};
  bool ok = STATE_I4ARR(key, "HypoProfile", counts) && STATE_R8ARR(key, "HypoValues", values) &&
            STATE_LARR(key, "HypoMarks", marks) && STATE_R8ARR(key, "HypoT", m.R8T) &&
            STATE_R8ARR(key, "HypoH", m.R8H) && STATE_R8ARR(key, "HypoTZUAB", m.R8TZUAB) &&
            STATE_R8ARR(key, "HypoGradient", m.R8TGRADIENT) && STATE_R8ARR(key, "HypoLevels", m.last_level) &&
            STATE_R4ARR(key, "HypoHCalc", m.R4HYPHCALC) && STATE_R4ARR(key, "HypoVCalc", m.R4HYPVCALC);
  std::vector<int32_t> positions(m.PTRLAM.size());
  for (size_t i = 0; i < m.PTRLAM.size(); ++i) positions[i] = m.PTRLAM[i].IPOS;
  ok = ok && STATE_I4ARR(key, "HypoLayerPos", positions);
  for (size_t i = 0; ok && i < m.PTRLAM.size(); ++i) {
    Hypolimnion_Lamelle& l = m.PTRLAM[i];
    std::array<double, 11> v = {l.R8VOL,    l.R8QZU,    l.R8QAB,    l.R8HMITTE, l.R8HUNTEN, l.R8HOBEN,
                                l.R8AUNTEN, l.R8AOBEN,  l.R8TMITTE, l.R8TUNTEN, l.R8TOBEN};
    ok = STATE_R8ARR(key, "HypoLayer", v);
    if (ok && STATE_IS_READING()) {
      l.R8VOL = v[0], l.R8QZU = v[1], l.R8QAB = v[2], l.R8HMITTE = v[3], l.R8HUNTEN = v[4], l.R8HOBEN = v[5];
      l.R8AUNTEN = v[6], l.R8AOBEN = v[7], l.R8TMITTE = v[8], l.R8TUNTEN = v[9], l.R8TOBEN = v[10];
      l.IPOS = positions[i];
    }
  }
  if (ok && STATE_IS_READING()) {
    m.NPROFIL = std::clamp(counts[0], 0, HYPO_NPROFIL_MAX);
    m.IGRADOBEN = counts[1], m.IGRADUNTEN = counts[2], m.IJAHR = counts[3], m.NTAGE = counts[4];
    m.IZIRK = counts[5], m.IZIRKENDE = counts[6], m.NANSTIEG = counts[7];
    m.R8GRADMITTEL = values[0], m.R8GRADMITTELALT = values[1], m.R8DATTAG = values[2], m.R8SUMDH = values[3];
    m.R8SUMDT = values[4], m.R8TLUFT = values[5], m.R8VHYPO = values[6], m.last_level_10 = values[7];
    m.LZUGEORDNET = marks[0], m.LZIRKBEREIT = marks[1], m.LNEUERTAG = marks[2];
    m.step_open = false;
  }
  return ok;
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
      if (s.PTRHYP && !hypolimnion_block(key, *s.PTRHYP)) return false;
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
