// Fortran-style edit-descriptor fields: the one module that writes and reads
// the columns of every report and file layout of the system.
//
// Writing appends to a caller's buffer and never allocates beyond the growth
// of that buffer. The bytes are those of the reference Fortran runtime:
// Fw.d/Ew.d/ESw.d round the exact binary value to nearest (an exact tie goes
// to the even digit), a field too narrow is w asterisks, a "0" stands before
// the decimal point when the field has room for it, a negative value that
// rounds to zero keeps its minus sign. float and double are both exact: a
// float shows the float's own digits.
//
// No format text is ever built from input data: every descriptor is a typed
// call with its width and digits as arguments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// --- Writing -----------------------------------------------------------------

// A: the text at its own length.
void put_A(std::string& out, std::string_view s);
// Aw: the text in w columns, left-adjusted: cut to its first w characters or
// padded with blanks on the right.
void put_A(std::string& out, std::string_view s, int w);
// nX: n blanks.
void put_X(std::string& out, int n);
// "/": ends the record (a line feed in the buffer).
void put_slash(std::string& out);

// Iw and Iw.m (m < 0: no minimum digit count). w = 0 writes the minimal width.
// Iw.0 of 0 is w blanks. A value too wide for w is w asterisks.
void put_I(std::string& out, int64_t v, int w, int m = -1);

// Fw.d of a double or a float (d decimals, right-adjusted in w columns).
// NaN is "NaN", infinities are "Infinity"/"-Infinity" or "Inf"/"-Inf" as the
// width allows.
void put_F(std::string& out, double v, int w, int d);
void put_F(std::string& out, float v, int w, int d);

// Ew.d and Ew.dEe (e = 0: two exponent digits, and the letter is dropped for
// an exponent of three digits): 0.ddddE+xx.
void put_E(std::string& out, double v, int w, int d, int e = 0);
void put_E(std::string& out, float v, int w, int d, int e = 0);
// ESw.d and ESw.dEe: d.ddddE+xx.
void put_ES(std::string& out, double v, int w, int d, int e = 0);
void put_ES(std::string& out, float v, int w, int d, int e = 0);

// List-directed output of one record. The record begins with one blank; each
// number or logical is preceded by one blank, a text directly following
// another text is not. Integers take 11 columns (20 for 64 bits), single
// precision reals 16 columns with 9 significant digits, double precision 25
// columns with 17 digits (fixed form from 0.1 to below 10^digits, else the
// exponent form). A record without items is empty.
class ListWriter {
 public:
  explicit ListWriter(std::string& out) : out_(out) {}
  ListWriter& item(int32_t v);
  ListWriter& item(int64_t v);
  ListWriter& item(float v);
  ListWriter& item(double v);
  ListWriter& item(std::string_view s);
  ListWriter& item(const char* s) { return item(std::string_view(s)); }
  ListWriter& item(bool v);

 private:
  std::string& out_;
  bool any_ = false;
  bool last_text_ = false;
};

// The same items one call each, for a record built piece by piece: every
// number or logical writes one blank and its field; a text writes one blank
// first unless it directly follows another text of the same record.
void put_list_I(std::string& out, int32_t v);
void put_list_I(std::string& out, int64_t v);
void put_list_R(std::string& out, float v);
void put_list_R(std::string& out, double v);
void put_list_L(std::string& out, bool v);
void put_list_A(std::string& out, std::string_view s, bool follows_text = false);

// --- Reading -----------------------------------------------------------------

// Read statuses (as the IOSTAT convention: 0 fine, positive an error,
// negative the end of the input).
inline constexpr int32_t EDIT_OK = 0;
inline constexpr int32_t EDIT_BAD_FIELD = 1;
inline constexpr int32_t EDIT_END_OF_INPUT = -1;

// The field of w columns starting at 1-based column `col` of a line; the part
// beyond the line's end is empty (it reads as blanks).
std::string_view field_at(std::string_view line, size_t col, size_t w);

// Iw: blanks anywhere in the field are ignored, an all-blank field is 0.
// On EDIT_BAD_FIELD the value is left unchanged.
int32_t read_I(std::string_view field, int32_t& v);
int32_t read_I(std::string_view field, int64_t& v);

// Fw.d: blanks ignored, an all-blank field is 0; without a decimal point the
// last d digits of the mantissa are decimals; an exponent is E, D (either
// case) or a bare sign, followed by digits; "NaN", "Inf" and "Infinity" are
// read too. The decimal text is rounded once, to the nearest value of the
// target type. On EDIT_BAD_FIELD the value is left unchanged.
int32_t read_F(std::string_view field, int d, double& v);
int32_t read_F(std::string_view field, int d, float& v);

}  // namespace qx
