/*
 * Reads the return periods that belong to a Tn key, either from a section of their own or from the
 * lines after StartTn. Both ways depend on the read position of the unit: looking up a key leaves
 * the unit behind that key's line, and the rows are read on from there. No other read on the unit
 * may therefore come between the lookup and the rows.
 */
#include "tasks/statistics/statistics_attributes.h"

#include <algorithm>
#include <vector>

#include "core/unit_table.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

namespace {

constexpr int32_t kMaxTn = 50;
// True when the line the settings reader read last is a StartTn line (the
// reader stands behind the key's line when it found it).
bool at_start_tn(int32_t unit) {
  // The position counts lines already read, so the last one has index pos - 1: at position 7 it is
  // element 6. The key is compared without regard to case, but the equals sign must follow it
  // directly.
  const std::vector<std::string>* lines = unit_text_lines(unit);
  const size_t pos = unit_line_pos(unit);
  if (lines == nullptr || pos < 1 || pos > lines->size()) return false;
  std::string_view line = (*lines)[pos - 1];
  const size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  line.remove_prefix(b);
  constexpr std::string_view key = "STARTTN=";
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (ascii_upper(line[i]) != key[i]) return false;
  }
  return true;
}

// The first blank- or comma-delimited word of the line, without leading blanks.
std::string_view first_word(std::string_view line) {
  // Only blanks are skipped in front, while a blank, comma or tab ends the word: "  12.5, note"
  // gives "12.5". A blank line gives an empty word.
  const size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  line.remove_prefix(b);
  const size_t e = line.find_first_of(" ,\t");
  return e == std::string_view::npos ? line : line.substr(0, e);
}

std::string too_many(std::string_view section) {
  return stat_attr_msg(section, "Tn", " Anzahl zu hoch! Erlaubt sind maximal:") + stat_i5(kMaxTn);
}

}  // namespace


// The count is stored before the rows are read, so after false it may be set while R4TN is only
// partly filled; callers must go by the result.
bool stat_read_tn_rows(int32_t unit, std::string_view section, std::string_view file, std::span<float> R4TN,
                       int32_t& count) {
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, "Tn", "", value, status);
  if (status < 0) {
    stat_error(stat_attr_msg(section, "Tn", " kann nicht gelesen werden!"));
    return false;
  }
  if (value.len() == 0) {
    stat_error(stat_attr_msg(section, "Tn", " ist nicht gesetzt!"));
    return false;
  }
  // The rows are read once, during READ, when a variable could not yet supply its value for a run.
  if (TASK_PARAM_NUMBER(value.view()) >= 1) {
    stat_error(stat_attr_msg(section, "Tn", " darf nicht als Variable gesetzt sein!"));
    return false;
  }
  const std::string_view v = value.view();
  // Limits the writes to the places the caller really has, should the span be shorter than 50.
  const size_t room = std::min(R4TN.size(), static_cast<size_t>(kMaxTn));
  if (v[0] == '{') {
    // Drops the first and last character, so "{Years}" names the section "Years"; a lone "{" gives
    // an empty name.
    const std::string_view rows = v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view();
    int32_t n = INI_GET_INT(unit, file, rows, "Count", 0, status);
    if (n > kMaxTn) {
      stat_error(too_many(section));
      return false;
    }
    n = std::max(n, 0);
    count = n;
    std::string item;
    for (size_t i = 0; i < static_cast<size_t>(n) && i < room; ++i) {
      float x = 0.0f;
      if (!stat_next_row_item(unit, item) || !attr_read_real(item, x)) {
        stat_error(std::string(trim_right_blanks(rows)) + ": Fehler beim Lesen der Tn-Zeilen!");
        return false;
      }
      R4TN[i] = x;
    }
    return true;
  }
  int32_t n = 0;
  if (!attr_read_int(v, n)) {
    stat_error("Falsches Format bei \"Tn");
    return false;
  }
  if (n > kMaxTn) {
    stat_error(too_many(section));
    return false;
  }
  n = std::max(n, 0);
  count = n;
  Text512 start;
  // The lookup matters for where it leaves the unit; the text in start is not used.
  INI_GET_STRING(unit, file, section, "StartTn", "", start, status);
  if (status < 0) {
    stat_error(stat_attr_msg(section, "StartTn", " kann nicht gelesen werden!"));
    return false;
  }
  // With no return periods wanted, a StartTn line is not required.
  if (n == 0) return true;
  // Without a StartTn line the rows have no place to start from.
  bool ok = at_start_tn(unit);
  std::string line;
  for (size_t i = 0; ok && i < static_cast<size_t>(n) && i < room; ++i) {
    // Cleared for each row so that reaching the end of the file too early counts as a failure.
    // With Tn=3 the lines "2", blank, "5 a" and "10" give 2, 5 and 10; the first non-blank line
    // without a number ends the reading.
    ok = false;
    while (unit_read_line(unit, line)) {
      const std::string_view t = trim_right_blanks(line);
      if (t.find_first_not_of(' ') == std::string_view::npos) continue;
      float x = 0.0f;
      ok = attr_read_real(first_word(t), x);
      if (ok) R4TN[i] = x;
      break;
    }
  }
  if (!ok) {
    stat_error("Fehler beim Lesen der Tn-Zeilen");
    return false;
  }
  return true;
}

}  // namespace qx
