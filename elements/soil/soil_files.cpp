/*
 * Reads three catalogues from text units into the soil model's stores: soil types, profiles made
 * of layers of them, and land uses. soil_read_files takes each through the same steps: count the
 * records, allocate for that number, then parse, check and create them one at a time. Soil types
 * come first because the profile layers are looked up among them. The versions kept in the shared
 * soil state choose the record layout for soil types and land uses. A failed check ends the
 * reading with the unit rewound and `error` set.
 */
#include "elements/soil/soil_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue_lookups.h"
#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "elements/soil/soil_types.h"

namespace qx {

namespace {

constexpr size_t LINE_LEN = 512;
// Numbers up to this bound count as not given in check_boa and as not positive in check_lnz.
constexpr float SMALL = 1e-6f;

// The next line of the unit, cut to 512 characters; false at the end.
bool next_line(int32_t unit, std::string_view& line) {
  if (!unit_read_line_view(unit, line)) return false;
  if (line.size() > LINE_LEN) line = line.substr(0, LINE_LEN);
  return true;
}

bool is_comment(std::string_view line) { return !line.empty() && line[0] == '*'; }

std::string_view trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  // Text of blanks only has no first character to cut at, and substr would throw on npos.
  if (a == std::string_view::npos) return {};
  return trim_right_blanks(s.substr(a));
}

// A free-form item: an integer or a real with any blanks around it; an
// empty item reads as 0 when `empty_is_zero`.
template <class T>
bool free_item(std::string_view text, T& v, bool empty_is_zero) {
  // A blank item is settled here, before the list reader sees it: it gives 0 or fails, depending
  // on the layout that asks.
  if (trim(text).empty()) {
    if (!empty_is_zero) return false;
    v = T{};
    return true;
  }
  TextLines lines(text);
  ListReader reader(lines);
  // The item is read into a local so that `v` keeps its old value when the reading fails.
  T x{};
  if (reader.read(x) != EDIT_OK) return false;
  v = x;
  return true;
}

// Texts compared as the system compares them: the shorter padded with
// blanks.
bool text_less(std::string_view a, std::string_view b) {
  // Bytes are compared as unsigned, so characters above 127 sort after the plain ones. "2.1" and
  // "2.1  " are equal here, and neither is less than the other.
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb;
  }
  return false;
}

// [SETTINGS] VERSION of the file on the unit (default "1.0"); the unit is
// rewound.
void read_version(int32_t unit, FixedText<5>& version) {
  int32_t status = 0;
  version = "1.0";
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  // The search moves through the file, so without this the next reading would not start at the
  // first record.
  unit_rewind(unit);
}

// The layout key: the version's first three characters.
std::string_view layout_of(const FixedText<5>& version) { return version.full().substr(0, 3); }

const FixedText<5>& lnz_version(int32_t unit) {
  SoilState& s = soil_state();
  // LNZ_COUNTREC sets the same flag, so a reading that follows a count does not search the file
  // again.
  if (!s.lnz_version_read) {
    read_version(unit, s.LNZ_VERSION);
    s.lnz_version_read = true;
  }
  return s.LNZ_VERSION;
}

// Counting: (A1,2X,I4), or (A1,1X,I6) with `wide`.
int32_t count_records(int32_t unit, bool wide) {
  int32_t n = 0;
  std::string_view line;
  while (next_line(unit, line)) {
    int32_t id = 0;
    // The number stands in columns 4 to 7, or 3 to 8 with `wide`. Headings that do not read as a
    // number, comments and the number 0 are left out. The other fields are not looked at, so the
    // result is a size to allocate for and no proof that the records parse.
    const bool ok = wide ? int_at(line, 3, 6, id) : int_at(line, 4, 4, id);
    if (ok && !is_comment(line) && id != 0) ++n;
  }
  unit_rewind(unit);
  return n;
}

bool fail_rewind(int32_t unit) {
  unit_rewind(unit);
  return false;
}

// --- Soil types ------------------------------------------------------------

struct SoilTypeLine {
  int32_t id = 0, bd = 3, boart = 0;
  FixedText<4> texture;
  float wp = 0, fk = 0, gpv = 0, kf = 0, maxinf = 0, maxkap = 0;
};

bool parse_boa(std::string_view line, bool v20, SoilTypeLine& r) {
  // The fields are read in turn up to the first that fails, which leaves the record partly filled;
  // BOA_READ drops it on false.
  if (!int_at(line, 4, 4, r.id)) return false;
  if (v20) {
    r.texture = trim(field_at(line, 10, 4));
    return int_at(line, 15, 1, r.bd) && int_at(line, 18, 1, r.boart) && real_at(line, 20, 6, r.wp) &&
           real_at(line, 27, 6, r.fk) && real_at(line, 34, 6, r.gpv) && real_at(line, 41, 6, r.kf) &&
           real_at(line, 48, 6, r.maxinf) && real_at(line, 55, 6, r.maxkap);
  }
  // The older layout has no density and no texture. A density of 3 passes the range check, and
  // check_boa asks the catalogue only for "2.0" records, so the blank texture is never looked up.
  r.bd = 3;
  r.texture = "    ";
  return int_at(line, 11, 1, r.boart) && real_at(line, 13, 6, r.wp) && real_at(line, 20, 6, r.fk) &&
         real_at(line, 27, 6, r.gpv) && real_at(line, 34, 6, r.kf) && real_at(line, 41, 6, r.maxinf) &&
         real_at(line, 48, 6, r.maxkap);
}

// The checks of one soil type; every message goes into the flags.
void check_boa(SoilTypeLine& r, bool v20, bool& error, bool& warning) {
  // No check returns early, so one record can produce several messages before BOA_READ stops.
  const std::string_view tex = r.texture.full();
  if (r.id < 1) error = MSG_ERROR(MSG_BOA_ID, "BOA ", "BOA ", r.id);
  if (r.bd < 1 || r.bd > 5) error = MSG_ERROR(MSG_BOA_DENSITY, tex, "BOA ", r.id);
  if (r.boart < 1 || r.boart > 6) error = MSG_ERROR(MSG_BOA_SOIL_TYPE, "BOA ", "BOA ", r.id);
  if (v20) {
    const std::array<float, 5> given = {r.wp, r.fk, r.gpv, r.kf, r.maxinf};
    // Five given values are used as they stand. Some but not all, such as WP and FK alone (n_given
    // = 2), are an error. With none, the catalogue supplies them. maxkap is not part of the count.
    int32_t n_given = 0;
    for (float v : given) n_given += v > SMALL ? 1 : 0;
    if (n_given > 0 && n_given < 5) {
      error = MSG_ERROR(MSG_BOA_INCOMPLETE, tex, "", r.id);
    } else if (n_given == 0) {
      // Every value from the catalogue entry of the texture and class.
      int32_t position = 0, type = 0, entry = 0;
      FixedText<4> key = r.texture;
      float wp = 0, fc = 0, sat = 0, kf = 0;
      if (SOILPROP_GET(position, key, r.bd, type, entry, wp, fc, sat, kf)) {
        r.boart = type;
        r.wp = wp;
        r.fk = fc;
        r.gpv = sat;
        r.kf = kf;
      } else {
        error = MSG_ERROR(MSG_SOIL_NO_RATIOS, tex, "", r.id);
      }
      // A catalogue kf of 10 gives a maximum infiltration of 50, which satisfies the last check
      // below. maxkap becomes 0 even if the line gave one.
      r.maxinf = 5.0f * r.kf;
      r.maxkap = 0.0f;
      warning = MSG_WARNING(WRN_BOA_DEFAULTS, tex, "", r.id);
    }
  }
  const std::array<std::pair<float, std::string_view>, 5> values = {
      {{r.wp, "WP  "}, {r.fk, "FK  "}, {r.gpv, "GPV "}, {r.kf, "KF  "}, {r.maxinf, "INF "}}};
  // This comes after the filling, so values from the catalogue are checked as well. The negated
  // comparison also catches NaN.
  for (const auto& [v, text] : values)
    if (!(v > SMALL)) error = MSG_ERROR(MSG_BOA_PARAM, text, "", r.id);
  // The order must be strict, WP below FK below GPV and kf below INF; equal values are errors too.
  if (r.fk <= r.wp) error = MSG_ERROR(MSG_BOA_ORDER, "Wilting Point (WP)", "Field Capacity (FC)", r.id);
  if (r.gpv <= r.fk) error = MSG_ERROR(MSG_BOA_ORDER, "Field Capacity (FC)", "Saturation (SAT)", r.id);
  if (r.maxinf <= r.kf) error = MSG_ERROR(MSG_BOA_ORDER, "Hydraulic Conducitivy (kf)", "max. Infiltration (INF)", r.id);
}

// --- Land uses ---------------------------------------------------------------

struct LandUseLine {
  // Fields that a layout lacks keep the 0 set here: w14 and w15 are filled only from "2.2"
  // records. `name` serves the messages and is not passed to LNZ_CREATE.
  int32_t id = 0, we_jgg = 0, bedgrad_jgg = 0, lai_jgg = 0, f1_jgg = 0, f2_jgg = 0, bd_shift = 0;
  float we = 0, bedgrad = 0, lai = 0, vers = 0, kst = 0, ptaw = 0, w14 = 0, w15 = 0;
  std::string name;
};

enum class LnzLayout { v22, v21, v20, fixed };

LnzLayout lnz_layout(const FixedText<5>& version) {
  const std::string_view v = layout_of(version);
  if (v == "2.2") return LnzLayout::v22;
  if (v == "2.1") return LnzLayout::v21;
  if (v == "2.0") return LnzLayout::v20;
  // Each version not named above, the default "1.0" among them, is read by fixed columns.
  return LnzLayout::fixed;
}

// Items of a "2.2"/"2.1" record (ITEMS[1..]); false when one does not read.
bool parse_lnz_items(const std::vector<UTIL_CHAR_TYPE>& items, bool v22, LandUseLine& r) {
  // Nothing checks the index here. The caller must supply at least 17 entries for "2.2" and 15 for
  // "2.1", as LNZ_READ does.
  auto t = [&](size_t i) { return std::string_view(items[i].TEXT); };
  // Blank items read as 0. A blank cycle number thus means no annual pattern, while a blank leaf
  // area index parses but is then rejected by check_lnz.
  bool ok = free_item(t(1), r.id, true) && free_item(t(2), r.we, true) && free_item(t(3), r.we_jgg, true) &&
            free_item(t(4), r.bedgrad, true) && free_item(t(5), r.bedgrad_jgg, true) &&
            free_item(t(6), r.lai, true) && free_item(t(7), r.lai_jgg, true) && free_item(t(8), r.f1_jgg, true) &&
            free_item(t(9), r.f2_jgg, true) && free_item(t(10), r.vers, true) && free_item(t(11), r.kst, true) &&
            free_item(t(12), r.bd_shift, true) && free_item(t(13), r.ptaw, true);
  if (!ok) return false;
  // "2.2" has two more numbers at items 14 and 15, which moves the name from item 14 to 16.
  if (v22) {
    if (!free_item(t(14), r.w14, true) || !free_item(t(15), r.w15, true)) return false;
    r.name = trim(t(16));
  } else {
    r.name = trim(t(14));
  }
  return true;
}

// A "2.0" record from column 3 on: 13 items, runs of "|" counting as one.
bool parse_lnz_v20(std::string_view rest, LandUseLine& r) {
  std::array<Text512, 13> it;
  for (int32_t i = 0; i < 13; ++i) it[static_cast<size_t>(i)] = STR_ITEM(rest, "|", i + 1);
  auto t = [&](size_t i) { return it[i - 1].view(); };
  // This layout has no cycle for `we`. Unlike in "2.1" and "2.2", a blank number makes the record
  // fail instead of reading as 0.
  r.we_jgg = 0;
  r.name = trim(t(13));
  return free_item(t(1), r.id, false) && free_item(t(2), r.we, false) && free_item(t(3), r.bedgrad, false) &&
         free_item(t(4), r.bedgrad_jgg, false) && free_item(t(5), r.lai, false) && free_item(t(6), r.lai_jgg, false) &&
         free_item(t(7), r.f1_jgg, false) && free_item(t(8), r.f2_jgg, false) && free_item(t(9), r.vers, false) &&
         free_item(t(10), r.kst, false) && free_item(t(11), r.bd_shift, false) && free_item(t(12), r.ptaw, false);
}

bool parse_lnz_fixed(std::string_view line, LandUseLine& r) {
  if (!(int_at(line, 4, 4, r.id) && real_at(line, 10, 5, r.we) && real_at(line, 16, 5, r.bedgrad) &&
        int_at(line, 22, 3, r.bedgrad_jgg) && real_at(line, 26, 5, r.lai) && int_at(line, 32, 3, r.lai_jgg) &&
        int_at(line, 36, 3, r.f1_jgg) && real_at(line, 40, 3, r.vers) && real_at(line, 44, 5, r.kst)))
    return false;
  // The name runs from column 50 to the end of the line. The length test keeps substr from
  // starting beyond the end of a short line.
  r.name = line.size() >= 50 ? trim(line.substr(49)) : std::string_view{};
  r.bd_shift = 0;
  r.we_jgg = 0;
  r.f2_jgg = 0;
  // This is the lowest depletion fraction that check_lnz accepts; the initial 0 would get every
  // fixed-column record rejected.
  r.ptaw = 0.01f;
  return true;
}

void check_lnz(const LandUseLine& r, bool has_jgg, bool& error) {
  if (r.id < 1) error = MSG_ERROR(MSG_LNZ_ID, "LNZ ", "LNZ ", r.id);
  // A cycle above 0 refers to an annual pattern and so needs the JGG section; 0 asks for none.
  for (int32_t cycle : {r.bedgrad_jgg, r.lai_jgg, r.f1_jgg, r.f2_jgg, r.we_jgg})
    if (cycle > 0 && !has_jgg) error = MSG_ERROR(MSG_SECTION_MISSING, "LNZ ", "JGG ", r.id);
  // `error` is touched only when a check fails, so a later check that passes does not clear an
  // earlier failure.
  const auto range = [&](bool bad, std::string_view param, std::string_view valid) {
    if (bad) error = MSG_ERROR(MSG_LNZ_PARAM, r.name, param, r.id, valid);
  };
  range(r.we <= SMALL, "Wilting Point (WP)", ">0");
  range(r.bedgrad <= SMALL || r.bedgrad > 100.0f, "Coverage", ">0 AND <100");
  range(r.lai <= SMALL, "Leaf-Area-Index (LAI)", ">0");
  range(r.vers < 0.0f || r.vers > 100.0f, "Proportion of impervious surface (%)", ">=0 AND <=100");
  range(r.kst < 0.0f, "Strickler-roughness (Kst)", ">0");
  range(r.ptaw < 0.01f || r.ptaw > 1.0f, "Depletion fraction (pTAW)", ">=0.01 AND <=1.0");
}

}  // namespace

int32_t BOA_COUNTREC(int32_t unit) { return count_records(unit, false); }
int32_t BOD_COUNTREC(int32_t unit) { return count_records(unit, false); }

int32_t LNZ_COUNTREC(int32_t unit) {
  SoilState& s = soil_state();
  // The version is read afresh even when one is cached, so that LNZ_READ afterwards uses the
  // layout of the file just counted.
  read_version(unit, s.LNZ_VERSION);
  s.lnz_version_read = true;
  // From "2.1" on the number stands in the wider field; "2.0" and "1.0" sort below it and use
  // columns 4 to 7.
  return count_records(unit, !text_less(s.LNZ_VERSION.full(), "2.1"));
}

bool BOA_READ(int32_t unit, bool& error, bool& warning) {
  SoilState& s = soil_state();
  // Both branches leave the unit at its start, since read_version rewinds it itself.
  if (!s.boa_version_read) {
    read_version(unit, s.BOA_VERSION);
    s.boa_version_read = true;
  } else {
    unit_rewind(unit);
  }
  const bool v20 = layout_of(s.BOA_VERSION) == "2.0";
  std::string_view line;
  while (next_line(unit, line)) {
    SoilTypeLine r;
    // Headings, comments and records numbered 0 are passed over without a message.
    if (!parse_boa(line, v20, r) || is_comment(line) || r.id == 0) continue;
    check_boa(r, v20, error, warning);
    // An `error` that is already true on entry also ends the reading here, at the first valid
    // record.
    if (error) return fail_rewind(unit);
    // A slot of 0 or a failed creation ends the reading. Records created before it are not taken
    // back here.
    const int32_t slot = BOA_NEWID();
    if (slot == 0 || !BOA_CREATE(slot, r.id, r.texture.full(), r.bd, r.boart, r.wp, r.fk, r.gpv, r.kf, r.maxinf,
                                 r.maxkap)) {
      error = true;
      return fail_rewind(unit);
    }
  }
  unit_rewind(unit);
  return true;
}

bool BOD_READ(int32_t unit, bool& error, bool& /*warning*/) {
  const UnitInfo* connection = unit_connection(unit);
  soil_state().bod_file = connection != nullptr ? connection->name : std::string();
  std::string_view line;
  while (next_line(unit, line)) {
    int32_t id = 0, m = 0;
    std::array<double, BOD_MAX_LAYERS> dicke{};
    std::array<int32_t, BOD_MAX_LAYERS> boaid{};
    bool ok = int_at(line, 4, 4, id) && int_at(line, 11, 3, m);
    // Layer k has its thickness at column 16 + 10k and its soil type at 21 + 10k: columns 16 to 19
    // and 21 to 24 for the first layer, 26 to 29 and 31 to 34 for the second. All pairs are read,
    // whatever m says.
    for (size_t k = 0; ok && k < BOD_MAX_LAYERS; ++k)
      ok = real_at(line, 16 + 10 * k, 4, dicke[k]) && int_at(line, 21 + 10 * k, 4, boaid[k]);
    if (!ok || is_comment(line)) continue;
    if (id < 1) error = MSG_ERROR(MSG_BOD_ID, "BOD ", "BOD ", id);
    if (m < 1 || m > BOD_MAX_LAYERS) error = MSG_ERROR(MSG_BOD_LAYER_COUNT, "BOD ", "BOD ", id);
    // An m out of range has only been reported so far. The clamp keeps the loop below inside the
    // two arrays until the record is given up.
    const size_t layers = static_cast<size_t>(std::clamp(m, 0, BOD_MAX_LAYERS));
    double total = 0.0;
    for (size_t k = 0; k < layers; ++k) {
      if (!(dicke[k] > 1e-6)) error = MSG_ERROR(MSG_BOD_PARAM, "D   ", "BOD ", id);
      // This works only once the soil types have been created, hence the order in soil_read_files.
      if (!BOA_EXISTS(boaid[k])) error = MSG_ERROR(MSG_BOD_LAYER_UNKNOWN, "BOD ", "BOD ", id);
      total += dicke[k];
    }
    // Compared with the single-precision 0.3: three layers of 0.1 m are
    // too thin although their double sum lies just above 0.3.
    if (total <= BF_CONST_0_3()) error = MSG_ERROR(MSG_SOIL_DEPTH_SMALL, "BOD ", "BOD ", id);
    if (error) return fail_rewind(unit);
    const int32_t slot = BOD_NEWID();
    if (slot == 0 || !BOD_CREATE(slot, id, m, std::span(dicke).first(layers), std::span(boaid).first(layers))) {
      error = true;
      return fail_rewind(unit);
    }
  }
  unit_rewind(unit);
  return true;
}

bool LNZ_READ(int32_t unit, bool& error, bool& /*warning*/, bool has_jgg) {
  const LnzLayout layout = lnz_layout(lnz_version(unit));
  // A cached version is returned without touching the unit, so the rewind cannot be left to
  // lnz_version.
  unit_rewind(unit);
  std::vector<UTIL_CHAR_TYPE> items;
  std::string_view line;
  while (next_line(unit, line)) {
    LandUseLine r;
    // In the cases below, `continue` moves on to the next line of the file, while `break` leaves
    // only the switch and goes on to the check and the creation.
    switch (layout) {
      case LnzLayout::v22:
      case LnzLayout::v21: {
        if (is_comment(line) || is_blank_text(line) || line.find('|') == std::string_view::npos) continue;
        const bool v22 = layout == LnzLayout::v22;
        const int32_t need = v22 ? 16 : 14;
        const int32_t n = STR_SPLIT_ITEMS(line, "|", items);
        // parse_lnz_items reads up to entry `need`, so the vector must be one longer than that. A
        // "2.2" line with 12 items is an error that ends the reading, whereas a complete line with
        // an unreadable number is skipped.
        if (n < need || static_cast<int32_t>(items.size()) <= need) {
          error = MSG_ERROR(MSG_LNZ_LINE_FORMAT, line, "", need);
          return fail_rewind(unit);
        }
        if (!parse_lnz_items(items, v22, r)) continue;
        break;
      }
      case LnzLayout::v20:
        // A record starts with a blank and "|". The length test comes first because line[1] and
        // substr(2) rely on two characters.
        if (is_comment(line) || line.size() < 2 || line[0] != ' ' || line[1] != '|') continue;
        if (!parse_lnz_v20(line.substr(2), r)) continue;
        break;
      case LnzLayout::fixed:
        if (!parse_lnz_fixed(line, r) || is_comment(line)) continue;
        break;
    }
    check_lnz(r, has_jgg, error);
    if (error) return fail_rewind(unit);
    const int32_t slot = LNZ_NEWID();
    if (slot == 0 || !LNZ_CREATE(slot, r.id, r.we, r.bedgrad, r.bedgrad_jgg, r.lai, r.lai_jgg, r.vers, r.kst,
                                 r.bd_shift, r.f1_jgg, r.f2_jgg, r.ptaw, r.we_jgg, r.w14, r.w15)) {
      error = true;
      return fail_rewind(unit);
    }
  }
  unit_rewind(unit);
  return true;
}

bool soil_read_files(bool& has_boa, bool& has_bod, bool& has_lnz, bool has_jgg, bool& error, bool& warning) {
  if (has_boa) {
    const int32_t n = BOA_COUNTREC(BOA_UNIT);
    // A file without records is no error: the flag is cleared for the caller and the next
    // catalogue follows. Otherwise allocation must precede reading, which creates the records. The
    // same holds for the two blocks below.
    if (n < 1) {
      has_boa = false;
    } else if (!BOA_ALLOCATE(n) || !BOA_READ(BOA_UNIT, error, warning) || error) {
      error = true;
      return false;
    }
  }
  if (has_bod) {
    const int32_t n = BOD_COUNTREC(BOD_UNIT);
    if (n < 1) {
      has_bod = false;
    } else if (!BOD_ALLOCATE(n) || !BOD_READ(BOD_UNIT, error, warning) || error) {
      error = true;
      return false;
    }
  }
  if (has_lnz) {
    // The count has to come before LNZ_READ, as it also refreshes the cached version that picks
    // the layout.
    const int32_t n = LNZ_COUNTREC(LNZ_UNIT);
    if (n < 1) {
      has_lnz = false;
    } else if (!LNZ_ALLOCATE(n) || !LNZ_READ(LNZ_UNIT, error, warning, has_jgg) || error) {
      error = true;
      return false;
    }
  }
  return true;
}

}  // namespace qx
