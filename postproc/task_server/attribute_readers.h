// The readers of a job's attributes (the keys of the job's section in the
// task's template file), one per value kind, and the builders of their two
// standard messages.
//
// Every reader looks the key up with the settings reader (the default text
// stands in when it is absent) and returns:
//   > 0   the attribute's length: the value was converted, or the variable
//         number was stored (the text was "%" and a variable number);
//   0     the attribute is absent or empty (the not-found message as WARNING),
//         or its text does not convert (a format message as ERROR);
//   -1    the text is a variable reference and variables are forbidden;
//   -125  the settings file cannot be read (the not-read message as ERROR).
// Only a converted value is written; in every other case the caller's value
// keeps what it held (except the logical reader, which first sets false).
// Numbers are read from the first 100 characters, up to the first comma, as
// one field: blanks are ignored, a real may have a decimal point and an
// exponent with E or D, an integer is digits with an optional sign.
//
// The array readers take an attribute that names a section of rows in braces
// ("{Classes}"); that section's key Count gives the number of rows n, which are
// the n following lines that are not blank and do not begin with "*" or "#".
// They return n, 0 when Count is missing, unreadable, no integer or 0 or less,
// and -1 for every other failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "core/text_out.h"

namespace qx {

// "In section <section>: Attribute <key> could not be read!"
Text512 TASK_MSG_NOTREAD(std::string_view section, std::string_view key);
// "In section <section>:Attribute <key> could not be found."
Text512 TASK_MSG_NOTFOUND(std::string_view section, std::string_view key);

// `forbidden`: its value forbids variables (absent: allowed).
int32_t TASK_GETATTR_DBLE(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, double& value, std::optional<bool> forbidden = std::nullopt);
int32_t TASK_GETATTR_SNGL(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, float& value, std::optional<bool> forbidden = std::nullopt);
int32_t TASK_GETATTR_INT(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                         std::string_view default_text, std::string_view not_read, std::string_view not_found,
                         int32_t& variable, int32_t& value, std::optional<bool> forbidden = std::nullopt);
// A value outside -32768..32767 is a format error.
int32_t TASK_GETATTR_INT2(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, int16_t& value, std::optional<bool> forbidden = std::nullopt);
// "TRUE", "true", "WAHR", "wahr" and "1" are true; any other text is read as an
// integer, true above 0.
int32_t TASK_GETATTR_BOOL(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, bool& value, std::optional<bool> forbidden = std::nullopt);
// The text cut or padded to the caller's length; the result is the length of
// the attribute even when the caller's text is shorter.
int32_t TASK_GETATTR_STRING(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                            std::string_view default_text, std::string_view not_read, std::string_view not_found,
                            int32_t& variable, TextOut value, std::optional<bool> forbidden = std::nullopt);
// As TASK_GETATTR_STRING; the mere presence of `forbidden` forbids variables.
int32_t TASK_GETATTR_STRING_NOVAR(int32_t unit, std::string_view section, std::string_view key,
                                  std::string_view file, std::string_view default_text, std::string_view not_read,
                                  std::string_view not_found, int32_t& variable, TextOut value,
                                  std::optional<bool> forbidden = std::nullopt);

// The caller's list of texts of one length (for the text array reader).
class TextArrayOut {
 public:
  template <size_t N>
  TextArrayOut(std::span<FixedText<N>> texts)  // NOLINT: implicit, as an argument
      : base_(texts.empty() ? nullptr : texts.data()->data()), length_(N), stride_(sizeof(FixedText<N>)),
        size_(texts.size()) {}

  size_t size() const { return size_; }
  size_t element_length() const { return length_; }
  // Element i (0-based).
  TextOut at(size_t i) const { return TextOut(std::span<char>(base_ + i * stride_, length_)); }

 private:
  char* base_;
  size_t length_;
  size_t stride_;
  size_t size_;
};

// `max` is the number of rows the caller's array takes; `count` receives Count
// as read, also when it exceeds `max`. Elements 1..n are written.
int32_t TASK_GETATTR_R4ARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                           std::string_view default_text, std::string_view not_read, std::string_view not_found,
                           int32_t max, int32_t& count, std::span<float> values);
int32_t TASK_GETATTR_R8ARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                           std::string_view default_text, std::string_view not_read, std::string_view not_found,
                           int32_t max, int32_t& count, std::span<double> values);
int32_t TASK_GETATTR_I4ARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                           std::string_view default_text, std::string_view not_read, std::string_view not_found,
                           int32_t max, int32_t& count, std::span<int32_t> values);
int32_t TASK_GETATTR_CARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t max, int32_t& count, TextArrayOut values);
int32_t TASK_GETATTR_BARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t max, int32_t& count, std::span<bool> values);

// Whether the reader called last returned 0 because its key (or a list's
// Count) was absent or empty, rather than unreadable or of a bad format.
bool attr_last_absent();

// The number rules of the readers on one text: false on a format error (the
// value is then unchanged).
bool attr_read_real(std::string_view text, double& value);
bool attr_read_real(std::string_view text, float& value);
bool attr_read_int(std::string_view text, int32_t& value);
// The logical rule: the words of true, else an integer above 0; false when
// neither.
bool attr_read_bool(std::string_view text, bool& value);

}  // namespace qx
