#include "network/link_check.h"

#include <algorithm>

#include "core/message_numbers.h"
#include "core/messages.h"

namespace qx {

namespace {
constexpr std::string_view kBlank4 = "    ";
}  // namespace

bool SYS_LINKNET(int32_t n, const NetworkArrays& net, int32_t nzu, int32_t nab) {
  n = std::min<int32_t>(n, static_cast<int32_t>(net.size()));
  if (n < 1) return true;
  nzu = std::clamp<int32_t>(nzu, 0, ELEM_NZU_MAX);
  nab = std::clamp<int32_t>(nab, 0, ELEM_NAB_MAX);
  bool ok = true;
  auto err = [&ok](int32_t number, std::string_view p1, std::string_view p2) {
    MSG_ERROR(number, p1, p2, 0);
    ok = false;
  };
  // A position outside 1..n is treated as unresolved.
  auto pos = [n](int32_t p) { return (p >= 1 && p <= n) ? p : 0; };
  auto ksys_at = [&net](int32_t p) { return net.KSYS[static_cast<size_t>(p - 1)]; };

  for (int32_t j = 1; j <= n; ++j) {
    const size_t jj = static_cast<size_t>(j - 1);
    const int32_t kj = net.KSYS[jj];
    const KindTraits& kind = kind_traits(kj);
    auto outside_order = [&](int32_t p) { return kind_traits(ksys_at(p)).outside_order; };
    const std::string_view key = net.KENSYS[jj].full();
    const auto& zusys = net.ZUSYS[jj];
    const auto& absys = net.ABSYS[jj];
    std::array<int32_t, 8> izu{};
    std::array<int32_t, 3> iab{};
    for (int32_t l = 0; l < nzu; ++l) izu[static_cast<size_t>(l)] = pos(net.IZU[jj][static_cast<size_t>(l)]);
    for (int32_t m = 0; m < nab; ++m) iab[static_cast<size_t>(m)] = pos(net.IAB[jj][static_cast<size_t>(m)]);

    // 1. No inflow for kinds that take none (sources and inflows).
    if (!kind.takes_inflow) {
      for (int32_t l = 0; l < nzu; ++l) {
        if (!zusys[static_cast<size_t>(l)].empty()) err(MSG_NO_INFLOW_ALLOWED, key, zusys[static_cast<size_t>(l)].full());
      }
    }
    // 2. Unresolved inflow key.
    for (int32_t l = 0; l < nzu; ++l) {
      if (!zusys[static_cast<size_t>(l)].empty() && izu[static_cast<size_t>(l)] == 0)
        err(MSG_INFLOW_ELEMENT_MISSING, zusys[static_cast<size_t>(l)].full(), key);
    }
    // 3. Unresolved outflow key.
    for (int32_t m = 0; m < nab; ++m) {
      if (!absys[static_cast<size_t>(m)].empty() && iab[static_cast<size_t>(m)] == 0)
        err(MSG_OUTFLOW_ELEMENT_MISSING, absys[static_cast<size_t>(m)].full(), key);
    }
    // 4. A feeder must stand before the element (groundwater exempt).
    for (int32_t l = 0; l < nzu; ++l) {
      const int32_t u = izu[static_cast<size_t>(l)];
      if (u > 0 && u >= j && !kind.outside_order && !outside_order(u))
        err(MSG_INFLOW_INVALID, zusys[static_cast<size_t>(l)].full(), key);
    }
    // 5. A fed element must stand after the element (groundwater exempt).
    for (int32_t m = 0; m < nab; ++m) {
      const int32_t d = iab[static_cast<size_t>(m)];
      if (d > 0 && d <= j && !kind.outside_order && !outside_order(d))
        err(MSG_OUTFLOW_INVALID, absys[static_cast<size_t>(m)].full(), key);
    }
    // 6. Every resolved inflow is mirrored by an outlet of its feeder.
    for (int32_t l = 0; l < nzu; ++l) {
      const int32_t u = izu[static_cast<size_t>(l)];
      if (u == 0) continue;
      const auto& up_iab = net.IAB[static_cast<size_t>(u - 1)];
      bool mirrored = false;
      for (int32_t m = 0; m < nab; ++m) mirrored = mirrored || up_iab[static_cast<size_t>(m)] == j;
      if (!mirrored) err(MSG_NOT_OUTFLOW_OF, key, net.KENSYS[static_cast<size_t>(u - 1)].full());
    }
    // 7. Every resolved outlet is mirrored by an inflow slot of the fed
    // element; outlets into a groundwater storage are not entered into its
    // inflow list and are skipped.
    for (int32_t m = 0; m < nab; ++m) {
      const int32_t d = iab[static_cast<size_t>(m)];
      if (d == 0 || outside_order(d)) continue;
      const auto& down_izu = net.IZU[static_cast<size_t>(d - 1)];
      bool mirrored = false;
      for (int32_t l = 0; l < nzu; ++l) mirrored = mirrored || down_izu[static_cast<size_t>(l)] == j;
      if (!mirrored) err(MSG_NOT_INFLOW_OF, key, net.KENSYS[static_cast<size_t>(d - 1)].full());
    }
    // 8. A diversion needs outlets 1 and 2.
    if (kind.needs_two_outlets && (iab[0] == 0 || iab[1] == 0)) err(MSG_DIVERSION_TWO_OUTFLOWS, key, kBlank4);
    // 9. A feeder listed twice.
    for (int32_t a = 0; a < nzu; ++a) {
      const int32_t ua = izu[static_cast<size_t>(a)];
      if (ua == 0) continue;
      for (int32_t b = a + 1; b < nzu; ++b) {
        if (izu[static_cast<size_t>(b)] == ua) err(MSG_INFLOW_TWICE, key, net.KENSYS[static_cast<size_t>(ua - 1)].full());
      }
    }
    // 10. A system outlet has exactly one resolved inflow.
    if (kind.single_inflow) {
      int32_t resolved = 0;
      for (int32_t l = 0; l < nzu; ++l) resolved += izu[static_cast<size_t>(l)] > 0 ? 1 : 0;
      if (resolved != 1) err(MSG_OUTLET_ONE_INFLOW, key, kBlank4);
    }
    // 11. Kinds with a single outlet.
    if (kind.linkable_outlets < 2 && (iab[1] != 0 || iab[2] != 0)) err(MSG_ONE_OUTFLOW_ONLY, key, kBlank4);
    // 12. Kinds without a third outlet.
    if (kind.linkable_outlets < 3 && iab[2] != 0) err(MSG_THREE_OUTFLOWS, key, kBlank4);
  }
  return ok;
}

int32_t* element_count_of_kind(ElementCounts& c, int32_t ksys) {
  int32_t ElementCounts::*count = kind_traits(ksys).count;
  return count != nullptr ? &(c.*count) : nullptr;
}

bool SYS_ADDELEM(ElementCounts& counts, int32_t idelem, int32_t nrelem, std::string_view namsys,
                 std::string_view kensys, int32_t ksys, float xkoord, float ykoord, int32_t orient,
                 bool lkngbil, bool lkngwel, std::span<const int32_t, 8> izu,
                 std::span<const int32_t, 3> iab, std::span<const ElementKey, 3> absys) {
  const int32_t slot = ELEM_NEWID();
  if (slot < 1) return false;
  if (!ELEM_CREATE(slot, idelem, nrelem, namsys, kensys, ksys, xkoord, ykoord, orient, lkngbil,
                   lkngwel, izu, iab, absys))
    return false;
  if (int32_t* c = element_count_of_kind(counts, ksys)) ++*c;
  return true;
}

}  // namespace qx
