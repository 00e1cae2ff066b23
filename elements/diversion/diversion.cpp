// The diversion's records and containers: allocation, slots, creation,
// queries and release.
#include "elements/diversion/diversion.h"

#include <algorithm>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "network/result_keys.h"

namespace qx {

namespace {

DiversionState g_ver;  // the module's one state

}  // namespace

DiversionState& diversion_state() { return g_ver; }
void diversion_reset() { g_ver = DiversionState{}; }

bool VER_ALLOCATE(int32_t n) {
  DiversionState& s = g_ver;
  const int32_t m = std::max(n, 0);
  result_keys_renew_state(s);
  s.NVER = m;
  const bool ok = allocate_containers(m, VER_KIND_TEXT, s.VERCONT, s.VSCHWCONT, s.VPROZCONT, s.VKNLCONT, s.VRGLCONT);
  if (!ok) s.error = true;
  return ok;
}

int32_t VER_NEWID() {
  const int32_t i = g_ver.VERCONT.NEWID();
  if (i < 1) {
    g_ver.error = MSG_ERROR(MSG_NO_MEMORY, VER_KIND_TEXT, "    ", g_ver.NVER);
    return 0;
  }
  return i;
}

bool VER_CREATE(int32_t i, std::string_view key, const VerCreateInput& in) {
  DiversionState& s = g_ver;
  VER_RECORD* r = s.VERCONT.CREATE(i);
  if (r == nullptr) {
    s.error = MSG_ERROR(MSG_NO_MEMORY, VER_KIND_TEXT, "    ", 0);
    return false;
  }
  ++s.NVERREC;
  r->LAKTIV = in.active;
  r->KENSYS = key;
  r->IMETHODE = in.method;
  // The first free entry of the method's container.
  const auto place = [](auto& container) {
    const int32_t j = container.NEWID();
    return j > 0 && container.CREATE(j) != nullptr ? j : 0;
  };
  int32_t j = 0;
  switch (in.method) {
    case VER_THRESHOLD:
      if ((j = place(s.VSCHWCONT)) > 0) *s.VSCHWCONT.GET(j) = VSCHW_RECORD{in.threshold, in.accuracy};
      break;
    case VER_SHARE:
      if ((j = place(s.VPROZCONT)) > 0) s.VPROZCONT.GET(j)->PROZ = in.share;
      break;
    case VER_CURVE:
      if ((j = place(s.VKNLCONT)) > 0) {
        VKNL_RECORD& k = *s.VKNLCONT.GET(j);
        k.NSTVE = std::clamp(in.npoints, 0, VER_KNL_MAX);
        k.QZSTVE = in.qz;
        k.QASTVE = in.qa;
        k.LKNLExpol = {false, false};
      }
      break;
    case VER_RULE:
      if ((j = place(s.VRGLCONT)) > 0)
        *s.VRGLCONT.GET(j) = VRGL_RECORD{in.rule_q, in.control, in.outlet, in.jgg, in.wgg, in.tgg};
      break;
    default:
      break;
  }
  r->IMETHID = j;
  return j >= 1;
}

bool VER_ISUSED(int32_t i) { return g_ver.VERCONT.ID(i) != 0; }

VER_RECORD* VER_GET(int32_t i) { return g_ver.VERCONT.GET(i); }

namespace {
template <typename Record>
Record* method_record(int32_t i, int32_t method, ObjectContainer<Record>& container) {
  const VER_RECORD* r = g_ver.VERCONT.GET(i);
  return r != nullptr && r->IMETHODE == method ? container.GET(r->IMETHID) : nullptr;
}
}  // namespace

VKNL_RECORD* VER_GETKNL(int32_t i) { return method_record(i, VER_CURVE, g_ver.VKNLCONT); }
VSCHW_RECORD* VER_GETSCHW(int32_t i) { return method_record(i, VER_THRESHOLD, g_ver.VSCHWCONT); }
VPROZ_RECORD* VER_GETPROZ(int32_t i) { return method_record(i, VER_SHARE, g_ver.VPROZCONT); }
VRGL_RECORD* VER_GETRGL(int32_t i) { return method_record(i, VER_RULE, g_ver.VRGLCONT); }

void VER_FREE() {
  const std::array<bool, 3> flags = g_ver.out_flag;
  const std::array<int32_t, 3> slots = g_ver.state_slot;
  g_ver = DiversionState{};
  g_ver.out_flag = flags;
  g_ver.state_slot = slots;
}

}  // namespace qx
