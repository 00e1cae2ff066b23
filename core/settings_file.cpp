/*
 * Answers key look-ups in INI-style text, either on the lines held for a unit or on lines the
 * caller passes in. The typed getters and the field reader go through INI_FIND_KEY, which records
 * the request when the unit is traced and leaves the search to find_key; that narrows from group
 * to section to key and ends in deliver_value or deliver_default. One shared state holds the
 * comment setting, the traced look-ups and the field items, and a separate map caches the heading
 * indexes. The stray-key report compares traced look-ups with the file, so tracing must be
 * switched on before the look-ups are made.
 */
#include "core/settings_file.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include "core/edit_descriptor.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/nearest_word.h"
#include "core/result_codes.h"
#include "core/settings_lookup.h"
#include "core/text_util.h"
#include "core/unit_table.h"

namespace qx {

namespace {

SettingsState g_settings;  // the module's one state, reached through settings_state()

// The group and section lines of the files looked up, per unit, with the
// build of the unit's held lines each index was made from: set-up looks up
// sections of one file once for every element, so a search from the top of
// the file each time would grow with the square of the network.
struct HeldHeadings {
  // find_held_line turns away build 0 before it compares, so a new entry cannot pass for an
  // up-to-date one.
  uint64_t build = 0;
  std::unique_ptr<SettingsHeadingIndex> index;
};
std::unordered_map<int32_t, HeldHeadings> g_headings;

// settings_find_line(lines, from, target, false) on the held lines of the
// unit, through the unit's index for group and section lines.
size_t find_held_line(int32_t unit, std::span<const std::string> lines, size_t from, const std::string& target) {
  const uint64_t build = unit_text_lines_build(unit);
  // These two cases go to the plain line scan and leave the cache untouched.
  if (build == 0 || !SettingsHeadingIndex::covers(target)) return settings_find_line(lines, from, target, false);
  HeldHeadings& h = g_headings[unit];
  // After a change of build the stored line numbers belong to other text, so the index is made
  // anew before it is asked.
  if (h.build != build || !h.index) {
    h.index = std::make_unique<SettingsHeadingIndex>(lines);
    h.build = build;
  }
  return h.index->find(from, target);
}

// The comment character of a look-up: the setting's first character, ";"
// when the setting is blank.
char comment_char() {
  const FixedText<72>& c = settings_state().comment;
  return c.empty() ? ';' : c[0];
}

// A 512-character working copy of an argument (control characters dropped),
// without its trailing blanks. An argument of printable characters that fits
// is its own copy: only the blanks behind it go.
std::string_view work_copy(std::string_view s, Text512& buf) {
  // The result views either the argument or buf, so both must outlive it.
  if (s.size() <= buf.capacity &&
      std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; }))
    return trim_right_blanks(s);
  INI_COPY_PRINTABLE(s, buf);
  return buf.view();
}

// "open" + text + "close", cut to 512 characters.
std::string bracketed(char open, std::string_view text, char close) {
  std::string s;
  s.reserve(text.size() + 2);
  s += open;
  s += text;
  s += close;
  // A 512-character name makes 514 characters here and loses its last character and the closing
  // bracket. Lines are cut to the same length before they are compared, so the heading can still
  // match.
  if (s.size() > settings_text_max) s.resize(settings_text_max);
  return s;
}

// The default (already a working copy) into the caller's value. The result
// is the value's trimmed length when it is 2 or more, else its full length.
int32_t deliver_default(std::string_view def, TextOut value) {
  value.assign(def);
  const size_t t = value.len();
  // The default "a" in a 20-character value returns 20, and so does a blank default. A positive
  // result therefore does not show that the key was found.
  if (t >= 2) return settings_count(t);
  return settings_count(value.size());
}

// A found value into the caller's value; the result is its trimmed length.
int32_t deliver_value(std::string_view raw, TextOut value) {
  INI_COPY_PRINTABLE(raw, value);
  // The length is taken from the value itself, because INI_COPY_PRINTABLE returns 0 for a cut text
  // and the getters would take that for a failed look-up.
  return settings_count(value.len());
}

int32_t find_key(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                 std::string_view default_value, TextOut value, bool rewind, std::string_view group) {
  const char cc = comment_char();
  Text512 wname, wsection, wkey, wdefault, wgroup;
  const std::string_view name = work_copy(file_name, wname);
  const std::string_view sec = work_copy(section, wsection);
  const std::string_view k = work_copy(key, wkey);
  const std::string_view def = work_copy(default_value, wdefault);
  const std::string_view grp = work_copy(group, wgroup);

  // The negative codes returned from here on leave the caller's value untouched; the default is
  // delivered only once the lines are at hand.
  if (!name.empty()) {
    const int32_t rc = settings_file_check(name);
    if (rc != FILE_RC_OK) return rc;
  }
  const std::vector<std::string>* held = unit_text_lines(unit);
  if (held == nullptr) return FILE_RC_READ_FAILED;
  const std::span<const std::string> lines(*held);
  const size_t n = lines.size();

  // A continuing call starts where the unit stands, so repeated calls can walk through several
  // lines with the same key. The minimum keeps a position behind the last held line within range.
  size_t pos = rewind ? 0 : std::min(unit_line_pos(unit), n);
  if (rewind) {
    if (!grp.empty()) {
      const size_t g = find_held_line(unit, lines, pos, bracketed('<', grp, '>'));
      // The search returns n for "not found". The unit is then set to the end, as after reading
      // the whole file.
      if (g == n) {
        unit_set_line_pos(unit, n);
        return deliver_default(def, value);
      }
      // Starting below the group line passes over a section of the same name higher up. A later
      // group line does not stop the section search.
      pos = g + 1;
    }
    const size_t s = find_held_line(unit, lines, pos, bracketed('[', sec, ']'));
    if (s == n) {
      unit_set_line_pos(unit, n);
      return deliver_default(def, value);
    }
    pos = s + 1;
  }
  std::string mykey(k);
  // The "=" makes the whole key count: "wid" does not match the line "width=3", and "width" does
  // not match "width =3".
  mykey += '=';
  if (mykey.size() > settings_text_max) mykey.resize(settings_text_max);
  // When the scan runs off the end its index is n, and index + 1 would lie one past the valid
  // positions; hence the minimum below.
  const SettingsKeyScan scan = settings_find_key_line(lines, pos, mykey, false);
  // The unit stands behind the last line read: the key line, the line that
  // ended the search, or the end of the file.
  unit_set_line_pos(unit, std::min(scan.index + 1, n));
  if (!scan.found) return deliver_default(def, value);
  std::string_view raw;
  // The length of k, without the "=", tells where the value begins. raw may view the held line, so
  // it must be copied out before those lines change.
  if (!settings_extract_value(lines[scan.index], k.size(), cc, raw)) return deliver_default(def, value);
  return deliver_value(raw, value);
}

// The look-up of the typed getters: arguments without trailing blanks, no
// optional arguments.
auto typed_look_up(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key) {
  // The closure copies the string views, not their text, so the arguments must stay alive until it
  // has been called.
  return [=](std::string_view def, TextOut value) {
    return INI_FIND_KEY(unit, trim_right_blanks(file_name), trim_right_blanks(section), trim_right_blanks(key),
                        trim_right_blanks(def), value);
  };
}

bool is_word(std::string_view v, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), v) != words.end();
}

}  // namespace

SettingsState& settings_state() { return g_settings; }
void settings_reset() {
  // The state is assigned in place, so references obtained from settings_state() stay valid. The
  // indexes are a mere cache and are rebuilt by the next look-ups.
  g_settings = SettingsState{};
  g_headings.clear();
}

int32_t settings_file_check(std::string_view name) {
  // Existence is tested first, so that an absent file and one that exists but is not open give
  // different codes.
  if (!unit_file_exists(name)) return FILE_RC_NOT_FOUND;
  const std::optional<int32_t> u = unit_of_file(name);
  if (!u) return FILE_RC_CANNOT_OPEN;
  const UnitInfo* info = unit_connection(*u);
  if (info == nullptr) return FILE_RC_CANNOT_OPEN;
  if (info->props.access != UnitAccess::Sequential) return FILE_RC_ACCESS_MISMATCH;
  return FILE_RC_OK;
}

int32_t INI_FIND_KEY(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                     std::string_view default_value, TextOut value, bool rewind, bool close,
                     std::string_view group) {
  SettingsState& st = settings_state();
  // Recording comes before the search, so a key that is absent from the file still counts as asked
  // for. The stray-key report needs such keys as candidates for what a misspelt one meant.
  if (unit == st.traced_unit && unit != 0)
    st.traced.emplace_back(trim_right_blanks(section), trim_right_blanks(key));
  const int32_t rc = find_key(unit, file_name, section, key, default_value, value, rewind, group);
  // Closing has to wait until find_key has copied the value out, as the search works on the unit's
  // held lines.
  if (close) FILE_CLOSE(unit);
  return rc;
}

int32_t INI_GET_STRING(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                       std::string_view default_value, TextOut value, int32_t& status) {
  status = 0;
  const int32_t rc = typed_look_up(unit, file_name, section, key)(default_value, value);
  // rc can be the full width of the value, so the length is measured again: the default "a" in 80
  // characters gives rc 80 but the result 1.
  if (rc > 0) return settings_count(value.len());
  status = FILE_RC_LOOKUP_FAILED;
  return rc;
}

int32_t INI_GET_INT(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                    int32_t default_value, int32_t& status) {
  // The default is handed over twice, as text for the look-up and as a number for a value that
  // does not convert.
  std::string def;
  put_I(def, default_value, 20);
  return settings_number(default_value, def, status, typed_look_up(unit, file_name, section, key), settings_read_int);
}

float INI_GET_REAL(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                   float default_value, int32_t& status) {
  std::string def;
  put_F(def, default_value, 20, 5);
  return settings_number(default_value, def, status, typed_look_up(unit, file_name, section, key), settings_read_real);
}

bool INI_GET_BOOL(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                  bool default_value, int32_t& status) {
  status = 0;
  Text512 v;
  const int32_t rc = typed_look_up(unit, file_name, section, key)(std::string_view(), v);
  // An absent key does not end here. Its blank default returns the full width of v, which is
  // positive; w is then empty, matches neither word list, and default_value is returned with
  // status 0.
  if (rc <= 0) {
    status = FILE_RC_LOOKUP_FAILED;
    return default_value;
  }
  const std::string_view w = v.view();
  if (is_word(w, {"J", "j", "Y", "y", "TRUE", "WAHR", "1"})) return true;
  if (is_word(w, {"N", "n", "FALSE", "FALSCH", "0"})) return false;
  return default_value;
}

int32_t INI_COPY_PRINTABLE(std::string_view source, TextOut target) {
  char* out = target.data();
  const size_t cap = target.size();
  size_t n = 0;
  bool cut = false;
  for (size_t i = 0; i < source.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    // This test precedes the one for room, so a text that exactly fills the target and then ends
    // in two NULs does not count as cut. A single NUL is dropped like other control characters.
    if (c == 0 && i + 1 < source.size() && source[i + 1] == '\0') break;
    // One further source character of whatever kind counts as cut, even a blank: "abc " into 3
    // characters leaves "abc" in the target and returns 0.
    if (n == cap) {
      cut = true;
      break;
    }
    if (c >= 32) out[n++] = static_cast<char>(c);
  }
  for (size_t i = n; i < cap; ++i) out[i] = ' ';
  return cut ? 0 : settings_count(target.len());
}

bool INI_TEXT_EQUAL(std::string_view a, std::string_view b, bool case_sensitive) {
  // Both are taken into 512-character working texts (a longer text is cut).
  Text512 wa(a), wb(b);
  if (!case_sensitive) {
    STR_UPPER(wa.full(), wa);
    STR_UPPER(wb.full(), wb);
  }
  return wa.view() == wb.view();
}

// Works without a unit: no position is moved, no file is checked and the look-up is not recorded
// for the stray-key report.
int32_t INI_FIND_KEY_LINES(int32_t n, std::span<const std::string> lines, std::string_view section,
                           std::string_view key, std::string_view default_value, TextOut value) {
  const size_t count = n <= 0 ? 0 : std::min(static_cast<size_t>(n), lines.size());
  lines = lines.first(count);
  const char cc = comment_char();
  Text512 wsection, wkey, wdefault;
  const std::string_view sec = work_copy(section, wsection);
  const std::string_view k = work_copy(key, wkey);
  const std::string_view def = work_copy(default_value, wdefault);

  const size_t s = settings_find_line(lines, 0, bracketed('[', sec, ']'), true);
  // For n = 0 the search returns 0, which equals count, so an empty array also ends here.
  if (s == count) return FILE_RC_SECTION_NOT_IN_MEMORY;
  std::string mykey(k);
  mykey += '=';
  if (mykey.size() > settings_text_max) mykey.resize(settings_text_max);
  const SettingsKeyScan scan = settings_find_key_line(lines, s + 1, mykey, true);
  if (!scan.found) return deliver_default(def, value);
  std::string_view raw;
  if (!settings_extract_value(lines[scan.index], k.size(), cc, raw)) return deliver_default(def, value);
  INI_COPY_PRINTABLE(raw, value);
  // A key found at lines[4] returns 5. The length of the value is not reported, so the caller has
  // to measure it.
  return settings_count(scan.index + 1);
}

void INI_SET_COMMENT(std::optional<std::string_view> comment) {
  // A call without an argument still runs the console setup below.
  if (comment) settings_state().comment = *comment;
  console_one_time_setup();
}

int32_t STR_NUL_LENGTH(std::string_view stringin) {
  const std::string_view w = settings_line(stringin);
  const size_t p = w.find('\0');
  // The index of the NUL equals the number of characters before it, so a text that begins with NUL
  // gives 0, distinct from -1.
  return p == std::string_view::npos ? -1 : settings_count(p);
}

int32_t STR_FROM_NUL_TEXT(std::string_view stringin, TextOut stringout) {
  const int32_t k = STR_NUL_LENGTH(stringin);
  // Results of 0 and -1 both leave stringout as it was, so the caller must check the result before
  // using the text.
  if (k >= 1 && k <= 511) stringout.assign(stringin.substr(0, static_cast<size_t>(k)));
  return k;
}

void INI_GET_FIELDS(int32_t unit, std::string_view file_name, std::string_view section, std::string_view key,
                    std::string_view separator, TextOut error_text, int32_t n, std::span<Text512> fields) {
  error_text.clear();
  const std::string_view sec = trim_right_blanks(section);
  const std::string_view k = trim_right_blanks(key);
  std::string failure = "Error while reading Section \"";
  failure += sec;
  failure += "\" with Key \"";
  failure += k;
  failure += '"';
  if (failure.size() > settings_text_max) failure.resize(settings_text_max);

  std::string value(4096, ' ');
  const int32_t rc = INI_FIND_KEY(unit, file_name, sec, k, std::string_view(), value);
  // An absent key returns 4096, the full width of the blank buffer, so rc alone does not reveal
  // it; the test for blank text does.
  if (rc < 1 || trim_right_blanks(value).empty()) {
    error_text.assign(failure);
  } else {
    std::vector<UTIL_CHAR_TYPE>& items = settings_state().items;
    const int32_t found = STR_SPLIT_ITEMS(value, trim_right_blanks(separator), items);
    const size_t m = std::min({n <= 0 ? size_t{0} : static_cast<size_t>(n), fields.size(),
                               found <= 0 ? size_t{0} : static_cast<size_t>(found)});
    // Items are read from index 1, and items[0] is passed over. Fields behind the m-th keep their
    // earlier content.
    for (size_t i = 1; i <= m && i < items.size(); ++i) fields[i - 1] = trim_right_blanks(items[i].TEXT);
  }
  unit_rewind(unit);
}

void settings_trace_keys(int32_t unit) {
  SettingsState& st = settings_state();
  st.traced_unit = unit;
  // The records are dropped even when the same unit is named again, so a second call begins a new
  // trace.
  st.traced.clear();
}

std::vector<SettingsStrayKey> settings_stray_keys(int32_t unit, std::span<const std::string_view> quiet) {
  const SettingsState& st = settings_state();
  const std::vector<std::string>* lines = unit_text_lines(unit);
  // The records belong to one unit; held against the file of another they would report keys that
  // have nothing to do with them.
  if (lines == nullptr || unit != st.traced_unit) return {};
  return settings_stray_keys_in(*lines, st.traced, quiet);
}

std::vector<SettingsStrayKey> settings_stray_keys_in(const std::vector<std::string>& file_lines,
                                                     std::span<const std::pair<std::string, std::string>> asked_keys,
                                                     std::span<const std::string_view> quiet) {
  std::vector<SettingsStrayKey> stray;
  const std::vector<std::string>* lines = &file_lines;
  std::vector<std::string> asked_sections;
  for (const auto& [sec, key] : asked_keys)
    if (std::find(asked_sections.begin(), asked_sections.end(), sec) == asked_sections.end())
      asked_sections.push_back(sec);
  const char cc = comment_char();
  // One section: its key lines that were not asked for, each with the
  // nearest key that was asked for and is not in the section (the key a
  // misspelling most likely meant).
  struct KeyLine {
    int32_t line;
    // A view into file_lines; the text is copied when an entry is made for the report.
    std::string_view key;
  };
  // Suppose "width" and "height" were asked for and the section holds "widht" and "height". Then
  // missing is {"width"}, and "widht" is reported with "width" as the one candidate. Keys that are
  // present are kept out of the candidates because they cannot be what was misspelt.
  const auto close_section = [&](const std::string& section, const std::vector<KeyLine>& keys) {
    std::vector<std::string> asked, missing;
    for (const auto& [sec, key] : asked_keys)
      if (sec == section) asked.push_back(key);
    for (const std::string& a : asked)
      if (std::none_of(keys.begin(), keys.end(), [&](const KeyLine& k) { return k.key == a; })) missing.push_back(a);
    for (const KeyLine& k : keys)
      if (std::find(asked.begin(), asked.end(), k.key) == asked.end())
        stray.push_back({k.line, section, std::string(k.key), nearest_word(k.key, missing)});
  };
  std::string section;
  bool have_section = false, section_asked = false;
  std::vector<KeyLine> keys;
  for (size_t i = 0; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    if (!line.empty() && line[0] == '[') {
      // The previous section is closed before the new heading can add its own entry, which keeps
      // the report in the order of the file's lines.
      if (section_asked) close_section(section, keys);
      keys.clear();
      const size_t close = line.find(']');
      // For "[net]" the bracket is at 4 and the name has 3 characters. Without a closing bracket
      // the rest of the line is the name.
      section = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      have_section = true;
      section_asked = std::find(asked_sections.begin(), asked_sections.end(), section) != asked_sections.end();
      // A section nobody asked for gives this one entry, and its key lines are skipped below.
      if (!section_asked && std::find(quiet.begin(), quiet.end(), section) == quiet.end())
        stray.push_back({static_cast<int32_t>(i + 1), section, "", nearest_word(section, asked_sections)});
      continue;
    }
    if (!have_section || !section_asked) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The key as the look-up compares it: everything before "=".
    const std::string_view key = line.substr(0, eq);
    // Leading blanks are passed over just to recognise comments and blank keys. The stored key
    // keeps them, so " width=3" does not count as "width", in line with a look-up that compares
    // from column 1.
    const size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos || key[first] == cc) continue;
    keys.push_back({static_cast<int32_t>(i + 1), key});
  }
  // No heading follows the last section, so its keys are settled here.
  if (section_asked) close_section(section, keys);
  return stray;
}

}  // namespace qx
