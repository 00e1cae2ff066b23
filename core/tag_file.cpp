#include "core/tag_file.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "core/edit_descriptor.h"
#include "core/result_codes.h"
#include "core/text_search.h"
#include "core/settings_file.h"
#include "core/settings_lookup.h"
#include "core/unit_table.h"

namespace qx {
namespace {

int32_t len_of(const TextOut& t) { return settings_count(t.len()); }

// The index of the first line at or after `from` that contains the text
// (without trailing blanks), or the line count.
size_t find_containing(std::span<const std::string> lines, size_t from, std::string_view text) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (STR_INDEX_FROM(settings_line(lines[i]), text) > 0) return i;
  }
  return lines.size();
}

// The parts joined into one text.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view part : parts) s.append(part);
  return s;
}

// A built text: cut to 512 characters, then into the caller's output.
int32_t put_built(std::string s, TextOut out) {
  if (s.size() > settings_text_max) s.resize(settings_text_max);
  out.assign(s);
  return len_of(out);
}

int32_t deliver_tag_default(std::string_view def, TextOut value) {
  value.assign(settings_line(trim_right_blanks(def)));
  return len_of(value);
}

// The look-up of the typed getters.
auto tag_look_up(int32_t unit, std::string_view section, std::string_view key, bool rewind) {
  return [=](std::string_view def, TextOut value) { return TAG_FIND_KEY(unit, section, key, def, value, rewind); };
}

}  // namespace

int32_t FILE_FIND_LINE(int32_t unit, std::string_view text, TextOut line, bool rewind) {
  line.clear();
  Text512 wtext;
  INI_COPY_PRINTABLE(text, wtext);
  const std::vector<std::string>* held = unit_text_lines(unit);
  if (held == nullptr) return 0;  // a unit that cannot be read: as the end of the file
  const std::span<const std::string> lines(*held);
  const size_t from = rewind ? 0 : std::min(unit_line_pos(unit), lines.size());
  const size_t i = find_containing(lines, from, wtext.view());
  if (i == lines.size()) {
    unit_set_line_pos(unit, lines.size());
    return 0;
  }
  unit_set_line_pos(unit, i + 1);
  line.assign(trim_right_blanks(settings_line(lines[i])));
  return 1;
}

int32_t TAG_FIND_KEY(int32_t unit, std::string_view section, std::string_view key, std::string_view default_value,
                     TextOut value, bool rewind) {
  value.clear();
  const std::string_view block = trim_right_blanks(section);
  std::string tag = "<section";
  if (!block.empty()) {
    tag += " name=\"";
    tag += block;
    tag += '"';
  }
  Text512 found;
  if (FILE_FIND_LINE(unit, tag, found, rewind) == 0) return deliver_tag_default(default_value, value);

  Text512 wkey;
  INI_COPY_PRINTABLE(key, wkey);
  const std::string_view k = wkey.view();
  const std::vector<std::string>* held = unit_text_lines(unit);
  if (held == nullptr) return deliver_tag_default(default_value, value);
  const std::span<const std::string> lines(*held);
  const size_t i = find_containing(lines, std::min(unit_line_pos(unit), lines.size()), k);
  if (i == lines.size()) {
    unit_set_line_pos(unit, lines.size());
    return deliver_tag_default(default_value, value);
  }
  unit_set_line_pos(unit, i + 1);
  const std::string_view line = settings_line(lines[i]);
  const size_t c = line.find(';');
  std::string_view raw;
  if (!settings_cut_value(line, k.size(), c == std::string_view::npos ? 0 : c + 1, false, raw)) {
    return deliver_tag_default(default_value, value);
  }
  INI_COPY_PRINTABLE(raw, value);
  return len_of(value);
}

int32_t TAG_GET_INT(int32_t unit, std::string_view section, std::string_view key, int32_t default_value,
                    int32_t& status, bool rewind) {
  std::string def;
  put_I(def, default_value, 5);
  return settings_number(default_value, def, status, tag_look_up(unit, section, key, rewind), settings_read_int);
}

float TAG_GET_REAL(int32_t unit, std::string_view section, std::string_view key, float default_value,
                   int32_t& status, bool rewind) {
  std::string def;
  put_F(def, default_value, 20, 5);
  return settings_number(default_value, def, status, tag_look_up(unit, section, key, rewind), settings_read_real);
}

int32_t TAG_GET_STRING(int32_t unit, std::string_view section, std::string_view key, std::string_view default_value,
                       TextOut value, int32_t& status, bool rewind) {
  status = 0;
  if (TAG_FIND_KEY(unit, section, key, default_value, value, rewind) > 0) return len_of(value);
  status = FILE_RC_LOOKUP_FAILED;
  return 0;
}

bool TAG_GET_BOOL(int32_t unit, std::string_view section, std::string_view key, bool default_value,
                  int32_t& status, bool rewind) {
  status = 0;
  Text512 v;
  if (TAG_FIND_KEY(unit, section, key, std::string_view(), v, rewind) == 0) {
    status = FILE_RC_LOOKUP_FAILED;
    return default_value;
  }
  const std::string_view w = v.view();
  if (w == "J" || w == "j" || w == "Y" || w == "y") return true;
  if (w == "N" || w == "n") return false;
  return default_value;
}

int32_t TAG_VALUE(std::string_view line, std::string_view tag, TextOut value) {
  value.clear();
  line = settings_line(line);
  const std::string_view name = trim_right_blanks(tag);
  const std::string open = joined({"<", name, ">"});
  const int32_t p = STR_INDEX_FROM(line, open);
  if (p == 0) return 0;
  const size_t s = static_cast<size_t>(p) + open.size();  // the first position after the opening tag
  if (s > trim_right_blanks(line).size()) return 0;
  const int32_t q = STR_INDEX_FROM(line, joined({"</", name, ">"}), static_cast<int32_t>(s));
  if (q == 0 || static_cast<size_t>(q) == s) return 0;
  value.assign(line.substr(s - 1, static_cast<size_t>(q) - s));
  return len_of(value);
}

int32_t TAG_ATTRIBUTE(std::string_view line, std::string_view tag, std::string_view name, TextOut value) {
  value.clear();
  line = settings_line(line);
  const std::string open = joined({"<", trim_right_blanks(tag)});
  const int32_t p = STR_INDEX_FROM(line, open);
  if (p == 0) return 0;
  const std::string pattern = joined({name, "=\""});
  const int32_t q = STR_INDEX_FROM(line, pattern, p + static_cast<int32_t>(open.size()));
  if (q == 0) return 0;
  const int32_t r = q + static_cast<int32_t>(pattern.size());  // the first position of the value
  const int32_t e = STR_INDEX_FROM(line, "\"", r);
  if (e <= r) return 0;
  value.assign(line.substr(static_cast<size_t>(r) - 1, static_cast<size_t>(e - r)));
  return len_of(value);
}

int32_t TAG_CLOSE(std::string_view tag, TextOut out) {
  return put_built(joined({"</", trim_right_blanks(tag), ">"}), out);
}

int32_t TAG_OPEN(std::string_view tag, std::string_view name, std::string_view value, bool close, TextOut out) {
  std::string s = joined({"<", trim_right_blanks(tag)});
  if (!trim_right_blanks(name).empty() && !trim_right_blanks(value).empty()) {
    s += ' ';
    s += trim_right_blanks(name);
    s += "=\"";
    s += trim_right_blanks(value);
    s += '"';
  }
  if (close) s += '>';
  return put_built(std::move(s), out);
}

int32_t TAG_OPEN_WITH(std::string_view tag, std::string_view attributes, bool close, TextOut out) {
  std::string s = joined({"<", trim_right_blanks(tag), trim_right_blanks(attributes)});
  if (close) s += '>';
  return put_built(std::move(s), out);
}

int32_t TAG_ATTRIBUTE_TEXT(std::string_view name, std::string_view value, TextOut out) {
  return put_built(joined({" ", trim_right_blanks(name), "=\"", trim_right_blanks(value), "\""}), out);
}

}  // namespace qx
