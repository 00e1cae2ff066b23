// The urban area's records and containers: allocation, slots, creation of
// the record and its sub-objects, queries and release.
#include "elements/urban/urban.h"

#include <algorithm>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "network/result_keys.h"

namespace qx {

namespace {

UrbanState g_urb;  // the module's one state

// The first free entry of a container with a fresh record; 0 when none.
template <typename Record>
int32_t place(ObjectContainer<Record>& c) {
  const int32_t j = c.NEWID();
  return j > 0 && c.CREATE(j) != nullptr ? j : 0;
}

}  // namespace

UrbanState& urban_state() { return g_urb; }
void urban_reset() { g_urb = UrbanState{}; }

bool URB_ALLOCATE(int32_t n) {
  UrbanState& s = g_urb;
  const int32_t m = std::max(n, 0);
  result_keys_renew_state(s);
  s.NURB = m;
  const bool ok = allocate_containers(m, URB_KIND_TEXT, s.URBCONT, s.UZUCONT, s.UDECONT, s.USCHWCONT, s.UPROZCONT,
                                      s.UKNLCONT);
  if (!ok) s.error = true;
  return ok;
}

int32_t URB_NEWID() {
  const int32_t i = g_urb.NURB >= 1 ? g_urb.URBCONT.NEWID() : 0;
  if (i < 1) {
    g_urb.error = MSG_ERROR(MSG_NO_MEMORY, URB_KIND_TEXT, "    ", g_urb.NURB);
    return 0;
  }
  return i;
}

int32_t URB_NEW_SUPPLY(float mean, int32_t kind, int32_t wgg, int32_t jgg, int32_t series) {
  const int32_t j = place(g_urb.UZUCONT);
  if (j > 0) *g_urb.UZUCONT.GET(j) = UZU_RECORD{mean, kind, wgg, jgg, kind == URB_MEAN ? 0 : series, 0};
  return j;
}

int32_t URB_NEW_DEMAND(float qm, float gwmax, float gwshare, float zrefactor, int32_t kind, int32_t wgg,
                       int32_t jgg, int32_t gwcycle, int32_t series) {
  const int32_t j = place(g_urb.UDECONT);
  if (j > 0)
    *g_urb.UDECONT.GET(j) =
        UDE_RECORD{qm, gwmax, gwshare, zrefactor, kind, wgg, jgg, gwcycle, kind == URB_MEAN ? 0 : series, 0};
  return j;
}

int32_t URB_NEW_THRESHOLD(float threshold, float sharpness) {
  const int32_t j = place(g_urb.USCHWCONT);
  if (j > 0) *g_urb.USCHWCONT.GET(j) = USCHW_RECORD{threshold, sharpness};
  return j;
}

int32_t URB_NEW_SHARE(float share) {
  const int32_t j = place(g_urb.UPROZCONT);
  if (j > 0) g_urb.UPROZCONT.GET(j)->SHARE = share;
  return j;
}

int32_t URB_NEW_CURVE(int32_t npoints, std::span<const float> qz, std::span<const float> qa) {
  const int32_t j = place(g_urb.UKNLCONT);
  if (j < 1) return 0;
  UKNL_RECORD& k = *g_urb.UKNLCONT.GET(j);
  k.NPOINTS = std::clamp(npoints, 0, URB_KNL_MAX);
  const size_t n = std::min({static_cast<size_t>(k.NPOINTS), qz.size(), qa.size()});
  std::copy_n(qz.begin(), n, k.QZST.begin());
  std::copy_n(qa.begin(), n, k.QAST.begin());
  k.LKNLExpol = k.LKNLEXPOL0 = false;
  return j;
}

bool URB_CREATE(int32_t i, std::string_view key, const UrbCreateInput& in) {
  UrbanState& s = g_urb;
  URB_RECORD* r = s.URBCONT.CREATE(i);
  if (r == nullptr) {
    s.error = MSG_ERROR(MSG_NO_MEMORY, URB_KIND_TEXT, "    ", 0);
    return false;
  }
  ++s.NURBREC;
  r->KENSYS = key;
  r->RETENTION = in.retention;
  r->URBMODE = in.mode;
  r->SPLITKIND = in.splitkind;
  r->GWMODE = in.gwmode;
  r->IGRW = in.igrw;
  r->USESHARE = in.useshare;
  r->Q1ZU = r->Q1AB = r->Q2AB = 0.0f;
  r->IUZU = URB_NEW_SUPPLY(in.zumean, in.zukind, in.zu_wgg, in.zu_jgg, in.zu_series);
  r->IUDE = URB_NEW_DEMAND(in.qm, in.gwmax, in.gwshare, in.zrefactor, in.dekind, in.de_wgg, in.de_jgg, in.gwcycle,
                           in.de_series);
  switch (in.splitkind) {
    case URB_SPLIT_THRESHOLD: r->ISPLIT = URB_NEW_THRESHOLD(in.threshold, in.sharpness); break;
    case URB_SPLIT_SHARE: r->ISPLIT = URB_NEW_SHARE(in.share); break;
    case URB_SPLIT_CURVE: r->ISPLIT = URB_NEW_CURVE(in.npoints, in.qz, in.qa); break;
    default: r->ISPLIT = 0; break;
  }
  return r->IUZU != 0 && r->IUDE != 0 && r->ISPLIT != 0;
}

bool URB_ISUSED(int32_t i) { return g_urb.URBCONT.ID(i) != 0; }

URB_RECORD* URB_GET(int32_t i) { return g_urb.URBCONT.GET(i); }

UZU_RECORD* URB_GETSUPPLY(int32_t i) {
  const URB_RECORD* r = URB_GET(i);
  return r != nullptr ? g_urb.UZUCONT.GET(r->IUZU) : nullptr;
}

UDE_RECORD* URB_GETDEMAND(int32_t i) {
  const URB_RECORD* r = URB_GET(i);
  return r != nullptr ? g_urb.UDECONT.GET(r->IUDE) : nullptr;
}

namespace {
template <typename Record>
Record* split_record(int32_t i, int32_t kind, ObjectContainer<Record>& container) {
  const URB_RECORD* r = g_urb.URBCONT.GET(i);
  return r != nullptr && r->SPLITKIND == kind ? container.GET(r->ISPLIT) : nullptr;
}
float field_of(int32_t i, float URB_RECORD::*f) {
  const URB_RECORD* r = URB_GET(i);
  return r != nullptr ? r->*f : 0.0f;
}
}  // namespace

USCHW_RECORD* URB_GETSCHW(int32_t i) { return split_record(i, URB_SPLIT_THRESHOLD, g_urb.USCHWCONT); }
UPROZ_RECORD* URB_GETPROZ(int32_t i) { return split_record(i, URB_SPLIT_SHARE, g_urb.UPROZCONT); }
UKNL_RECORD* URB_GETKNL(int32_t i) { return split_record(i, URB_SPLIT_CURVE, g_urb.UKNLCONT); }

bool URB_ISEXTRAPOL(int32_t i) {
  const UKNL_RECORD* k = URB_GETKNL(i);
  return k != nullptr && k->LKNLExpol;
}

float URB_GETBDG(int32_t i) { return field_of(i, &URB_RECORD::BDG); }
float URB_GETBED(int32_t i) { return field_of(i, &URB_RECORD::BED); }
float URB_GETDEF(int32_t i) { return field_of(i, &URB_RECORD::DEF); }
float URB_GETVER(int32_t i) { return field_of(i, &URB_RECORD::VER); }
float URB_GETSURB(int32_t i) { return field_of(i, &URB_RECORD::SURB); }

float URB_GETSCHWELLE1() {
  const USCHW_RECORD* t = g_urb.USCHWCONT.GET(1);
  return t != nullptr ? t->SCHWELLE : 0.0f;
}

void URB_FREE() {
  const std::array<bool, 9> flags = g_urb.out_flag;
  const std::array<int32_t, 9> slots = g_urb.state_slot;
  g_urb = UrbanState{};
  g_urb.out_flag = flags;
  g_urb.state_slot = slots;
}

}  // namespace qx
