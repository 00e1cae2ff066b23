#include "core/html_table.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/text_items.h"
#include "core/text_search.h"
#include "core/unit_table.h"

namespace qx {
namespace {

constexpr size_t kLineLength = 512;  // line read, items and output lines
constexpr int kItems = 8;

// A piece of an output line: page markup, or text from the caller or the
// file, which is escaped.
struct Piece {
  std::string_view s;
  bool text = false;
};

Piece markup(std::string_view s) { return {s, false}; }
Piece text(std::string_view s) { return {s, true}; }

// Joins the pieces into one output line of at most 512 characters (counted
// before escaping, so the cut falls where it would in the unescaped line and
// never inside a character reference), without trailing blanks, the texts
// escaped.
std::string output_line(std::initializer_list<Piece> pieces) {
  std::vector<Piece> kept;
  size_t room = kLineLength;
  for (const Piece& p : pieces) {
    if (room == 0) break;
    kept.push_back({p.s.substr(0, std::min(room, p.s.size())), p.text});
    room -= kept.back().s.size();
  }
  // Trailing blanks of the whole line are dropped, across pieces.
  while (!kept.empty()) {
    kept.back().s = trim_right_blanks(kept.back().s);
    if (!kept.back().s.empty()) break;
    kept.pop_back();
  }
  std::string line;
  for (const Piece& p : kept) line += p.text ? html_escape(p.s) : std::string(p.s);
  return line;
}

bool put(int32_t unit, const std::string& line) {
  return unit_write_line(unit, line) == UnitError::None;
}

// The lines of the table head after the caption, in order.
constexpr std::string_view kHeadRows[] = {
    "<tr>",
    "<th align=\"center\">Nr</th>",
    "<th align=\"center\">Eintrag</th>",
    "<th>Bemerkung</th>",
    "<th align=\"center\">Datum</th>",
    "<th align=\"center\">Rohdaten</th>",
    "<th align=\"center\">Produktion</th>",
    "<th align=\"left\">Identifikation</th>",
    "</tr>",
};

// Writes one row; false when a write failed.
bool write_row(int32_t out_unit, const std::array<Text512, kItems>& item, bool all) {
  constexpr std::string_view td_center = "<td align=\"center\">";
  constexpr std::string_view td_end = "</td>";
  const auto cell = [&](std::string_view open, const Text512& t) {
    return output_line({markup(open), text(t.view()), markup(td_end)});
  };
  return put(out_unit, "<tr>") && put(out_unit, cell(td_center, item[0])) &&
         put(out_unit, cell(td_center, all ? item[2] : item[1])) &&
         put(out_unit, cell("<td>", item[3])) && put(out_unit, cell(td_center, item[4])) &&
         put(out_unit, cell(td_center, item[5])) && put(out_unit, cell(td_center, item[6])) &&
         put(out_unit, cell("<td align=\"left\">", item[7])) && put(out_unit, "</tr>");
}

}  // namespace

std::string html_escape(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

int32_t HTML_TABLE_WRITE(std::string_view page_name, int32_t in_unit, std::string_view in_file,
                         int32_t out_unit, std::string_view filter, bool count_only) {
  const bool all = trim_right_blanks(filter) == "*";
  const Text512 caption_name(all ? std::string_view("Alles") : trim_right_blanks(filter));
  const Text512 page(trim_right_blanks(page_name));

  if (FILE_OPEN_TEXT(in_unit, trim_right_blanks(in_file), 1) != FILE_RC_OK) {
    FILE_CLOSE(in_unit);
    return 0;
  }

  bool rows_allowed = true;
  if (!count_only) {
    const std::string caption = output_line(
        {markup("<caption align=\"left\"><h5><a name=\""), text(caption_name.view()),
         markup("\">"), text(caption_name.view()), markup("</a> / <a href=\""), text(page.view()),
         markup(".html\">zum Seitenanfang</a></h5></caption>")});
    if (!put(out_unit, "<table cellpadding=\"4\" cellspacing=\"0\">") || !put(out_unit, caption)) {
      FILE_CLOSE(in_unit);
      return 0;
    }
    for (std::string_view row : kHeadRows) {
      if (!put(out_unit, std::string(row))) {
        rows_allowed = false;
        break;
      }
    }
  }

  int32_t count = 0;
  if (rows_allowed) {
    std::array<Text512, kItems> item;
    std::string_view read;
    while (unit_read_line_view(in_unit, read)) {
      const Text512 line(read);  // cut to 512 characters
      if (!all && STR_INDEX_FROM(line.view(), filter) <= 0) continue;
      ++count;
      if (count_only) continue;
      for (int i = 0; i < kItems; ++i) item[i] = STR_ITEM(line.view(), ";", i + 1);
      std::string number;
      put_I(number, count, 3);
      item[0] = number;
      if (!write_row(out_unit, item, all)) break;  // the failed row still counts
    }
  }
  if (!count_only && !put(out_unit, "</table>")) count = 0;
  if (!rows_allowed) count = 0;
  FILE_CLOSE(in_unit);
  return count;
}

}  // namespace qx
