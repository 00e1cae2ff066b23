// The look-up rules of settings files, on lines held in memory: whole-line
// matches (group and section lines), the key line of a section and the value
// of a key line. The settings reader runs them on the lines that the unit
// table holds for an open file, the in-memory look-up on a caller's lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/result_codes.h"

namespace qx {

// Every line, argument and working text of the settings reader is at most
// this long; longer ones are cut.
inline constexpr size_t settings_text_max = 512;

// A length as a 32-bit result (lengths beyond its range count as its maximum).
inline int32_t settings_count(size_t n) {
  return n > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                      : static_cast<int32_t>(n);
}

// The part of a line that the settings reader looks at: its first 512 characters.
inline std::string_view settings_line(std::string_view line) {
  return line.size() > settings_text_max ? line.substr(0, settings_text_max) : line;
}

// Index of the first line at or after `from` whose text (cut to 512, without
// trailing blanks) equals `target` (without its trailing blanks). With
// `ignore_case` the letters a-z count as A-Z on both sides. lines.size() when
// there is none.
size_t settings_find_line(std::span<const std::string> lines, size_t from, std::string_view target,
                          bool ignore_case);

// The group and section lines of a file (those beginning with "<" or "["),
// by their text as the whole-line match compares it (cut to 512, without
// trailing blanks), each text with its line indices in ascending order. The
// index holds views into the lines: they must outlive it unchanged.
class SettingsHeadingIndex {
 public:
  explicit SettingsHeadingIndex(std::span<const std::string> lines);
  // Whether the index answers for this target (it begins with "<" or "[").
  static bool covers(std::string_view target);
  // settings_find_line(lines, from, target, false) for a target it covers.
  size_t find(size_t from, std::string_view target) const;

 private:
  size_t count_;
  std::unordered_map<std::string_view, std::vector<size_t>> at_;
};

// Result of the key search: `index` is the key line when `found`, else the
// line beginning with "[" that ended the search, or lines.size() at the end.
struct SettingsKeyScan {
  size_t index;
  bool found;
};

// The key search from line `from` on: the first line whose first
// mykey.size() characters equal `mykey` (key + "="); a line beginning with
// "[" ends the search.
SettingsKeyScan settings_find_key_line(std::span<const std::string> lines, size_t from,
                                       std::string_view mykey, bool ignore_case);

// Takes the value out of a key line (cut to 512) whose key has the trimmed
// length k: the "=" stands at position k+1 (from 1). Returns false when the
// default is to be delivered; otherwise `value` is the value as it stands in
// the line (control characters still in it, possibly empty).
bool settings_extract_value(std::string_view line, size_t k, char comment, std::string_view& value);

// The value of a key line between the "=" at position k+1 and the comment
// character at position p (0: none), with the blanks and control characters
// after the "=" skipped. False when the default is to be delivered: nothing
// after the "=", or the comment character directly behind it, or (with
// `blank_is_default`) only blanks before the comment character.
bool settings_cut_value(std::string_view line, size_t k, size_t p, bool blank_is_default,
                        std::string_view& value);

// The common path of the numeric getters: `look_up(default_text, value)`
// gives the look-up's result; below 1 the status becomes -125 and the
// default is returned; otherwise `read(text, number)` reads the value's
// trimmed text, and a text that does not read gives the default.
template <class T, class LookUp, class Read>
T settings_number(T default_value, std::string_view default_text, int32_t& status, LookUp look_up, Read read) {
  status = 0;
  Text512 v;
  if (look_up(default_text, v) < 1) {
    status = FILE_RC_LOOKUP_FAILED;
    return default_value;
  }
  T out = default_value;
  return read(v.view(), out) == EDIT_OK ? out : default_value;
}

inline int32_t settings_read_int(std::string_view text, int32_t& v) { return read_I(text, v); }
inline int32_t settings_read_real(std::string_view text, float& v) { return read_F(text, 0, v); }

}  // namespace qx
