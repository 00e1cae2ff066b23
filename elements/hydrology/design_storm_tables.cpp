#include "elements/hydrology/design_storm_tables.h"

#include <algorithm>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

DesignStormTablesState g_state;  // the module's one state

bool is_comment(std::string_view line) { return !line.empty() && (line[0] == '*' || line[0] == '#'); }

// A record line of [HWPARAMETER]; false when it does not read.
bool parse_wave(std::string_view line, WELLEN_RECORD& r) {
  return int_at(line, 4, 4, r.KPROG) && int_at(line, 9, 6, r.NRWELLE) && real_at(line, 18, 6, r.HWP1) &&
         int_at(line, 25, 6, r.HWP2) && real_at(line, 32, 6, r.HWP3) && real_at(line, 39, 6, r.HWP4) &&
         real_at(line, 46, 6, r.HWP5) && real_at(line, 53, 6, r.HWP6) && int_at(line, 60, 3, r.HWP7) &&
         real_at(line, 64, 6, r.HWP8);
}

// A record line of [NWERTE]; false when it does not read.
bool parse_value(std::string_view line, PROGWERTE_RECORD& r) {
  return int_at(line, 4, 4, r.KPROG) && int_at(line, 9, 3, r.NID) && real_at(line, 15, 6, r.PDT) &&
         real_at(line, 22, 6, r.PWERT);
}

// Whether the section's N key is there with a non-blank value; the unit is
// then positioned after the key's line.
bool find_n_key(int32_t unit, std::string_view file_name, std::string_view section) {
  FixedText<512> value;
  const int32_t rc = INI_FIND_KEY(unit, file_name, section, "N", " ", value);
  return rc >= 0 && !value.empty();
}

// Skips the comment lines after the N line and steps back over the first
// other line. False at the end of the file.
bool skip_comments(int32_t unit) {
  std::string_view line;
  for (;;) {
    const size_t at = unit_line_pos(unit);
    if (!unit_read_line_view(unit, line)) return false;
    if (is_comment(line)) continue;
    unit_set_line_pos(unit, at);
    return true;
  }
}

struct Section {
  std::string_view name;        // section and message text
  std::string_view alloc_kind;  // message 50 when the container or a record fails
  std::string_view full_kind;   // message 50 when no slot is free
};

template <class Record, class Parse, class Init>
int32_t read_section(ObjectContainer<Record>& cont, const Section& sec, Parse parse, Init init, int32_t unit,
                     std::string_view file_name, int32_t& status) {
  const auto fail = [&](int32_t code) {
    status = MSG_ERROR(MSG_RECORD_NOT_FOUND, "HYO", sec.name, 0) ? 1 : 0;
    unit_rewind(unit);
    return code;
  };
  if (!find_n_key(unit, file_name, sec.name)) {
    unit_rewind(unit);
    return DST_READ_OK;
  }
  if (!skip_comments(unit)) return fail(DST_END_OF_FILE);
  // Count the record lines up to the line that ends the list.
  int32_t n = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return fail(DST_END_OF_FILE);
    Record probe{};
    if (is_comment(line) || !parse(line, probe)) break;
    if (n == OBJECT_CONTAINER_MAX) break;
    ++n;
  }
  if (!cont.ALLOCATE(n, sec.alloc_kind)) {
    unit_rewind(unit);
    return DST_NO_MEMORY;
  }
  if (!find_n_key(unit, file_name, sec.name)) return fail(DST_SECTION_LOST);
  if (!skip_comments(unit)) return fail(DST_END_OF_FILE);
  for (int32_t c = 1; c <= n; ++c) {
    if (!unit_read_line_view(unit, line)) return fail(DST_END_OF_FILE);
    const int32_t slot = cont.NEWID();
    if (slot < 1) {
      MSG_ERROR(MSG_NO_MEMORY, sec.full_kind, "    ", cont.capacity());
      continue;
    }
    Record* r = cont.CREATE(slot);
    if (r == nullptr) {
      MSG_ERROR(MSG_NO_MEMORY, sec.alloc_kind, "    ", 0);
      continue;
    }
    init(*r, slot);
    Record values = *r;
    if (parse(line, values)) *r = values;
  }
  unit_rewind(unit);
  return DST_READ_OK;
}

}  // namespace

DesignStormTablesState& design_storm_tables_state() { return g_state; }
void design_storm_tables_reset() { g_state = DesignStormTablesState(); }

int32_t WELLEN_READ(int32_t unit, std::string_view file_name, int32_t& status) {
  return read_section(
      g_state.WELLENCONT, Section{"HWPARAMETER", "HW-WELLEN", "HW-Wellen"}, parse_wave,
      [](WELLEN_RECORD& r, int32_t) {
        r = WELLEN_RECORD{};
        r.HWP8 = 1.0f;
      },
      unit, file_name, status);
}

int32_t PROGWERTE_READ(int32_t unit, std::string_view file_name, int32_t& status) {
  return read_section(
      g_state.PROGWERTECONT, Section{"NWERTE", "NWERTE", "NWERTE"}, parse_value,
      [](PROGWERTE_RECORD& r, int32_t slot) {
        r = PROGWERTE_RECORD{};
        r.PNR = slot;
      },
      unit, file_name, status);
}

int32_t WELLEN_GET(int32_t kprog, int32_t nrwelle, float& HWP1, int32_t& HWP2, float& HWP3, float& HWP4,
                   float& HWP5, float& HWP6, int32_t& HWP7, float& HWP8) {
  const ObjectContainer<WELLEN_RECORD>& c = g_state.WELLENCONT;
  const WELLEN_RECORD* hit = nullptr;
  for (int32_t i = 1; i <= c.capacity(); ++i) {
    const WELLEN_RECORD* r = c.GET(i);
    if (r != nullptr && r->KPROG == kprog && r->NRWELLE == nrwelle) hit = r;
  }
  if (hit == nullptr) return 0;
  HWP1 = hit->HWP1;
  HWP2 = hit->HWP2;
  HWP3 = hit->HWP3;
  HWP4 = hit->HWP4;
  HWP5 = hit->HWP5;
  HWP6 = hit->HWP6;
  HWP7 = hit->HWP7;
  HWP8 = hit->HWP8;
  return 1;
}

int32_t PROGWERTE_GET(int32_t kprog, int32_t nid, int32_t capacity, int32_t& count, std::span<float> R4DT,
                      std::span<float> R4WERTE) {
  const ObjectContainer<PROGWERTE_RECORD>& c = g_state.PROGWERTECONT;
  const size_t room = std::min({static_cast<size_t>(std::max(capacity, 0)), R4DT.size(), R4WERTE.size()});
  count = 0;
  for (int32_t i = 1; i <= c.capacity(); ++i) {
    const PROGWERTE_RECORD* r = c.GET(i);
    if (r == nullptr || r->KPROG != kprog || r->NID != nid) continue;
    const size_t k = static_cast<size_t>(count);
    ++count;
    if (k < room) {
      R4DT[k] = r->PDT;
      R4WERTE[k] = r->PWERT;
    }
  }
  return 1;
}

const WELLEN_RECORD* WELLEN_GET_SLOT(int32_t i) {
  return i >= 1 && i <= g_state.WELLENCONT.count() ? g_state.WELLENCONT.GET(i) : nullptr;
}
const PROGWERTE_RECORD* PROGWERTE_GET_SLOT(int32_t i) {
  return i >= 1 && i <= g_state.PROGWERTECONT.count() ? g_state.PROGWERTECONT.GET(i) : nullptr;
}

void WELLEN_FREE() { g_state.WELLENCONT.FREE(); }
void PROGWERTE_FREE() { g_state.PROGWERTECONT.FREE(); }

}  // namespace qx
