// The substances file, the substance container, the element quality records
// and their look-ups, the set-up's reading and the release.
#include "elements/quality/quality.h"

#include <algorithm>
#include <new>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "elements/quality/quality_register.h"
#include "network/element_container.h"

namespace qx {

namespace {

QualityState g_qual;

std::string_view trim_both(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return trim_right_blanks(s);
}

// The file's layout and switch: true when the file is to be used.
bool settings_accepted(int32_t unit) {
  int32_t status = 0;
  Text512 version;
  unit_rewind(unit);
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  const int32_t aktiv = INI_GET_INT(unit, "", "SETTINGS", "AKTIV", 0, status);
  const std::string_view v3 = version.full().substr(0, 3);
  return aktiv > 0 && (v3 == "1.0" || v3 == "1.1");
}

// Positions the unit after the line of [STOFF] Start; false when the table
// announces no substance (a negative value).
bool position_at_start(int32_t unit) {
  int32_t status = 0;
  const int32_t start = INI_GET_INT(unit, "", "STOFF", "Start", 0, status);
  if (status < 0) unit_set_line_pos(unit, unit_line_count(unit));
  return start >= 0;
}

// Iw with w = 100: the item's first 100 characters.
bool read_int_item(std::string_view item, int32_t& v) {
  int32_t x = 0;
  if (read_I(item.substr(0, std::min<size_t>(item.size(), 100)), x) != EDIT_OK) return false;
  v = x;
  return true;
}

// Lw with w = 100: optional blanks, an optional period, then T or F; a blank
// field reads as false.
bool read_logical_item(std::string_view item, bool& v) {
  item = item.substr(0, std::min<size_t>(item.size(), 100));
  size_t p = 0;
  while (p < item.size() && item[p] == ' ') ++p;
  if (p == item.size()) {
    v = false;
    return true;
  }
  if (item[p] == '.') ++p;
  if (p == item.size()) return false;
  const char c = ascii_upper(item[p]);
  if (c != 'T' && c != 'F') return false;
  v = c == 'T';
  return true;
}

// A code may name a file: letters, digits, "_", "-" and "+" only.
bool code_is_valid(std::string_view code) {
  if (code.empty()) return false;
  for (const char c : code) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

std::string file_name_of(int32_t unit) {
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    return p == std::string::npos ? u->name : u->name.substr(p + 1);
  }
  return ".QUA";
}

QUALPAR_ENTRY* entry(int32_t s) {
  if (s < 1 || s > g_qual.n) return nullptr;
  const size_t k = static_cast<size_t>(s - 1);
  return g_qual.created[k] != 0 ? &g_qual.QUALPARCONT[k] : nullptr;
}

// The record block for the active substances and the largest element count
// of the substances created; false when there is no memory for it.
bool make_block() {
  int32_t na = 0, nsys = 0;
  for (int32_t s = 1; s <= g_qual.n; ++s) {
    QUALPAR_ENTRY* p = entry(s);
    if (p == nullptr) continue;
    p->active_slot = p->AKTIV ? na++ : -1;
    nsys = std::max(nsys, p->NSYS);
  }
  try {
    g_qual.records.assign(static_cast<size_t>(na) * static_cast<size_t>(nsys), QUAL_ELEM_RECORD{});
    g_qual.record_made.assign(g_qual.records.size(), 0);
  } catch (const std::bad_alloc&) {
    g_qual.records.clear();
    g_qual.record_made.clear();
    return false;
  }
  g_qual.n_active = na;
  g_qual.nsys = nsys;
  g_qual.links_ready = false;
  return true;
}

}  // namespace

QualityState& quality_state() { return g_qual; }
QualityReservoirOps& quality_reservoir_ops() { return g_qual.reservoirs; }

float QUAL_VERSION() { return 1.0f; }

bool QUAL_READRECORD(int32_t unit, std::string_view key, int32_t search, QUAL_RECORD& record) {
  const std::string_view wanted = trim_right_blanks(key);
  while (true) {
    std::string_view raw;
    if (!unit_read_line_view(unit, raw)) return false;
    const std::string_view line = raw.substr(0, std::min<size_t>(raw.size(), QUAL_LINE_MAX));
    if (is_blank_text(line) || line.front() == '#') return false;
    for (int32_t k = 1; k <= QUAL_NFIELDS; ++k) {
      const std::string column = STR_UPPER_COPY(trim_both(g_qual.QUAL_FIELDS[static_cast<size_t>(k - 1)].view()));
      if (column.empty()) continue;
      const Text512 item = STR_ITEM(line, "|", k);
      const std::string_view text = item.view();
      if (column == "ID") {
        record.ID = text.substr(0, std::min<size_t>(text.size(), 1));
      } else if (column == "KENNUNG") {
        record.KENNUNG = text;
      } else if (column == "AKTIV") {
        if (!read_int_item(item.full(), record.AKTIV)) return false;
      } else if (column == "CALCMODE") {
        if (!read_int_item(item.full(), record.CALCMODE)) return false;
      } else if (column == "MIXEDREACTOR") {
        if (!read_logical_item(item.full(), record.MIXEDREACTOR)) return false;
      } else if (column == "BESCHREIBUNG") {
        record.BESCHREIBUNG = text;
      }
    }
    if (wanted.empty() || search != 0) return true;
    if (record.KENNUNG.view() == wanted) return true;
  }
}

bool QUAL_READRECORD_KEY(int32_t unit, std::string_view key, int32_t search, QUAL_RECORD& record) {
  return QUAL_READRECORD(unit, key.substr(0, std::min<size_t>(key.size(), 4)), search, record);
}

int32_t QUAL_COUNTSUBST(int32_t unit) {
  int32_t count = 0;
  if (settings_accepted(unit)) {
    Text512 err;
    for (Text512& f : g_qual.QUAL_FIELDS) f.clear();
    INI_GET_FIELDS(unit, "", "STOFF", "Fields", "|", err, QUAL_NFIELDS, g_qual.QUAL_FIELDS);
    if (position_at_start(unit)) {
      QUAL_RECORD record;
      while (!g_qual.error && QUAL_READRECORD(unit, "", 0, record)) ++count;
    }
  }
  unit_rewind(unit);
  return count;
}

bool QUAL_ALLOCATE(int32_t n) {
  if (n < 0) n = 0;
  try {
    g_qual.QUALPARCONT.assign(static_cast<size_t>(n), QUALPAR_ENTRY{});
    g_qual.QUALPAR_ID.assign(static_cast<size_t>(n), 0);
    g_qual.created.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    g_qual.QUALPARCONT.clear();
    g_qual.QUALPAR_ID.clear();
    g_qual.created.clear();
    g_qual.error = true;
    return false;
  }
  g_qual.n = n;
  g_qual.count = 0;
  return true;
}

int32_t QUAL_NEWID() {
  for (int32_t s = 1; s <= g_qual.n; ++s) {
    const size_t k = static_cast<size_t>(s - 1);
    if (g_qual.QUALPAR_ID[k] != 0) continue;
    g_qual.QUALPAR_ID[k] = s;
    g_qual.QUALPARCONT[k] = QUALPAR_ENTRY{};
    g_qual.created[k] = 1;
    ++g_qual.count;
    return s;
  }
  return 0;
}

bool QUAL_ALLOC_SYS(int32_t s, int32_t n) {
  QUALPAR_ENTRY* p = entry(s);
  if (p == nullptr) return false;
  p->NSYS = std::max(n, 0);
  try {
    p->PTRSYS.assign(static_cast<size_t>(p->NSYS), nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void QUAL_SETPAR(int32_t s, const QUAL_RECORD& record) {
  QUALPAR_ENTRY* p = entry(s);
  if (p == nullptr) return;
  p->ISTOFF = s;
  p->ID = record.ID.view();
  p->KENNUNG = record.KENNUNG.view();
  p->BESCHREIBUNG = record.BESCHREIBUNG.view();
  p->CALCMODE = record.CALCMODE;
  p->AKTIV = record.AKTIV > 0;
}

bool QUAL_SYS(int32_t unit, int32_t n_elements, bool& error) {
  struct Rewind {
    int32_t unit;
    ~Rewind() { unit_rewind(unit); }
  } rewind{unit};
  if (!settings_accepted(unit)) return false;
  if (!position_at_start(unit)) {
    g_qual.error = true;
    error = true;
    return false;
  }
  const std::string file = file_name_of(unit);
  QUAL_RECORD record;
  while (g_qual.count < g_qual.n) {
    const size_t line_no = unit_line_pos(unit) + 1;
    if (!QUAL_READRECORD(unit, "", 0, record)) break;
    // The code names the substance's result files and is how inflows,
    // reservoirs and controls find it: it must be given, unique and fit
    // for a file name.
    const std::string_view code = record.KENNUNG.view();
    std::string fault;
    if (code.empty()) {
      fault = "substance without a code";
    } else if (!code_is_valid(code)) {
      fault = "substance code \"" + std::string(code) + "\" with characters other than letters, digits, _ - +";
    } else if (QUALPAR_FIND_KNG(code) != 0) {
      fault = "substance code \"" + std::string(code) + "\" given twice";
    }
    if (!fault.empty()) {
      LOG_WRITE(file + ": line " + std::to_string(line_no) + ": " + fault, LOG_KIND_ERROR());
      error = true;
      return false;
    }
    const int32_t s = QUAL_NEWID();
    if (s == 0) {
      g_qual.error = true;
      error = true;
      return false;
    }
    if (!QUAL_ALLOC_SYS(s, n_elements)) {
      g_qual.error = true;
      error = true;
      return false;
    }
    QUAL_SETPAR(s, record);
  }
  return true;
}

bool QUAL_CREATE_ELEM(int32_t s, int32_t e, int32_t number, std::string_view key, std::string_view name, bool lout,
                      int32_t iparam, int32_t iobj, int32_t ksys, std::span<const int32_t, 8> izu,
                      std::span<const int32_t, 3> iab) {
  QUALPAR_ENTRY* p = entry(s);
  if (p == nullptr || e < 1 || e > p->NSYS) return false;
  if (g_qual.records.empty() && !make_block()) {
    g_qual.error = true;
    return false;
  }
  if (p->active_slot < 0 || e > g_qual.nsys) return false;
  const size_t at = static_cast<size_t>(e - 1) * static_cast<size_t>(g_qual.n_active) +
                    static_cast<size_t>(p->active_slot);
  QUAL_ELEM_RECORD& r = g_qual.records[at];
  r = QUAL_ELEM_RECORD{};
  r.ISYS = e;
  r.NRSYS = number;
  r.IPARAM = iparam;
  r.IOBJ = iobj;
  r.KSYS = ksys;
  std::copy(izu.begin(), izu.end(), r.IZU.begin());
  std::copy(iab.begin(), iab.end(), r.IAB.begin());
  r.LOUT = lout;
  r.KENSYS = key;
  r.NAMSYS = name;
  g_qual.record_made[at] = 1;
  p->PTRSYS[static_cast<size_t>(e - 1)] = &r;
  g_qual.links_ready = false;
  return true;
}

QUALPAR_ENTRY* QUAL_GETPAR(int32_t s) { return s >= 1 && s <= g_qual.count ? entry(s) : nullptr; }

QUAL_ELEM_RECORD* QUAL_GETREC(int32_t s, int32_t e) {
  const QUALPAR_ENTRY* p = entry(s);
  if (p == nullptr || e < 1 || e > static_cast<int32_t>(p->PTRSYS.size())) return nullptr;
  return p->PTRSYS[static_cast<size_t>(e - 1)];
}

void QUALPAR_GET(int32_t s, int32_t& calcmode, bool& aktiv, std::string& id, std::string& kennung) {
  const QUALPAR_ENTRY* p = entry(s);
  if (p == nullptr) return;
  calcmode = p->CALCMODE;
  aktiv = p->AKTIV;
  // Blank-padded to the caller's length.
  const auto pad = [](std::string& out, std::string_view value) {
    if (out.empty()) {
      out = std::string(value);
      return;
    }
    const size_t len = out.size();
    out.assign(len, ' ');
    out.replace(0, std::min(len, value.size()), value.substr(0, std::min(len, value.size())));
  };
  pad(id, p->ID.full());
  pad(kennung, p->KENNUNG.full());
}

int32_t QUAL_COUNT() { return g_qual.count; }

int32_t QUALPAR_FIND_KNG(std::string_view code) {
  const std::string_view wanted = trim_both(code);
  for (int32_t s = 1; s <= g_qual.n; ++s) {
    const QUALPAR_ENTRY* p = entry(s);
    if (p != nullptr && trim_both(p->KENNUNG.view()) == wanted) return s;
  }
  return 0;
}

const QUALPAR_ENTRY* QUALPAR_FIND(std::string_view code) {
  for (int32_t s = 1; s <= g_qual.n; ++s) {
    const QUALPAR_ENTRY* p = entry(s);
    if (p != nullptr && p->KENNUNG == code) return p;
  }
  return nullptr;
}

QualCode QUALPAR_GETKNG(int32_t s) {
  const QUALPAR_ENTRY* p = entry(s);
  return p != nullptr ? p->KENNUNG : QualCode{};
}

void QUAL_FREE() {
  // The reservoirs' slot, the error status and the keys' slots and flags
  // outlive the substances.
  QualityReservoirOps keep = g_qual.reservoirs;
  const bool error = g_qual.error;
  const auto slot = g_qual.slot;
  const auto out_flag = g_qual.out_flag;
  g_qual = QualityState{};
  g_qual.reservoirs = keep;
  g_qual.error = error;
  g_qual.slot = slot;
  g_qual.out_flag = out_flag;
}

bool QUAL_SETUP(int32_t unit, std::string_view file_name, bool& quality_on) {
  const int32_t n = QUAL_COUNTSUBST(unit);
  if (n < 1) {
    quality_on = false;
    return true;
  }
  if (n > QUAL_NSUBST_MAX) {
    LOG_WRITE(std::string(file_name) + ": " + std::to_string(n) + " substances, at most " +
                  std::to_string(QUAL_NSUBST_MAX) + " are allowed",
              LOG_KIND_ERROR());
    return false;
  }
  if (!QUAL_ALLOCATE(n)) return false;
  const int32_t nelem = ELEM_COUNT();
  bool error = false;
  if (!QUAL_SYS(unit, nelem, error) || error) return false;
  quality_on = true;
  for (int32_t s = 1; s <= QUAL_COUNT(); ++s) {
    const QUALPAR_ENTRY* p = entry(s);
    if (p == nullptr || !p->AKTIV) continue;
    for (int32_t e = 1; e <= nelem; ++e) {
      const ELEMENT_RECORD* el = ELEM_GET(e);
      const std::array<int32_t, 8> none8{};
      const std::array<int32_t, 3> none3{};
      const bool ok = el != nullptr
                          ? QUAL_CREATE_ELEM(s, e, e, el->KENSYS.full(), el->NAMSYS.full(), el->LKNGWEL, 0, el->IDOBJ,
                                             el->KSYS, el->IZU, el->IAB)
                          : QUAL_CREATE_ELEM(s, e, e, "", "", false, 0, 0, 0, none8, none3);
      if (!ok) {
        MSG_ERROR(MSG_QUAL_ELEMENT_NOT_SET, "QUAL", p->KENNUNG.full(), e);
        return false;
      }
    }
  }
  return QUAL_START();
}

}  // namespace qx
