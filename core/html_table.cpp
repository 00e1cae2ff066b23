#include "core/html_table.h"

#include <algorithm>
#include <array>
#include <initializer_list>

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
  bool item = false;  // an item of a log line: its tabs are written as blanks
};

Piece markup(std::string_view s) { return {s, false, false}; }
Piece text(std::string_view s) { return {s, true, false}; }
Piece item_text(std::string_view s) { return {s, true, true}; }

// The first kItems ";" items of a log line as STR_ITEM gives them (a run of
// separators after the first item counts as one, an item without its leading
// and trailing blanks and tabs), as views into the line; tabs inside an item
// stay for the writer.
void split_items(std::string_view line, std::array<std::string_view, kItems>& items) {
  const std::string_view work = trim_right_blanks(line.substr(0, std::min(line.size(), kLineLength)));
  const size_t L = work.size();
  constexpr size_t npos = std::string_view::npos;
  const auto search = [&](size_t from) { return from >= L ? npos : work.find(';', from); };
  items.fill(std::string_view());
  size_t next = 0;
  for (int passed = 0; passed < kItems; ++passed) {
    size_t s = next;
    size_t p = search(s);
    if (passed > 0) {
      while (p != npos && p == s) {
        s = p + 1;
        p = search(s);
      }
    }
    std::string_view item = p == npos ? (s < L ? work.substr(s) : std::string_view()) : work.substr(s, p - s);
    size_t b = 0;
    while (b < item.size() && (item[b] == ' ' || item[b] == '\t')) ++b;
    size_t e = item.size();
    while (e > b && (item[e - 1] == ' ' || item[e - 1] == '\t')) --e;
    items[static_cast<size_t>(passed)] = item.substr(b, e - b);
    if (p == npos) break;
    next = p + 1;
  }
}

// Joins the pieces into one output line of at most 512 characters (counted
// before escaping, so the cut falls where it would in the unescaped line and
// never inside a character reference), without trailing blanks, the texts
// escaped.
std::string output_line(std::initializer_list<Piece> pieces) {
  std::array<Piece, 8> kept{};
  size_t n = 0;
  size_t room = kLineLength;
  for (const Piece& p : pieces) {
    if (room == 0 || n == kept.size()) break;
    kept[n++] = {p.s.substr(0, std::min(room, p.s.size())), p.text, p.item};
    room -= kept[n - 1].s.size();
  }
  // Trailing blanks of the whole line are dropped, across pieces.
  while (n > 0) {
    kept[n - 1].s = trim_right_blanks(kept[n - 1].s);
    if (!kept[n - 1].s.empty()) break;
    --n;
  }
  std::string line;
  line.reserve(kLineLength);
  for (size_t i = 0; i < n; ++i) {
    if (kept[i].item && kept[i].s.find('\t') != std::string_view::npos) {
      std::string blanks(kept[i].s);
      std::replace(blanks.begin(), blanks.end(), '\t', ' ');
      html_escape_append(blanks, line);
    } else if (kept[i].text) {
      html_escape_append(kept[i].s, line);
    } else {
      line += kept[i].s;
    }
  }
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
bool write_row(int32_t out_unit, const std::array<std::string_view, kItems>& item, bool all) {
  constexpr std::string_view td_center = "<td align=\"center\">";
  constexpr std::string_view td_end = "</td>";
  const auto cell = [&](std::string_view open, std::string_view t) {
    return output_line({markup(open), item_text(t), markup(td_end)});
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
  html_escape_append(in, out);
  return out;
}

void html_escape_append(std::string_view in, std::string& out) {
  for (char c : in) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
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
    std::array<std::string_view, kItems> item;
    std::string_view read;
    std::string number;
    while (unit_read_line_view(in_unit, read)) {
      const std::string_view line = trim_right_blanks(read.substr(0, std::min(read.size(), kLineLength)));
      if (!all && STR_INDEX_FROM(line, filter) <= 0) continue;
      ++count;
      if (count_only) continue;
      split_items(line, item);
      number.clear();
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
