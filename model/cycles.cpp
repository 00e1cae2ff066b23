#include "model/cycles.h"

#include <algorithm>
#include <new>

#include "core/messages.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

CyclesState g_cycles;  // the module's one state

std::string_view kind_text(int32_t kind) {
  switch (kind) {
    case 1: return "JGG ";
    case 2: return "WGG ";
    case 3: return "TGG ";
    default: return "    ";
  }
}

// The slot table of a kind through its container's NEWID.
template <class Record>
int32_t free_slot(ObjectContainer<Record>& c, std::string_view kind) {
  const int32_t slot = c.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kind, "    ", c.capacity());
  return slot;
}

// Puts a fresh record into slot and files its number, keeping the lowest
// slot per number also when the slot held a record with another number.
template <class Record>
Record* create_in(ObjectContainer<Record>& c, CycleIndex& index, int32_t slot, int32_t number) {
  if (slot < 1 || slot > c.capacity()) return nullptr;
  const Record* old = c.GET(slot);
  const int32_t old_number = old != nullptr ? old->ID : 0;
  Record* r = c.CREATE(slot);
  r->ID = number;
  if (old != nullptr && old_number != number && index.find(old_number) == slot) {
    int32_t first = 0;
    for (int32_t i = 1; i <= c.capacity() && first == 0; ++i) {
      const Record* o = c.GET(i);
      if (o != nullptr && o->ID == old_number) first = i;
    }
    index.set(old_number, first);
  }
  index.add(number, slot);
  return r;
}

// The last point on or before each day of 1990 (the highest K whose day
// is not after it) and the points moved a year back and forth, derived from
// the support dates.
void derive_day_points(JGG_RECORD& r) {
  std::array<int16_t, 366>& pod = r.point_of_day;
  pod.fill(0);
  for (int32_t k = 1; k <= r.ANZ; ++k) {
    const double day = (r.RDATUM[static_cast<size_t>(k - 1)] - GG_JAN1_1990) / 24.0;
    if (day >= 0.0 && day < 366.0) {
      int16_t& at = pod[static_cast<size_t>(day)];
      at = std::max<int16_t>(at, static_cast<int16_t>(k));
    }
  }
  for (size_t j = 1; j < pod.size(); ++j) pod[j] = std::max(pod[j], pod[j - 1]);
  int32_t wd = 0;
  r.wrap_before = DATE_ADD(r.RDATUM[static_cast<size_t>(r.ANZ - 1)], -12, "m", wd);
  r.wrap_after = DATE_ADD(r.RDATUM[0], 12, "m", wd);
}

}  // namespace

void CycleIndex::add(int32_t number, int32_t slot) {
  if (number == 0) return;
  const int32_t have = find(number);
  if (have == 0 || slot < have) set(number, slot);
}

void CycleIndex::set(int32_t number, int32_t slot) {
  if (number == 0) return;
  if (number >= -kDense && number <= kDense) {
    dense_[static_cast<size_t>(number + kDense)] = slot;
  } else if (slot == 0) {
    other_.erase(number);
  } else {
    other_[number] = slot;
  }
}

void CycleIndex::clear() {
  dense_.fill(0);
  other_.clear();
}

CyclesState& cycles_state() { return g_cycles; }

namespace {
uint64_t g_cycles_generation = 0;
}  // namespace

uint64_t cycles_generation() { return g_cycles_generation; }
void cycles_changed() { ++g_cycles_generation; }

void cycles_reset() {
  GG_FREE();
  cycles_changed();
  g_cycles.dtsec = 0;
  g_cycles.monthstep = false;
  g_cycles.dt_h = 0.0f;
  g_cycles.started = false;
}

bool GG_ALLOCATE(int32_t kind, int32_t n) {
  CyclesState& s = g_cycles;
  cycles_changed();
  switch (kind) {
    case 1:
      s.jgg_index.clear();
      return s.JGGCONT.ALLOCATE(n, kind_text(kind));
    case 2:
      s.wgg_index.clear();
      return s.WGGCONT.ALLOCATE(n, kind_text(kind));
    case 3:
      s.tgg_index.clear();
      return s.TGGCONT.ALLOCATE(n, kind_text(kind));
    default:
      return false;
  }
}

int32_t GG_FREESLOT(int32_t kind) {
  CyclesState& s = g_cycles;
  cycles_changed();
  switch (kind) {
    case 1: return free_slot(s.JGGCONT, kind_text(kind));
    case 2: return free_slot(s.WGGCONT, kind_text(kind));
    case 3: return free_slot(s.TGGCONT, kind_text(kind));
    default: return 0;
  }
}

bool JGG_CREATE(int32_t slot, int32_t number, int32_t n, int32_t typ, std::span<const int32_t> ITAG,
                std::span<const int32_t> IMON, std::span<const float> values) {
  CyclesState& s = g_cycles;
  cycles_changed();
  if (n < 1 || n > JGG_MAXPOINTS || ITAG.size() < static_cast<size_t>(n) || IMON.size() < static_cast<size_t>(n) ||
      values.size() < static_cast<size_t>(n) || slot < 1 || slot > s.JGGCONT.capacity()) {
    MSG_ERROR(MSG_NO_MEMORY, "JGG ", "    ", 0);
    return false;
  }
  std::vector<DATE_VALUE> dates;
  std::vector<float> wert;
  try {
    dates.resize(static_cast<size_t>(n));
    wert.assign(values.begin(), values.begin() + n);
  } catch (const std::bad_alloc&) {
    MSG_ERROR(MSG_NO_MEMORY, "JGG ", "    ", 0);
    return false;
  }
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) dates[k] = DATE_JOIN(1990, IMON[k], ITAG[k], 0, 0);
  JGG_RECORD* r = create_in(s.JGGCONT, s.jgg_index, slot, number);
  r->RDATUM = std::move(dates);
  r->WERT = std::move(wert);
  r->ANZ = n;
  r->TYP = typ;
  derive_day_points(*r);
  return true;
}

bool WGG_CREATE(int32_t slot, int32_t number, int32_t n, std::span<const float> values) {
  CyclesState& s = g_cycles;
  cycles_changed();
  if (n != 7 || values.size() < 7) return false;
  WGG_RECORD* r = create_in(s.WGGCONT, s.wgg_index, slot, number);
  if (r == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, "WGG ", "    ", 0);
    return false;
  }
  std::copy_n(values.begin(), 7, r->WERT.begin());
  return true;
}

bool TGG_CREATE(int32_t slot, int32_t number, int32_t n, std::span<const float> values) {
  CyclesState& s = g_cycles;
  cycles_changed();
  if (n != 23 || values.size() < 24) return false;
  TGG_RECORD* r = create_in(s.TGGCONT, s.tgg_index, slot, number);
  if (r == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, "TGG ", "    ", 0);
    return false;
  }
  std::copy_n(values.begin(), 24, r->WERT.begin());
  return true;
}

bool JGG_SETVALUES(int32_t number, int32_t n, std::span<const int32_t> I4IDX, std::span<const double> R8GG) {
  CyclesState& s = g_cycles;
  cycles_changed();
  JGG_RECORD* r = s.JGGCONT.GET(s.jgg_index.find(number));
  if (r == nullptr || n > r->ANZ) return false;
  if (n > 0 && (I4IDX.size() < static_cast<size_t>(n) || R8GG.size() < static_cast<size_t>(n))) return false;
  for (size_t k = 0; k < static_cast<size_t>(std::max(n, 0)); ++k)
    if (I4IDX[k] > 0) r->WERT[k] = static_cast<float>(R8GG[k]);
  return true;
}

void JGG_SETPOINT(int32_t number, std::string_view key, int32_t k, int32_t day, int32_t month, float value) {
  CyclesState& s = g_cycles;
  cycles_changed();
  JGG_RECORD* r = s.JGGCONT.GET(s.jgg_index.find(number));
  if (r == nullptr || k < 1 || k > r->ANZ) return;
  const std::string_view which = trim_right_blanks(key);
  const size_t at = static_cast<size_t>(k - 1);
  if (which == "D") {
    int32_t year = 0, old_month = 0, old_day = 0, hour = 0, minute = 0, second = 0;
    DATE_SPLIT(r->RDATUM[at], year, old_month, old_day, hour, minute, &second);
    r->RDATUM[at] = DATE_JOIN(year, month, day, hour, minute, second);
    derive_day_points(*r);
  } else if (which == "X" || which == "Y") {
    r->WERT[at] = value;
  }
}

bool JGG_GETPOINTS(int32_t number, int32_t /*unused*/, std::vector<int32_t>& months, std::vector<int32_t>& days,
                   std::vector<float>& values) {
  const JGG_RECORD* r = JGG_GET(number);
  if (r == nullptr) return false;
  const size_t n = static_cast<size_t>(r->ANZ);
  months.resize(n);
  days.resize(n);
  values.assign(r->WERT.begin(), r->WERT.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t k = 0; k < n; ++k) {
    months[k] = DATE_MONTH(r->RDATUM[k]);
    days[k] = DATE_DAY(r->RDATUM[k]);
  }
  return true;
}

bool WGG_GETVALUES(int32_t number, std::span<float> values) {
  const WGG_RECORD* r = WGG_GET(number);
  if (r == nullptr) return false;
  std::copy_n(r->WERT.begin(), std::min(values.size(), r->WERT.size()), values.begin());
  return true;
}

bool TGG_GETVALUES(int32_t number, std::span<float> values) {
  const TGG_RECORD* r = TGG_GET(number);
  if (r == nullptr) return false;
  std::copy_n(r->WERT.begin(), std::min(values.size(), r->WERT.size()), values.begin());
  return true;
}

void GG_FREE() {
  CyclesState& s = g_cycles;
  cycles_changed();
  s.JGGCONT.FREE();
  s.WGGCONT.FREE();
  s.TGGCONT.FREE();
  s.jgg_index.clear();
  s.wgg_index.clear();
  s.tgg_index.clear();
}

}  // namespace qx
