/*
 * Finds heading and key lines in INI-style text and cuts the value out of a key line. A look-up
 * first locates a heading, by settings_find_line or through SettingsHeadingIndex, then passes the
 * line below it to settings_find_key_line, and gives the key line to settings_extract_value. The
 * searches return the number of lines when nothing matches, so callers compare with that count.
 */
#include "core/settings_lookup.h"

#include <algorithm>

#include "core/fixed_text.h"
#include "core/text_search.h"

namespace qx {
namespace {

inline char fold(char c, bool ignore_case) {
  return ignore_case ? ascii_upper(c) : c;
}

inline bool control_or_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The line (cut to 512, trailing blanks aside) equals the target.
bool whole_line_equals(std::string_view line, std::string_view target, bool ignore_case) {
  // The target is compared as it stands, so the caller must already have cut it and removed its
  // trailing blanks.
  std::string_view t = trim_right_blanks(settings_line(line));
  if (t.size() != target.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (fold(t[i], ignore_case) != fold(target[i], ignore_case)) return false;
  }
  return true;
}

// The line's first prefix.size() characters (the line padded with blanks)
// equal the prefix.
bool starts_with_padded(std::string_view line, std::string_view prefix, bool ignore_case) {
  line = settings_line(line);
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = i < line.size() ? line[i] : ' ';
    if (fold(c, ignore_case) != fold(prefix[i], ignore_case)) return false;
  }
  return true;
}

}  // namespace

size_t settings_find_line(std::span<const std::string> lines, size_t from, std::string_view target,
                          bool ignore_case) {
  target = trim_right_blanks(settings_line(target));
  const size_t n = lines.size();
  if (target.empty()) {
    // Only a blank line equals a blank target.
    for (size_t i = from; i < n; ++i) {
      if (trim_right_blanks(settings_line(lines[i])).empty()) return i;
    }
    return n;
  }
  const char first = fold(target[0], ignore_case);
  for (size_t i = from; i < n; ++i) {
    // The target is not empty here, so a line that passes the length test has a first character to
    // read.
    const std::string& l = lines[i];
    // Cheap rejection first: the searches run over whole files.
    if (l.size() < target.size() || fold(l[0], ignore_case) != first) continue;
    if (whole_line_equals(l, target, ignore_case)) return i;
  }
  return n;
}

SettingsHeadingIndex::SettingsHeadingIndex(std::span<const std::string> lines) : count_(lines.size()) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty() || (l[0] != '[' && l[0] != '<')) continue;
    // Line numbers are added in ascending order, which the binary search in find relies on.
    at_[trim_right_blanks(settings_line(l))].push_back(i);
  }
}

bool SettingsHeadingIndex::covers(std::string_view target) {
  return !target.empty() && (target[0] == '[' || target[0] == '<');
}

size_t SettingsHeadingIndex::find(size_t from, std::string_view target) const {
  const auto it = at_.find(trim_right_blanks(settings_line(target)));
  if (it == at_.end()) return count_;
  const std::vector<size_t>& at = it->second;
  const auto p = std::lower_bound(at.begin(), at.end(), from);
  return p == at.end() ? count_ : *p;
}

SettingsKeyScan settings_find_key_line(std::span<const std::string> lines, size_t from,
                                       std::string_view mykey, bool ignore_case) {
  const size_t n = lines.size();
  for (size_t i = from; i < n; ++i) {
    const std::string& l = lines[i];
    // Tested before the key, so a key that itself begins with "[" is not found. A "<" line does
    // not end the search.
    if (!l.empty() && l[0] == '[') return {i, false};
    if (starts_with_padded(l, mykey, ignore_case)) return {i, true};
  }
  return {n, false};
}

bool settings_cut_value(std::string_view line, size_t k, size_t p, bool blank_is_default,
                        std::string_view& value) {
  line = settings_line(line);
  const size_t T = trim_right_blanks(line).size();
  // Positions count from 1, as the rules are stated.
  if (p == 0) {
    if (T <= k + 1) return false;
    // The "=" is at k + 1 and the value starts at k + 2. For "key=  7" with k = 3, T is 7, s moves
    // from 5 to 7 and the value is "7".
    size_t s = k + 2;
    while (s <= T && control_or_blank(line[s - 1])) ++s;
    value = s <= T ? line.substr(s - 1, T - s + 1) : std::string_view();
    return true;
  }
  // A comment character directly behind the "=" leaves no value, and the caller falls back to its
  // default.
  if (p <= k + 2 || p > line.size()) return false;
  size_t s = k + 2;
  while (s < p - 1 && control_or_blank(line[s - 1])) ++s;
  // The comment character at p is left out, but blanks before it stay: "key= 5 ;x" has p = 8 and
  // gives "5 ".
  value = line.substr(s - 1, p - s);
  return !(blank_is_default && trim_right_blanks(value).empty());
}

bool settings_extract_value(std::string_view line, size_t k, char comment, std::string_view& value) {
  line = settings_line(line);
  // The comment character counts only behind a first '";"'.
  const int32_t q = STR_INDEX_FROM(line, "\";\"");
  const char cc[1] = {comment};
  const std::string_view cpat(cc, 1);
  // For sep=";" ;x the quoted character starts at 5, so the search resumes at 8 and finds the
  // comment at 9. A search from the start would stop at 6, inside the quotes.
  const int32_t p = q == 0 ? STR_INDEX_FROM(line, cpat) : STR_INDEX_FROM(line, cpat, q + 3);
  if (!settings_cut_value(line, k, p > 0 ? static_cast<size_t>(p) : 0, true, value)) return false;
  // The quoted form stands for the bare character, so it is replaced by a literal; other values
  // remain views into the line.
  if (trim_right_blanks(value) == "\";\"") value = ";";
  return true;
}

}  // namespace qx
