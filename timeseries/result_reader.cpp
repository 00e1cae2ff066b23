#include "timeseries/result_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_clean.h"
#include "core/text_items.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "timeseries/date_text.h"
#include "timeseries/result_layout.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

ResultReaderState g_result_reader;

// Lines of a description are taken up to this many characters.
constexpr size_t kInfoLineLimit = 512;
// The heading line of a text file is taken up to this many characters.
constexpr size_t kHeadingLimit = 128000;
// Implied decimals of a value cell without a decimal point.
constexpr int kImpliedDecimals = 3;
// Part numbers of a result file.
constexpr int32_t kLastPart = 99;
constexpr float kMinStart = 1.0e15f;
constexpr float kMaxStart = -1.0e15f;
constexpr double kOpenEnd = 1.0e15;

// The text without control characters, empty when nothing is left or it
// does not fit `limit` characters.
std::string clean_text(std::string_view text, size_t limit = 512) {
  std::string out(limit, ' ');
  if (STR_NO_CTRL(text, out) == 0) return {};
  return std::string(trim_right_blanks(out));
}

std::string_view cut(std::string_view s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string_view trim_both(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return trim_right_blanks(s.substr(b));
}

std::string_view drop_leading_blanks(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

void upper_in_place(std::string& s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// Sequential reading of a text result file with one line of look-back: a
// line handed back is read again next, without moving the unit.
class TextRows {
 public:
  explicit TextRows(int32_t unit) : unit_(unit) {}
  bool next(std::string_view& line) {
    if (held_) {
      held_ = false;
      line = pending_;
      return true;
    }
    return unit_read_line_view(unit_, line);
  }
  void back(std::string_view line) {
    pending_ = line;
    held_ = true;
  }
  void forget() { held_ = false; }

 private:
  int32_t unit_;
  std::string_view pending_;
  bool held_ = false;
};

// Reads on to the first line that is no comment and holds a valid date and
// leaves it to be read next. False at the end of the file.
bool seek_first_row(TextRows& rows) {
  std::string_view line;
  while (rows.next(line)) {
    if (!line.empty() && line[0] == '#') continue;
    if (wel_row_date(line)) {
      rows.back(line);
      return true;
    }
  }
  return false;
}

// Reads on to the heading line. False at the end of the file.
bool seek_heading(TextRows& rows, std::string_view& heading) {
  std::string_view line;
  while (rows.next(line)) {
    if (wel_is_heading_line(line)) {
      heading = line;
      return true;
    }
  }
  return false;
}

// Line 1 of a text result file: 0, -102 (empty) or -107 (not a result file).
int32_t check_first_line(TextRows& rows) {
  std::string_view line;
  if (!rows.next(line)) return WEL_RC_NO_DATA;
  return wel_first_line_kind(line) == 0 ? WEL_RC_BAD_FILE : 0;
}

// Data records of the binary file open on the unit: its whole records after
// the header record.
int32_t binary_rows(int32_t unit) {
  const int64_t n = unit_record_count(unit) - 1;
  if (n <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// --- The description --------------------------------------------------------

// The description's settings and the keys of its "[Elemente]" lines.
struct WelInfo {
  int32_t steps = 0;
  int32_t columns = 0;
  int32_t value_type = 0;
  std::vector<std::string> keys;  // item 1 of each line, without blanks around it
  bool list_ended_badly = false;  // a line without ";" ended the list
};

// How a key stands in the description.
enum class InfoKey { Listed, NotListed, Unread };

// Positions the open description after its "[Elemente]" line; false when it
// has none.
bool seek_elements(int32_t unit) {
  unit_rewind(unit);
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    if (trim_right_blanks(cut(line, kInfoLineLimit)) == WELINFO_ELEMENTS) return true;
  }
  return false;
}

// The first candidate that exists, empty when none does.
std::string find_welinfo(std::string_view name, bool with_result_folder) {
  std::string c = welinfo_candidate(name, false);
  if (unit_file_exists(c)) return c;
  if (!with_result_folder) return {};
  c = welinfo_candidate(name, true);
  return unit_file_exists(c) ? c : std::string();
}

// Reads the settings and, with `with_list`, the keys of the column lines.
// False when the description cannot be found, opened or its settings read.
bool load_welinfo(int32_t unit, std::string_view name, bool with_list, WelInfo& info) {
  const std::string file = find_welinfo(name, true);
  if (file.empty()) return false;
  if (FILE_OPEN_TEXT(unit, file, 1) < 0) return false;
  int32_t status = 0;
  info.columns = INI_GET_INT(unit, file, WELINFO_SETTINGS_SECTION, WELINFO_KEY_COLUMNS, 0, status);
  if (status >= 0) info.steps = INI_GET_INT(unit, file, WELINFO_SETTINGS_SECTION, WELINFO_KEY_STEPS, 0, status);
  if (status >= 0)
    info.value_type = INI_GET_INT(unit, file, WELINFO_SETTINGS_SECTION, WELINFO_KEY_TYPE, WEL_TYPE_SINGLE, status);
  if (status < 0) {
    FILE_CLOSE(unit);
    return false;
  }
  if (with_list && seek_elements(unit)) {
    std::string_view line;
    while (unit_read_line_view(unit, line)) {
      line = cut(line, kInfoLineLimit);
      const size_t semi = line.find(';');
      if (semi == std::string_view::npos) {
        info.list_ended_badly = true;
        break;
      }
      info.keys.emplace_back(trim_both(line.substr(0, semi)));
    }
  }
  FILE_CLOSE(unit);
  return true;
}

InfoKey find_key(const WelInfo& info, std::string_view key, int32_t& position) {
  position = -1;
  const std::string_view k = trim_right_blanks(key);
  for (size_t i = 0; i < info.keys.size(); ++i) {
    if (info.keys[i] == k) {
      position = static_cast<int32_t>(i);
      return InfoKey::Listed;
    }
  }
  return info.list_ended_badly ? InfoKey::Unread : InfoKey::NotListed;
}

// Bytes of one value of a binary record that this reader takes: 4 (value
// types 1 and 2) or 8 (type 3); 0 for types it cannot read.
int32_t readable_value_bytes(int32_t value_type) {
  const int32_t w = wbl_value_bytes(value_type);
  return (w == 4 || w == 8) ? w : 0;
}

// The record length of a binary result file of the description, 0 when the
// description gives none that can be read.
int32_t record_length(const WelInfo& info) {
  if (info.columns < 0 || readable_value_bytes(info.value_type) == 0) return 0;
  return TS_VALUE_BYTES(info.columns, info.value_type);
}

// --- Reading records and rows ---------------------------------------------------

// The result file being read and the part it has reached.
struct Reader {
  int32_t unit = 0;
  std::string name;
  int32_t recl = 0;
  int32_t part = 0;     // 0 the file itself, else the part number open
  int32_t before = 0;   // binary: rows of the earlier parts
  int32_t count = 0;    // binary: rows of the open part
  TextRows rows{0};

  // Opens the next part. Binary: `before` and `count` follow.
  bool next_part() {
    Text512 part_name;
    while (part < kLastPart) {
      ++part;
      if (!WEL_OPENPART(unit, name, part, recl, part_name)) return false;
      rows.forget();
      before += count;
      count = binary_rows(unit);
      return true;
    }
    return false;
  }
};

// A binary record's date and its values into M_R4TMPARR (not-a-number read
// as the missing value). False when the record cannot be read.
bool read_binary_record(int32_t unit, int64_t rec, int32_t columns, int32_t width,
                        std::vector<char>& record, DATE_VALUE& date) {
  auto& tmp = result_reader_state().M_R4TMPARR;
  if (unit_read_record(unit, rec, std::span<char>(record.data(), record.size())) != UnitError::None)
    return false;
  std::memcpy(&date, record.data(), sizeof(double));
  const char* p = record.data() + 8;
  if (width == 4) {
    std::memcpy(tmp.data(), p, static_cast<size_t>(columns) * 4);
  } else {
    for (int32_t i = 0; i < columns; ++i) {
      double d;
      std::memcpy(&d, p + static_cast<size_t>(i) * 8, 8);
      tmp[static_cast<size_t>(i)] = static_cast<float>(d);
    }
  }
  for (int32_t i = 0; i < columns; ++i) {
    if (std::isnan(tmp[static_cast<size_t>(i)])) tmp[static_cast<size_t>(i)] = MISSING_VALUE;
  }
  return true;
}

// One wanted column: its position (0-based), or -1 for a blank key.
struct Wanted {
  std::string key;  // upper-cased
  int32_t position = -1;
  InfoKey info = InfoKey::Unread;
};

// The heading search of a text file for one upper-cased key: the first
// column whose head ends in the key. -1 when none does.
int32_t search_heading(std::string_view heading, std::string_view key) {
  const size_t extent = trim_right_blanks(heading).size();
  const size_t under = key.find('_');
  for (size_t i = 0;; ++i) {
    const size_t bound = i == 0 ? under + 1 : WEL_DATE_CELL + 1 + WEL_COLUMN_STRIDE * i;
    if (extent <= bound) return -1;
    std::string_view head = field_at(heading, wel_value_pos(i + 1), WEL_VALUE_CELL);
    std::string last8(WEL_VALUE_CELL, ' ');
    std::copy(head.begin(), head.end(), last8.begin());
    last8 = last8.substr(WEL_VALUE_CELL - 8);
    upper_in_place(last8);
    if (trim_right_blanks(last8) == key) return static_cast<int32_t>(i);
  }
}

// Reads the value cells of the wanted columns from a text row. False when a
// cell does not read as a number.
bool read_row_values(std::string_view line, std::span<const Wanted> wanted, std::span<float> out) {
  for (size_t k = 0; k < wanted.size(); ++k) {
    if (wanted[k].position < 0) {
      out[k] = 0.0f;
      continue;
    }
    float v = 0.0f;
    const std::string_view f =
        field_at(line, wel_value_pos(static_cast<size_t>(wanted[k].position) + 1), WEL_VALUE_CELL);
    if (read_F(f, kImpliedDecimals, v) != EDIT_OK) return false;
    out[k] = v;
  }
  return true;
}

// Where the stored values go: the rows of each column, `stride` apart.
struct Store {
  std::span<DATE_VALUE> dates;
  std::span<float> values;
  std::span<float> minima;
  std::span<float> maxima;
  size_t stride = 0;
  size_t capacity = 0;
  size_t stored = 0;

  bool full() const { return stored >= capacity; }
  void put(DATE_VALUE date, std::span<const float> row) {
    dates[stored] = date;
    for (size_t k = 0; k < row.size(); ++k) {
      const float v = row[k];
      values[k * stride + stored] = v;
      if (k < minima.size()) minima[k] = std::min(minima[k], v);
      if (k < maxima.size()) maxima[k] = std::max(maxima[k], v);
    }
    ++stored;
  }
};

// The rows first..last of a text file open on the reader's unit.
int32_t read_text_rows(Reader& r, std::span<Wanted> wanted, int32_t first, int32_t last,
                       Store& store, int32_t* failed_key) {
  TextRows& rows = r.rows;
  if (int32_t rc = check_first_line(rows); rc < 0) return rc;
  std::string_view heading;
  if (!seek_heading(rows, heading)) return WEL_RC_BAD_FILE;
  bool need_heading = false;
  for (const Wanted& w : wanted) need_heading |= (!w.key.empty() && w.position < 0);
  if (need_heading) {
    const std::string held(cut(heading, kHeadingLimit));
    for (size_t k = 0; k < wanted.size(); ++k) {
      Wanted& w = wanted[k];
      if (w.key.empty() || w.position >= 0) continue;
      w.position = search_heading(held, w.key);
      if (w.position < 0) {
        if (failed_key) *failed_key = static_cast<int32_t>(k);
        return WEL_RC_NO_COLUMN;
      }
    }
  }
  rows.forget();
  unit_rewind(r.unit);
  if (!seek_first_row(rows)) return WEL_RC_BAD_FILE;

  std::vector<float> row(wanted.size(), 0.0f);
  std::string_view line;
  // Rows before the first: lines that are no comment and read.
  for (int32_t skipped = 1; skipped < first;) {
    if (!rows.next(line)) {
      if (!r.next_part()) return WEL_RC_BAD_FILE;
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    if (!read_row_values(line, wanted, row)) continue;
    ++skipped;
  }
  for (int32_t n = first; n <= last && !store.full();) {
    if (!rows.next(line)) {
      if (!r.next_part()) break;
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    if (!read_row_values(line, wanted, row)) continue;
    ++n;
    if (std::optional<DATE_VALUE> d = wel_row_date(line)) store.put(*d, row);
  }
  return static_cast<int32_t>(store.stored);
}

// The rows first..last of a binary file open on the reader's unit.
int32_t read_binary_rows(Reader& r, std::span<const Wanted> wanted, int32_t columns, int32_t width,
                         int32_t first, int32_t last, Store& store) {
  auto& tmp = result_reader_state().M_R4TMPARR;
  std::vector<char> record;
  r.count = binary_rows(r.unit);
  while (first > r.before + r.count) {
    if (!r.next_part()) return WEL_RC_PARTS_ENDED;
  }
  std::vector<float> row(wanted.size(), 0.0f);
  for (int32_t n = first; n <= last && !store.full(); ++n) {
    while (n > r.before + r.count) {
      if (!r.next_part()) return WEL_RC_PARTS_ENDED;
    }
    if (record.empty()) {
      // Sized only once a record of that length is known to be in the file.
      try {
        record.resize(static_cast<size_t>(r.recl));
        if (tmp.size() < static_cast<size_t>(columns)) tmp.resize(static_cast<size_t>(columns));
      } catch (const std::bad_alloc&) {
        return WEL_RC_BAD_FILE;
      }
    }
    DATE_VALUE date = 0.0;
    if (!read_binary_record(r.unit, n - r.before + 1, columns, width, record, date))
      return WEL_RC_BAD_FILE;
    for (size_t k = 0; k < wanted.size(); ++k)
      row[k] = wanted[k].position < 0 ? 0.0f : tmp[static_cast<size_t>(wanted[k].position)];
    store.put(date, row);
  }
  return static_cast<int32_t>(store.stored);
}

// The reading of WEL_READSERIES for any number of keys.
int32_t read_columns(int32_t unit, std::string_view name, std::span<const std::string> keys,
                     int32_t first, int32_t last, int32_t n, std::span<DATE_VALUE> dates,
                     std::span<float> values, std::span<float> minima, std::span<float> maxima,
                     int32_t* failed_key) {
  if (failed_key) *failed_key = -1;
  for (float& m : minima) m = kMinStart;
  for (float& m : maxima) m = kMaxStart;
  const std::string nm = clean_text(name);

  std::vector<Wanted> wanted(keys.size());
  bool any_key = false;
  for (size_t k = 0; k < keys.size(); ++k) {
    wanted[k].key = clean_text(keys[k]);
    if (wanted[k].key.empty()) continue;
    if (wanted[k].key.find('_') == std::string::npos) {
      if (failed_key) *failed_key = static_cast<int32_t>(k);
      return WEL_RC_BAD_KEY;
    }
    upper_in_place(wanted[k].key);
    any_key = true;
  }

  WelInfo info;
  bool info_read = false;
  if (any_key && load_welinfo(unit, nm, true, info)) {
    for (size_t k = 0; k < wanted.size(); ++k) {
      Wanted& w = wanted[k];
      if (w.key.empty()) continue;
      int32_t pos = -1;
      w.info = find_key(info, w.key, pos);
      if (w.info == InfoKey::Unread) continue;
      info_read = true;
      if (w.info == InfoKey::NotListed || pos >= info.columns) {
        if (failed_key) *failed_key = static_cast<int32_t>(k);
        return WEL_RC_NO_COLUMN;
      }
      w.position = pos;
    }
  }
  const int32_t recl = info_read ? record_length(info) : 0;

  if (unit_is_connected(unit) || (!nm.empty() && unit_of_file(nm))) return FILE_RC_ALREADY_OPEN;
  bool binary = false;
  const int32_t rc = info_read ? FILE_OPEN_EXISTING(unit, nm, 1, &binary, std::nullopt, recl)
                               : FILE_OPEN_EXISTING(unit, nm, 1);
  if (rc < 0) return rc;

  Store store{dates, values, minima, maxima, static_cast<size_t>(std::max(n, 0)), 0, 0};
  store.capacity = std::min(store.stride, dates.size());
  if (!wanted.empty()) {
    const size_t need_before_last = (wanted.size() - 1) * store.stride;
    store.capacity = values.size() < need_before_last
                         ? 0
                         : std::min(store.capacity, values.size() - need_before_last);
  }
  first = std::max(first, 1);

  Reader r;
  r.unit = unit;
  r.name = nm;
  r.recl = recl;
  r.rows = TextRows(unit);
  int32_t result = 0;
  if (binary) {
    bool all_placed = true;
    for (const Wanted& w : wanted) all_placed &= (w.key.empty() || w.position >= 0);
    const int32_t width = readable_value_bytes(info.value_type);
    result = all_placed ? read_binary_rows(r, wanted, info.columns, width, first, last, store)
                        : WEL_RC_BAD_FILE;
  } else {
    result = read_text_rows(r, wanted, first, last, store, failed_key);
  }
  FILE_CLOSE(unit);
  auto& tmp = result_reader_state().M_R4TMPARR;
  tmp.clear();
  tmp.shrink_to_fit();
  return result;
}

// Each column entry of a result file: key and unit.
struct ColumnEntry {
  FixedText<8> key;
  std::string unit;
};

// Column entries 1..upto (all when upto < 0) from the description when it
// exists, else from the heading and unit lines of a text file.
void column_entries(int32_t unit, std::string_view name, int32_t upto, std::vector<ColumnEntry>& out) {
  out.clear();
  const std::string nm = clean_text(name);
  if (nm.empty()) return;
  const std::string info = welinfo_candidate(nm, false);
  if (unit_file_exists(info)) {
    if (FILE_OPEN_EXISTING(unit, info, 1) < 0) return;
    if (seek_elements(unit)) {
      std::string_view line;
      while ((upto < 0 || static_cast<int32_t>(out.size()) < upto) && unit_read_line_view(unit, line)) {
        line = cut(line, kInfoLineLimit);
        if (line.find(';') == std::string_view::npos) break;
        const FixedText<15> item1(STR_ITEM(line, ";", 1).view());
        ColumnEntry e;
        e.key = item1.view();
        e.unit = std::string(STR_ITEM(line, ";", 4).view());
        out.push_back(std::move(e));
      }
    }
    FILE_CLOSE(unit);
    return;
  }
  bool binary = false;
  if (FILE_OPEN_EXISTING(unit, nm, 1, &binary) < 0) return;
  TextRows rows(unit);
  std::string_view heading, units;
  if (!binary && check_first_line(rows) == 0 && seek_heading(rows, heading)) {
    const std::string held(cut(heading, kHeadingLimit));
    if (rows.next(units)) {
      const size_t extent = trim_right_blanks(held).size();
      for (size_t k = 1; upto < 0 || k <= static_cast<size_t>(upto); ++k) {
        if (wel_column_pos(k) > extent) break;
        ColumnEntry e;
        e.key = cut(drop_leading_blanks(field_at(held, wel_value_pos(k), WEL_VALUE_CELL)), 8);
        e.unit = std::string(trim_right_blanks(drop_leading_blanks(field_at(units, wel_value_pos(k), WEL_VALUE_CELL))));
        out.push_back(std::move(e));
      }
    }
  }
  FILE_CLOSE(unit);
}

}  // namespace

ResultReaderState& result_reader_state() { return g_result_reader; }
void result_reader_reset() { g_result_reader = ResultReaderState{}; }

std::optional<DATE_VALUE> wel_row_date(std::string_view line) {
  const std::string_view cell = field_at(line, 2, WEL_DATE_CELL);
  char work[17];
  MutableText text(work, sizeof work);
  DATE_GER2INTERN(cell, text);
  if (!DATE_CHECK(text)) return std::nullopt;
  const DATE_VALUE d = DATE_TEXT2R8(std::string_view(work, sizeof work));
  if (d == DATE_ERROR_VALUE) return std::nullopt;
  return d;
}

std::string wel_part_name(std::string_view name, int32_t p) {
  std::string s(trim_right_blanks(name));
  s += std::to_string(p);
  return s;
}

std::string welinfo_candidate(std::string_view name, bool in_result_folder) {
  // A maxima file (X.WMX) has no description: X.WELINFO beside it describes
  // the columns of the step results X.WEL, not its own.
  const std::string_view trimmed = trim_right_blanks(name);
  if (trimmed.size() >= 4 && STR_UPPER_COPY(trimmed.substr(trimmed.size() - 4)) == ".WMX") return {};
  // The writer's own naming rule, so that the description of a scenario
  // series (X.WEL.12 -> X.12.WELINFO) is found as well.
  std::string s = welinfo_name_of_series(name);
  if (in_result_folder) {
    const size_t dir = PATH_DIR(name).view().size();
    s.insert(std::min(dir, s.size()), "result\\");
  }
  return s;
}

bool WEL_OPENPART(int32_t unit, std::string_view name, int32_t p, int32_t recl, TextOut part_name) {
  const std::string pn = wel_part_name(name, p);
  part_name.assign(pn);
  FILE_CLOSE(unit);
  if (p < 1 || p > kLastPart || !unit_file_exists(pn)) return false;
  bool binary = false;
  if (FILE_OPEN_EXISTING(unit, pn, 1, &binary, std::nullopt, recl) < 0) return false;
  if (binary) return true;
  TextRows rows(unit);
  bool ok = check_first_line(rows) == 0 && seek_first_row(rows);
  if (ok) {
    // Step back so that the first dated row is read next.
    const size_t pos = unit_line_pos(unit);
    unit_set_line_pos(unit, pos > 0 ? pos - 1 : 0);
  } else {
    FILE_CLOSE(unit);
  }
  return ok;
}

bool WELINFO_READ(int32_t unit, std::string_view name, std::string_view key, int32_t& steps,
                  int32_t& columns, int32_t& position, bool& found, int32_t& value_type) {
  columns = 0;
  position = -1;
  found = false;
  steps = 0;
  value_type = 0;
  const std::string nm = clean_text(name);
  if (nm.empty()) return false;
  const std::string k = clean_text(key);
  if (k.empty() && !trim_right_blanks(key).empty()) return false;
  WelInfo info;
  if (!load_welinfo(unit, nm, !k.empty(), info)) return false;
  columns = info.columns;
  steps = info.steps;
  value_type = info.value_type;
  if (k.empty()) return true;
  const InfoKey state = find_key(info, k, position);
  found = state == InfoKey::Listed;
  return state != InfoKey::Unread;
}

int32_t WEL_READSERIES_RANGE(int32_t unit, std::string_view name, int32_t year1, int32_t month1,
                             int32_t day1, int32_t hour1, int32_t minute1, int32_t second1,
                             int32_t year2, int32_t month2, int32_t day2, int32_t hour2,
                             int32_t minute2, int32_t second2, int32_t& first, int32_t& last) {
  first = 0;
  last = 0;
  const std::string nm = clean_text(name);
  if (nm.empty()) return FILE_RC_BAD_ARGUMENT;
  WelInfo info;
  const bool info_read = load_welinfo(unit + 1, nm, false, info);
  const int32_t recl = info_read ? record_length(info) : 0;
  if (!unit_file_exists(nm)) return FILE_RC_NOT_FOUND;
  bool binary = false;
  int32_t rc = info_read ? FILE_OPEN_EXISTING(unit, nm, 1, &binary, std::nullopt, recl)
                         : FILE_OPEN_EXISTING(unit, nm, 1, &binary);
  if (rc < 0) return rc;
  if (binary && !info_read) {
    FILE_CLOSE(unit);
    return WEL_RC_BAD_FILE;
  }

  Reader r;
  r.unit = unit;
  r.name = nm;
  r.recl = recl;
  r.rows = TextRows(unit);
  auto done = [&](int32_t code) {
    FILE_CLOSE(unit);
    return code;
  };
  if (binary) {
    r.count = binary_rows(unit);
  } else {
    if ((rc = check_first_line(r.rows)) < 0) return done(rc);
    if (!seek_first_row(r.rows)) return done(WEL_RC_BAD_FILE);
  }

  const bool open_start = year1 == 0 && month1 == 0 && day1 == 0 && hour1 == 0 && minute1 == 0 && second1 == 0;
  const bool open_end = year2 == 0 && month2 == 0 && day2 == 0 && hour2 == 0 && minute2 == 0 && second2 == 0;
  const DATE_VALUE start = open_start ? 0.0 : DATE_JOIN(year1, month1, day1, hour1, minute1, second1);
  const DATE_VALUE end = open_end ? kOpenEnd : DATE_JOIN(year2, month2, day2, hour2, minute2, second2);
  char record[8];
  // The date of binary row n, false when its record cannot be read.
  auto binary_date = [&](int32_t n, DATE_VALUE& d) {
    if (unit_read_record(unit, n - r.before + 1, std::span<char>(record, 8)) != UnitError::None)
      return false;
    std::memcpy(&d, record, sizeof(double));
    return true;
  };

  std::string_view line;
  if (start > 0.0) {
    DATE_VALUE date = 0.0;
    for (;;) {
      if (binary) {
        ++first;
        while (first > r.before + r.count) {
          if (!r.next_part()) return done(WEL_RC_PARTS_ENDED);
        }
        DATE_VALUE d = 0.0;
        if (binary_date(first, d)) date = d;
      } else {
        if (!r.rows.next(line)) {
          if (!r.next_part()) return done(WEL_RC_AFTER_DATA);
          continue;
        }
        // Rows are the lines that are no comment, as the column reader
        // counts them.
        if (!line.empty() && line[0] == '#') continue;
        ++first;
        if (std::optional<DATE_VALUE> d = wel_row_date(line)) date = *d;
      }
      if (date >= start) break;
    }
    if (!binary) r.rows.back(line);
  } else {
    first = 1;
  }

  last = first - 1;
  if (binary) {
    for (int32_t n = first;; ++n) {
      bool more = true;
      while (more && n > r.before + r.count) more = r.next_part();
      if (!more) break;
      DATE_VALUE d = 0.0;
      if (!binary_date(n, d)) return done(WEL_RC_BAD_FILE);
      last = n;
      if (d >= end) break;
    }
  } else {
    for (;;) {
      if (!r.rows.next(line)) {
        if (!r.next_part()) break;
        continue;
      }
      if (!line.empty() && line[0] == '#') continue;
      // A row with an invalid date uses up its row number here too.
      ++last;
      std::optional<DATE_VALUE> d = wel_row_date(line);
      if (d && *d >= end) break;
    }
  }
  last = std::max(last, first);
  return done(last - first + 1);
}

int32_t WEL_READSERIES(int32_t unit, std::string_view name, std::string_view key, int32_t first,
                       int32_t last, int32_t n, std::span<DATE_VALUE> dates, std::span<float> values,
                       float* minimum, float* maximum) {
  const std::string keys[1] = {std::string(key)};
  float mn = kMinStart, mx = kMaxStart;
  const int32_t rc = read_columns(unit, name, keys, first, last, n, dates, values,
                                  std::span<float>(&mn, 1), std::span<float>(&mx, 1), nullptr);
  if (minimum) *minimum = mn;
  if (maximum) *maximum = mx;
  return rc;
}

int32_t wel_read_columns(int32_t unit, std::string_view name, std::span<const std::string> keys,
                         int32_t first, int32_t last, int32_t n, std::span<DATE_VALUE> dates,
                         std::span<float> values, std::span<float> minima, std::span<float> maxima,
                         int32_t* failed_key) {
  return read_columns(unit, name, keys, first, last, n, dates, values, minima, maxima, failed_key);
}

FixedText<8> WEL_COLUMNKEY(int32_t unit, std::string_view name, int32_t n, TextOut unit_text) {
  std::vector<ColumnEntry> entries;
  if (n >= 1) column_entries(unit, name, n, entries);
  if (n < 1 || static_cast<size_t>(n) > entries.size() || entries[static_cast<size_t>(n) - 1].key.empty())
    return FixedText<8>();
  unit_text.assign(entries[static_cast<size_t>(n) - 1].unit);
  return entries[static_cast<size_t>(n) - 1].key;
}

void wel_column_list(int32_t unit, std::string_view name, std::vector<FixedText<8>>& keys,
                     std::vector<std::string>* units) {
  keys.clear();
  if (units) units->clear();
  std::vector<ColumnEntry> entries;
  column_entries(unit, name, -1, entries);
  for (const ColumnEntry& e : entries) {
    if (e.key.empty()) break;
    keys.push_back(e.key);
    if (units) units->push_back(e.unit);
  }
}

Text512 WELINFO_FIELD(int32_t unit, std::string_view name, std::string_view key, int32_t item,
                      bool settings) {
  Text512 result;
  const std::string nm = clean_text(name);
  if (nm.empty()) return result;
  const std::string info = welinfo_candidate(nm, false);
  if (!unit_file_exists(info) || FILE_OPEN_EXISTING(unit, info, 1) < 0) return result;
  if (settings) {
    int32_t status = 0;
    INI_GET_STRING(unit, info, WELINFO_SETTINGS_SECTION, key, "", result, status);
  } else if (seek_elements(unit)) {
    std::string_view line;
    while (unit_read_line_view(unit, line)) {
      line = cut(line, kInfoLineLimit);
      if (line.find(';') == std::string_view::npos) break;
      if (FixedText<8>(STR_ITEM(line, ";", 1).view()) == trim_right_blanks(key)) {
        result = STR_ITEM(line, ";", item).view();
        break;
      }
    }
  }
  FILE_CLOSE(unit);
  return result;
}

}  // namespace qx
