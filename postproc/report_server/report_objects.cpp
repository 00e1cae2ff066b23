/*
 * Holds the single report state and hands out its reports and items by slot number, counted from
 * 1. A caller builds each container with RPT_INI or RPT_ITEM_INI, fills it with the create
 * functions, joins the items to the report with RPT_SETITEMS, sets the page counters and input
 * units with RPT_START, and finishes with RPT_END. Look-ups pass through in_count, so a number
 * without a record gives nullptr.
 */
#include "postproc/report_server/report_objects.h"

#include <algorithm>
#include <string>

#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/log_file.h"

namespace qx {

namespace {

ReportState g_report;  // the module's one state, reached through report_state()

// Builds a container for n slots; the log entry "Fehler beim Allokieren
// der Containier <op>" when that fails.
template <class Record>
int32_t container_ini(ObjectContainer<Record>& c, int32_t n, std::string_view op) {
  const int32_t slots = std::max(n, 0);
  // The limit is tested first, so a larger request never reaches the allocator, yet it ends like a
  // failed one. A negative n asks for 0 slots.
  if (slots > g_report.allocation_limit || !c.allocate_quietly(slots)) {
    c.FREE();
    LOG_WRITE("Fehler beim Allokieren der Containier <" + std::string(op) + ">", LOG_KIND_ERROR());
    return 0;
  }
  return 1;
}

// Takes the first free slot and creates its record; the log entries when
// no slot is free or the record cannot be made.
template <class Record>
Record* container_create(ObjectContainer<Record>& c, std::string_view op, int32_t& slot) {
  slot = c.NEWID();
  if (slot == 0) {
    LOG_WRITE(utf8_to_cp1252("Kein Objekt mehr zur Verfügung <") + std::string(op) + ">", LOG_KIND_ERROR());
    return nullptr;
  }
  Record* r = c.CREATE(slot);
  if (r == nullptr) {
    LOG_WRITE("Fehler beim Allokieren des Pointers <" + std::string(op) + ">", LOG_KIND_ERROR());
    // The caller must not be left with the number of a slot whose record was never made.
    slot = 0;
  }
  return r;
}

// A slot number within 1..count of the container.
template <class Record>
bool in_count(const ObjectContainer<Record>& c, int32_t i) {
  return i >= 1 && i <= c.count() && c.created(i);
}

}  // namespace

ReportState& report_state() { return g_report; }
void report_server_reset() { g_report = ReportState{}; }

int32_t RPT_INI(int32_t n) { return container_ini(g_report.M_RPT, n, "RPT_INI"); }

int32_t RPT_CREATE() {
  int32_t slot = 0;
  RPT_REPORT* r = container_create(g_report.M_RPT, "RPT_CREATE", slot);
  if (r == nullptr) return 0;
  r->Id = slot;
  return slot;
}

RPT_REPORT* RPT_GET(int32_t id) { return in_count(g_report.M_RPT, id) ? g_report.M_RPT.GET(id) : nullptr; }

int32_t RPT_SETITEMS(int32_t id, ObjectContainer<RPT_ITEM>& table) {
  RPT_REPORT* r = RPT_GET(id);
  if (r == nullptr) return 0;
  r->PTRITEM.table = &table;
  // The size is copied here: when RPT_ITEM_INI rebuilds the table with another number of slots,
  // this must be called again, or the view keeps the old bound.
  r->PTRITEM.size = table.capacity();
  return r->PTRITEM.size;
}

int32_t RPT_ITEM_INI(int32_t n) { return container_ini(g_report.M_ITEM, n, "RPT_ITEM_INI"); }

int32_t RPT_ITEM_CREATE(std::string_view name) {
  int32_t slot = 0;
  RPT_ITEM* it = container_create(g_report.M_ITEM, "RPT_ITEM_CREATE", slot);
  if (it == nullptr) return 0;
  it->Id = slot;
  it->Name = name;
  return slot;
}

RPT_ITEM* RPT_ITEM_GET(int32_t index) {
  return in_count(g_report.M_ITEM, index) ? g_report.M_ITEM.GET(index) : nullptr;
}

int32_t RPT_ITEM_FIND(int32_t n, std::string_view name) {
  const std::string_view want = trim_right_blanks(name);
  // An n beyond the table is cut to its count, and 0 or less finds nothing. Among items of one
  // name the lowest index wins, which RPT_ITEM_WRITE relies on.
  const int32_t last = std::min(n, g_report.M_ITEM.count());
  for (int32_t k = 1; k <= last; ++k) {
    const RPT_ITEM* it = RPT_ITEM_GET(k);
    if (it != nullptr && it->Name.view() == want) return k;
  }
  return 0;
}

int32_t RPT_ITEM_CHECK(int32_t index) { return RPT_ITEM_GET(index) != nullptr ? 1 : 0; }

int32_t RPT_CHECK(int32_t id) {
  const RPT_REPORT* r = RPT_GET(id);
  if (r == nullptr) return 0;
  // The items are looked at, but the report's validity alone decides.
  for (int32_t k = 1; k <= r->CountItems; ++k) RPT_ITEM_CHECK(k);
  return 1;
}

int32_t RPT_START(int32_t id) {
  RPT_REPORT* r = RPT_GET(id);
  if (r == nullptr) return 0;
  g_report.CurrentPage = 1;
  g_report.CurrentRow = 0;
  // With UnitResult 12, item 1 gets unit 13 and item 3 unit 15. RPT_SETITEMS must come first:
  // without a table PTRITEM gives nullptr and the units stay as they were.
  for (int32_t k = 1; k <= r->CountItems; ++k) {
    if (RPT_ITEM* it = r->PTRITEM(k)) it->UnitInput = r->UnitResult + k;
  }
  return 1;
}

int32_t RPT_ITEM_START(int32_t index) { return RPT_ITEM_CHECK(index); }

void RPT_END(int32_t id) {
  const RPT_REPORT* r = RPT_GET(id);
  if (r == nullptr) return;
  // The unit is read from the record before RPT_FREE releases it; r must not be used after that.
  FILE_CLOSE(r->UnitReport);
  RPT_FREE();
  RPT_ITEM_FREE();
  LOG_CLOSE();
}

void RPT_FREE() { g_report.M_RPT.FREE(); }
void RPT_ITEM_FREE() { g_report.M_ITEM.FREE(); }

}  // namespace qx
