// VSTR_UTIL: small operations whose results are variable-length texts
// (std::string, every character significant). Each text argument may be a
// variable-length text or a fixed-length text; a fixed-length text is taken
// at its full length, trailing blanks included, and behaves exactly like the
// variable-length text of the same characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

// A text argument of the VSTR_ operations: the characters of a
// variable-length text, or all characters of a fixed-length text.
class VarTextArg {
 public:
  VarTextArg(std::string_view s) : chars_(s) {}  // NOLINT: implicit on purpose
  VarTextArg(const std::string& s) : chars_(s) {}  // NOLINT
  VarTextArg(const char* s) : chars_(s) {}  // NOLINT
  template <size_t N>
  VarTextArg(const FixedText<N>& t) : chars_(t.full()) {}  // NOLINT

  std::string_view chars() const { return chars_; }

 private:
  std::string_view chars_;
};

// --- End characters, containment, number-text tidying ----------------------

// The first / last character; a blank for the empty text.
char VSTR_FIRST_CHAR(VarTextArg text);
char VSTR_LAST_CHAR(VarTextArg text);

// True when `part` occurs as a contiguous run in `text`; the empty text is
// found everywhere, also in the empty text.
bool VSTR_INCLUDES(VarTextArg text, VarTextArg part);

// A trailing "." gets a "0" appended, or else a leading "." gets a "0" put in
// front; the empty text stays empty.
std::string VSTR_FIX_DECIMAL(VarTextArg text);

// Removes every trailing "0"; a text made only of zeros becomes empty.
std::string VSTR_STRIP_ZEROS(VarTextArg text);

// --- Splitting, joining, indenting ---------------------------------------------

// The maximal runs of characters not in `separators` (a set of characters).
// An empty separator set gives one piece, the whole text.
std::vector<std::string> VSTR_SPLIT(VarTextArg text, VarTextArg separators);

// The pieces with `separator` between consecutive ones.
std::string VSTR_JOIN(std::span<const std::string> pieces, VarTextArg separator);

// Every line after the first begins with `count` blanks; empty lines and line
// feeds at either end are dropped. A negative count counts as 0.
std::string VSTR_HANGING_INDENT(VarTextArg text, int32_t count);

// Every line, the first included, begins with `count` blanks.
std::string VSTR_INDENT(VarTextArg text, int32_t count);

// --- Text without its first or last character ----------------------------------

std::string VSTR_DROP_FIRST(VarTextArg text);
std::string VSTR_DROP_LAST(VarTextArg text);

// --- Numbers and logicals as text ------------------------------------------------

std::string VSTR_FROM_INT(int8_t value);
std::string VSTR_FROM_INT(int16_t value);
std::string VSTR_FROM_INT(int32_t value);
std::string VSTR_FROM_INT(int64_t value);

// "TRUE" or "FALSE".
std::string VSTR_FROM_BOOL(bool value);

// The shorter of the fixed-point and the scientific form with `digits`
// significant digits (1 to 16 for single, 1 to 32 for double precision; a
// count outside is brought to the nearer bound). A not-a-number gives "NaN",
// an infinity "Infinity" or "-Infinity".
std::string VSTR_FROM_REAL(float value, int32_t digits = 9);
std::string VSTR_FROM_REAL(double value, int32_t digits = 17);

}  // namespace qx
