/*
 * Writes the INI-style header of a matrix file line by line to a text unit. MATRIX_WRITE_HEADER
 * passes each record to a HeaderWriter, which builds it in one reused buffer and reports whether
 * the write succeeded. The general part comes first and can be skipped; the section that opens a
 * table follows.
 */
#include "core/matrix_header.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/unit_table.h"

namespace qx {
namespace {

// One record of the header: a keyword and, when given, a value.
class HeaderWriter {
 public:
  explicit HeaderWriter(int32_t unit) : unit_(unit) {}

  // Only the value loses its trailing blanks. The version record is passed whole as the key, which
  // keeps its two closing blanks out of the trimming.
  bool text(std::string_view key, std::string_view value) {
    line_.clear();
    put_A(line_, key);
    put_A(line_, trim_right_blanks(value));
    return write();
  }
  bool number(std::string_view key, int32_t value, int w) {
    line_.clear();
    put_A(line_, key);
    put_I(line_, value, w);
    return write();
  }

 private:
  bool write() { return unit_write_line(unit_, line_) == UnitError::None; }

  int32_t unit_;
  std::string line_;
};

// The value of "Delimiter=": nothing for a blank separator, "TAB" for the
// tab character, else the separator itself.
std::string_view delimiter_value(std::string_view delimiter) {
  // "; " becomes ";" and a lone blank becomes empty. The tab test relies on the trimming removing
  // blanks only.
  const std::string_view d = trim_right_blanks(delimiter);
  if (d == "\t") return "TAB";
  return d;
}

bool write_table_section(HeaderWriter& w, std::optional<int32_t> start) {
  if (!w.text("[MATRIX]", "")) return false;
  return start ? w.number("Start=", *start, 3) : w.text("Start=", "");
}

}  // namespace

bool MATRIX_WRITE_HEADER(int32_t unit, std::string_view job, std::string_view key,
                         std::string_view delimiter, int32_t row_header, int32_t col_header,
                         int32_t count_row, int32_t count_col, std::string_view row_header_type,
                         std::string_view col_header_type, std::string_view value_type,
                         std::optional<int32_t> start, int32_t count_matrix, bool header_done) {
  HeaderWriter w(unit);
  // A start of -1 gives no section, 0 or more gives "[MATRIX]" and the number in 3 columns, and an
  // absent start still gives the section.
  const bool with_section = !(start && *start < 0);
  if (!header_done) {
    // The && chain fixes the order of the lines and stops at the first failed write.
    const bool ok = w.text("[TASK-SERVER]", "") && w.text("Version=2.1.0  ", "") &&
                    w.text("[MatrixHeader]", "") && w.text("Job=", job) && w.text("Key=", key) &&
                    w.number("RowHeader=", row_header, 3) &&
                    w.number("ColHeader=", col_header, 3) &&
                    w.number("CountRow=", count_row, 10) &&
                    w.number("CountCol=", count_col, 10) &&
                    w.text("RowHeaderType=", row_header_type) &&
                    w.text("ColHeaderType=", col_header_type) &&
                    w.text("Delimiter=", delimiter_value(delimiter)) &&
                    w.text("MatrixValueType=", value_type) &&
                    w.number("CountMatrix=", count_matrix, 5) && w.text("", "");
    if (!ok) return false;
  }
  if (with_section && !write_table_section(w, start)) return false;
  return true;
}

}  // namespace qx
