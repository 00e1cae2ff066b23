// The fixed columns of a record line: one field at a 1-based column read as
// the Iw, Fw.d or Aw edit descriptor reads it (core/edit_descriptor.h does
// the conversion: blanks ignored, an all-blank field is 0, implied
// decimals), and a reader that takes the fields of one line in turn. The
// part of a field beyond the line's end reads as blanks.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"

namespace qx {

// Iw at column `col`: true when the field reads; a malformed field leaves
// `v` unchanged.
bool int_at(std::string_view line, size_t col, size_t w, int32_t& v);
// Fw.d at column `col` (d implied decimals): true when the field reads; a
// malformed field leaves `v` unchanged.
bool real_at(std::string_view line, size_t col, size_t w, float& v, int d = 0);
bool real_at(std::string_view line, size_t col, size_t w, double& v, int d = 0);
// A1 at column `col`: the character there, a blank beyond the line's end.
char char_at(std::string_view line, size_t col);
// Aw at column `col` without its trailing blanks.
std::string_view text_at(std::string_view line, size_t col, size_t w);

// Reads the fixed fields of one line in turn; the first numeric field that
// does not read makes the whole line unreadable, and the numeric fields
// after it are not read (they keep their values). Text fields are always
// taken.
class FieldReader {
 public:
  // The edit descriptor reads finite numbers only, so both settings make a
  // field of "NaN" or "Inf" unreadable; `finite` also guards a value that a
  // caller's own conversion could make infinite.
  enum class Numbers { any, finite };
  explicit FieldReader(std::string_view line, Numbers numbers = Numbers::any) : line_(line), numbers_(numbers) {}
  bool ok() const { return ok_; }
  // The first numeric field that did not read: its column and width (0
  // while every field read).
  size_t fault_column() const { return fault_col_; }
  size_t fault_width() const { return fault_w_; }

  void A(size_t col, char& v) { v = char_at(line_, col); }
  template <size_t N>
  void A(size_t col, FixedText<N>& v) {
    v = field_at(line_, col, N);
  }
  void I(size_t col, size_t w, int32_t& v) {
    if (ok_ && !int_at(line_, col, w, v)) fail(col, w);
  }
  void F(size_t col, size_t w, float& v, int d = 0) { real(col, w, v, d); }
  void F(size_t col, size_t w, double& v, int d = 0) { real(col, w, v, d); }

 private:
  template <typename T>
  void real(size_t col, size_t w, T& v, int d) {
    if (!ok_) return;
    T x = v;
    if (!real_at(line_, col, w, x, d) || (numbers_ == Numbers::finite && !std::isfinite(x))) {
      fail(col, w);
      return;
    }
    v = x;
  }
  void fail(size_t col, size_t w) {
    ok_ = false;
    fault_col_ = col;
    fault_w_ = w;
  }

  std::string_view line_;
  Numbers numbers_ = Numbers::any;
  bool ok_ = true;
  size_t fault_col_ = 0, fault_w_ = 0;
};

// The log text of a field that did not read: "line L: the value in columns
// A to B cannot be read: "text"" (L counted from 1).
std::string unreadable_field_text(std::string_view line, size_t line_no, size_t col, size_t w);

}  // namespace qx
