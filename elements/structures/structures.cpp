// The containers of the hydraulic structures, their look-ups, the crest
// update and the check of the controls they name.
#include "elements/structures/structures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "model/controls.h"

namespace qx {

StructuresState g_structures_state;  // the module's one state

namespace {

StructuresState& g_structures = g_structures_state;
uint64_t g_hya_generations = 0;  // the last generation given out

}  // namespace

StructuresState& structures_state() { return g_structures; }
void hya_touch() { g_structures.generation = ++g_hya_generations; }
void structures_reset() {
  g_structures = StructuresState();
  hya_touch();
}

bool HYA_ALLOCATE(int32_t n) {
  hya_touch();
  g_structures.slot_of_id.clear();
  g_structures.slot_by_id.clear();
  return g_structures.HYACONT.ALLOCATE(n, HYA_TEXT);
}
bool HWER_ALLOCATE(int32_t n) {
  hya_touch();
  return g_structures.HWERCONT.ALLOCATE(n, HYA_TEXT);
}
bool HROR_ALLOCATE(int32_t n) {
  hya_touch();
  return g_structures.HRORCONT.ALLOCATE(n, HYA_TEXT);
}
bool HPOW_ALLOCATE(int32_t n) {
  hya_touch();
  return g_structures.HPOWCONT.ALLOCATE(n, HYA_TEXT);
}

void HYA_FREE() {
  StructuresState& s = g_structures;
  hya_touch();
  s.HYACONT.FREE();
  s.HWERCONT.FREE();
  s.HRORCONT.FREE();
  s.HPOWCONT.FREE();
  s.slot_of_id.clear();
  s.slot_by_id.clear();
  s.file_name.clear();
}

int32_t HYA_NUMBER() { return g_structures.HYACONT.count(); }

void hya_index_add(int32_t id, int32_t slot) {
  StructuresState& s = g_structures;
  hya_touch();
  s.slot_of_id.try_emplace(id, slot);
  if (id < 0 || id >= HYA_DENSE_IDS) return;
  const size_t k = static_cast<size_t>(id);
  if (s.slot_by_id.size() <= k) s.slot_by_id.resize(k + 1, 0);
  if (s.slot_by_id[k] == 0) s.slot_by_id[k] = slot;
}

int32_t HYA_FIND(int32_t id) {
  // The index first; the map holds every id (also one filed there alone).
  const std::vector<int32_t>& d = g_structures.slot_by_id;
  if (id >= 0 && static_cast<size_t>(id) < d.size() && d[static_cast<size_t>(id)] != 0)
    return d[static_cast<size_t>(id)];
  const auto& m = g_structures.slot_of_id;
  const auto it = m.find(id);
  return it == m.end() ? 0 : it->second;
}

const HYA_RECORD* HYA_GET(int32_t slot) { return g_structures.HYACONT.GET(slot); }
const HWER_RECORD* HWER_GET(int32_t slot) { return g_structures.HWERCONT.GET(slot); }
const HROR_RECORD* HROR_GET(int32_t slot) { return g_structures.HRORCONT.GET(slot); }
const HPOW_RECORD* HPOW_GET(int32_t slot) { return g_structures.HPOWCONT.GET(slot); }

namespace {

const HYA_RECORD* entry_of(int32_t id, int32_t kind) {
  const HYA_RECORD* h = HYA_GET(HYA_FIND(id));
  return h != nullptr && h->KIND == kind ? h : nullptr;
}

}  // namespace

const HWER_RECORD* HYA_WEIR(int32_t id) {
  const HYA_RECORD* h = entry_of(id, HYA_KIND_WEIR);
  return h != nullptr ? HWER_GET(h->POSITION) : nullptr;
}
const HROR_RECORD* HYA_PIPE(int32_t id) {
  const HYA_RECORD* h = entry_of(id, HYA_KIND_PIPE);
  return h != nullptr ? HROR_GET(h->POSITION) : nullptr;
}
const HPOW_RECORD* HYA_POWER(int32_t id) {
  const HYA_RECORD* h = entry_of(id, HYA_KIND_POWER);
  return h != nullptr ? HPOW_GET(h->POSITION) : nullptr;
}

int32_t HYA_GETKIND(int32_t id) {
  const HYA_RECORD* h = HYA_GET(HYA_FIND(id));
  return h != nullptr ? h->KIND : 0;
}
int32_t HYA_GETKTRID(int32_t id) {
  const HYA_RECORD* h = HYA_GET(HYA_FIND(id));
  return h != nullptr ? h->KTRID : 0;
}
int32_t HYA_GETNSECT(int32_t id) {
  const HROR_RECORD* p = HYA_PIPE(id);
  return p != nullptr ? p->N : 0;
}
float HYA_GETQ(int32_t id) {
  const HROR_RECORD* p = HYA_PIPE(id);
  return p != nullptr ? p->Q : 0.0f;
}

int32_t HYA_GETFAKTOR(int32_t id) { return hya_faktor_of(HYA_GET(HYA_FIND(id))); }

float HYA_GETLEVEL(int32_t id) {
  const HYA_RECORD* h = HYA_GET(HYA_FIND(id));
  if (h == nullptr) return 0.0f;
  switch (h->KIND) {
    case HYA_KIND_WEIR: {
      const HWER_RECORD* w = HWER_GET(h->POSITION);
      if (w == nullptr) return 0.0f;
      if (w->KTRID < 1) return w->HYA_WEHRKANTE;
      return w->HYA_WEHRKANTE - std::max(0.0f, KTR_GETFAKTOR(w->KTRID, 1));
    }
    case HYA_KIND_PIPE: {
      const HROR_RECORD* p = HROR_GET(h->POSITION);
      return p != nullptr ? p->EINLAUFHOEHE[0] : 0.0f;
    }
    case HYA_KIND_POWER: {
      const HPOW_RECORD* p = HPOW_GET(h->POSITION);
      return p != nullptr ? p->WSPMIN : 0.0f;
    }
    default:
      return 0.0f;
  }
}

bool HYA_SETWEHRKANTE(int32_t id, std::string_view key, float value) {
  if (trim_right_blanks(key) != "HYA_WEHRKANTE") return false;
  const HYA_RECORD* h = entry_of(id, HYA_KIND_WEIR);
  HWER_RECORD* w = h != nullptr ? g_structures.HWERCONT.GET(h->POSITION) : nullptr;
  if (w == nullptr) return false;
  w->HYA_WEHRKANTE = value;
  hya_touch();
  return true;
}

const HYA_RECORD* hya_linked_entry(HyaLink& link, int32_t id) {
  const bool same = link.generation == g_structures.generation && link.id == id && link.generation != 0;
  if (same && link.entry != nullptr) return link.entry;
  if (!same) {
    link.generation = g_structures.generation;
    link.id = id;
    link.slot = HYA_FIND(id);
    link.controlled_generation = 0;  // of another structure or generation
  }
  // A slot without an entry is asked again on the next call.
  link.entry = HYA_GET(link.slot);
  return link.entry;
}

namespace {

// A control value as a whole number toward zero, held at the ends of the
// integers.
int32_t hya_whole_faktor(float control) {
  const float v = std::trunc(control);
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t hya_faktor_of(const HYA_RECORD* h) {
  if (h == nullptr || h->KTRID < 1) return HYA_NO_FAKTOR;
  return hya_whole_faktor(KTR_GETFAKTOR(h->KTRID, 1));
}

HyaControlled hya_controlled(const HYA_RECORD* h) {
  HyaControlled c;
  if (h == nullptr) {
    c.level = 0.0f;
    return c;
  }
  if (h->KTRID >= 1) {
    c.downstream = KTR_GETFAKTOR(h->KTRID, 1);
    c.faktor = hya_whole_faktor(c.downstream);
  }
  switch (h->KIND) {
    case HYA_KIND_WEIR: {
      const HWER_RECORD* w = HWER_GET(h->POSITION);
      if (w == nullptr) break;
      c.level = c.crest = w->HYA_WEHRKANTE;
      if (w->KTRID >= 1) {
        const float lowered = KTR_GETFAKTOR(w->KTRID, 1);
        c.level = w->HYA_WEHRKANTE - std::max(0.0f, lowered);
        c.crest -= lowered;
      }
      break;
    }
    case HYA_KIND_PIPE: {
      const HROR_RECORD* p = HROR_GET(h->POSITION);
      c.level = p != nullptr ? p->EINLAUFHOEHE[0] : 0.0f;
      break;
    }
    case HYA_KIND_POWER: {
      const HPOW_RECORD* p = HPOW_GET(h->POSITION);
      c.level = p != nullptr ? p->WSPMIN : 0.0f;
      break;
    }
    default: break;
  }
  return c;
}

HyaControlled hya_linked_controlled(HyaLink& link, int32_t id) {
  const HYA_RECORD* h = hya_linked_entry(link, id);
  if (h != nullptr && link.controlled_generation == link.generation && link.generation != 0) return link.controlled;
  const HyaControlled c = hya_controlled(h);
  bool plain = h != nullptr && h->KTRID < 1;
  if (plain && h->KIND == HYA_KIND_WEIR) {
    const HWER_RECORD* w = HWER_GET(h->POSITION);
    plain = w == nullptr || w->KTRID < 1;
  }
  link.controlled_generation = plain ? link.generation : 0;
  link.controlled = c;
  return c;
}

bool HYA_CHECK_CONTROLS() {
  StructuresState& s = g_structures;
  bool ok = true;
  const auto missing = [&](const HYA_RECORD& h, std::string_view what, int32_t ktr) {
    LOG_WRITE(s.file_name + ": the " + std::string(what) + " control " + std::to_string(ktr) +
                  " of hydraulic structure " + std::to_string(h.ID) + " is no control of the system",
              LOG_KIND_ERROR());
    ok = false;
  };
  for (int32_t i = 1, n = s.HYACONT.capacity(); i <= n; ++i) {
    const HYA_RECORD* h = s.HYACONT.GET(i);
    if (h == nullptr) continue;
    if (h->KTRID > 0 && KTR_FINDID(h->KTRID) == 0) missing(*h, "downstream", h->KTRID);
    if (h->KIND != HYA_KIND_WEIR) continue;
    const HWER_RECORD* w = s.HWERCONT.GET(h->POSITION);
    if (w != nullptr && w->KTRID > 0 && KTR_FINDID(w->KTRID) == 0) missing(*h, "crest", w->KTRID);
  }
  return ok;
}

}  // namespace qx
