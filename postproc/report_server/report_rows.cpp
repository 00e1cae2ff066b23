#include "postproc/report_server/report_rows.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/html_table.h"
#include "core/log_file.h"
#include "core/number_texts.h"
#include "core/result_codes.h"
#include "core/text_items.h"
#include "core/text_search.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "postproc/report_server/report_objects.h"
#include "postproc/report_server/report_result_file.h"

namespace qx {

namespace {

constexpr size_t k_text_max = 512;

enum class Form { TextValue, TextTable, HtmlValue, HtmlTable };

// Columns p to p + l - 1 (from 1) of a text of 512 characters; nothing
// beyond column 512.
std::string columns(const Text512& t, int64_t p, int64_t l) {
  if (p < 1 || l < 1 || p > static_cast<int64_t>(k_text_max)) return {};
  const int64_t last = std::min<int64_t>(p + l - 1, static_cast<int64_t>(k_text_max));
  return std::string(t.full().substr(static_cast<size_t>(p - 1), static_cast<size_t>(last - p + 1)));
}

// Entry k of a "|" list (empty entries count), read as an integer from its
// first 4 characters; 0 when blank or unreadable.
int32_t list_entry(const Text512& list, int32_t k, bool& blank) {
  const Text512 e = STR_ITEM(list.view(), "|", k, nullptr, true);
  blank = e.empty();
  int32_t v = 0;
  const std::string_view f = e.full().substr(0, 4);
  if (read_I(f, v) != EDIT_OK) v = 0;
  return v;
}

// The cells of a table row taken from the value; nullopt when the one-cell
// form has no valid position or length (the pass then writes no row).
std::optional<std::vector<std::string>> table_cells(const RPT_ITEM& it, bool& position_form) {
  std::vector<std::string> cells;
  position_form = false;
  const std::string_view delim = trim_right_blanks(it.Delimiter.full());
  if (!delim.empty()) {
    for (int32_t k = 1; k <= static_cast<int32_t>(k_text_max); ++k) {
      bool at_end = false;
      const Text512 item = STR_ITEM(it.Value.view(), delim, k, &at_end);
      // A delimiter at the end of the value opens no further cell.
      if (at_end && item.empty()) break;
      cells.push_back(item.str());
      if (at_end) break;
    }
  } else if (it.ItemPosLeft.view().find('|') != std::string_view::npos) {
    position_form = true;
    int32_t length = 1;
    for (int32_t k = 1; k <= static_cast<int32_t>(k_text_max); ++k) {
      bool blank = false;
      const int32_t p = list_entry(it.ItemPosLeft, k, blank);
      const int32_t l = list_entry(it.ItemLength, k, blank);
      if (!blank) length = l;
      if (p < 1 || length < 1) break;
      cells.push_back(columns(it.Value, p, length));
    }
  } else {
    bool blank = false;
    const int32_t p = list_entry(it.ItemPosLeft, 1, blank);
    const int32_t l = list_entry(it.ItemLength, 1, blank);
    if (p < 1 || l < 1) return std::nullopt;
    cells.push_back(columns(it.Value, p, l));
  }
  for (std::string& c : cells) {
    if (trim_right_blanks(c).empty()) c = "-";
  }
  return cells;
}

// The label and cells joined as the result file's row text: the label and
// sep, then the cells, each part joined without its trailing blanks.
std::string joined_row(const RPT_ITEM& it, const std::vector<std::string>& cells, std::string_view sep) {
  std::string s;
  if (!it.Label.empty()) {
    s = it.Label.view();
    s += sep;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    s.resize(trim_right_blanks(s).size());
    if (i > 0) s += sep;
    s += trim_right_blanks(cells[i]);
  }
  if (s.size() > k_text_max) s.resize(k_text_max);
  return std::string(trim_right_blanks(s));
}

class ItemWriter {
 public:
  ItemWriter(RPT_ITEM& def, int32_t unit_report, int32_t unit_result, int32_t start_col, bool html,
             std::string_view sep)
      : it_(def), report_(unit_report), result_(unit_result), sep_(sep) {
    form_ = html ? (def.HTMLCreateTable ? Form::HtmlTable : Form::HtmlValue)
                 : (def.HTMLCreateTable ? Form::TextTable : Form::TextValue);
    indent_ = std::max<int64_t>(0, int64_t{start_col} + it_.RelativeCol);
  }

  void run() {
    it_.Value.clear();
    int32_t values = 0;
    int32_t passes = 0;
    bool found = false;
    int32_t result_number = it_.RptNumber - 1;
    bool first = true;
    std::string line;
    bool have_line = false;  // a value line read for this pass
    for (;;) {
      // a. The value line.
      if (first && !it_.InputFile.empty()) {
        have_line = open_and_find(line, found);
      }
      if (have_line && it_.IsValue) {
        if (it_.ValuePosLeft <= static_cast<int32_t>(k_text_max)) {
          const Text512 l(line);
          it_.Value = it_.ValueLength < 1 ? std::string() : columns(l, it_.ValuePosLeft, it_.ValueLength);
          ++values;
          if (it_.AdjustLeft) {
            const std::string raw(it_.Value.full());
            STR_COPY_NONBLANK(raw, it_.Value);
          }
        }
      }
      ++passes;
      // b. The factor.
      if (std::fabs(it_.Factor - 1.0f) > 1e-6f) {
        it_.Value = NUM_TEXT_FORMAT(it_.Value.full(), it_.Factor, it_.LenOut, it_.DecimalOut).full();
      }
      // c, d, e.
      std::string row_text;
      if (first) {
        for (int32_t k = 0; k < it_.EmptyRowsAbove; ++k) row("");
        if (it_.IsRptResult && (!it_.HTMLCreateTable || !it_.HTMLTableHeader.empty())) {
          unit_write_line(result_, "");
          unit_write_line(result_, "[" + it_.Name.str() + "]");
        }
      }
      // f. The rows of the pass.
      if (form_ == Form::TextValue || form_ == Form::HtmlValue) {
        value_line();
        if (it_.IsRptResult) RPT_RESULT_STRING(result_, it_.Value.view(), it_.Label.view());
      } else {
        row_text = table_row(first);
        // g. A result row for every pass.
        if (it_.IsRptResult) {
          ++result_number;
          if (first && !it_.HTMLTableHeader.empty()) {
            RPT_RESULT_TABLE(result_, it_.TableRows, sep_);
            RPT_RESULT_FIRSTROW(result_, result_number, row_text);
          } else {
            RPT_RESULT_ROW(result_, result_number, row_text);
          }
        }
      }
      // h. Another pass?
      if (!(values < it_.ValueRows && passes < it_.ValueRows && found && next_line(line))) break;
      have_line = true;
      first = false;
    }
    if (form_ == Form::HtmlTable && !it_.HTMLTableFooter.empty()) row(it_.HTMLTableFooter.view());
    for (int32_t k = 0; k < it_.EmptyRowsBelow; ++k) row("");
    if (input_ != 0) FILE_CLOSE(input_);
  }

 private:
  // Opens the input file and finds the value line of the first pass.
  bool open_and_find(std::string& line, bool& found) {
    const std::string path(it_.InputFile.view());
    // Item k reads on its own unit while that is free, else on a free one.
    int32_t u = std::max(it_.UnitInput, 1);
    while (unit_is_connected(u)) ++u;
    if (FILE_OPEN_TEXT(u, path, 1) != FILE_RC_OK) {
      FILE_CLOSE(u);
      LOG_WRITE("Input-Datei " + path + " bei Item ` " + it_.Name.str() + "`" +
                    utf8_to_cp1252(" kann nicht geöffnet werden!"),
                LOG_KIND_ERROR());
      return false;
    }
    input_ = u;
    const std::string_view search = it_.SearchString.view();
    while (next_line(line)) {
      if (STR_INDEX_FROM(line, search) > 0) {
        found = true;
        for (int32_t k = 0; k < it_.RowsBelowSearchString; ++k) {
          if (!next_line(line)) return false;
        }
        return true;
      }
    }
    return false;
  }

  bool next_line(std::string& line) {
    if (input_ == 0 || !unit_read_line(input_, line)) return false;
    if (line.size() > k_text_max) line.resize(k_text_max);
    return true;
  }

  // One line of the report file; `counted` lines advance the page's rows.
  void row(std::string_view text, bool counted = true) {
    unit_write_line(report_, trim_right_blanks(text));
    if (counted) ++report_state().CurrentRow;
  }

  std::string value_text() const {
    const std::string_view v = trim_right_blanks(it_.Value.full());
    return form_ == Form::HtmlValue ? html_escape(v) : std::string(v);
  }

  void value_line() {
    std::string s;
    if (form_ == Form::TextValue) {
      s.assign(static_cast<size_t>(indent_), ' ');
      s += it_.Label.view();
      s.append(static_cast<size_t>(std::max(it_.Blank, 0)), ' ');
      s += value_text();
      s += ' ';
      // The value line keeps the blank after the value.
      unit_write_line(report_, s);
      ++report_state().CurrentRow;
      return;
    }
    s = it_.HTMLStart.view();
    s += it_.Label.view();
    s.append(static_cast<size_t>(std::max(it_.Blank, 0)), ' ');
    s += value_text();
    s += ' ';
    s += it_.Delimiter.view();
    s += it_.HTMLEnd.view();
    row(s, false);
  }

  // The rows of a table pass; returns the pass's row text.
  std::string table_row(bool first) {
    bool position_form = false;
    const std::optional<std::vector<std::string>> cells = table_cells(it_, position_form);
    if (form_ == Form::HtmlTable && first && !it_.HTMLTableHeader.empty()) row(it_.HTMLTableHeader.view());
    if (!cells) return {};
    const std::string row_text = joined_row(it_, *cells, sep_);
    if (form_ == Form::TextTable) {
      std::string s(static_cast<size_t>(indent_), ' ');
      if (position_form) {
        s += it_.Label.view();
        for (const std::string& c : *cells) s += c;
      } else {
        s += row_text;
      }
      row(s);
      return row_text;
    }
    row("<tr>");
    if (!it_.Label.empty()) row(std::string(it_.HTMLStart.view()) + std::string(it_.Label.view()) + std::string(it_.HTMLEnd.view()));
    for (const std::string& c : *cells) {
      row(std::string(it_.HTMLStart.view()) + html_escape(trim_right_blanks(c)) + std::string(it_.HTMLEnd.view()));
    }
    row("</tr>");
    return row_text;
  }

  RPT_ITEM& it_;
  int32_t report_;
  int32_t result_;
  std::string sep_;
  Form form_ = Form::TextValue;
  int64_t indent_ = 0;
  int32_t input_ = 0;
};

}  // namespace

int32_t RPT_ITEM_WRITE(int32_t index, int32_t count, int32_t unit_report, int32_t unit_result, int32_t start_col,
                       bool html, std::string_view sep) {
  const RPT_ITEM* item = RPT_ITEM_GET(index);
  if (item == nullptr) return 0;
  // Items of one name are all written with the first one's settings.
  const int32_t k = RPT_ITEM_FIND(count, item->Name.view());
  RPT_ITEM* def = RPT_ITEM_GET(k == 0 ? index : k);
  ItemWriter(*def, unit_report, unit_result, start_col, html, sep).run();
  return 1;
}

}  // namespace qx
