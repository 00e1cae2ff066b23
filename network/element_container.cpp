/*
 * Keeps the flow network's element records in one module-wide state and cuts the reader's arrays
 * down to the part upstream of a start element. The cut works on NetworkArrays and comes before
 * the records; these then need ELEM_ALLOCATE, a slot from ELEM_NEWID and ELEM_CREATE. Look-ups
 * trust the stored limit, so code that changes the count or the capacity must refresh it. The
 * generation counter tells users of record pointers, such as the inflow plan, when to rebuild.
 */
#include "network/element_container.h"

#include <algorithm>
#include <new>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "network/kind_traits.h"

namespace qx {

namespace {

ElementState g_elem;

// Bounding by the capacity as well lets ELEM_GET index the record block directly, even when the
// count has run past the slots.
void update_limit(ElementState& s) { s.limit = std::min<int32_t>(s.count, s.ELEMCONT.capacity()); }


}  // namespace

ElementState& element_state() { return g_elem; }
void element_reset() {
  // The number must outlive the reset. A fresh state starts at 1 again, and a plan built at
  // generation 1 would then pass as current while pointing to records that are gone.
  const uint64_t generation = g_elem.generation;
  g_elem = ElementState{};
  g_elem.generation = generation + 1;
}

uint64_t element_generation() { return g_elem.generation; }

void NetworkArrays::resize(size_t n) {
  // assign, unlike a plain resize, also overwrites entries left from an earlier network.
  NAMSYS.assign(n, ElementName{});
  KENSYS.assign(n, ElementKey{});
  KSYS.assign(n, 0);
  ZUSYS.assign(n, std::array<ElementKey, 8>{});
  ABSYS.assign(n, std::array<ElementKey, 3>{});
  IZU.assign(n, std::array<int32_t, 8>{});
  IAB.assign(n, std::array<int32_t, 3>{});
  XKOORD.assign(n, 0.0f);
  YKOORD.assign(n, 0.0f);
  ORIENT.assign(n, 0);
  LKNGWEL.assign(n, false);
  LKNGBIL.assign(n, false);
}

bool ELEM_ALLOCATE(int32_t n) {
  ElementState& s = g_elem;
  s.count = 0;
  if (s.ELEMCONT.allocated()) {
    // The records of an earlier allocation still exist.
    update_limit(s);
    MSG_ERROR(MSG_NO_MEMORY, "ELEM", "    ", 0);
    return false;
  }
  s.ELEM_MAX = n;
  // Raised before the attempt, so a failed allocation also makes derived data stale.
  ++s.generation;
  const bool ok = s.ELEMCONT.ALLOCATE(std::max(n, 0), "ELEM");
  update_limit(s);
  return ok;
}

// Returns 0 after a message when no slot can be had. With 10 slots allocated and the capacity then
// set to 5, a free slot 6 is handed back and the answer is 0.
int32_t ELEM_NEWID() {
  ElementState& s = g_elem;
  int32_t slot = s.ELEM_MAX > 0 ? s.ELEMCONT.NEWID() : 0;
  if (slot > s.ELEM_MAX) {
    // A capacity set below the allocated slots bounds the search.
    s.ELEMCONT.release(slot);
    slot = 0;
  }
  if (slot < 1) MSG_ERROR(MSG_NO_MEMORY, "ELEM", "    ", s.ELEM_MAX);
  return slot;
}

bool ELEM_CREATE(int32_t slot, int32_t idelem, int32_t nrelem, std::string_view namsys,
                 std::string_view kensys, int32_t ksys, float xkoord, float ykoord, int32_t orient,
                 bool lkngbil, bool lkngwel, std::span<const int32_t, 8> izu,
                 std::span<const int32_t, 3> iab, std::span<const ElementKey, 3> absys) {
  ElementState& s = g_elem;
  ELEMENT_RECORD* rec = s.ELEMCONT.CREATE(slot);
  if (rec == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, "ELEM", "    ", 0);
    return false;
  }
  ++s.generation;
  rec->IDELEM = idelem;
  rec->NRELEM = nrelem;
  rec->NAMSYS = namsys;
  rec->KENSYS = kensys;
  rec->KSYS = ksys;
  rec->XKOORD = xkoord;
  rec->YKOORD = ykoord;
  rec->ORIENT = orient;
  rec->LKNGBIL = lkngbil;
  rec->LKNGWEL = lkngwel;
  for (size_t m = 0; m < 8; ++m) rec->IZU[m] = izu[m];
  for (size_t k = 0; k < 3; ++k) {
    rec->IAB[k] = iab[k];
    rec->ABSYS[k] = absys[k];
  }
  // The key is read back from the record, so the index gets the text in the form KENSYS stores,
  // not the caller's raw argument.
  s.ELEMCONT.set_key(slot, rec->KENSYS.view());
  ++s.count;
  update_limit(s);
  return true;
}

int32_t ELEM_COUNT() { return g_elem.count; }

ELEMENT_RECORD* element_slot(int32_t i) {
  ElementState& s = g_elem;
  return i >= 1 && i <= s.limit ? s.ELEMCONT.GET(i) : nullptr;
}

// Looks up by element number, not by slot. Slot i is tried first because the two normally agree;
// otherwise the slots are scanned. With 8 records, number 7 stored in slot 3 is found by the scan,
// but with a limit of 5 the number 7 is refused at once.
ELEMENT_RECORD* ELEM_GET(int32_t i) {
  ElementState& s = g_elem;
  const int32_t n = s.limit;
  if (i < 1 || i > n) return nullptr;
  // A slot without a record holds IDELEM 0, which no i matches.
  ELEMENT_RECORD* r = &s.ELEMCONT.records()[static_cast<size_t>(i - 1)];
  if (r->IDELEM == i) return r;
  for (int32_t j = 1; j <= n; ++j) {
    ELEMENT_RECORD* q = element_slot(j);
    if (q && q->IDELEM == i) return q;
  }
  return nullptr;
}

// Here i is a slot number, as in ELEM_GETOBJ and ELEM_GETKSYS, whereas ELEM_GETIAB and ELEM_GETIZU
// take an element number through ELEM_GET.
ElementKey ELEM_KEY(int32_t i) {
  const ELEMENT_RECORD* r = element_slot(i);
  return r ? r->KENSYS : ElementKey{};
}

int32_t ELEM_FIND(std::string_view key) {
  const ElementState& s = g_elem;
  // Keys hold 4 characters, so a longer search text is cut to match: "ABCDE" looks for "ABCD".
  const int32_t slot = s.ELEMCONT.FIND(key.substr(0, std::min<size_t>(key.size(), 4)));
  // ELEM_RESET and ELEM_SETMAX can set the count back without clearing the key index; a hit beyond
  // the count is therefore treated as not found.
  return slot <= s.count ? slot : 0;
}

int32_t ELEM_GETOBJ(int32_t i) {
  const ELEMENT_RECORD* r = element_slot(i);
  return r ? r->IDOBJ : 0;
}

int32_t ELEM_GETKSYS(int32_t i) {
  const ELEMENT_RECORD* r = element_slot(i);
  return r ? r->KSYS : 0;
}

int32_t ELEM_GETIAB(int32_t i, int32_t k) {
  const ELEMENT_RECORD* r = ELEM_GET(i);
  if (!r || k < 1 || k > 3) return 0;
  return r->IAB[static_cast<size_t>(k - 1)];
}

int32_t ELEM_GETIZU(int32_t i, int32_t m) {
  const ELEMENT_RECORD* r = ELEM_GET(i);
  if (!r || m < 1 || m > 8) return 0;
  return r->IZU[static_cast<size_t>(m - 1)];
}

namespace {
// Entry (j, k) of a [current/previous][outlet] pair of a record; 0.0 out of
// range.
float flow_of(const std::array<std::array<float, 3>, 2>& q, int32_t j, int32_t k) {
  if (j < 1 || j > 2 || k < 1 || k > 3) return 0.0f;
  return q[static_cast<size_t>(j - 1)][static_cast<size_t>(k - 1)];
}
}  // namespace

float ELEM_GETQQAB(int32_t i, int32_t j, int32_t k) { return ELEM_QQAB_OF(ELEM_GET(i), j, k); }
float ELEM_GETQTAB(int32_t i, int32_t j, int32_t k) { return ELEM_QTAB_OF(ELEM_GET(i), j, k); }

float ELEM_GETRKOMPAB(int32_t i, int32_t r, int32_t k) {
  const ELEMENT_RECORD* rec = ELEM_GET(i);
  if (!rec || r < 1 || r > 7 || k < 1 || k > 3) return 0.0f;
  return rec->RKOMPAB[static_cast<size_t>(r - 1)][static_cast<size_t>(k - 1)];
}

float ELEM_QQAB_OF(const ELEMENT_RECORD* record, int32_t j, int32_t k) {
  return record ? flow_of(record->QQAB, j, k) : 0.0f;
}
float ELEM_QTAB_OF(const ELEMENT_RECORD* record, int32_t j, int32_t k) {
  return record ? flow_of(record->QTAB, j, k) : 0.0f;
}

bool ELEM_SETMAX(int32_t n) {
  ElementState& s = g_elem;
  // Must test the old capacity, so it stands before the assignment.
  if (s.ELEM_MAX > 0) s.count = 0;
  s.ELEM_MAX = n;
  ++s.generation;
  update_limit(s);
  return true;
}

void ELEM_RESET() {
  ElementState& s = g_elem;
  // The container stays allocated, so ELEM_ALLOCATE keeps refusing until ELEM_FREE has run.
  s.ELEM_MAX = 0;
  s.count = 0;
  ++s.generation;
  update_limit(s);
}

int32_t ELEM_PASSDOWN(int32_t i, int32_t kind, std::array<int32_t, 3>& downstream) {
  downstream.fill(0);
  const ELEMENT_RECORD* r = ELEM_GET(i);
  if (!r) return 0;
  const int32_t n = g_elem.count;
  int32_t found = 0;
  for (size_t k = 0; k < 3; ++k) {
    const int32_t d = r->IAB[k];
    const ELEMENT_RECORD* down = (d >= 1 && d <= n) ? element_slot(d) : nullptr;
    // Hits are packed to the front, so a position in downstream is not an outlet number: if
    // outlets 1 and 3 lead to the wanted kind, entries 0 and 1 are filled and 2 is returned.
    if (down && down->KSYS == kind) downstream[static_cast<size_t>(found++)] = down->IDOBJ;
  }
  return found;
}

void ELEM_SETCOMPLINKS() {
  const int32_t n = g_elem.count;
  for (int32_t j = 1; j <= n; ++j) {
    ELEMENT_RECORD* r = ELEM_GET(j);
    if (!r) continue;
    for (size_t k = 0; k < 3; ++k) {
      const int32_t d = r->IAB[k];
      const ELEMENT_RECORD* down = (d >= 1 && d <= n) ? element_slot(d) : nullptr;
      // 0 stands for no receiver. The link copies IDOBJ, which ELEM_CREATE does not fill, so the
      // object indices must be set before this runs and the links renewed if they change.
      r->RKOMPAB_IDOBJ[k] = (down && kind_traits(down->KSYS).takes_components) ? down->IDOBJ : 0;
    }
  }
}

void ELEM_FREE() {
  ElementState& s = g_elem;
  s.ELEMCONT.FREE();
  ++s.generation;
  s.ELEM_MAX = 0;
  s.count = 0;
  update_limit(s);
}

// The range is tested first, so kind_traits is not asked about a code outside 0..10.
int32_t ELEM_NZU(int32_t ksys) { return ksys >= 0 && ksys <= 10 ? kind_traits(ksys).followed_inflows : 0; }

// Walks upstream in rounds, one link further each time. in_next prevents duplicates within a round
// but forgets earlier rounds, so an element reached over paths of different length is expanded
// again. The walk therefore relies on the followed links having no cycle.
int32_t ELEM_MARKUP(int32_t start, const NetworkArrays& net, std::vector<bool>& bmarked,
                    std::vector<int32_t>& ipointer, std::vector<int32_t>& grwsys) {
  const int32_t n = static_cast<int32_t>(net.size());
  bmarked.assign(static_cast<size_t>(n), false);
  ipointer.assign(static_cast<size_t>(n), 0);
  grwsys.clear();
  if (start < 1 || start > n) return 0;
  auto valid = [n](int32_t u) { return u >= 1 && u <= n; };
  std::vector<int32_t> frontier, next;
  // Whether an element is already in the next frontier (cleared per round).
  std::vector<bool> in_next(static_cast<size_t>(n), false);
  std::vector<bool> in_grw(static_cast<size_t>(n), false);
  const size_t s0 = static_cast<size_t>(start - 1);
  for (int32_t m = 0; m < ELEM_NZU(net.KSYS[s0]); ++m) {
    const int32_t u = net.IZU[s0][static_cast<size_t>(m)];
    if (!valid(u)) continue;
    frontier.push_back(u);
    bmarked[static_cast<size_t>(u - 1)] = true;
  }
  while (!frontier.empty()) {
    next.clear();
    for (int32_t e : frontier) {
      const size_t ei = static_cast<size_t>(e - 1);
      for (int32_t m = 0; m < ELEM_NZU(net.KSYS[ei]); ++m) {
        const int32_t u = net.IZU[ei][static_cast<size_t>(m)];
        if (!valid(u)) continue;
        const size_t ui = static_cast<size_t>(u - 1);
        // Such an element is marked and listed once but does not enter the next round, so the walk
        // does not go on above it from here.
        if (kind_traits(net.KSYS[ui]).outside_order) {
          if (!in_grw[ui]) {
            in_grw[ui] = true;
            grwsys.push_back(u);
            bmarked[ui] = true;
          }
        } else if (!in_next[ui]) {
          in_next[ui] = true;
          next.push_back(u);
        }
      }
    }
    for (int32_t u : next) {
      in_next[static_cast<size_t>(u - 1)] = false;
      bmarked[static_cast<size_t>(u - 1)] = true;
    }
    frontier.swap(next);
  }
  bmarked[s0] = true;
  int32_t count = 0;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    // New numbers are dense and keep the old order: with elements 1, 3 and 4 of 4 marked, ipointer
    // becomes 1, 0, 2, 3.
    if (bmarked[i]) ipointer[i] = ++count;
  }
  return count;
}

int32_t ELEM_SUBSYSTEM(std::string_view start_key, NetworkArrays& net) {
  ElementState& s = g_elem;
  const int32_t n = static_cast<int32_t>(net.size());
  const std::string_view key = trim_right_blanks(start_key);
  if (key.empty()) {
    // The whole network is kept and no link changes; IPOINTER stays 0 here and must not be used as
    // a renumbering.
    s.ELEM_BMARKEDARR.assign(static_cast<size_t>(n), true);
    s.IPOINTER.assign(static_cast<size_t>(n), 0);
    return n;
  }
  s.ELEM_BMARKEDARR.assign(static_cast<size_t>(n), false);
  s.IPOINTER.assign(static_cast<size_t>(n), 0);
  int32_t start = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (net.KENSYS[static_cast<size_t>(i - 1)] == key) {
      start = i;
      break;
    }
  }
  if (start == 0) {
    MSG_ERROR(MSG_START_NOT_FOUND, key, "", 0);
    return 0;
  }
  if (net.KSYS[static_cast<size_t>(start - 1)] == KSYS_GRW) {
    MSG_ERROR(MSG_START_IS_GROUNDWATER, key, "", 0);
    return 0;
  }
  std::vector<int32_t> grwsys;
  const int32_t count = ELEM_MARKUP(start, net, s.ELEM_BMARKEDARR, s.IPOINTER, grwsys);
  // Has to follow the walk, which reads the old numbers. With IPOINTER 1, 0, 2, 3 a link to 3
  // becomes 2 and a link to the dropped 2 becomes 0; links of 0 or below stay. The arrays keep
  // their n entries, and ELEM_BMARKEDARR tells which of them belong to the sub-system.
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    for (int32_t& u : net.IZU[i]) {
      if (u > 0) u = u <= n ? s.IPOINTER[static_cast<size_t>(u - 1)] : 0;
    }
    for (int32_t& d : net.IAB[i]) {
      if (d > 0) d = d <= n ? s.IPOINTER[static_cast<size_t>(d - 1)] : 0;
    }
  }
  return count;
}

}  // namespace qx
