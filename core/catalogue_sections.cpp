/*
 * Supplies the non-template steps that catalogue_read_section runs on one text unit: the column
 * names, then the row count, then one row after another, whose cells are cut and converted. The
 * unit's read position is the state these steps share, so rows may be fetched only after the count
 * has been found. Each step that fails logs its own entry, except the cell conversion, which only
 * returns false and leaves the logging to its caller.
 */
#include "core/catalogue_sections.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/text_util.h"
#include "core/unit_table.h"

namespace qx {

namespace {

// Rows and values are read up to this many characters.
constexpr size_t kLineWidth = 512;
// Numbers are read from the first 100 characters of a cell.
constexpr size_t kNumberWidth = 100;

// With the German texts and a section X this gives: Fehler beim Lesen von "Fields" X.
void log_key(std::string_view lead, std::string_view key, std::string_view section) {
  std::string t(lead);
  t += '"';
  t += key;
  t += "\" ";
  t += trim_right_blanks(section);
  LOG_WRITE(t, LOG_KIND_ERROR());
}

// A real cell holds a decimal number only: digits, sign, point, blanks and
// an exponent letter. The field reader would also take words such as "NaN".
bool real_characters(std::string_view field) {
  for (char c : field) {
    const bool ok = (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.' || c == 'E' ||
                    c == 'e' || c == 'D' || c == 'd';
    if (!ok) return false;
  }
  // An empty field passes too, so that an empty cell still reaches read_F.
  return true;
}

}  // namespace

void catalogue_log_text(std::string_view lead, std::string_view section) {
  std::string t(lead);
  t += trim_right_blanks(section);
  LOG_WRITE(t, LOG_KIND_ERROR());
}

void catalogue_log_line(std::string_view line) {
  std::string t("Fehler in Zeile: ");
  t += trim_right_blanks(line);
  LOG_WRITE(t, LOG_KIND_ERROR());
}

void catalogue_log_save(std::string_view lead, std::string_view key, std::string_view section) {
  std::string t(lead);
  t += trim_right_blanks(key);
  t += " in ";
  t += trim_right_blanks(section);
  LOG_WRITE(t, LOG_KIND_ERROR());
}

bool catalogue_read_fields(int32_t unit, std::string_view section, int32_t slots,
                           const SectionTexts& texts, std::vector<std::string>& slot_names) {
  Text512 value;
  int32_t status = 0;
  const int32_t len = INI_GET_STRING(unit, "", section, "Fields", "", value, status);
  if (status < 0 || len <= 0 || value.empty()) {
    log_key(texts.fields_lead, "Fields", section);
    return false;
  }
  // Names beyond the last slot are never looked at: with slots = 2, "a|b|c" gives "A" and "B".
  slot_names.assign(static_cast<size_t>(slots > 0 ? slots : 0), std::string());
  for (int32_t j = 1; j <= slots; ++j) {
    STR_UPPER(STR_ITEM(value.view(), "|", j).view(), slot_names[static_cast<size_t>(j - 1)]);
  }
  return true;
}

bool catalogue_read_count(int32_t unit, std::string_view section, const SectionTexts& texts,
                          int32_t& count) {
  int32_t status = 0;
  // The value lands in the caller's variable even when the check below fails;
  // catalogue_read_section then stores it as the table's count.
  count = INI_GET_INT(unit, "", section, "CountValues", 0, status);
  if (status < 0 || count < 1) {
    log_key(texts.count_lead, "CountValues", section);
    return false;
  }
  return true;
}

RowRead catalogue_next_row(int32_t unit, std::string_view section, const SectionTexts& texts,
                           std::string& line) {
  for (;;) {
    if (!unit_read_line(unit, line)) {
      // A failed read on a unit that is still connected is taken as the end of the file.
      if (unit_is_connected(unit)) {
        catalogue_log_text(texts.end_of_file, section);
      } else {
        catalogue_log_line("");
      }
      return RowRead::Failed;
    }
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    // Only a "#" in the very first column marks a comment. An empty line is handed back as a row
    // and counts towards the announced number.
    if (!line.empty() && line[0] == '#') continue;
    return RowRead::Row;
  }
}

std::string catalogue_cell(std::string_view line, int32_t j) { return STR_ITEM(line, "|", j).str(); }

bool catalogue_convert(CellKind kind, std::string_view cell, CellValue& value) {
  value = CellValue{};
  const std::string_view field = cell.substr(0, kNumberWidth);
  switch (kind) {
    case CellKind::Int32:
    case CellKind::Int16: {
      int32_t v = 0;
      if (read_I(field, v) != EDIT_OK) return false;
      // Read as 32 bits and checked afterwards, so 40000 fails as Int16 instead of wrapping to a
      // negative number.
      if (kind == CellKind::Int16 && (v < -32768 || v > 32767)) return false;
      value.integer = v;
      return true;
    }
    case CellKind::Real: {
      if (!real_characters(field)) return false;
      float v = 0.0f;
      if (read_F(field, 0, v) != EDIT_OK) return false;
      value.real = v;
      return true;
    }
    case CellKind::Text:
      // The view points into the caller's cell and copies nothing, so the cell must outlive the
      // value; the reader calls store while its cell string still exists.
      value.text = trim_right_blanks(cell);
      return true;
  }
  return false;
}

}  // namespace qx
