// The storage balance of the groundwater storages: the start of every run
// with the lists of the step, the reset before every pass, the step after
// it, and the exchanges with the other element kinds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/groundwater/groundwater.h"
#include "model/table_interpolation.h"
#include "network/element_container.h"
#include "network/groundwater_exchange.h"
#include "network/run_context.h"

namespace qx {

namespace {

constexpr size_t at(int32_t i) { return static_cast<size_t>(i); }

// Offsets of `count[k]` entries per slot k (0-based): start[k] .. start[k+1].
std::vector<int32_t> offsets_of(const std::vector<int32_t>& count) {
  std::vector<int32_t> start(count.size() + 1, 0);
  for (size_t k = 0; k < count.size(); ++k) start[k + 1] = start[k] + count[k];
  return start;
}

// Storages grouped by a slot each storage names (0: none), in number order
// within a slot.
void group_by(int32_t n, int32_t slots, const std::function<int32_t(const GRW_OBJECT&)>& slot_of,
              std::vector<int32_t>& start, std::vector<int32_t>& list) {
  std::vector<int32_t> count(at(slots), 0);
  for (int32_t i = 1; i <= n; ++i)
    if (const GRW_OBJECT* o = GRW_GET(i)) {
      const int32_t k = slot_of(*o);
      if (k >= 1 && k <= slots) ++count[at(k - 1)];
    }
  start = offsets_of(count);
  list.assign(at(start.back()), 0);
  std::vector<int32_t> fill(start.begin(), start.end() - 1);
  for (int32_t i = 1; i <= n; ++i)
    if (const GRW_OBJECT* o = GRW_GET(i)) {
      const int32_t k = slot_of(*o);
      if (k >= 1 && k <= slots) list[at(fill[at(k - 1)]++)] = i;
    }
}

// Whether walking downstream from storage i leads back to it.
bool on_loop(int32_t i, int32_t n) {
  int32_t j = i;
  for (int32_t step = 0; step < n; ++step) {
    const GRW_OBJECT* o = GRW_GET(j);
    if (o == nullptr || o->DOWNID < 1) return false;
    j = o->DOWNID;
    if (j == i) return true;
  }
  return false;
}

// The lists of the step. The storages are advanced so that every storage
// comes after all storages draining into it, the lowest number first among
// those ready: where numbers run downstream this is number order. A closed
// loop of downstream links has no such order and is refused.
bool form_lists(GroundwaterState& s) {
  GrwRunLists& l = s.lists;
  const int32_t n = s.n;
  group_by(n, n, [](const GRW_OBJECT& o) { return o.DOWNID; }, l.up_start, l.up);
  const int32_t nelem = std::max(ELEM_COUNT(), 0);
  // An overflow towards a storage (a blank outlet 2 where outlet 1 is a
  // storage) joins that storage's inflow; the other overflows reach their
  // elements.
  group_by(n, n, [](const GRW_OBJECT& o) { return GRW_FIND(o.CSPILL.view()); }, l.spill_in_start, l.spill_in);
  group_by(
      n, nelem, [](const GRW_OBJECT& o) { return GRW_FIND(o.CSPILL.view()) > 0 ? 0 : o.SPILLIDX; }, l.spill_start,
      l.spill);
  group_by(n, nelem, [](const GRW_OBJECT& o) { return o.OUTIDX; }, l.outlet_start, l.outlet);

  std::vector<int32_t> waiting(at(n), 0);
  for (int32_t i = 1; i <= n; ++i) waiting[at(i - 1)] = l.up_start[at(i)] - l.up_start[at(i - 1)];
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> ready;
  for (int32_t i = 1; i <= n; ++i)
    if (waiting[at(i - 1)] == 0) ready.push(i);
  l.order.clear();
  l.order.reserve(at(n));
  while (!ready.empty()) {
    const int32_t i = ready.top();
    ready.pop();
    l.order.push_back(i);
    const GRW_OBJECT* o = GRW_GET(i);
    const int32_t d = o != nullptr ? o->DOWNID : 0;
    if (d >= 1 && d <= n && --waiting[at(d - 1)] == 0) ready.push(d);
  }
  if (static_cast<int32_t>(l.order.size()) == n) return true;
  for (int32_t i = 1; i <= n; ++i) {
    if (!on_loop(i, n)) continue;
    const GRW_OBJECT* o = GRW_GET(i);
    MSG_ERROR(MSG_GRW_VALUE, o->CNAME.view(), o->COUTKEY.str() + " (as key of the downstream element)", i);
    break;
  }
  s.error = true;
  return false;
}

float sum_of(const std::vector<int32_t>& start, const std::vector<int32_t>& list, int32_t slot,
             float GRW_OBJECT::*field) {
  if (slot < 1 || at(slot) >= start.size()) return 0.0f;
  float q = 0.0f;
  for (int32_t k = start[at(slot - 1)]; k < start[at(slot)]; ++k) q += GRW_GET(list[at(k)])->*field;
  return q;
}

}  // namespace

bool GRW_START() {
  GroundwaterState& s = groundwater_state();
  if (!GRW_LINK()) return false;
  if (!form_lists(s)) return false;
  for (int32_t i = 1; i <= s.n; ++i) {
    GRW_OBJECT* o = GRW_GET(i);
    if (o == nullptr) continue;
    o->QZU = 0.0f;
    o->ABS = 0.0f;
    // A run starts without the outflows of the run before.
    o->QGW = 0.0f;
    o->QOB = 0.0f;
    o->VOLSTART = o->HINIT * o->AREA * 1000.0f;
    // kf 0 holds the water: the storage constant is infinite and nothing
    // flows out through the aquifer.
    const bool flows = o->KF > 0.0f;
    o->K = flows ? 24.0f / o->KF : std::numeric_limits<float>::infinity();
    // The outlet's linear reservoir starts steady at the Darcy discharge of
    // the start level: the storage [m3] whose outflow is that discharge.
    const float q0 = o->HINIT * o->KF * o->WIDTH / 86400.0f;
    const double s0 = flows ? static_cast<double>(q0) * static_cast<double>(o->K) * 3600.0 : 0.0;
    o->SNEW = s0;
    o->SOLD = s0;
    o->VOL = o->VOLSTART;
  }
  return true;
}

bool GRW_PRESTEP() {
  GroundwaterState& s = groundwater_state();
  const GrwRunLists& l = s.lists;
  const bool spills = !l.spill_in.empty();
  for (int32_t i = 1; i <= s.n; ++i) {
    GRW_OBJECT* o = GRW_GET(i);
    if (o == nullptr) continue;
    o->VOL = o->VOLSTART;
    // A storage receives the overflow of the storages spilling into it as
    // an element does: as computed at the end of the step before.
    o->QZU = spills ? sum_of(l.spill_in_start, l.spill_in, i, &GRW_OBJECT::QOB) : 0.0f;
    o->ABS = 0.0f;
  }
  return true;
}

bool GRW_STEP() {
  GroundwaterState& s = groundwater_state();
  const GrwRunLists& l = s.lists;
  const float dt = static_cast<float>(run_context().dtsec);
  const float weir = 2.0f / 3.0f * 0.01f;
  const float root = std::sqrt(9.81f + 9.81f);
  for (const int32_t i : l.order) {
    GRW_OBJECT& o = *GRW_GET(i);
    // The outflows of the storages upstream, computed before this one.
    float g = 0.0f;
    for (int32_t k = l.up_start[at(i - 1)]; k < l.up_start[at(i)]; ++k) g += GRW_GET(l.up[at(k)])->QGW;
    const float area_m2 = o.AREA * 1000.0f * 1000.0f;
    const float h = static_cast<float>(o.VOL * 1000.0 / static_cast<double>(area_m2));
    const float qd = o.KF * h * o.WIDTH / 86400.0f;
    const float hover = std::max(0.0f, h - o.HSPILL);
    o.QOB = weir * o.WIDTH * root * std::pow(hover, 1.5f);
    o.VOL += static_cast<double>((g + o.QZU - qd - o.QOB) * dt / 1000.0f);
    // The Darcy discharge passes a linear reservoir: its end storage comes
    // from the reservoir's solution, and what leaves it is what the storage
    // gave up besides its inflow, so the water in transit is neither lost
    // nor created.
    if (o.KF > 0.0f) {
      LINRES_STEP_R8(dt, o.K, o.SOLD, o.SNEW, qd);
      o.QGW = static_cast<float>(static_cast<double>(qd) + (o.SOLD - o.SNEW) / static_cast<double>(dt));
    } else {
      o.QGW = 0.0f;
    }
  }
  return true;
}

void GRW_ADDINFLOW(int32_t number, float discharge) {
  if (GRW_OBJECT* o = GRW_GET(number)) o->QZU += discharge;
}

float GRW_WITHDRAW(int32_t number, float discharge) {
  GRW_OBJECT* o = GRW_GET(number);
  const int32_t dtsec = run_context().dtsec;
  // An empty (or overdrawn) storage gives nothing.
  if (o == nullptr || !(o->VOL > 0.0) || dtsec <= 0) return 0.0f;
  const float taken = groundwater_take(o->VOL, dtsec, discharge);
  o->ABS += taken;
  return taken;
}

double GRW_VOLUME(int32_t number) {
  const GRW_OBJECT* o = GRW_GET(number);
  return o != nullptr ? o->VOL : 0.0;
}

void GRW_ADDINFLOW_BYKEY(std::string_view key, float discharge) { GRW_ADDINFLOW(GRW_FIND(key), discharge); }

float GRW_WITHDRAW_BYKEY(std::string_view key, float discharge) { return GRW_WITHDRAW(GRW_FIND(key), discharge); }

float GRW_QGWTOELEM(int32_t position) {
  const GrwRunLists& l = groundwater_state().lists;
  return sum_of(l.outlet_start, l.outlet, position, &GRW_OBJECT::QGW);
}

float GRW_QOBTOELEM(int32_t position) {
  const GrwRunLists& l = groundwater_state().lists;
  return sum_of(l.spill_start, l.spill, position, &GRW_OBJECT::QOB);
}

float GRW_QTOELEM(int32_t position) { return GRW_QOBTOELEM(position) + GRW_QGWTOELEM(position); }

}  // namespace qx
