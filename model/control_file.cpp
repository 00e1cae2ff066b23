// The control file <System>.KTR: the counting pass, the record lines of the
// table layout ("1.3", section [KTR]) and of the fixed layouts ("1.2",
// "1.4"), and the reading of one element's controls with their checks.
#include <algorithm>
#include <string>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "model/control_internal.h"
#include "network/kind_codes.h"
#include "network/state_vector.h"
#include "timeseries/date_text.h"

namespace qx {

using namespace ktr_detail;

namespace {

// Columns of the table layout.
enum class Col {
  None,
  KEY,
  AKTIV,
  ID,
  FKTSTZ,
  FKTZEIT,
  FKTART,
  TYP,
  SYSZUST,
  WEL,
  STOFFKEY,
  SOLL,
  SOLLJGG,
  ISTCALCMODE,
  ISTNZSCHR,
  ISTFIXSTART,
  ISTFIXEND,
  ISTZSCHR,
  KOORDX,
  KOORDY,
  BEZXACHSE,
  BEZYACHSE,
  CALCINTMODE,
  CALCINTTYP,
  CALCINTFAKTOR,
  CALCINTDATUM,
  CALCINTJGG,
  CALCINTWGG,
  CALCINTTGG,
  BESCHREIBUNG,
  VORZEICHEN,
  KTRKNG,
  FAKTOR,
};

Col column_of_name(std::string_view name) {
  static constexpr std::pair<std::string_view, Col> names[] = {
      {"KEY", Col::KEY},
      {"AKTIV", Col::AKTIV},
      {"ID", Col::ID},
      {"FKTSTZ", Col::FKTSTZ},
      {"FKTZEIT", Col::FKTZEIT},
      {"FKTART", Col::FKTART},
      {"TYP", Col::TYP},
      {"SYSZUST", Col::SYSZUST},
      {"WEL", Col::WEL},
      {"STOFFKEY", Col::STOFFKEY},
      {"SOLL", Col::SOLL},
      {"SOLLJGG", Col::SOLLJGG},
      {"ISTCALCMODE", Col::ISTCALCMODE},
      {"ISTNZSCHR", Col::ISTNZSCHR},
      {"ISTFIXSTART", Col::ISTFIXSTART},
      {"ISTFIXEND", Col::ISTFIXEND},
      {"ISTZSCHR", Col::ISTZSCHR},
      {"KOORDX", Col::KOORDX},
      {"KOORDY", Col::KOORDY},
      {"BEZXACHSE", Col::BEZXACHSE},
      {"BEZYACHSE", Col::BEZYACHSE},
      {"CALCINTMODE", Col::CALCINTMODE},
      {"CALCINTTYP", Col::CALCINTTYP},
      {"CALCINTFAKTOR", Col::CALCINTFAKTOR},
      {"CALCINTDATUM", Col::CALCINTDATUM},
      {"CALCINTJGG", Col::CALCINTJGG},
      {"CALCINTWGG", Col::CALCINTWGG},
      {"CALCINTTGG", Col::CALCINTTGG},
      {"BESCHREIBUNG", Col::BESCHREIBUNG},
      {"VORZEICHEN", Col::VORZEICHEN},
      {"KTRKNG", Col::KTRKNG},
      {"FAKTOR", Col::FAKTOR},
  };
  for (const auto& [n, c] : names)
    if (n == name) return c;
  return Col::None;
}

std::string_view trim(std::string_view s) {
  s = trim_right_blanks(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool read_int(std::string_view item, int32_t& v) {
  const std::string_view t = trim(item);
  if (t.empty()) {
    v = 0;
    return true;
  }
  return read_I(t, v) == 0;
}

bool read_real(std::string_view item, float& v) {
  const std::string_view t = trim(item);
  if (t.empty()) {
    v = 0.0f;
    return true;
  }
  return read_F(t, 0, v) == 0;
}

// A number whose item has four or more characters is read from its
// characters 2 to 4 (K012 gives 12).
std::string_view id_digits(std::string_view item) { return item.size() >= 4 ? item.substr(1, 3) : item; }

// Flags of the table layout: "J" sets, "N" clears, anything else keeps.
void read_flag(std::string_view item, bool& flag, bool can_clear) {
  const std::string_view t = trim(item);
  if (t == "J") flag = true;
  if (can_clear && t == "N") flag = false;
}

void read_day_month(std::string_view item, int32_t& day, int32_t& month, bool& ok) {
  const std::string_view t = trim(item);
  const std::string_view d = t.substr(0, std::min<size_t>(2, t.size()));
  const std::string_view m = t.size() > 3 ? t.substr(3, std::min<size_t>(2, t.size() - 3)) : std::string_view();
  ok = read_int(d, day) && read_int(m, month);
}

// Gives one item to its column; false when a number does not read.
bool take_item(Col col, std::string_view raw_item, int32_t member, KTR_LINE& line) {
  const std::string_view item = trim(raw_item);
  bool ok = true;
  const size_t m = static_cast<size_t>(member - 1);
  switch (col) {
    case Col::None:
    case Col::KOORDX:
    case Col::KOORDY:
    case Col::BEZXACHSE: {
      if (col == Col::KOORDX || col == Col::KOORDY) {
        float unused = 0.0f;
        ok = read_real(item, unused);
      }
      break;
    }
    case Col::KEY: line.KEY.assign(item); break;
    case Col::AKTIV: read_flag(item, line.AKTIV, true); break;
    case Col::ID: {
      ok = read_int(id_digits(item), line.ID);
      line.CID.assign(id_digits(item));
      break;
    }
    case Col::FKTSTZ: read_flag(item, line.FKTSTZ, true); break;
    case Col::FKTZEIT: read_flag(item, line.FKTZEIT, false); break;
    case Col::FKTART: ok = read_int(item, line.FKTART); break;
    case Col::TYP: line.TYP.assign(item); break;
    case Col::SYSZUST: line.SYSZUST.assign(item); break;
    case Col::WEL: read_flag(item, line.WEL, false); break;
    case Col::STOFFKEY: line.STOFFKEY.assign(item); break;
    case Col::SOLL: ok = read_real(item, line.SOLL); break;
    case Col::SOLLJGG: ok = read_int(item, line.SOLLJGG); break;
    case Col::ISTCALCMODE: ok = read_int(item, line.ISTCALCMODE); break;
    case Col::ISTNZSCHR: ok = read_int(item, line.ISTNZSCHR); break;
    case Col::ISTFIXSTART: read_day_month(item, line.ISTFIXSTART_DAY, line.ISTFIXSTART_MONTH, ok); break;
    case Col::ISTFIXEND: read_day_month(item, line.ISTFIXEND_DAY, line.ISTFIXEND_MONTH, ok); break;
    case Col::ISTZSCHR: ok = read_int(item, line.ISTZSCHR); break;
    case Col::BEZYACHSE: line.BEZYACHSE.assign(item); break;
    case Col::CALCINTMODE: {
      int32_t v = 0;
      ok = read_int(item, v);
      line.CALCINTMODE = static_cast<int16_t>(std::clamp(v, -32768, 32767));
      break;
    }
    case Col::CALCINTTYP: {
      int32_t v = 0;
      ok = read_int(item, v);
      line.CALCINTTYP = static_cast<int16_t>(std::clamp(v, -32768, 32767));
      break;
    }
    case Col::CALCINTFAKTOR: ok = read_int(item, line.CALCINTFAKTOR); break;
    case Col::CALCINTDATUM: line.CALCINTDATUM.assign(item); break;
    case Col::CALCINTJGG: ok = read_int(item, line.CALCINTJGG); break;
    case Col::CALCINTWGG: ok = read_int(item, line.CALCINTWGG); break;
    case Col::CALCINTTGG: ok = read_int(item, line.CALCINTTGG); break;
    case Col::BESCHREIBUNG: line.BESCHREIBUNG.assign(item); break;
    case Col::VORZEICHEN: line.VORZEICHEN[m].assign(item); break;
    case Col::KTRKNG: ok = read_int(id_digits(item), line.KTRKNG[m]); break;
    case Col::FAKTOR: ok = read_real(item, line.FAKTOR[m]); break;
  }
  return ok;
}

enum class Parse { Ok,
                   Short,
                   BadNumber };

// Parses a table line into a fresh line with the member values at position
// `member`.
Parse parse_table(std::string_view raw, bool group, int32_t member, KTR_LINE& line) {
  line = KTR_LINE{};
  const ControlsState& s = controls_state();
  const int32_t n = group ? KGRP_COLUMNS : KTR_COLUMNS;
  bool at_end = false;
  for (int32_t i = 1; i <= n; ++i) {
    if (i > 1 && at_end) return Parse::Short;
    const Text512 item = STR_ITEM(raw, "|", i, &at_end);
    const Col col = column_of_name(s.KTR_FIELDS[static_cast<size_t>(i - 1)].view());
    if (!take_item(col, item.view(), member, line)) return Parse::BadNumber;
  }
  return Parse::Ok;
}

}  // namespace

namespace ktr_detail {

bool next_line(int32_t unit, std::string& line) {
  if (!unit_read_line(unit, line)) return false;
  if (line.size() > 512) line.resize(512);
  return true;
}

void ensure_version(int32_t unit) {
  ControlsState& s = controls_state();
  if (!s.version.empty()) return;
  int32_t status = 0;
  FixedText<3> v;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", v, status);
  s.version = v;
  unit_rewind(unit);
}

bool table_layout() { return controls_state().version.view() == "1.3"; }
bool fixed_layout() {
  const FixedText<3>& v = controls_state().version;
  return v.view() == "1.2" || v.view() == "1.4";
}

bool open_section(int32_t unit, std::string_view section, int32_t n, bool& negative) {
  ControlsState& s = controls_state();
  negative = false;
  for (auto& f : s.KTR_FIELDS) f.clear();
  std::array<Text512, KGRP_COLUMNS> names{};
  Text512 err;
  INI_GET_FIELDS(unit, "", section, "Fields", "|", err, n, std::span<Text512>(names.data(), static_cast<size_t>(n)));
  for (int32_t i = 0; i < n; ++i) {
    s.KTR_FIELDS[static_cast<size_t>(i)].assign(STR_UPPER_COPY(trim(names[static_cast<size_t>(i)].view())));
  }
  // The line after "Start=" of the section.
  const size_t count = unit_line_count(unit);
  const std::string head = "[" + STR_UPPER_COPY(section) + "]";
  size_t i = 0;
  while (i < count && STR_UPPER_COPY(trim(unit_line(unit, i))) != head) ++i;
  if (i == count) return false;
  for (++i; i < count; ++i) {
    const std::string_view l = trim(unit_line(unit, i));
    if (!l.empty() && l.front() == '[') return false;
    const size_t eq = l.find('=');
    if (eq == std::string_view::npos || STR_UPPER_COPY(trim(l.substr(0, eq))) != "START") continue;
    std::string_view value = l.substr(eq + 1);
    value = value.substr(0, value.find(';'));
    int32_t start = 0;
    if (read_int(value, start) && start < 0) negative = true;
    unit_set_line_pos(unit, i + 1);
    return true;
  }
  return false;
}

bool valid_day_month(int32_t day, int32_t month) {
  if (month < 1 || month > 12) return false;
  static constexpr int32_t last[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day >= 1 && day <= last[month - 1];
}

bool fixed_record_line(std::string_view raw) {
  if (LINE_IS_COMMENT(raw)) return false;
  const size_t eq = raw.find('=');
  if (eq != std::string_view::npos) {
    const std::string_view name = trim(raw.substr(0, eq));
    if (!name.empty() && name.find(' ') == std::string_view::npos) return false;
  }
  return true;
}

namespace {
std::string_view col(std::string_view raw, size_t c, size_t w) { return field_at(raw, c, w); }
bool yes(std::string_view raw, size_t c) {
  const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(col(raw, c, 1).empty() ? ' ' : col(raw, c, 1)[0])));
  return ch == 'J' || ch == 'Y';
}
bool fixed_int(std::string_view raw, size_t c, size_t w, int32_t& v) { return read_I(col(raw, c, w), v) == 0; }
bool fixed_real(std::string_view raw, size_t c, size_t w, float& v) { return read_F(col(raw, c, w), 0, v) == 0; }
}  // namespace

bool parse_fixed_member(std::string_view raw, int32_t n, KTR_LINE& line) {
  const size_t m = static_cast<size_t>(n - 1);
  line.VORZEICHEN[m].assign(trim(col(raw, 35, 2)));
  if (!fixed_int(raw, 38, 3, line.KTRKNG[m])) return false;
  float f = 0.0f;
  const std::string_view ff = col(raw, 41, 5);
  if (trim(ff).empty()) {
    line.FAKTOR[m] = 1.0f;
  } else {
    if (!fixed_real(raw, 41, 5, f)) return false;
    line.FAKTOR[m] = f;
  }
  return true;
}

bool parse_fixed(std::string_view raw, bool group, KTR_LINE& line) {
  line = KTR_LINE{};
  line.KEY.assign(STR_UPPER_COPY(col(raw, 4, 4)));
  line.AKTIV = yes(raw, 9);
  if (!fixed_int(raw, 13, 3, line.ID)) return false;
  line.CID = ktr_cid_of_number(line.ID);
  line.TYP.assign(STR_UPPER_COPY(trim(col(raw, 26, 1))));
  const bool fun = takes_function(line.TYP);
  line.FKTSTZ = fun && STR_UPPER_COPY(col(raw, 18, 1)) == "J";
  line.FKTZEIT = fun && STR_UPPER_COPY(col(raw, 20, 1)) == "J";
  if (!fixed_int(raw, 22, 1, line.FKTART)) return false;
  if (!group) line.SYSZUST.assign(STR_UPPER_COPY(trim(col(raw, 30, 3))));
  line.WEL = line.AKTIV && yes(raw, 48);
  const std::string_view option = col(raw, 52, group ? 21 : 20);
  line.STOFFKEY.assign(trim(option.substr(0, std::min<size_t>(4, option.size()))));
  auto opt = [&](size_t k) {
    if (option.size() < k) return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(option[k - 1])));
    return c == 'J' || c == 'Y';
  };
  line.GLAETTUNG = opt(6);
  line.ZIELBEZUG = opt(8);
  line.SUMZEIT = controls_state().version.view() == "1.4" && opt(12);
  if (!fixed_real(raw, 75, 10, line.SOLL)) return false;
  if (!fixed_int(raw, 86, 3, line.SOLLJGG)) return false;
  if (!fixed_int(raw, 92, 3, line.ISTCALCMODE)) return false;
  if (!fixed_int(raw, 97, 5, line.ISTNZSCHR)) return false;
  if (!fixed_int(raw, 104, 2, line.ISTFIXSTART_DAY) || !fixed_int(raw, 107, 2, line.ISTFIXSTART_MONTH) ||
      !fixed_int(raw, 110, 2, line.ISTFIXEND_DAY) || !fixed_int(raw, 113, 2, line.ISTFIXEND_MONTH))
    return false;
  if (!fixed_int(raw, 123, 5, line.ISTZSCHR)) return false;
  line.GRENZEN = yes(raw, 129);
  if (!fixed_real(raw, 130, 10, line.R4MIN) || !fixed_real(raw, 141, 10, line.R4MAX)) return false;
  line.BEZYACHSE.assign(col(raw, 192, 15));
  int32_t mode = 0, typ = 0;
  if (!fixed_int(raw, 208, 3, mode) || !fixed_int(raw, 212, 3, typ)) return false;
  line.CALCINTMODE = static_cast<int16_t>(std::clamp(mode, -999, 999));
  line.CALCINTTYP = static_cast<int16_t>(std::clamp(typ, -999, 999));
  if (!fixed_int(raw, 216, 6, line.CALCINTFAKTOR)) return false;
  line.CALCINTDATUM.assign(col(raw, 223, 16));
  if (!fixed_int(raw, 240, 3, line.CALCINTJGG) || !fixed_int(raw, 244, 3, line.CALCINTWGG) ||
      !fixed_int(raw, 248, 3, line.CALCINTTGG))
    return false;
  line.BESCHREIBUNG.assign(raw.size() >= 253 ? raw.substr(252) : std::string_view());
  if (group && !parse_fixed_member(raw, 1, line)) return false;
  return true;
}

int32_t new_function_reference(std::string_view key, std::string_view cid, const KTR_LINE& line);

bool create_companion(int32_t slot, const KTR_LINE& line, bool gauges) {
  const std::string_view t = line.TYP.view();
  if (t == "A" || t == "S" || t == "F" || t == "Z") {
    const int32_t k = KAKT_NEWSLOT();
    if (k == 0) return false;
    KTR_SETCOMPANION(slot, k);
    return KAKT_CREATE(k);
  }
  if (t == "B" || t == "C") {
    const int32_t k = KBIL_NEWSLOT();
    if (k == 0) return false;
    KTR_SETCOMPANION(slot, k);
    return KBIL_CREATE(k, line.SOLL, line.SOLLJGG, line.ISTCALCMODE, line.ISTNZSCHR, line.ISTZSCHR,
                       line.ISTFIXSTART_DAY, line.ISTFIXSTART_MONTH, line.ISTFIXEND_DAY, line.ISTFIXEND_MONTH);
  }
  if (t == "P" && gauges) {
    const int32_t k = KPEG_NEWSLOT();
    if (k > 0) KTR_SETCOMPANION(slot, k);
  }
  return true;
}

}  // namespace ktr_detail

FixedText<3> ktr_cid_of_number(int32_t id) {
  std::string s = std::to_string(id);
  if (s.size() > 3) s = "***";
  s = std::string(3 - s.size(), '0') + s;
  FixedText<3> t;
  t.assign(s);
  return t;
}

void KTR_SETSUBSYSTEM(bool cut) { controls_state().sub_system = cut; }

bool KTR_READLINE(int32_t unit, std::string_view selector, int32_t n, bool mode, KTR_LINE& line, bool group) {
  ControlsState& s = controls_state();
  s.last_short = false;
  std::string raw;
  while (true) {
    if (!next_line(unit, raw)) {
      s.end_of_file = true;
      return false;
    }
    if (LINE_IS_COMMENT(raw)) continue;
    const Parse p = parse_table(raw, group, std::clamp(n + 1, 1, KGRP_MEMBERS_MAX), line);
    if (p == Parse::BadNumber) s.end_of_file = true;
    s.last_short = p == Parse::Short;
    if (p != Parse::Ok) return false;
    bool skip = false;
    if (RECORD_KEY_MATCH(selector, line.KEY.view(), n, mode, skip)) return true;
    if (!skip) return false;
  }
}

namespace {

void count_type(const FixedText<1>& typ, int32_t& nkakt, int32_t& nkbil, int32_t& nkpeg) {
  const std::string t = STR_UPPER_COPY(typ.view());
  if (t == "A" || t == "F" || t == "S" || t == "Z") ++nkakt;
  if (t == "B" || t == "C") ++nkbil;
  if (t == "P") ++nkpeg;
}

// The checks of a control line, in their order; errors set the flag and
// the later checks still run.
void check_control(KTR_LINE& line, std::string_view E, bool fixed, bool annual, bool weekly, bool daily,
                   bool& error, bool& warning) {
  const std::string_view key = line.KEY.view();
  const std::string_view second = fixed ? line.BESCHREIBUNG.view() : key;
  auto err = [&](int32_t number, std::string_view t1, std::string_view t2, int32_t v = 0) {
    error = MSG_ERROR(number, t1, t2, v) || error;
  };
  if (KNG_KIND_FROM_LETTER(key) == 0) err(MSG_KTR_INVALID_STATE, key, line.SYSZUST.view());
  if (line.ID < 1) err(MSG_KTR_NO_ID, E, fixed ? second : E);
  if (line.ID >= 1 && KTR_FINDID(line.ID) != 0) err(MSG_KTR_DUPLICATE_ID, E, line.BESCHREIBUNG.view());
  const std::string_view t = line.TYP.view();
  if (t.size() != 1 || std::string_view("ASFBCPZ").find(t) == std::string_view::npos) err(MSG_KTR_TYPE, E, second);
  auto steps = [&](int32_t v) {
    if (v > KBIL_STEPS_MAX) err(MSG_KTR_STEPS_MAX, E, second, KBIL_STEPS_MAX);
    if (v < 1) err(MSG_KTR_STEPS_MIN, E, second, 1);
  };
  if (t == "B") {
    if (line.ISTCALCMODE < 1 || line.ISTCALCMODE > 4) err(MSG_KTR_ISTCALCMODE, E, second);
    steps(line.ISTZSCHR);
    steps(line.ISTNZSCHR);
    if (!valid_day_month(line.ISTFIXSTART_DAY, line.ISTFIXSTART_MONTH)) err(MSG_KTR_FIXDATE, E, second);
    if (!valid_day_month(line.ISTFIXEND_DAY, line.ISTFIXEND_MONTH)) err(MSG_KTR_FIXDATE, E, second);
  }
  // Type C sizes its register by ISTNZSCHR in mode 1 and by ISTZSCHR in
  // mode 4: those counts are checked as for type B.
  if (t == "C") {
    if (line.ISTCALCMODE == 1) steps(line.ISTNZSCHR);
    if (line.ISTCALCMODE == 4) steps(line.ISTZSCHR);
  }
  if (line.FKTART < 0 || line.FKTART > 5) err(MSG_KTR_FUNCTION_MODE, E, second);
  if (line.SOLLJGG > 0 && !annual) err(MSG_SECTION_MISSING, E, "JGG ");
  if (line.CALCINTMODE < 0 || line.CALCINTMODE > 3) err(MSG_KTR_CALCINTMODE, E, second, line.CALCINTMODE);
  // The interval's unit, count and reference date are used only by the
  // evaluation at intervals (mode 1): only there must they be sound.
  if (line.CALCINTMODE == 1) {
    if (line.CALCINTTYP < 1 || line.CALCINTTYP > 6) err(MSG_KTR_CALCINTTYP, E, second, line.CALCINTTYP);
    if (line.CALCINTFAKTOR < 1) err(MSG_KTR_CALCINTFAKTOR, E, second);
    FixedText<17> intern;
    DATE_GER2INTERN(line.CALCINTDATUM.full(), intern);
    // A text that is no date becomes the error date, which is no reference;
    // the log names the file, the line and the field.
    if (!DATE_CHECK(intern) || DATE_TEXT2R8(intern.full()) == DATE_ERROR_VALUE) {
      LOG_WRITE(controls_state().file_name + ": line " + std::to_string(line.FILE_LINE) + ": control " +
                    std::string(trim_right_blanks(E)) + ": the date CALCINTDATUM \"" +
                    std::string(trim(line.CALCINTDATUM.view())) + "\" cannot be read",
                LOG_KIND_ERROR());
      err(MSG_KTR_CALCINTDATUM, E, second);
    }
  }
  if (line.CALCINTJGG > 0 && !annual) err(MSG_SECTION_MISSING, E, "JGG");
  if (line.CALCINTWGG > 0 && !weekly) err(MSG_SECTION_MISSING, E, "WGG");
  if (line.CALCINTTGG > 0 && !daily) err(MSG_SECTION_MISSING, E, "TGG");
  // A substance code must name one of the run's substances.
  if (!line.STOFFKEY.empty() && ZUST_FINDSTOFF(line.STOFFKEY.view()) == 0)
    err(MSG_KTR_SUBSTANCE, key, line.STOFFKEY.view());
  if (fixed && line.GRENZEN && line.R4MIN >= line.R4MAX) err(MSG_KTR_MINMAX, E, " ");
  if (line.SOLL < 0.0f) warning = MSG_WARNING(WRN_KTR_TARGET_NEGATIVE, E, second, 0) || warning;
}

// Checks and creates one control of element E; false ends the reading.
bool take_control(KTR_LINE& line, std::string_view E, int32_t ielem, bool fixed, bool annual, bool weekly,
                  bool daily, bool gauges, bool& error, bool& warning, bool& companion_failed) {
  if (companion_failed) return false;
  // A further control of the element carries a blank key in the file.
  if (line.KEY.empty()) line.KEY.assign(E);
  line.SYSZUST.assign(STR_UPPER_COPY(line.SYSZUST.view()));
  line.TYP.assign(STR_UPPER_COPY(line.TYP.view()));
  FixedText<3> base;
  line.ABLAUF = ZUST_ABLAUF(line.SYSZUST.view(), base);
  line.SYSZUST2 = base;
  bool failed = false;
  check_control(line, E, fixed, annual, weekly, daily, failed, warning);
  if (failed) {
    error = true;
    return false;
  }
  if (line.SOLL < 0.0f) line.SOLL = -line.SOLL;
  if (!line.AKTIV) line.WEL = false;
  line.FKTID = 0;
  if (takes_function(line.TYP)) {
    line.FKTID = new_function_reference(E, line.CID.full(), line);
    if (line.FKTID <= 0) {
      error = true;
      return false;
    }
  }
  const int32_t slot = KTR_NEWSLOT();
  if (slot == 0) return false;
  line.IELEM = ielem;
  if (!KTR_CREATE(slot, line)) {
    error = true;
    return false;
  }
  if (!create_companion(slot, line, gauges)) {
    error = true;
    companion_failed = true;
  }
  return true;
}

// Parses the [KTR] lines once: every line up to the first that does not
// read, and the first line of every key.
void parse_section(int32_t unit) {
  ControlsState& s = controls_state();
  s.section_parsed = true;
  s.section_ok = true;
  s.section_lines.clear();
  s.first_line_of_key.clear();
  bool negative = false;
  if (!open_section(unit, "KTR", KTR_COLUMNS, negative)) return;
  if (negative) {
    s.section_ok = false;
    return;
  }
  std::string raw;
  while (next_line(unit, raw)) {
    if (LINE_IS_COMMENT(raw)) continue;
    KtrParsedLine p;
    if (parse_table(raw, false, 1, p.line) != Parse::Ok) break;
    p.line.FILE_LINE = static_cast<int32_t>(unit_line_pos(unit));
    const std::string key(trim(p.line.KEY.view()));
    if (!key.empty()) s.first_line_of_key.try_emplace(key, static_cast<int32_t>(s.section_lines.size()));
    s.section_lines.push_back(std::move(p));
  }
}

}  // namespace

int32_t KTR_READ(int32_t unit, int32_t& nkakt, int32_t& nkbil, int32_t& nkpeg, int32_t& ngroup) {
  ControlsState& s = controls_state();
  nkakt = nkbil = nkpeg = ngroup = 0;
  int32_t n = 0;
  s.section_parsed = false;
  s.version_reported = false;
  {
    const UnitInfo* u = unit_connection(unit);
    s.file_name = u != nullptr ? u->name : std::string(".KTR");
  }
  s.version.assign("1.0");
  {
    int32_t status = 0;
    FixedText<3> v;
    INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "0", v, status);
    s.version = v;
  }
  unit_rewind(unit);
  if (table_layout()) {
    bool negative = false;
    if (open_section(unit, "KTR", KTR_COLUMNS, negative) && !negative) {
      s.end_of_file = false;
      KTR_LINE line;
      while (KTR_READLINE(unit, " ", 0, false, line, false)) {
        ++n;
        count_type(line.TYP, nkakt, nkbil, nkpeg);
      }
    }
    unit_rewind(unit);
    if (open_section(unit, "KGRP", KGRP_COLUMNS, negative) && !negative) {
      s.end_of_file = false;
      KTR_LINE line;
      // A line that is too short is passed over here; the group reader
      // ends at it, and KTR_START then finds the groups after it missing.
      while (!s.end_of_file) {
        if (!KTR_READLINE(unit, "KGRP", 0, false, line, true)) continue;
        ++n;
        ++ngroup;
        count_type(line.TYP, nkakt, nkbil, nkpeg);
      }
    }
  } else {
    std::string raw;
    KTR_LINE line;
    while (next_line(unit, raw)) {
      if (!fixed_record_line(raw)) continue;
      const bool group = STR_UPPER_COPY(field_at(raw, 4, 4)) == "KGRP";
      if (!parse_fixed(raw, group, line)) continue;
      if (line.KEY.empty()) continue;
      ++n;
      count_type(line.TYP, nkakt, nkbil, nkpeg);
      if (group) ++ngroup;
    }
  }
  s.end_of_file = false;
  unit_rewind(unit);
  return n;
}

bool KTR_READELEM(int32_t unit, std::string_view key, int32_t ielem, bool annual, bool weekly, bool daily,
                  bool gauges, bool& error, bool& warning) {
  ControlsState& s = controls_state();
  ensure_version(unit);
  const std::string_view E = trim_right_blanks(key);
  bool companion_failed = false;
  if (table_layout()) {
    if (!s.section_parsed) parse_section(unit);
    unit_rewind(unit);
    if (!s.section_ok) {
      error = MSG_ERROR(MSG_KTR_STRUCTURE, " ", "*.ktr", 0) || error;
      return false;
    }
    auto it = s.first_line_of_key.find(std::string(trim(E)));
    if (it == s.first_line_of_key.end()) return true;
    for (size_t i = static_cast<size_t>(it->second); i < s.section_lines.size(); ++i) {
      if (i > static_cast<size_t>(it->second) && !s.section_lines[i].line.KEY.empty()) break;
      KTR_LINE line = s.section_lines[i].line;
      if (!take_control(line, E, ielem, false, annual, weekly, daily, gauges, error, warning, companion_failed))
        return false;
    }
    return true;
  }
  if (!fixed_layout()) {
    // A layout the reader does not know: the log names the file and the
    // version found, once for the file.
    if (!s.version_reported) {
      s.version_reported = true;
      const UnitInfo* u = unit_connection(unit);
      LOG_WRITE("Controls file " + (u != nullptr ? u->name : s.file_name) + ": the version \"" +
                    std::string(trim_right_blanks(s.version.view())) + "\" is not read (versions 1.2, 1.3 and 1.4)",
                LOG_KIND_ERROR());
    }
    return false;
  }
  unit_rewind(unit);
  std::string raw;
  KTR_LINE line;
  bool found = false;
  const std::string upper = STR_UPPER_COPY(E);
  bool ok = true;
  while (next_line(unit, raw)) {
    if (found && !raw.empty() && raw[0] == '*') break;
    if (!fixed_record_line(raw)) continue;
    if (STR_UPPER_COPY(trim_right_blanks(field_at(raw, 4, 4))) != upper) continue;
    if (!parse_fixed(raw, false, line)) continue;
    line.FILE_LINE = static_cast<int32_t>(unit_line_pos(unit));
    found = true;
    if (STR_UPPER_COPY(field_at(raw, 12, 1)) != "Y") {
      error = MSG_ERROR(MSG_KTR_MARKER, E, "Y   ", 0) || error;
      ok = false;
      break;
    }
    if (!take_control(line, E, ielem, true, annual, weekly, daily, gauges, error, warning, companion_failed)) {
      ok = false;
      break;
    }
  }
  unit_rewind(unit);
  return ok;
}

}  // namespace qx
