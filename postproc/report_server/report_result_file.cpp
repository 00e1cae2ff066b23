/*
 * Writes the entries of the result file line by line, all through put_line, which limits their
 * length. The section heading comes from the caller, which must write it before the entry.
 */
#include "postproc/report_server/report_result_file.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/unit_table.h"

namespace qx {

namespace {

// One line, cut to 512 characters. A failed write leaves the entry as far as
// it came.
void put_line(int32_t unit, std::string line) {
  if (line.size() > 512) line.resize(512);
  unit_write_line(unit, line);
}

void put_row(int32_t unit, int32_t number, std::string_view row_text) {
  std::string line;
  // Row 5 becomes " 5=" and its text; leading blanks of the text stay, trailing ones go.
  put_I(line, number, 2);
  line += '=';
  line += trim_right_blanks(row_text);
  put_line(unit, line);
}

}  // namespace

void RPT_RESULT_STRING(int32_t unit, std::string_view value, std::string_view alternative) {
  put_line(unit, "type=string");
  const std::string_view v = trim_right_blanks(value);
  // When both texts are blank the line is still written, as "value=" alone.
  put_line(unit, "value=" + std::string(v.empty() ? trim_right_blanks(alternative) : v));
}

void RPT_RESULT_TABLE(int32_t unit, int32_t table_rows, std::string_view separator) {
  put_line(unit, "type=table");
  std::string rows = "dataRows=";
  // The number is the caller's figure; the rows that follow are not counted against it.
  put_I(rows, table_rows, 2);
  put_line(unit, rows);
  put_line(unit, "separator=" + std::string(trim_right_blanks(separator.substr(0, 1))));
}

void RPT_RESULT_FIRSTROW(int32_t unit, int32_t number, std::string_view row_text) {
  put_row(unit, number, row_text);
}

void RPT_RESULT_ROW(int32_t unit, int32_t number, std::string_view row_text) { put_row(unit, number, row_text); }

}  // namespace qx
