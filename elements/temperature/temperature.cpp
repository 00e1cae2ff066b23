#include "elements/temperature/temperature.h"

#include <algorithm>
#include <new>
#include <span>

#include "core/file_units.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature_register.h"
#include "network/kind_traits.h"

namespace qx {

namespace {

TemperatureState g_temp;

constexpr std::array<std::string_view, TEMP_NKEYS> KEY_TEXTS = {"T1Z", "T1A", "T2A", "T3A",
                                                                "TVM", "TVU", "TVO", "VHY"};

// The keys of the state values of a kind code, in their order.
std::span<const TempKey> keys_of_kind(int32_t kind) { return kind_traits(kind).temperature_keys; }

}  // namespace

int32_t temp_kind_keys(int32_t kind, std::array<TempKey, 5>& keys) {
  const std::span<const TempKey> k = keys_of_kind(kind);
  keys = {};
  std::copy(k.begin(), k.end(), keys.begin());
  return static_cast<int32_t>(k.size());
}

std::string_view temp_key_text(TempKey key) { return KEY_TEXTS[static_cast<size_t>(key)]; }

namespace {

bool valid_kind_row(int32_t kind) { return kind >= 0 && kind < static_cast<int32_t>(g_temp.out_flag.size()); }

}  // namespace

TemperatureState& temperature_state() { return g_temp; }

bool temp_switch_on() { return g_temp.on; }
void temp_set_switch(bool on) { g_temp.on = on; }

// --- Objects ------------------------------------------------------------------------

bool TEMP_ALLOCATE(int32_t n) {
  TemperatureState& st = g_temp;
  st.TEMPCONT.clear();
  st.TEMP_ID.clear();
  st.count = 0;
  st.allocated = false;
  st.links_ready = false;
  const size_t size = n < 1 ? 0 : static_cast<size_t>(n);
  try {
    st.TEMPCONT.resize(size);
    st.TEMP_ID.assign(size, 0);
  } catch (const std::bad_alloc&) {
    st.TEMPCONT.clear();
    st.TEMP_ID.clear();
    st.error = true;
    return false;
  }
  st.allocated = true;
  return true;
}

int32_t TEMP_CREATE() {
  TemperatureState& st = g_temp;
  size_t i = 0;
  while (i < st.TEMP_ID.size() && st.TEMP_ID[i] != 0) ++i;
  if (i >= st.TEMP_ID.size()) {
    st.error = true;
    return 0;
  }
  const int32_t number = static_cast<int32_t>(i + 1);
  try {
    auto obj = std::make_unique<TEMP_OBJECT>();
    obj->PTRSYS.resize(1);
    obj->PTRWEL.assign(1, 0.0);
    obj->PTRWELHYP.assign(1, 0.0);
    obj->ITEMPNR = number;
    obj->CKEY = "TEMP";
    obj->CKEYHYP = "HYPO";
    st.TEMPCONT[i] = std::move(obj);
  } catch (const std::bad_alloc&) {
    // The slot is given back: no number without an object.
    st.TEMPCONT[i].reset();
    st.error = true;
    return 0;
  }
  st.TEMP_ID[i] = number;
  st.count += 1;
  return number;
}

TEMP_OBJECT* TEMP_GETOBJ(int32_t object) {
  const TemperatureState& st = g_temp;
  if (object < 1 || object > static_cast<int32_t>(st.TEMPCONT.size())) return nullptr;
  return st.TEMPCONT[static_cast<size_t>(object - 1)].get();
}

TEMP_OBJECT* TEMP_GET(int32_t index) { return index >= 1 && index <= g_temp.count ? TEMP_GETOBJ(index) : nullptr; }

bool TEMP_SYS_ALLOCATE(int32_t object, int32_t n) {
  TEMP_OBJECT* obj = TEMP_GETOBJ(object);
  if (obj == nullptr) return false;
  const int32_t count = n < 0 ? 0 : n;
  try {
    std::vector<TEMP_SYSTEM> list(count < 1 ? 1 : static_cast<size_t>(count));
    obj->PTRSYS = std::move(list);
  } catch (const std::bad_alloc&) {
    g_temp.error = true;
    return false;
  }
  obj->NSYS = count;
  g_temp.links_ready = false;
  return true;
}

bool TEMP_BUILDSYS(int32_t object, int32_t system, int32_t element, std::string_view key, std::string_view name,
                   bool result_switch, int32_t object_index, int32_t kind, std::span<const int32_t, 8> upstream,
                   std::span<const int32_t, 3> downstream) {
  TEMP_OBJECT* obj = TEMP_GETOBJ(object);
  if (obj == nullptr || system < 1 || system > static_cast<int32_t>(obj->PTRSYS.size())) return true;
  TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(system - 1)];
  s.ISYS = system;
  s.IELEM = element;
  s.CKENSYS = key;
  s.CNAMSYS = name;
  s.IOBJ = object_index;
  s.KSYS = kind;
  for (size_t k = 0; k < 8; ++k) s.IZU[k] = upstream[k];
  for (size_t k = 0; k < 3; ++k) s.IAB[k] = downstream[k];
  s.LOUT = result_switch;
  s.ITYP = 0;
  s.LTABSET = false;
  const float t = static_cast<float>(g_temp.STARTTEMP);
  for (size_t j = 0; j < 2; ++j) {
    s.TVOL[j] = t;
    s.TZU[j] = t;
    s.TAB[j].fill(t);
    s.T[j].fill(t);
  }
  g_temp.links_ready = false;
  return true;
}

bool TEMP_ALLOCLAM(Hypolimnion_Objekt& hyp, int32_t n) {
  // The bed layer is always there: a model without layers keeps it alone.
  hyp.NLAM = n < 0 ? 0 : n;
  try {
    hyp.PTRLAM.assign(static_cast<size_t>(hyp.NLAM) + 1, Hypolimnion_Lamelle{});
    hyp.kept_layers.assign(hyp.PTRLAM.size(), Hypolimnion_Lamelle{});
  } catch (const std::bad_alloc&) {
    hyp.PTRLAM.clear();
    hyp.kept_layers.clear();
    g_temp.error = true;
    return false;
  }
  for (int32_t i = 0; i <= hyp.NLAM; ++i) hyp.PTRLAM[static_cast<size_t>(i)].INR = i;
  Hypolimnion_Lamelle& bed = hyp.PTRLAM[0];
  bed.R8TMITTE = bed.R8TUNTEN = bed.R8TOBEN = g_temp.SOHLTEMP;
  return true;
}

int32_t TEMP_FIND(std::string_view key) {
  const FixedText<4> k(key);
  for (int32_t i = 1; i <= g_temp.count; ++i) {
    const TEMP_OBJECT* obj = TEMP_GETOBJ(i);
    if (obj != nullptr && obj->CKEY == k) return i;
  }
  return 0;
}

TEMP_OBJECT* TEMP_FINDOBJ(std::string_view key) { return TEMP_GETOBJ(TEMP_FIND(key)); }

std::string_view TEMP_GETKEY(int32_t i) {
  const TEMP_OBJECT* obj = TEMP_GETOBJ(i);
  return obj != nullptr ? obj->CKEY.full() : std::string_view("    ");
}

int32_t TEMP_NSTATE(int32_t kind) {
  int32_t n = 0;
  for (const TempKey key : keys_of_kind(kind))
    if (g_temp.slot[static_cast<size_t>(key)] > 0) ++n;
  return n;
}

int32_t TEMP_NOUTVALUES(int32_t kind) {
  if (!valid_kind_row(kind)) return 0;
  int32_t n = 0;
  for (const TempKey k : keys_of_kind(kind)) {
    const size_t key = static_cast<size_t>(k);
    if (g_temp.slot[key] > 0 && g_temp.out_flag[static_cast<size_t>(kind)][key]) ++n;
  }
  return n;
}

float TEMP_VERSION() { return 1.1f; }

int32_t TEMP_COUNT() { return g_temp.count; }

void TEMP_OBJINFO(int32_t object, bool& on, FixedText<4>& key) {
  const TEMP_OBJECT* obj = object <= g_temp.count ? TEMP_GETOBJ(object) : nullptr;
  on = obj != nullptr && obj->LAKTIV;
  key = obj != nullptr ? obj->CKEY.view() : std::string_view();
}

// --- Look-ups -------------------------------------------------------------------------

TEMP_SYSTEM* TEMP_GETSYS(int32_t system) {
  TEMP_OBJECT* obj = TEMP_GETOBJ(1);
  if (obj == nullptr || system < 1 || system > obj->NSYS) return nullptr;
  return &obj->PTRSYS[static_cast<size_t>(system - 1)];
}

TEMP_TQAB* TEMP_GETTQAB(int32_t system) {
  TEMP_SYSTEM* s = TEMP_GETSYS(system);
  return s != nullptr ? s->PTRTQAB.get() : nullptr;
}

TEMP_TTRS* TEMP_GETTTRS(int32_t system) {
  TEMP_SYSTEM* s = TEMP_GETSYS(system);
  return s != nullptr ? s->PTRTTRS.get() : nullptr;
}

Hypolimnion_Objekt* TEMP_GETHYP(int32_t system) {
  TEMP_SYSTEM* s = TEMP_GETSYS(system);
  return s != nullptr ? s->PTRHYP.get() : nullptr;
}

// --- The reach interface ----------------------------------------------------------------

bool TEMP_HASREACH(int32_t element) {
  const TEMP_SYSTEM* s = TEMP_GETSYS(element);
  if (s == nullptr || s->ITYP != 2 || !s->PTRTTRS) return false;
  return s->PTRTTRS->LAKTIV;
}

void TEMP_TRS_START(int32_t element, int32_t n_outlets, float length, float elevation) {
  TEMP_TTRS* r = TEMP_GETTTRS(element);
  if (r == nullptr) return;
  r->NAB = n_outlets;
  r->R8LEN = static_cast<double>(length);
  r->R4HOEHE = elevation;
}

void TEMP_TRS_STEP(int32_t element, float surface, float velocity) {
  TEMP_TTRS* r = TEMP_GETTTRS(element);
  if (r == nullptr) return;
  r->R8AREA = static_cast<double>(surface);
  r->R8VEL = static_cast<double>(velocity);
}

// --- Reset and release -------------------------------------------------------------------

void TEMP_RESET() {
  for (int32_t i = 1; i <= static_cast<int32_t>(g_temp.TEMPCONT.size()); ++i) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(i);
    if (obj == nullptr) continue;
    for (const int32_t unit : {obj->NUNITWEL, obj->NUNITHYP})
      if (unit > 0 && unit_is_connected(unit)) FILE_CLOSE(unit);
    if (obj->LRPTOPEN && obj->NUNITRPT > 0) FILE_CLOSE(obj->NUNITRPT);
    obj->LRPTOPEN = false;
  }
}

void TEMP_FREE() {
  TemperatureState& st = g_temp;
  st.TEMPCONT.clear();
  st.TEMP_ID.clear();
  st.allocated = false;
  st.count = 0;
  st.relations_indexed = false;
  st.relation_lines.clear();
  st.relation_index.clear();
  st.bad_relation_line = 0;
  st.links_ready = false;
}

}  // namespace qx
