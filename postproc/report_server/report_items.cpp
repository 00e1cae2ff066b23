/*
 * Fills report items from an input file and supplies the line, logging and limiting helpers shared
 * with the settings reader. The item list gives the headings; each heading names an item whose
 * section holds "key=value" lines. RPT_READ_ITEMS scans the file once and hands each such line to
 * RPT_ITEM_SETKEY, which finds the field through the key table, whereas RPT_ITEM_READ looks the
 * keys of one given section up one by one. The first way skips bad values with a warning, the
 * second stops at the first error. Both depend on the items having been created before.
 */
#include "postproc/report_server/report_items.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

// Characters of a line that count. Reading, key splitting and the section comparison all cut at
// this length, so text behind it has no effect.
constexpr size_t k_line_max = 512;
// A numeric value of this many characters or more has no two-digit field
// width and cannot be read.
constexpr size_t k_field_max = 100;
constexpr std::string_view k_itemlist = "ITEMLIST";

// Selects how RPT_ITEM_SETKEY converts a value and which field look-up it uses.
enum class KeyKind { Text, Integer, Real, Logical, Delimiter };

struct ItemKey {
  std::string_view key;
  KeyKind kind;
};

// The item keys in the order in which a key is compared.
constexpr std::array<ItemKey, 26> k_item_keys = {{
    {"InputFile", KeyKind::Text},       {"Label", KeyKind::Text},
    {"Blank", KeyKind::Integer},        {"LenOut", KeyKind::Integer},
    {"DecimalOut", KeyKind::Integer},   {"SearchString", KeyKind::Text},
    {"RelativeCol", KeyKind::Integer},  {"RowsBelowSearchString", KeyKind::Integer},
    {"ValuePosLeft", KeyKind::Integer}, {"ValueLength", KeyKind::Integer},
    {"ValueRows", KeyKind::Integer},    {"EmptyRowsAbove", KeyKind::Integer},
    {"EmptyRowsBelow", KeyKind::Integer}, {"IsValue", KeyKind::Logical},
    {"Factor", KeyKind::Real},          {"HTMLStart", KeyKind::Text},
    {"HTMLEnd", KeyKind::Text},         {"HTMLCreateTable", KeyKind::Logical},
    {"Delimiter", KeyKind::Delimiter},  {"HTMLTableHeader", KeyKind::Text},
    {"HTMLTableFooter", KeyKind::Text}, {"ItemPosLeft", KeyKind::Text},
    {"ItemLength", KeyKind::Text},      {"IsRptResult", KeyKind::Logical},
    {"RptNumber", KeyKind::Integer},    {"TableRows", KeyKind::Integer},
}};

// Null for a key that is not a text. RPT_ITEM_SETKEY dereferences the result untested, so every
// Text key of the table needs a line here; the same holds for Integer keys in int_field and
// Logical keys in bool_field.
Text512* text_field(RPT_ITEM& it, std::string_view key) {
  if (key == "InputFile") return &it.InputFile;
  if (key == "Label") return &it.Label;
  if (key == "SearchString") return &it.SearchString;
  if (key == "HTMLStart") return &it.HTMLStart;
  if (key == "HTMLEnd") return &it.HTMLEnd;
  if (key == "HTMLTableHeader") return &it.HTMLTableHeader;
  if (key == "HTMLTableFooter") return &it.HTMLTableFooter;
  if (key == "ItemPosLeft") return &it.ItemPosLeft;
  if (key == "ItemLength") return &it.ItemLength;
  if (key == "Delimiter") return &it.Delimiter;
  return nullptr;
}

int32_t* int_field(RPT_ITEM& it, std::string_view key) {
  if (key == "Blank") return &it.Blank;
  if (key == "LenOut") return &it.LenOut;
  if (key == "DecimalOut") return &it.DecimalOut;
  if (key == "RelativeCol") return &it.RelativeCol;
  if (key == "RowsBelowSearchString") return &it.RowsBelowSearchString;
  if (key == "ValuePosLeft") return &it.ValuePosLeft;
  if (key == "ValueLength") return &it.ValueLength;
  if (key == "ValueRows") return &it.ValueRows;
  if (key == "EmptyRowsAbove") return &it.EmptyRowsAbove;
  if (key == "EmptyRowsBelow") return &it.EmptyRowsBelow;
  if (key == "RptNumber") return &it.RptNumber;
  if (key == "TableRows") return &it.TableRows;
  return nullptr;
}

bool* bool_field(RPT_ITEM& it, std::string_view key) {
  if (key == "IsValue") return &it.IsValue;
  if (key == "HTMLCreateTable") return &it.HTMLCreateTable;
  if (key == "IsRptResult") return &it.IsRptResult;
  return nullptr;
}

// The limits of the counts that bound write loops, as they are read.
int32_t limited_item_value(std::string_view section, std::string_view key, int32_t v) {
  // For example "Blank=-3" is stored as 0 and a warning is logged.
  if (key == "Blank" || key == "RelativeCol") return rpt_limit(v, 0, RPT_LIMIT_COLUMN, section, key);
  if (key == "EmptyRowsAbove" || key == "EmptyRowsBelow") return rpt_limit(v, 0, RPT_LIMIT_ROWS, section, key);
  if (key == "RowsBelowSearchString") {
    // Bounded below only: the upper limit is the largest value the type can hold.
    return rpt_limit(v, 0, std::numeric_limits<int32_t>::max(), section, key);
  }
  // The remaining integers, such as LenOut or ValueLength, pass unchanged.
  return v;
}

// Reads the headings of [ITEMLIST]: the count, and heading number `want`
// (0: none wanted) into `heading`. The count stops at the wanted heading.
int32_t walk_itemlist(int32_t want, int32_t unit, std::string_view path, bool opened, Text512* heading) {
  if (!opened && !rpt_open_input(unit, path)) return 0;
  int32_t status = 0;
  // This look-up also positions the unit: the headings are read from the line behind the Start
  // line. The number itself is merely tested for being negative.
  const int32_t start = INI_GET_INT(unit, path, k_itemlist, "Start", 0, status);
  int32_t count = 0;
  if (status != 0 || start < 0) {
    rpt_key_entry("Start", k_itemlist, LOG_KIND_ERROR());
  } else if (rpt_start_found(unit, k_itemlist)) {
    std::string line;
    while (rpt_next_line(unit, line)) {
      // A blank line ends the list, and the test also ensures that line[0] exists in the next
      // statement.
      if (trim_right_blanks(line).empty()) break;
      if (line[0] == '#') continue;
      ++count;
      // The count is at least 1 here, so a wanted number of 0 never matches and the whole list is
      // counted. With the lines "A", "#B", "C", number 2 gives "C" and returns 2; number 5 also
      // returns 2 but leaves the heading untouched.
      if (count == want) {
        if (heading != nullptr) *heading = trim_right_blanks(line);
        break;
      }
    }
  }
  if (!opened) FILE_CLOSE(unit);
  return count;
}

// A section line: "[" in column 1 and "]" as the last non-blank character.
bool section_name(std::string_view line, std::string_view& name) {
  const std::string_view t = trim_right_blanks(line);
  // The length test keeps a lone "[" or "]" out and the substr length from wrapping. Blanks after
  // "[" stay part of the name, those before "]" are dropped.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = trim_right_blanks(t.substr(1, t.size() - 2));
  return true;
}

}  // namespace

bool rpt_open_input(int32_t unit, std::string_view path) {
  const std::string_view p = trim_right_blanks(path);
  // Any code other than FILE_RC_OK counts as failure, and the unit is closed so that it is free
  // for the next open.
  if (FILE_OPEN_TEXT(unit, p, 1) == FILE_RC_OK) return true;
  FILE_CLOSE(unit);
  LOG_WRITE("\"" + std::string(p) + "\"" + utf8_to_cp1252(" kann nicht geöffnet werden!"), LOG_KIND_ERROR());
  return false;
}

// Tells whether the look-up just made stopped at a Start line of the given section. It inspects
// the lines already read, so it must directly follow that look-up.
bool rpt_start_found(int32_t unit, std::string_view section) {
  const size_t pos = unit_line_pos(unit);
  if (pos == 0) return false;
  std::string_view key_line = unit_line(unit, pos - 1);
  // The line must begin with exactly "Start="; an indented key or one with a blank before "=" is
  // not accepted.
  if (key_line.substr(0, 6) != "Start=") return false;
  // The key search stops at every line beginning with "[", so the nearest
  // one above the key line is the section line it searched.
  for (size_t i = pos - 1; i-- > 0;) {
    // The loop starts one line above the key line: at position 8 the key line has index 7, and
    // indices 6 down to 0 are examined until one begins with "[".
    const std::string_view l = unit_line(unit, i);
    if (!l.empty() && l[0] == '[') {
      return trim_right_blanks(l.substr(0, std::min(l.size(), k_line_max))) == "[" + std::string(section) + "]";
    }
  }
  return false;
}

bool rpt_next_line(int32_t unit, std::string& line) {
  if (!unit_read_line(unit, line)) return false;
  if (line.size() > k_line_max) line.resize(k_line_max);
  return true;
}

void rpt_key_entry(std::string_view key, std::string_view section, std::string_view kind) {
  std::string msg = "Key-Word ";
  msg += trim_right_blanks(key);
  msg += " in Section ";
  msg += trim_right_blanks(section);
  msg += " kann nicht gelesen werden!";
  LOG_WRITE(msg, kind);
}

int32_t rpt_limit(int32_t value, int32_t lo, int32_t hi, std::string_view section, std::string_view key) {
  if (value >= lo && value <= hi) return value;
  const int32_t limit = value < lo ? lo : hi;
  std::string msg = "Datei \"";
  msg += report_state().input_path.view();
  msg += "\", Section ";
  msg += trim_right_blanks(section);
  msg += ", Key-Word ";
  msg += trim_right_blanks(key);
  msg += ": Wert ";
  msg += std::to_string(value);
  msg += " wird auf ";
  msg += std::to_string(limit);
  msg += " begrenzt!";
  LOG_WRITE(msg, LOG_KIND_WARNING());
  return limit;
}

// Walks with number 0, which yields the total; the first and last parameters are not used.
int32_t RPT_ITEMLIST_COUNT(int32_t, int32_t unit, std::string_view path, bool opened, Text512&) {
  return walk_itemlist(0, unit, path, opened, nullptr);
}

// The result equals the index when the heading exists. An index of 0 or below finds none and
// returns the total.
int32_t RPT_ITEMLIST_HEADING(int32_t index, int32_t unit, std::string_view path, bool opened, Text512& heading) {
  return walk_itemlist(std::max(index, 0), unit, path, opened, &heading);
}

int32_t RPT_READ_ITEMS(int32_t n, int32_t unit, std::string_view path, bool opened) {
  if (!opened && !rpt_open_input(unit, path)) return 0;
  // Earlier look-ups leave the unit somewhere within the file, and item sections may stand before
  // that place.
  unit_rewind(unit);
  std::string line;
  while (rpt_next_line(unit, line)) {
    std::string_view name;
    if (!section_name(line, name)) continue;
    const int32_t k = RPT_ITEM_FIND(n, name);
    // Sections whose name matches no item are skipped here.
    if (k == 0) continue;
    // The block runs to the first blank line, and a section line inside it is not recognised as a
    // new section. If a section occurs twice, its later values overwrite the earlier ones.
    while (rpt_next_line(unit, line)) {
      if (trim_right_blanks(line).empty()) break;
      if (line[0] == '#') continue;
      RPT_ITEM_SETKEY(k, line);
    }
  }
  if (!opened) FILE_CLOSE(unit);
  return 1;
}

void RPT_ITEM_SETKEY(int32_t index, std::string_view line) {
  RPT_ITEM* it = RPT_ITEM_GET(index);
  if (it == nullptr) return;
  line = line.substr(0, std::min(line.size(), k_line_max));
  const size_t eq = line.find('=');
  const std::string_view t = trim_right_blanks(line);
  // A line without "=" or with a blank value changes nothing: in "Label=" the sign is at 5 and the
  // length is 6, so 6 >= 6 returns. The first "=" splits, so "Label=a=b" gives "a=b".
  if (eq == std::string_view::npos || eq + 1 >= t.size()) return;
  const std::string_view key = trim_right_blanks(line.substr(0, eq));
  const std::string_view value = t.substr(eq + 1);
  const auto found = std::find_if(k_item_keys.begin(), k_item_keys.end(),
                                  [&](const ItemKey& k) { return k.key == key; });
  // Unknown keys are dropped without a log entry. The comparison is exact, so "label" or an
  // indented key is unknown too.
  if (found == k_item_keys.end()) return;
  const std::string section(it->Name.view());
  switch (found->kind) {
    case KeyKind::Text:
      *text_field(*it, key) = value;
      break;
    case KeyKind::Delimiter:
      it->Delimiter = value == "TAB" ? std::string_view("\t") : value;
      break;
    case KeyKind::Logical:
      // Any other word, "true" in small letters included, leaves the field as it was.
      if (value == "TRUE" || value == "1") *bool_field(*it, key) = true;
      if (value == "FALSE" || value == "0") *bool_field(*it, key) = false;
      break;
    case KeyKind::Integer: {
      int32_t v = 0;
      // An unreadable number is logged as a warning, the field keeps its value and reading goes on
      // with the next line.
      if (value.size() >= k_field_max || read_I(value, v) != EDIT_OK) {
        rpt_key_entry(key, section, LOG_KIND_WARNING());
        break;
      }
      *int_field(*it, key) = limited_item_value(section, key, v);
      break;
    }
    case KeyKind::Real: {
      float v = 0.0f;
      if (value.size() >= k_field_max || read_F(value, 0, v) != EDIT_OK) {
        rpt_key_entry(key, section, LOG_KIND_WARNING());
        break;
      }
      it->Factor = v;
      break;
    }
  }
}

int32_t RPT_ITEM_READ(int32_t index, int32_t unit, std::string_view path, bool opened, std::string_view section) {
  RPT_ITEM* it = RPT_ITEM_GET(index);
  if (it == nullptr) return 0;
  if (!opened && !rpt_open_input(unit, path)) return 0;
  const std::string sec(trim_right_blanks(section));
  bool ok = true;
  // Each look-up in turn; the first whose status is not 0 ends the reading.
  auto failed = [&](std::string_view key, int32_t status) {
    // Logs the key as an error and clears ok, which alone decides the result. Fields set before
    // the failure keep their new values.
    if (status == 0) return false;
    rpt_key_entry(key, sec, LOG_KIND_ERROR());
    ok = false;
    return true;
  };
  auto text = [&](std::string_view key, Text512& field) {
    Text512 v;
    int32_t status = 0;
    INI_GET_STRING(unit, path, sec, key, "", v, status);
    if (failed(key, status)) return false;
    if (!v.empty()) field = v.view();
    return true;
  };
  auto integer = [&](std::string_view key, int32_t& field) {
    int32_t status = 0;
    // The default is 0 rather than the field's present value; for logical keys it is false and for
    // Factor 1.0.
    const int32_t v = INI_GET_INT(unit, path, sec, key, 0, status);
    if (failed(key, status)) return false;
    field = limited_item_value(sec, key, v);
    return true;
  };
  auto logical = [&](std::string_view key, bool& field) {
    int32_t status = 0;
    const bool v = INI_GET_BOOL(unit, path, sec, key, false, status);
    if (failed(key, status)) return false;
    field = v;
    return true;
  };
  auto real = [&](std::string_view key, float& field) {
    int32_t status = 0;
    const float v = INI_GET_REAL(unit, path, sec, key, 1.0f, status);
    if (failed(key, status)) return false;
    field = v;
    return true;
  };
  // "TAB" has no special meaning here: the delimiter is taken as written.
  bool done = text("InputFile", it->InputFile) && text("Label", it->Label) && integer("Blank", it->Blank) &&
              text("SearchString", it->SearchString) && integer("RelativeCol", it->RelativeCol) &&
              integer("RowsBelowSearchString", it->RowsBelowSearchString) &&
              integer("ValuePosLeft", it->ValuePosLeft) && integer("ValueLength", it->ValueLength) &&
              integer("ValueRows", it->ValueRows) && integer("EmptyRowsAbove", it->EmptyRowsAbove) &&
              integer("EmptyRowsBelow", it->EmptyRowsBelow) && logical("IsValue", it->IsValue) &&
              real("Factor", it->Factor) && text("HTMLStart", it->HTMLStart) && text("HTMLEnd", it->HTMLEnd) &&
              logical("HTMLCreateTable", it->HTMLCreateTable) && text("Delimiter", it->Delimiter);
  // The table keys are looked up only for an item that creates an HTML table, so HTMLCreateTable
  // has to be read first.
  if (done && it->HTMLCreateTable) {
    it->AdjustLeft = false;
    done = text("HTMLTableHeader", it->HTMLTableHeader) && text("HTMLTableFooter", it->HTMLTableFooter) &&
           text("ItemPosLeft", it->ItemPosLeft) && text("ItemLength", it->ItemLength);
  }
  // Reached after a failed look-up as well, so a unit opened here is closed in either case.
  if (!opened) FILE_CLOSE(unit);
  return ok ? 1 : 0;
}

}  // namespace qx
