#include "network/flow_network.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"

namespace qx {

namespace {

FlowNetworkState g_flow;

constexpr std::string_view kDashes = "   -------------------------------";
constexpr int32_t kHeaderLines = 7;

void heading(std::string_view text) {
  CONSOLE_WRITE(text, 15, 0, false, false);
  CONSOLE_WRITE(kDashes, 15, 0, false, false);
}

// One element line of the file.
struct ElementLine {
  ElementName name;
  ElementKey key;
  std::array<ElementKey, 3> out;
  bool wel = false;
  bool bil = false;
  float x = 0.0f;
  float y = 0.0f;
  int32_t orient = 0;
};

ElementKey upper_key(std::string_view field) {
  ElementKey key(field);
  STR_UPPER(key.full(), key);
  return key;
}

bool flag_at(std::string_view line, size_t col) {
  const char c = char_at(line, col);
  return c == 'J' || c == 'j';
}

// Reads the fixed columns of an element line; false when a number column
// does not read.
bool parse_element_line(std::string_view line, ElementLine& e) {
  float x = 0.0f, y = 0.0f;
  int32_t orient = 0;
  if (!real_at(line, 77, 7, x) || !real_at(line, 85, 7, y) || !int_at(line, 93, 1, orient)) return false;
  e.name = field_at(line, 3, 23);
  e.key = upper_key(field_at(line, 29, 4));
  e.out[0] = upper_key(field_at(line, 53, 4));
  e.out[1] = upper_key(field_at(line, 58, 4));
  e.out[2] = upper_key(field_at(line, 63, 4));
  e.wel = flag_at(line, 70);
  e.bil = flag_at(line, 74);
  e.x = x;
  e.y = y;
  e.orient = orient;
  return true;
}

bool is_comment(std::string_view line) { return !line.empty() && line[0] == '*'; }

bool key_passed_over(const ElementKey& key) { return key[0] == '-' || key[0] == ' '; }

void fail_read(int32_t unit, bool& error) {
  MSG_ERROR(MSG_NO_MEMORY, "Allocation of the flow network", "    ", 0);
  error = true;
  unit_rewind(unit);
}

}  // namespace

FlowNetworkState& flow_network_state() { return g_flow; }
void flow_network_reset() { g_flow = FlowNetworkState{}; }

int32_t flow_network_kind(std::string_view key) {
  const int32_t k = ksys_of_key(key);
  return k < 0 ? KSYS_NONE : k;
}

int32_t flow_network_count(int32_t unit, bool& error) {
  heading("   Counting Flow Network Elements ");
  unit_rewind(unit);
  int32_t count = 0;
  std::string_view line;
  ElementLine e;
  while (unit_read_line_view(unit, line)) {
    if (is_comment(line) || !parse_element_line(line, e)) continue;
    if (key_passed_over(e.key)) continue;
    if (ksys_of_key(e.key.full()) < 0) continue;
    ++count;
  }
  if (count == 0) {
    MSG_ERROR(MSG_NO_ELEMENT_READ, "", "", 0);
    error = true;
  }
  unit_rewind(unit);
  return count;
}

void flow_network_read(const FlowNetworkReadArgs& a, bool& error) {
  FlowNetworkState& s = g_flow;
  const int32_t unit = a.unit;
  heading("       Allocating Flow Network       ");
  const int32_t capacity = std::max<int32_t>(a.n, 0);
  try {
    s.net.resize(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    fail_read(unit, error);
    return;
  }
  s.n_read = 0;
  NetworkArrays& net = s.net;

  heading("       Reading Flow Network       ");
  unit_rewind(unit);
  std::string_view line;
  bool more = true;
  for (int32_t h = 0; h < kHeaderLines && more; ++h) more = unit_read_line_view(unit, line);

  // 3. The element lines, one slot each.
  int32_t n = 0;
  ElementLine e;
  while (more && n < capacity) {
    if (!unit_read_line_view(unit, line)) break;
    // A comment line is skipped here as in the counting pass, so that the
    // last counted element is not lost.
    if (is_comment(line) || !parse_element_line(line, e)) continue;
    if (key_passed_over(e.key)) continue;
    const size_t i = static_cast<size_t>(n);
    net.NAMSYS[i] = e.name;
    net.KENSYS[i] = e.key;
    net.ABSYS[i] = e.out;
    net.ZUSYS[i] = {};
    net.IZU[i] = {};
    net.IAB[i] = {};
    net.KSYS[i] = flow_network_kind(e.key.full());
    net.LKNGWEL[i] = e.wel;
    net.LKNGBIL[i] = e.bil;
    net.XKOORD[i] = e.x;
    net.YKOORD[i] = e.y;
    net.ORIENT[i] = e.orient;
    ++n;
  }
  s.n_read = n;

  // 4. Nothing read.
  if (n == 0) {
    MSG_ERROR(MSG_NO_ELEMENT_READ, "", "", 0);
    fail_read(unit, error);
    return;
  }

  // Positions of every key, ascending (keys may still stand twice here).
  std::unordered_map<std::string, std::vector<int32_t>> positions;
  positions.reserve(static_cast<size_t>(n));
  for (int32_t k = 1; k <= n; ++k) {
    positions[std::string(net.KENSYS[static_cast<size_t>(k - 1)].view())].push_back(k);
  }
  auto first_position = [&positions](const ElementKey& key, int32_t after) -> int32_t {
    auto it = positions.find(std::string(key.view()));
    if (it == positions.end()) return 0;
    auto p = std::upper_bound(it->second.begin(), it->second.end(), after);
    return p == it->second.end() ? 0 : *p;
  };

  // 5. Inflow lists from the outflow keys.
  for (int32_t k = 1; k <= n; ++k) {
    const size_t kk = static_cast<size_t>(k - 1);
    for (size_t j = 0; j < 3; ++j) {
      const ElementKey& out = net.ABSYS[kk][j];
      if (out.empty()) continue;
      // An element outside the network's order may drain to one above it.
      const int32_t m = first_position(out, kind_traits(net.KSYS[kk]).outside_order ? 0 : k);
      if (m == 0) {
        MSG_ERROR(MSG_OUTFLOW_ELEMENT_MISSING, out.full(), net.KENSYS[kk].full(), 0);
        fail_read(unit, error);
        return;
      }
      if (out[0] == 'G') continue;
      auto& zu = net.ZUSYS[static_cast<size_t>(m - 1)];
      auto slot = std::find_if(zu.begin(), zu.end(), [](const ElementKey& z) { return z.empty(); });
      if (slot == zu.end()) {
        MSG_ERROR(MSG_TOO_MANY_INFLOWS, net.KENSYS[static_cast<size_t>(m - 1)].full(), "", ELEM_NZU_MAX);
        fail_read(unit, error);
        return;
      }
      *slot = net.KENSYS[kk];
    }
  }

  // 6. Key checks: invalid kinds, keys that stand more than once.
  bool duplicated = false;
  for (int32_t k = 1; k <= n; ++k) {
    const size_t kk = static_cast<size_t>(k - 1);
    if (net.KSYS[kk] == KSYS_NONE) {
      MSG_ERROR(MSG_ELEMENT_KEY_INVALID, net.KENSYS[kk].full(), "", 0);
      fail_read(unit, error);
      return;
    }
    const auto& same = positions[std::string(net.KENSYS[kk].view())];
    for (int32_t m : same) {
      if (m > k) {
        MSG_ERROR(MSG_ELEMENT_TWICE, net.KENSYS[kk].full(), "", 0);
        duplicated = true;
      }
    }
  }
  if (duplicated) {
    fail_read(unit, error);
    return;
  }

  // 7. Positions of the inflow and outflow keys (keys are unique now).
  auto position_of = [&positions](const ElementKey& key) -> int32_t {
    if (key.empty()) return 0;
    auto it = positions.find(std::string(key.view()));
    return it == positions.end() ? 0 : it->second.back();
  };
  for (int32_t m = 1; m <= n; ++m) {
    const size_t mm = static_cast<size_t>(m - 1);
    for (size_t j = 0; j < 8; ++j) net.IZU[mm][j] = position_of(net.ZUSYS[mm][j]);
    for (size_t j = 0; j < 3; ++j) net.IAB[mm][j] = position_of(net.ABSYS[mm][j]);
  }

  // 8. Validation of the links.
  if (!SYS_LINKNET(n, net)) {
    fail_read(unit, error);
    return;
  }

  // 9, 10. The sub-system upstream of the start element.
  // The sub-system step works on the n elements read.
  if (static_cast<size_t>(n) != net.size()) {
    try {
      net.NAMSYS.resize(static_cast<size_t>(n));
      net.KENSYS.resize(static_cast<size_t>(n));
      net.KSYS.resize(static_cast<size_t>(n));
      net.ZUSYS.resize(static_cast<size_t>(n));
      net.ABSYS.resize(static_cast<size_t>(n));
      net.IZU.resize(static_cast<size_t>(n));
      net.IAB.resize(static_cast<size_t>(n));
      net.XKOORD.resize(static_cast<size_t>(n));
      net.YKOORD.resize(static_cast<size_t>(n));
      net.ORIENT.resize(static_cast<size_t>(n));
      net.LKNGWEL.resize(static_cast<size_t>(n));
      net.LKNGBIL.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      fail_read(unit, error);
      return;
    }
  }
  const std::string_view start_key = trim_right_blanks(a.start_key);
  int32_t kept = 0;
  if (start_key.empty()) {
    kept = ELEM_SUBSYSTEM("", net);
  } else {
    heading("       Extracting Sub-System       ");
    if (a.log) a.log("Extracting Sub-System for start element: " + std::string(start_key));
    kept = ELEM_SUBSYSTEM(start_key, net);
    if (a.log) a.log("Number of sub-system elements detected: " + std::to_string(kept));
    // A start element that is missing or a groundwater storage leaves no
    // network to compute: the set-up fails instead of running on empty.
    if (kept < 1) error = true;
  }

  // 11. The element container and the maxima container.
  ElementCounts dummy;
  ElementCounts& counts = a.counts ? *a.counts : dummy;
  counts.NELEM = kept;
  if (!ELEM_ALLOCATE(kept)) {
    error = true;
    unit_rewind(unit);
    return;
  }
  const bool with_max = a.out_max && a.maxima && a.maxima->MAX_ALLOCATE && a.maxima->MAX_NEWID &&
                        a.maxima->MAX_CREATE;
  if (with_max && !a.maxima->MAX_ALLOCATE(kept)) error = true;

  // 12. The element records of the marked elements, in file order.
  const ElementState& es = element_state();
  int32_t number = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const size_t kk = static_cast<size_t>(k - 1);
    if (kk >= es.ELEM_BMARKEDARR.size() || !es.ELEM_BMARKEDARR[kk]) continue;
    ++number;
    if (!start_key.empty() && a.log) {
      std::string num = std::to_string(number);
      if (num.size() < 6) num.insert(0, 6 - num.size(), ' ');
      a.log("(" + num + ") " + std::string(net.KENSYS[kk].view()));
    }
    if (!SYS_ADDELEM(counts, number, number, net.NAMSYS[kk].full(), net.KENSYS[kk].full(), net.KSYS[kk],
                     net.XKOORD[kk], net.YKOORD[kk], net.ORIENT[kk], net.LKNGBIL[kk], net.LKNGWEL[kk],
                     std::span<const int32_t, 8>(net.IZU[kk]), std::span<const int32_t, 3>(net.IAB[kk]),
                     std::span<const ElementKey, 3>(net.ABSYS[kk])))
      error = true;
    if (with_max) {
      const int32_t slot = a.maxima->MAX_NEWID();
      if (slot < 1) {
        error = true;
      } else if (!a.maxima->MAX_CREATE(slot, net.KENSYS[kk].full(), net.KSYS[kk])) {
        error = true;
      }
      if (error) break;
    }
  }
  unit_rewind(unit);
}

}  // namespace qx
