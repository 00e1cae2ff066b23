#include "core/fixed_fields.h"

#include "core/result_codes.h"

namespace qx {

bool int_at(std::string_view line, size_t col, size_t w, int32_t& v) {
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

bool real_at(std::string_view line, size_t col, size_t w, float& v, int d) {
  return read_F(field_at(line, col, w), d, v) == EDIT_OK;
}

bool real_at(std::string_view line, size_t col, size_t w, double& v, int d) {
  return read_F(field_at(line, col, w), d, v) == EDIT_OK;
}

char char_at(std::string_view line, size_t col) {
  const std::string_view f = field_at(line, col, 1);
  return f.empty() ? ' ' : f[0];
}

std::string_view text_at(std::string_view line, size_t col, size_t w) {
  return trim_right_blanks(field_at(line, col, w));
}

std::string unreadable_field_text(std::string_view line, size_t line_no, size_t col, size_t w) {
  std::string t = "line " + std::to_string(line_no) + ": the value in columns " + std::to_string(col) + " to " +
                  std::to_string(col + w - 1) + " cannot be read: \"";
  std::string_view v = trim_right_blanks(field_at(line, col, w));
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  t += v;
  t += '"';
  return t;
}

}  // namespace qx
