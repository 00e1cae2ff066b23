// The container of the groundwater storages, their look-ups and accessors,
// and their release.
#include "elements/groundwater/groundwater.h"

#include <algorithm>

#include "core/message_numbers.h"
#include "core/messages.h"

namespace qx {

namespace {

GroundwaterState g_grw;  // the module's one state

}  // namespace

GroundwaterState& groundwater_state() { return g_grw; }
void groundwater_reset() { g_grw = GroundwaterState{}; }

bool GRW_ALLOCATE(int32_t n) {
  GroundwaterState& s = g_grw;
  s.n = std::max(n, 0);
  s.created = 0;
  s.error = false;
  s.read_error = false;
  s.lists = GrwRunLists{};
  if (!s.GRW_OBJECTS_PTR.ALLOCATE(s.n, GRW_TEXT)) {
    s.n = 0;
    return false;
  }
  return true;
}

int32_t GRW_CREATE() {
  GroundwaterState& s = g_grw;
  GRW_OBJECT* o = s.GRW_OBJECTS_PTR.CREATE(s.created + 1);
  if (o == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, GRW_TEXT, "    ", 0);
    s.error = true;
    return 0;
  }
  ++s.created;
  GRW_NEWOBJECT(*o, s.created);
  return s.created;
}

int32_t GRW_COUNT() { return g_grw.n; }

int32_t GRW_FIND(std::string_view key) { return g_grw.GRW_OBJECTS_PTR.FIND(key); }

GRW_OBJECT* GRW_GET(int32_t i) { return i >= 1 && i <= g_grw.n ? g_grw.GRW_OBJECTS_PTR.GET(i) : nullptr; }

std::string_view GRW_GETKEY(int32_t i) {
  const GRW_OBJECT* o = GRW_GET(i);
  return o != nullptr ? o->CKENSYS.full() : std::string_view("    ");
}

std::string_view GRW_GETKEY(int32_t i, std::string_view& name) {
  const GRW_OBJECT* o = GRW_GET(i);
  name = o != nullptr ? o->CNAME.full() : std::string_view();
  return GRW_GETKEY(i);
}

std::string_view GRW_GETSPILLKEY(int32_t i) {
  const GRW_OBJECT* o = GRW_GET(i);
  return o != nullptr ? o->CSPILL.full() : std::string_view("    ");
}

void GRW_SETELEMIDX(int32_t i, int32_t position) {
  if (GRW_OBJECT* o = GRW_GET(i)) o->SPILLIDX = position;
}

void GRW_SETSUBSYSTEM(bool subsystem) { g_grw.subsystem = subsystem; }

std::string_view GRW_GETOUTKEY(int32_t i) {
  const GRW_OBJECT* o = GRW_GET(i);
  return o != nullptr ? o->COUTKEY.full() : std::string_view("    ");
}

bool GRW_ISGRWDOWN(int32_t i) {
  const GRW_OBJECT* o = GRW_GET(i);
  return o != nullptr && o->GRWDOWN;
}

bool GRW_ISVALID(int32_t i) { return i >= 1 && i <= g_grw.n; }

void GRW_SETDOWNID(int32_t i, int32_t downstream) {
  GRW_OBJECT* o = GRW_GET(i);
  if (o != nullptr && o->DOWNID == 0) o->DOWNID = downstream;
}

GRW_OBJECT* GRW_FINDPTR(std::string_view key) { return GRW_GET(GRW_FIND(key)); }

void GRW_NEWOBJECT(GRW_OBJECT& o, int32_t number) {
  o = GRW_OBJECT{};
  o.ID = number;
}

float GRW_UNITFACTOR() { return 1.0f; }

void GRW_SETOPTION(int32_t option) { g_grw.option = option; }

void GRW_FREE() {
  GroundwaterState& s = g_grw;
  s.GRW_OBJECTS_PTR.FREE();
  s.n = 0;
  s.created = 0;
  s.lists = GrwRunLists{};
  // A later job reads its own file.
  s.file = GrwFileIndex{};
}

}  // namespace qx
