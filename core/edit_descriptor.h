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
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/fixed_text.h"
#include "core/result_codes.h"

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
// Iw.m written over the w characters at `field` (nothing for w <= 0), with
// the bytes that put_I appends.
void put_I_at(char* field, int64_t v, int w, int m = -1);

// Fw.d of a double or a float (d decimals, right-adjusted in w columns).
// NaN is "NaN", infinities are "Infinity"/"-Infinity" or "Inf"/"-Inf" as the
// width allows. The digits come from integer arithmetic on |v| * 10^d,
// rounded exactly (ties to even) wherever that fits in 64 bits, and from the
// decimal converter only beyond.
void put_F(std::string& out, double v, int w, int d);
void put_F(std::string& out, float v, int w, int d);
// Fw.d written over the w characters at `field` (nothing for w <= 0), with
// the bytes that put_F appends: a record is laid out in one buffer, field
// by field, without growing it.
void put_F_at(char* field, double v, int w, int d);
void put_F_at(char* field, float v, int w, int d);
// The fields of a run of values of one layout written over the record at
// `out`, each preceded by the separator `sep`: w + 1 characters per value.
// Vector instructions form the usual fields (F15.d up to 7 decimals) where
// the processor has them.
void put_F_run(char* out, std::span<const float> values, int w, int d, char sep);
// The same bytes with at most the instructions named (fewer where the
// processor lacks them): the tests compare every form.
enum class ColumnInstructions { kPortable, kAvx2, kAvx512 };
void put_F_run_using(ColumnInstructions use, char* out, std::span<const float> values, int w, int d, char sep);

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
  // After a number or logical item.
  ListWriter& after_value() {
    any_ = true;
    last_text_ = false;
    return *this;
  }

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

// Read statuses: EDIT_OK, EDIT_BAD_FIELD, EDIT_END_OF_INPUT (result_codes.h).

// The field of w columns starting at 1-based column `col` of a line; the part
// beyond the line's end is empty (it reads as blanks).
std::string_view field_at(std::string_view line, size_t col, size_t w);

// Iw: blanks anywhere in the field are ignored, an all-blank field is 0.
// On EDIT_BAD_FIELD the value is left unchanged.
int32_t read_I(std::string_view field, int32_t& v);
int32_t read_I(std::string_view field, int64_t& v);

// Fw.d: blanks ignored, an all-blank field is 0; without a decimal point the
// last d digits of the mantissa are decimals; an exponent is E, D (either
// case) or a bare sign, followed by digits. The decimal text is rounded once,
// to the nearest value of the target type. Only finite numbers are read:
// "NaN", "Inf" and "Infinity" (any case, any sign) and a number beyond the
// type's range are EDIT_BAD_FIELD. On EDIT_BAD_FIELD the value is left
// unchanged.
int32_t read_F(std::string_view field, int d, double& v);
int32_t read_F(std::string_view field, int d, float& v);

// The value of a decimal of m with `decimals` digits after its point, as
// from_chars rounds its text: where m fits the significand (at most 2^53
// for a double, 2^24 for a float) and 10^decimals is exact as well (up to
// 22 and 10 decimals), their quotient is rounded once and is the correctly
// rounded value. False, v unchanged, beyond those bounds.
template <class T>
inline bool short_decimal_value(uint64_t m, int decimals, bool negative, T& v) {
  static_assert(FLT_EVAL_METHOD == 0, "the quotient is rounded once, in the type itself");
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  constexpr bool kDouble = std::is_same_v<T, double>;
  constexpr uint64_t kMost = kDouble ? uint64_t{1} << 53 : uint64_t{1} << 24;
  constexpr int kMostDecimals = kDouble ? 22 : 10;
  static constexpr T kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (m > kMost || decimals < 0 || decimals > kMostDecimals) return false;
  const T q = static_cast<T>(m) / kPow10[decimals];
  v = negative ? -q : q;
  return true;
}

// A decimal written plainly: an optional minus, digits, and at most one
// point with digits on both sides of it, converted by short_decimal_value
// with no call. False, v unchanged, for every other text and beyond its
// bounds.
template <class T>
inline bool read_short_decimal(const char* b, const char* e, T& v) {
  const bool negative = b < e && *b == '-';
  if (negative) ++b;
  uint64_t m = 0;
  int before = 0, decimals = -1;
  for (; b < e; ++b) {
    const char c = *b;
    if (c >= '0' && c <= '9') {
      m = m * 10 + static_cast<uint64_t>(c - '0');
      if (m > (uint64_t{1} << 53)) return false;  // beyond either significand
      if (decimals >= 0) {
        ++decimals;
      } else {
        ++before;
      }
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (before == 0 || decimals == 0) return false;
  return short_decimal_value(m, decimals < 0 ? 0 : decimals, negative, v);
}

// --- List-directed reading ---------------------------------------------------

// Supplies the successive lines (records) of a list-directed read. A line
// handed out stays valid until the next call.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line into `line`; false at the end of the input.
  virtual bool next_line(std::string_view& line) = 0;
};

// The lines of one text, split at line feeds (a CR before the LF is dropped).
// A text without a line feed is one record.
class TextLines final : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool next_line(std::string_view& line) override;

 private:
  std::string_view text_;
  size_t pos_ = 0;
  bool done_ = false;
};

// The lines of a caller's range of strings, in order.
class LineRange final : public LineSource {
 public:
  explicit LineRange(std::span<const std::string> lines) : lines_(lines) {}
  bool next_line(std::string_view& line) override;

 private:
  std::span<const std::string> lines_;
  size_t next_ = 0;
};

// One list-directed READ: reads values in turn, taking further lines from the
// source as it needs them. Values are separated by blanks, tabs or a comma
// with optional blanks; the end of a line separates like a blank. "r*value"
// stands for r equal values, "r*" for r null values, and two commas with only
// blanks between them (or a comma first) for one null value: a null value
// leaves the variable unchanged, as does every value after a "/", which ends
// the list. Texts are undelimited (up to the next separator or "/") or quoted
// with ' or " (a doubled quote stands for one; a quoted text may run over
// lines). Integers take no decimal point or exponent; reals are read as by
// read_F without implied decimals, and need at least one digit.
//
// Each call returns EDIT_OK, EDIT_BAD_FIELD (the value does not convert; the
// variable is unchanged) or EDIT_END_OF_INPUT (the lines ran out first). A
// failure ends the READ: every later call returns the same status.
class ListReader {
 public:
  explicit ListReader(LineSource& source) : source_(source) {}

  int32_t read(int32_t& v);
  int32_t read(int64_t& v);
  int32_t read(float& v);
  int32_t read(double& v);
  int32_t read(std::string& text);

  // Reads the values in order; stops at the first status other than EDIT_OK.
  template <typename... Ts>
  int32_t read_all(Ts&... values) {
    int32_t rc = EDIT_OK;
    ((rc == EDIT_OK ? (rc = read(values), 0) : 0), ...);
    return rc;
  }

 private:
  // Finds the next value: EDIT_OK with null_ telling whether it is null and
  // otherwise item_ holding its text (quoted_ whether it was quoted).
  int32_t next_value();
  bool fetch_line();
  int32_t scan_value();

  LineSource& source_;
  std::string_view line_;
  size_t pos_ = 0;
  bool have_line_ = false;
  bool after_comma_ = true;  // at the start, a comma means a null value
  bool ended_ = false;       // a "/" was read
  int32_t status_ = EDIT_OK;
  long repeat_left_ = 0;     // further copies of the last value
  bool null_ = false;
  bool quoted_ = false;
  std::string item_;
};

// A list-directed READ of numbers only, for long runs of values such as the
// rows of a grid or the values of a dataset: the same separators, lines and
// number syntax as ListReader (blanks, tabs or one comma between values, the
// end of a line separating like a blank, lines without values passed over,
// D exponents, a leading "+"), converted straight from the line with no
// allocation per value. Where ListReader would find a null value, a repeat
// count, a "/" or a quoted text, a number is expected and the value is
// EDIT_BAD_FIELD. Integers take no decimal point or exponent.
//
// The scanner reads one READ after another from its source: next_record()
// begins a new READ, which takes its first value from a new line; the values
// left on the line where the previous READ stopped are dropped. A failure
// ends the READ: every later call returns the same status until the next
// READ begins.
class ValueScanner {
 public:
  explicit ValueScanner(LineSource& source) : source_(source) {}

  // Begins a new READ: the rest of the current line is dropped.
  void next_record();

  // The next value of the current READ.
  int32_t read(int32_t& v);
  int32_t read(int64_t& v);
  int32_t read(float& v);
  int32_t read(double& v);

  // The next out.size() values of the current READ, in order; stops at the
  // first status other than EDIT_OK (the values before it are stored).
  int32_t read_values(std::span<int32_t> out);
  int32_t read_values(std::span<int64_t> out);
  int32_t read_values(std::span<float> out);
  int32_t read_values(std::span<double> out);

  // One READ of out.size() values: next_record() and read_values().
  template <typename T>
  int32_t read_record(std::span<T> out) {
    next_record();
    return read_values(out);
  }

  // The values stored by the current READ so far.
  size_t taken() const { return taken_; }

 private:
  // The text of the next value, or the status that ends the READ.
  int32_t next_item(std::string_view& item);
  template <typename T>
  int32_t read_one(T& v);
  template <typename T>
  int32_t read_run(std::span<T> out);
  // The plain numbers of the current line from pos_ on into out, as many
  // as follow one another there; stops before anything else.
  template <typename T>
  size_t read_plain(std::span<T> out);

  LineSource& source_;
  std::string_view line_;
  size_t pos_ = 0;
  bool after_comma_ = true;
  int32_t status_ = EDIT_OK;
  size_t taken_ = 0;
};


// --- Format programs written in the code --------------------------------------

// One step of a format program.
struct FormatOp {
  enum Kind : uint8_t { kA, kI, kF, kE, kES, kX, kSlash, kLiteral };
  Kind kind = kX;
  int16_t w = 0;  // width (A: 0 for the text at its own length; X: blanks)
  int16_t d = 0;  // decimals of F, E, ES; minimum digits of I (-1: none)
  int16_t e = 0;  // exponent digits of E, ES (0: the default form)
  uint16_t lit_pos = 0, lit_len = 0;  // a literal text in the program's pool
  constexpr bool is_data() const { return kind <= kES; }
};

// Reported by the compiler: a format literal that does not parse.
void format_literal_is_malformed();

// A fixed layout such as "(A10,2X,F10.3)" or "(1X,'Q=',3F8.2/)", parsed
// when the program is compiled: the constructor only runs on a literal in
// the source, and a malformed one does not compile. Descriptors: A, Aw, Iw,
// Iw.m, Fw.d, Ew.d, Ew.dEe, ESw.d, ESw.dEe (each with a repeat count), nX,
// "/", texts in ' or " (a doubled quote stands for one), and r(...) groups.
// Letters may be of either case; commas between items are optional.
class Format {
 public:
  static constexpr int kMaxOps = 160;
  static constexpr int kMaxLiteral = 320;

  consteval Format(const char* text) {  // NOLINT: implicit from a literal
    int i = 0;
    skip(text, i);
    if (text[i] != '(') format_literal_is_malformed();
    ++i;
    parse_list(text, i, 0);
    if (text[i] != ')') format_literal_is_malformed();
    ++i;
    skip(text, i);
    if (text[i] != '\0') format_literal_is_malformed();
  }

  int size() const { return n_; }
  const FormatOp& op(int k) const { return ops_[k]; }
  // The op where the program starts over when values remain at its end.
  int reversion() const { return reversion_; }
  bool has_data() const { return has_data_; }
  std::string_view literal(const FormatOp& op) const { return std::string_view(pool_ + op.lit_pos, op.lit_len); }

 private:
  static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr void skip(const char* t, int& i) {
    while (t[i] == ' ') ++i;
  }
  static constexpr int number(const char* t, int& i) {
    if (!is_digit(t[i])) format_literal_is_malformed();
    int v = 0;
    while (is_digit(t[i])) {
      v = v * 10 + (t[i] - '0');
      if (v > 9999) format_literal_is_malformed();
      ++i;
    }
    return v;
  }
  constexpr void push(const FormatOp& op) {
    if (n_ >= kMaxOps) format_literal_is_malformed();
    ops_[n_++] = op;
    if (op.is_data()) has_data_ = true;
  }

  // Parses items up to the closing parenthesis of the current level.
  constexpr void parse_list(const char* t, int& i, int depth) {
    for (;;) {
      skip(t, i);
      if (t[i] == ',') {
        ++i;
        continue;
      }
      if (t[i] == ')' || t[i] == '\0') return;
      int repeat = 1;
      bool has_repeat = false;
      if (is_digit(t[i])) {
        repeat = number(t, i);
        has_repeat = true;
        skip(t, i);
        if (repeat == 0) format_literal_is_malformed();
      }
      const char c = ascii_upper(t[i]);
      if (c == '(') {
        ++i;
        const int first = n_;
        if (depth == 0) reversion_ = first;
        parse_list(t, i, depth + 1);
        if (t[i] != ')') format_literal_is_malformed();
        ++i;
        const int last = n_;
        for (int r = 1; r < repeat; ++r) {
          for (int k = first; k < last; ++k) push(ops_[k]);
        }
      } else if (c == '\'' || c == '"') {
        if (has_repeat) format_literal_is_malformed();
        ++i;
        FormatOp op;
        op.kind = FormatOp::kLiteral;
        op.lit_pos = static_cast<uint16_t>(pool_len_);
        for (;;) {
          if (t[i] == '\0') format_literal_is_malformed();
          if (t[i] == c) {
            if (t[i + 1] != c) break;
            ++i;
          }
          if (pool_len_ >= kMaxLiteral) format_literal_is_malformed();
          pool_[pool_len_++] = t[i++];
        }
        ++i;
        op.lit_len = static_cast<uint16_t>(pool_len_ - op.lit_pos);
        push(op);
      } else if (c == 'X') {
        ++i;
        FormatOp op;
        op.kind = FormatOp::kX;
        op.w = static_cast<int16_t>(repeat);
        push(op);
      } else if (c == '/') {
        ++i;
        FormatOp op;
        op.kind = FormatOp::kSlash;
        for (int r = 0; r < repeat; ++r) push(op);
      } else {
        FormatOp op;
        if (c == 'A') {
          ++i;
          op.kind = FormatOp::kA;
          if (is_digit(t[i])) op.w = static_cast<int16_t>(number(t, i));
        } else if (c == 'I') {
          ++i;
          op.kind = FormatOp::kI;
          op.w = static_cast<int16_t>(number(t, i));
          op.d = -1;
          if (t[i] == '.') {
            ++i;
            op.d = static_cast<int16_t>(number(t, i));
          }
        } else if (c == 'F' || c == 'E') {
          ++i;
          op.kind = c == 'F' ? FormatOp::kF : FormatOp::kE;
          if (c == 'E' && ascii_upper(t[i]) == 'S') {
            ++i;
            op.kind = FormatOp::kES;
          }
          op.w = static_cast<int16_t>(number(t, i));
          if (t[i] != '.') format_literal_is_malformed();
          ++i;
          op.d = static_cast<int16_t>(number(t, i));
          if (op.kind != FormatOp::kF && ascii_upper(t[i]) == 'E') {
            ++i;
            op.e = static_cast<int16_t>(number(t, i));
          }
        } else {
          format_literal_is_malformed();
        }
        for (int r = 0; r < repeat; ++r) push(op);
      }
    }
  }

  FormatOp ops_[kMaxOps] = {};
  int n_ = 0;
  int reversion_ = 0;
  bool has_data_ = false;
  char pool_[kMaxLiteral] = {};
  int pool_len_ = 0;
};

// One value for a format program: an integer (for I), a single or double
// precision real (for F, E, ES) or a text (for A).
struct FormatArg {
  enum Type : uint8_t { kInt, kFloat, kDouble, kText };
  Type type;
  int64_t i = 0;
  double x = 0;
  std::string_view s;

  FormatArg(int32_t v) : type(kInt), i(v) {}  // NOLINT: implicit, as an argument list
  FormatArg(int64_t v) : type(kInt), i(v) {}  // NOLINT
  FormatArg(float v) : type(kFloat), x(v) {}  // NOLINT
  FormatArg(double v) : type(kDouble), x(v) {}  // NOLINT
  FormatArg(std::string_view v) : type(kText), s(v) {}  // NOLINT
  FormatArg(const char* v) : type(kText), s(v) {}  // NOLINT
  FormatArg(const std::string& v) : type(kText), s(v) {}  // NOLINT
};

// Writes the values through the format program, appending to `out`: each
// data descriptor takes the next value, texts, X and "/" are written as they
// come; the output stops at the first data descriptor that finds no value
// left (or at the program's end). Values left at the end start a new record
// ("/") and the program again at its last top-level group (or at its start).
// A value whose kind does not suit its descriptor is written as w asterisks.
void put_format(std::string& out, const Format& f, std::span<const FormatArg> args);

template <typename... Ts>
void put_format(std::string& out, const Format& f, const Ts&... values) {
  if constexpr (sizeof...(Ts) == 0) {
    put_format(out, f, std::span<const FormatArg>());
  } else {
    const FormatArg args[] = {FormatArg(values)...};
    put_format(out, f, std::span<const FormatArg>(args));
  }
}

// --- Reading single items ----------------------------------------------------

// A free-form read of one item: leading blanks passed over, the item ends at
// the first blank, comma or slash; an item in quotes ends at its closing
// quote (without the quotes). Empty for a line that holds nothing.
std::string_view first_item(std::string_view line);

// Aw read into a text of n characters: the rightmost n of the w characters
// when w > n, else the field itself (the caller pads).
std::string_view read_A(std::string_view field, size_t n);

}  // namespace qx
