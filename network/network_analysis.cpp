#include "network/network_analysis.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <span>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"

namespace qx {

namespace {

NetworkAnalysisState g_analysis;

// The record in slot i among the created ones, nullptr for none.
// A catchment's own area in km2 (its operations give hectares); 0 for
// every other kind and for a kind whose area is not available.
float own_area(const ELEMENT_RECORD& r) {
  if (!kind_traits(r.KSYS).has_area) return 0.0f;
  const ElementKindOps* ops = element_kind_ops(r.KSYS);
  if (ops == nullptr || ops->area == nullptr || !ops->area->GETAREA) return 0.0f;
  return ops->area->GETAREA(r.IDOBJ) / 100.0f;
}

// Copies what the walk needs of elements 1..n: per element the inflow
// elements it follows, whether it has an area, whether the walk stops at
// it and its own area. Sizes the work lists so that no walk allocates.
bool copy_network(NetworkAnalysisState& s, int32_t n) {
  const size_t nn = static_cast<size_t>(n);
  try {
    s.first.assign(nn + 1, 0);
    s.up.clear();
    s.up.reserve(nn * ELEM_NZU_MAX);
    s.has_area.assign(nn, 0);
    s.stops.assign(nn, 0);
    s.area.assign(nn, 0.0f);
    s.stamp.assign(nn, 0);
    s.frontier.clear();
    s.frontier.reserve(nn);
    s.catchments.clear();
    s.catchments.reserve(nn);
  } catch (const std::bad_alloc&) {
    return false;
  }
  s.walk = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const size_t ii = static_cast<size_t>(i - 1);
    s.first[ii] = static_cast<uint32_t>(s.up.size());
    const ELEMENT_RECORD* r = element_slot(i);
    if (r == nullptr) continue;
    const KindTraits& kind = kind_traits(r->KSYS);
    const int32_t followed = std::clamp(ELEM_NZU(r->KSYS), 0, ELEM_NZU_MAX);
    for (int32_t m = 0; m < followed; ++m) {
      const int32_t u = r->IZU[static_cast<size_t>(m)];
      if (u >= 1 && u <= n) s.up.push_back(u);
    }
    s.has_area[ii] = kind.has_area ? 1 : 0;
    s.stops[ii] = kind.outside_order ? 1 : 0;
    s.area[ii] = own_area(*r);
  }
  s.first[nn] = static_cast<uint32_t>(s.up.size());
  return true;
}

// Marks element u (1-based) for the current walk; false when it was marked
// already. A marked catchment joins the walk's list.
bool mark(NetworkAnalysisState& s, int32_t u) {
  const size_t ui = static_cast<size_t>(u - 1);
  if (s.stamp[ui] == s.walk) return false;
  s.stamp[ui] = s.walk;
  if (s.has_area[ui]) s.catchments.push_back(u);
  return true;
}

// The sum of the areas of every catchment upstream of `start`, its own
// included, added in index order in single precision. Each element is
// walked once: one met again along another path has the same upstream set.
float upstream_area(NetworkAnalysisState& s, int32_t start) {
  ++s.walk;
  s.frontier.clear();
  s.catchments.clear();
  mark(s, start);
  auto followed = [&](int32_t e) {
    const size_t ei = static_cast<size_t>(e - 1);
    return std::span<const int32_t>(s.up.data() + s.first[ei], s.first[ei + 1] - s.first[ei]);
  };
  // The direct upstream elements are walked whatever their kind; further
  // up, groundwater elements are marked but not walked through.
  for (int32_t u : followed(start))
    if (mark(s, u)) s.frontier.push_back(u);
  while (!s.frontier.empty()) {
    const int32_t e = s.frontier.back();
    s.frontier.pop_back();
    for (int32_t u : followed(e)) {
      if (!mark(s, u)) continue;
      if (!s.stops[static_cast<size_t>(u - 1)]) s.frontier.push_back(u);
    }
  }
  // Index order; a walk up a chain lists its catchments downstream first.
  std::vector<int32_t>& c = s.catchments;
  if (std::is_sorted(c.begin(), c.end(), std::greater<int32_t>())) {
    std::reverse(c.begin(), c.end());
  } else if (!std::is_sorted(c.begin(), c.end())) {
    std::sort(c.begin(), c.end());
  }
  float sum = 0.0f;
  for (int32_t k : c) sum += s.area[static_cast<size_t>(k - 1)];
  return sum;
}

// Aw of a text: a shorter text stands right-aligned after leading blanks,
// a longer one is cut to its first w characters.
void put_A_right(std::string& out, std::string_view s, int w) {
  const size_t width = static_cast<size_t>(w);
  if (s.size() < width) put_X(out, static_cast<int>(width - s.size()));
  put_A(out, s.substr(0, std::min(s.size(), width)));
}

}  // namespace

NetworkAnalysisState& network_analysis_state() { return g_analysis; }
void network_analysis_reset() { g_analysis = NetworkAnalysisState{}; }

void ELEM_CATCHSIZE(int32_t n, std::optional<int32_t> only) {
  CONSOLE_WRITE("", 15, 0, false, false);
  CONSOLE_WRITE("     Calculating catchment size   ", 15, 0, false, false);
  CONSOLE_WRITE("   -------------------------------", 15, 0, false, false);
  LOG_WRITE("Calculating catchment size");

  NetworkAnalysisState& s = g_analysis;
  // Only the elements that have records take part.
  n = std::clamp(n, 0, element_state().limit);
  int32_t first = 1, last = n;
  if (only && *only >= 1 && *only <= n) first = last = *only;
  const bool copied = copy_network(s, n);
  for (int32_t i = first; i <= last; ++i) {
    ELEMENT_RECORD* r = element_slot(i);
    if (r == nullptr) continue;
    r->AE = 0.0f;
    if (!kind_traits(r->KSYS).area_walked) continue;
    if (!copied) {
      // Without work arrays no walk: the total is the own area.
      r->AE = r->AET = own_area(*r);
      continue;
    }
    r->AET = upstream_area(s, i);
    r->AE = s.area[static_cast<size_t>(i - 1)];
  }
}

void ELEM_WRITESYS(int32_t unit, std::string_view name, std::string_view path, std::string_view system) {
  const int32_t count = ELEM_COUNT();
  std::string key(trim_right_blanks(name));
  if (key.empty()) key = std::string(ELEM_KEY(count).view());
  const std::string file =
      std::string(trim_right_blanks(path)) + std::string(trim_right_blanks(system)) + "." + key + ".sys";
  if (unit_connect(unit, file, unit_request_write()) != UnitError::None) return;

  std::string line;
  // (A1,A6,A1,A4,A1,A19,A1,A)
  put_A(line, "#");
  put_A_right(line, "ID", 6);
  put_A(line, ",");
  put_A_right(line, "Key", 4);
  put_A(line, ",");
  put_A_right(line, "Downstream elements", 19);
  put_A(line, ",");
  put_A(line, "Name of element");
  unit_write_line(unit, line);

  // (A1,A6,A1,A4,A1,3(I4,A1,I6,A1),1X,A1,A)
  line.clear();
  put_A(line, "#");
  put_A_right(line, "-", 6);
  put_A(line, ",");
  put_A_right(line, "-", 4);
  put_A(line, ",");
  for (int32_t k = 1; k <= ELEM_NAB_MAX; ++k) {
    put_I(line, k, 4);
    put_A(line, ",");
    put_I(line, k, 6);
    put_A(line, ",");
  }
  put_X(line, 1);
  put_A(line, ",");
  put_A(line, "-");
  unit_write_line(unit, line);

  // (A1,I6,A1,A4,A1,3(A4,A1,I6,A1),1X,A1,A)
  for (int32_t id = 1; id <= count; ++id) {
    const ELEMENT_RECORD* r = ELEM_GET(id);
    if (r == nullptr) continue;
    line.clear();
    put_A(line, " ");
    put_I(line, id, 6);
    put_A(line, ",");
    put_A_right(line, r->KENSYS.view(), 4);
    put_A(line, ",");
    for (size_t k = 0; k < 3; ++k) {
      put_A_right(line, r->ABSYS[k].view(), 4);
      put_A(line, ",");
      put_I(line, r->IAB[k], 6);
      put_A(line, ",");
    }
    put_X(line, 1);
    put_A(line, ",");
    put_A(line, r->NAMSYS.full());
    unit_write_line(unit, line);
  }
  unit_disconnect(unit);
}

}  // namespace qx
