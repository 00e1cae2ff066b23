/*
 * Parses one matrix text file into the shared MergeModuleState. The header function takes sizes,
 * type words and the delimiter from the file and, for the first input read in a run, allocates the
 * arrays. The matrix function then passes the heading line and the wanted data lines to the line
 * readers, which split them and store by type word, so it must run after the header function. The
 * delimiter readers keep views of the line in the state's item list, valid only as long as that
 * line. A unit entry of -1 marks an input to pass over, which counts as success.
 */
#include "tasks/merge/matrix_reader.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "core/settings_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

constexpr char Q = '"';
const std::string kReadHeader = " {TMERG_PROCESS_READHEADER}!";

// The item's characters without blanks and tabs (at most its first 100) into
// the buffer; their number.
size_t squeeze(std::string_view item, char (&buf)[104]) {
  // The cut at 100 characters keeps n inside the 104-byte buffer. No terminating zero is written,
  // so callers must use the returned length.
  size_t n = 0;
  for (char c : item.substr(0, 100))
    if (c != ' ' && c != '\t') buf[n++] = c;
  return n;
}
std::string squeeze(std::string_view item) {
  char buf[104];
  // The argument call fills buf before the string constructor reads it, and its result is the
  // length to copy.
  return std::string(buf, squeeze(item, buf));
}
// An empty item is not a run of asterisks; the converters treat it as a case of its own, with
// another result.
bool asterisks(std::string_view s) { return !s.empty() && s.find_first_not_of('*') == std::string_view::npos; }

std::string_view trim_both(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_type(std::string_view t) {
  // The free-format readers ask this before they touch a column, since with CountCol 0 no store
  // call would come along to refuse an unknown type word.
  t = trim_right_blanks(t);
  return t == "INT" || t == "SNGL" || t == "STRING" || t == "DATE";
}

std::string item_text(std::string_view item) {
  // Texts hold at most 25 characters. The cut comes before the trimming, so blanks that the cut
  // leaves at the end go as well.
  std::string s(trim_right_blanks(item.substr(0, 25)));
  for (char& c : s)
    if (c == '\t') c = ' ';
  return s;
}

// The items of a line by the input's delimiter, split once: a blank
// delimiter splits at runs of blanks after the line's leading blanks; any
// other one (without its trailing blanks) at every occurrence, so that empty
// cells keep their place. Items lose their surrounding blanks.
void split_items(const MergeJob& job, std::string_view line, std::vector<std::string_view>& items) {
  items.clear();
  // full() is asked because view() leaves off trailing blanks and would show a blank delimiter as
  // empty.
  const bool blank = job.MatrixDelimiter.full().substr(0, 1) == " ";
  line = trim_right_blanks(line);
  if (blank) {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i >= line.size()) break;
      const size_t e = line.find(' ', i);
      const size_t end = e == std::string_view::npos ? line.size() : e;
      items.push_back(trim_both(line.substr(i, end - i)));
      i = end;
    }
    return;
  }
  // The delimiter must not be empty here: find would match at i each time, i would not advance and
  // the loop would not end. Delimiters that start with a blank have left through the branch above.
  const std::string_view d = job.MatrixDelimiter.view();
  size_t i = 0;
  while (true) {
    const size_t e = line.find(d, i);
    if (e == std::string_view::npos) {
      // The rest after the last delimiter is stored even when it is empty, so "1,,3" gives three
      // items, "1,2," gives three with an empty last one, and an empty line gives one empty item.
      items.push_back(trim_both(line.substr(i)));
      return;
    }
    items.push_back(trim_both(line.substr(i, e - i)));
    i = e + d.size();
  }
}
std::string_view item_at(const std::vector<std::string_view>& items, int32_t n) {
  // n counts from 1. An item past the end of the line comes back empty, which the converters read
  // as 0 and the text types as an empty string, so a short line is filled up and not refused. The
  // free-format readers differ: they fail on a missing item.
  return n >= 1 && static_cast<size_t>(n) <= items.size() ? items[static_cast<size_t>(n - 1)] : std::string_view();
}

void row_format_error(const MergeJob& job, std::string_view line) {
  merge_error(std::string("Wrong format in row ") + Q + std::string(trim_right_blanks(line)) + Q +
              " (Format [Matrix] = " + Q + job.MatrixValueType.str() + Q + ")!");
}

// Stores one item by type word into the int/real/text array at index.
bool store(std::string_view type, std::string_view item, std::vector<int32_t>& ia, std::vector<float>& ra,
           std::vector<std::string>& ca, size_t index) {
  // The item is converted before the index is looked at, so an unreadable number fails even where
  // the array has no place for it. A readable one beyond the array is dropped and still counts as
  // success. An unknown type word gives false.
  type = trim_right_blanks(type);
  if (type == "INT") {
    int32_t v = 0;
    if (!merge_item_int(item, v)) return false;
    if (index < ia.size()) ia[index] = v;
    return true;
  }
  if (type == "SNGL") {
    float v = 0;
    if (!merge_item_sngl(item, v)) return false;
    if (index < ra.size()) ra[index] = v;
    return true;
  }
  if (type == "STRING" || type == "DATE") {
    if (index < ca.size()) ca[index] = item_text(item);
    return true;
  }
  return false;
}

std::string types_of(const MergeJob& job) {
  // The bar keeps the words apart, so that only equal triples compare equal, as in
  // "INT|STRING|SNGL". The header function compares this text with the one kept from the input
  // that sized the arrays.
  return job.RowHeaderType.str() + "|" + job.ColHeaderType.str() + "|" + job.MatrixValueType.str();
}

// The Delimiter line of [MatrixHeader] as written: the value after "=",
// without its quotes; a blank for none.
std::string delimiter_as_written(int32_t unit) {
  // Walks the raw lines so that a quoted blank survives. The match is exact: no blank may stand
  // before "=", and letter case counts. Delimiter=";" in quotes gives a semicolon, an unquoted
  // value loses its trailing blanks, and a missing line or empty value gives a blank.
  const size_t n = unit_line_count(unit);
  bool in_section = false;
  for (size_t i = 0; i < n; ++i) {
    std::string_view l = unit_line(unit, i);
    // With a carriage return left on, the closing quote would not be the last character and the
    // section name would not compare equal.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!l.empty() && l[0] == '[') {
      // The next section ends the search, so a Delimiter line further down in the file is not
      // taken by mistake.
      if (in_section) break;
      in_section = trim_right_blanks(l) == "[MatrixHeader]";
      continue;
    }
    if (in_section && l.substr(0, 10) == "Delimiter=") {
      std::string v(l.substr(10));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
      const std::string t(trim_right_blanks(v));
      return t.empty() ? " " : t;
    }
  }
  return " ";
}

}  // namespace

// Empty gives 0, asterisks give -9999, and other text must be a whole number to its last
// character. A value beyond 32 bits is refused by from_chars, which then leaves out unchanged.
bool merge_item_int(std::string_view item, int32_t& out) {
  char buf[104];
  const size_t n = squeeze(item, buf);
  const std::string_view s(buf, n);
  if (s.empty()) {
    out = 0;
    return true;
  }
  if (asterisks(s)) {
    // This is the value the INT matrix is filled with when it is allocated, so such a cell looks
    // the same as one that was not read.
    out = -9999;
    return true;
  }
  // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over. buf[0]
  // holds a character here because the empty case has returned.
  const char* b = buf + (buf[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(b, buf + n, out);
  // The second test refuses leftovers: for "12.5" the parser stops at the point and the item is no
  // INT.
  return ec == std::errc() && p == buf + n;
}

bool merge_item_sngl(std::string_view item, float& out) {
  // The common case, a number without inner blanks, is read in place.
  if (!item.empty() && item.find(' ') == std::string_view::npos && item.find('\t') == std::string_view::npos &&
      item.size() <= 100 && item[0] != '+' && item[0] != '*') {
    // from_chars expects a decimal point whatever the locale. If this attempt fails, the squeezed
    // copy below decides; items such as "- 1.5" or "+1.5" go there directly.
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), out);
    if (ec == std::errc() && p == item.data() + item.size()) return true;
  }
  char buf[104];
  const size_t n = squeeze(item, buf);
  const std::string_view s(buf, n);
  if (s.empty()) {
    out = 0.0f;
    return true;
  }
  if (asterisks(s)) {
    out = MISSING_VALUE;
    return true;
  }
  const char* b = buf + (buf[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(b, buf + n, out);
  return ec == std::errc() && p == buf + n;
}

bool TMERG_PROCESS_READHEADER(MergeJob& job, int32_t i, int32_t k) {
  MergeModuleState& s = merge_state();
  // k is the 1-based place of the input in the run's unit and file lists, while i is its task
  // number and serves the messages alone.
  const int32_t unit = s.M_I4ALLOC[k - 1];
  if (unit == -1) return true;
  const std::string& file = s.M_CALLOC[k - 1];
  const std::string n = merge_int(i);
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, "TASK-SERVER", "Version", "", value, status);
  if (status < 0 || value.len() == 0) {
    // A file without a Version is skipped with a warning. The -1 makes the matrix reader and the
    // binary writer pass over this input as well.
    s.M_I4ALLOC[k - 1] = -1;
    merge_warning("Input number " + n + " in section TASK-SERVER with Attribute <Version> not found!");
    return true;
  }
  job.Version = value.view();
  auto missing = [](std::string_view key) {
    merge_error(std::string("MatrixHeader: Attribute ") + Q + std::string(key) + Q + " not found!");
    return false;
  };
  auto get = [&](std::string_view key, Text512& out) {
    INI_GET_STRING(unit, file, "MatrixHeader", key, "", out, status);
    // An empty value counts as not found, so the keys read through this helper must have content.
    return status >= 0 && out.len() > 0;
  };
  auto get_int = [&](std::string_view key, std::string_view fmt, int32_t& out) {
    if (!get(key, value)) return missing(key);
    int32_t v = 0;
    // Blanks within the number are dropped, so "1 000" reads as 1000, while "12x" is an error
    // because parsing stops before the end. out is set only on success, so a failed read leaves
    // the job's earlier count in place.
    std::string t = squeeze(value.view());
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) {
      merge_error(std::string(fmt) + Q + std::string(key));
      return false;
    }
    out = v;
    return true;
  };
  if (!get("Key", value)) return missing("Key");
  job.MatrixKey = value.view();
  // Unlike the other keys of this section, an empty Delimiter is allowed, so only the status is
  // tested. The value itself is taken from the raw lines just below.
  INI_GET_STRING(unit, file, "MatrixHeader", "Delimiter", "", value, status);
  if (status < 0) return missing("Delimiter");
  const std::string d = delimiter_as_written(unit);
  job.MatrixDelimiter = d == "TAB" ? std::string("\t") : d;
  if (!get_int("CountRow", "Falsches Format bei ", job.CountRow)) return false;
  if (!get_int("CountCol", "Wrong format at ", job.CountCol)) return false;
  if (!get_int("RowHeader", "Wrong format at ", job.RowHeader)) return false;
  if (!get_int("ColHeader", "Wrong format at ", job.ColHeader)) return false;
  if (!get("RowHeaderType", value)) return missing("RowHeaderType");
  job.RowHeaderType = value.view();
  if (!get("ColHeaderType", value)) return missing("ColHeaderType");
  job.ColHeaderType = value.view();
  if (!get("MatrixValueType", value)) return missing("MatrixValueType");
  job.MatrixValueType = value.view();

  const std::string qn = Q + n + Q;
  // The line readers rely on at most one row-header item: they shift the columns by exactly one
  // place when RowHeader is above 0.
  if (job.RowHeader > 1) {
    merge_error("Input number " + qn + " is too large for RowHeader. Maximum is 1!" + kReadHeader);
    return false;
  }
  if (job.ColHeader > 1) {
    merge_error("Input number " + qn + " is too large for ColHeader. Maximum is 1!" + kReadHeader);
    return false;
  }
  // Row 0 stands for all rows and passes. A row beyond CountRow would not be met by the matrix
  // reader, which stops at CountRow and would leave that row unread without a message.
  if (job.Row > job.CountRow) {
    merge_error("Input number " + qn + " points at a row > than max number of rows!" + kReadHeader);
    return false;
  }
  if (job.Col > job.CountCol) {
    merge_error("Input number " + qn + " points at a column > than max number of columns!" + kReadHeader);
    return false;
  }
  // A size the file cannot hold is refused before anything is allocated.
  size_t longest = 0;
  const size_t lines = unit_line_count(unit);
  // Each matrix row needs a line and each column at least one character, so the line count and the
  // longest line are upper bounds. A file of 40 lines that claims CountRow=1000000 is refused
  // here.
  for (size_t l = 0; l < lines; ++l) longest = std::max(longest, unit_line(unit, l).size());
  if (static_cast<int64_t>(job.CountRow) > static_cast<int64_t>(lines) ||
      static_cast<int64_t>(job.CountCol) > static_cast<int64_t>(longest)) {
    merge_error("Input number " + qn + ": matrix size larger than the file!" + kReadHeader);
    return false;
  }
  // The arrays are sized once per run. Later inputs are only measured against them: equal type
  // words, because these choose the arrays, and no more rows or columns than there is room for. A
  // smaller matrix is accepted.
  if (s.M_LMATRIXINIT) {
    if (types_of(job) != s.first_types) {
      merge_error("Input number " + qn + " has other type words than input 1!" + kReadHeader);
      return false;
    }
    const std::string_view t = job.MatrixValueType.view();
    // With an unknown value type both sizes stay 0, so any positive count is refused below.
    int32_t r0 = 0, c0 = 0;
    if (t == "INT") r0 = s.M_I4ERGXY2D.rows, c0 = s.M_I4ERGXY2D.cols;
    else if (t == "SNGL") r0 = s.M_R4ERGXY2D.rows, c0 = s.M_R4ERGXY2D.cols;
    else if (t == "STRING" || t == "DATE") r0 = s.M_CERGXY2D.rows, c0 = s.M_CERGXY2D.cols;
    const std::string tail = " larger than given at input 1!" + kReadHeader;
    if (r0 < job.CountRow) {
      merge_error("Input number " + qn + " indicates a Matrix-Size (number of rows)" + tail);
      return false;
    }
    if (c0 < job.CountCol) {
      merge_error("Input number " + qn + " indicates a Matrix-Size (number of columns)" + tail);
      return false;
    }
    return true;
  }
  // The run clears this flag at its start. The first input to get this far sizes the arrays, which
  // is the second one if the first was skipped.
  s.M_LMATRIXINIT = true;
  s.first_types = types_of(job);
  // A negative count must become 0 before the cast, or it would turn into a huge unsigned size.
  const size_t rows = static_cast<size_t>(std::max(job.CountRow, 0));
  const size_t cols = static_cast<size_t>(std::max(job.CountCol, 0));
  const std::string_view rt = job.RowHeaderType.view();
  if (rt == "INT") s.M_I4HEADROW.assign(rows, 0);
  else if (rt == "SNGL") s.M_R4HEADROW.assign(rows, 0.0f);
  else if (rt == "STRING" || rt == "DATE") s.M_CHEADROW.assign(rows, std::string());
  const std::string_view ct = job.ColHeaderType.view();
  if (ct == "INT") s.M_I4HEADCOL.assign(cols, 0);
  else if (ct == "SNGL") s.M_R4HEADCOL.assign(cols, 0.0f);
  else if (ct == "STRING" || ct == "DATE") s.M_CHEADCOL.assign(cols, std::string());
  const std::string_view mt = job.MatrixValueType.view();
  // Cells start as missing, not as zero, so that one no line has filled is not taken for a
  // measured 0.
  if (mt == "INT") s.M_I4ERGXY2D.allocate(job.CountRow, job.CountCol, -9999);
  else if (mt == "SNGL") s.M_R4ERGXY2D.allocate(job.CountRow, job.CountCol, MISSING_VALUE);
  else if (mt == "STRING" || mt == "DATE") s.M_CERGXY2D.allocate(job.CountRow, job.CountCol, "-9999");
  return true;
}

bool TMERG_PROCESS_READCOLHEADER(MergeJob& job, std::string_view line, int32_t length) {
  line = line.substr(0, static_cast<size_t>(std::max(length, 0)));
  if (job.RowHeader == 0) return true;
  MergeModuleState& s = merge_state();
  // With a row header, the first item of the heading line stands above the row headers and is
  // stepped over. For CountCol 3, items 2 to 4 go to columns 1 to 3.
  const int32_t from = job.RowHeader > 0 ? 2 : 1;
  const int32_t to = job.RowHeader > 0 ? job.CountCol + 1 : job.CountCol;
  split_items(job, line, s.items);
  for (int32_t it = from, j = 1; it <= to; ++it, ++j) {
    if (!store(job.ColHeaderType.view(), item_at(s.items, it), s.M_I4HEADCOL, s.M_R4HEADCOL, s.M_CHEADCOL,
               static_cast<size_t>(j - 1))) {
      row_format_error(job, line);
      return false;
    }
  }
  return true;
}

// r is both the line's number in the matrix and the row it is stored in, so a single selected row
// lands in its own place and not in row 1.
bool TMERG_PROCESS_READROW(MergeJob& job, int32_t r, std::string_view line) {
  MergeModuleState& s = merge_state();
  int32_t first = 1;
  split_items(job, line, s.items);
  if (job.RowHeader >= 1) {
    if (!store(job.RowHeaderType.view(), item_at(s.items, 1), s.M_I4HEADROW, s.M_R4HEADROW, s.M_CHEADROW,
               static_cast<size_t>(r - 1))) {
      row_format_error(job, line);
      return false;
    }
    // The cells begin after the row header, so column 3 is item 4.
    first = 2;
  }
  const std::string_view t = job.MatrixValueType.view();
  for (int32_t j = 1; j <= job.CountCol; ++j) {
    const std::string_view item = item_at(s.items, first + j - 1);
    bool ok = false;
    if (t == "INT") {
      int32_t v = 0;
      ok = merge_item_int(item, v);
      // A cell outside the array is dropped, but only after its format has been checked.
      if (ok && r <= s.M_I4ERGXY2D.rows && j <= s.M_I4ERGXY2D.cols) s.M_I4ERGXY2D.at(r, j) = v;
    } else if (t == "SNGL") {
      float v = 0;
      ok = merge_item_sngl(item, v);
      if (ok && r <= s.M_R4ERGXY2D.rows && j <= s.M_R4ERGXY2D.cols) s.M_R4ERGXY2D.at(r, j) = v;
    } else if (t == "STRING" || t == "DATE") {
      ok = true;
      if (r <= s.M_CERGXY2D.rows && j <= s.M_CERGXY2D.cols) s.M_CERGXY2D.at(r, j) = item_text(item);
    }
    // An unknown value type leaves ok false and so ends the row at its first column.
    if (!ok) {
      row_format_error(job, line);
      return false;
    }
  }
  return true;
}

bool TMERG_PROCESS_READMATRIX(MergeJob& job, int32_t i, int32_t k) {
  (void)i;
  MergeModuleState& s = merge_state();
  const int32_t unit = s.M_I4ALLOC[k - 1];
  if (unit == -1) return true;
  Text512 value;
  int32_t status = 0;
  // Only the status is used, not the value. The loop below reads on from where this lookup leaves
  // the unit, so nothing that moves the unit may come between them.
  INI_GET_STRING(unit, s.M_CALLOC[k - 1], "MATRIX", "Start", "", value, status);
  if (status < 0) {
    merge_error(std::string("MATRIX: Attribute ") + Q + "Start" + Q + " not found!");
    return false;
  }
  const std::string prepared = "Error while reading Section: MATRIX";
  // Starts at -1 so that the first line kept becomes number 0, the heading line, and the data
  // lines count from 1.
  int32_t number = -1;
  std::string line;
  while (true) {
    if (!unit_read_line(unit, line)) {
      merge_error("Unexpected end of file!");
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines beginning with # or ERROR are left out before the count goes up, so they do not shift
    // the row numbers.
    if ((!line.empty() && line[0] == '#') || line.compare(0, 5, "ERROR") == 0) continue;
    ++number;
    if (number == 0) {
      if (!TMERG_PROCESS_READCOLHEADER(job, line, static_cast<int32_t>(line.size()))) {
        merge_error(prepared);
        return false;
      }
    } else if (job.Row >= 0 && job.Col >= 0 && (job.Row == 0 || number == job.Row)) {
      if (!TMERG_PROCESS_READROW(job, number, line)) {
        merge_error(prepared);
        return false;
      }
      if (job.Row > 0) return true;
    }
    // Stops without reading further, so text after the matrix is not looked at. With CountRow 0
    // this is met right after the heading line.
    if (number >= job.CountRow) return true;
  }
}

namespace {
// The items of a line split at blanks and commas.
std::vector<std::string> free_items(std::string_view line) {
  // Runs of separators count as one, so "1,,3" gives two items, where the delimiter split gives
  // three. The items are copies and do not depend on the line.
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
}  // namespace

bool TMERG_PROCESS_READCOLHEADER_FREEFORM(MergeJob& job, std::string_view line, int32_t length) {
  line = line.substr(0, static_cast<size_t>(std::max(length, 0)));
  if (job.RowHeader == 0) return true;
  MergeModuleState& s = merge_state();
  const std::vector<std::string> items = free_items(line);
  const size_t skip = job.RowHeader > 0 ? 1 : 0;
  auto fail = [&] {
    merge_error(std::string("Wrong format in row ") + Q + std::string(trim_right_blanks(line)) + Q +
                " (Format [Col-Header] = " + Q + job.ColHeaderType.str() + Q + " Format [Row-Header] = " + Q +
                job.RowHeaderType.str() + Q + ")!");
    return false;
  };
  if (!is_type(job.ColHeaderType.view())) return fail();
  for (int32_t j = 1; j <= job.CountCol; ++j) {
    const size_t at = skip + static_cast<size_t>(j - 1);
    // A heading line with too few items is an error here, whereas the delimiter reader fills up
    // with empty items.
    if (at >= items.size()) return fail();
    if (!store(job.ColHeaderType.view(), items[at], s.M_I4HEADCOL, s.M_R4HEADCOL, s.M_CHEADCOL,
               static_cast<size_t>(j - 1)))
      return fail();
  }
  return true;
}

bool TMERG_PROCESS_READROW_FREEFORM(MergeJob& job, int32_t r, std::string_view line, int32_t length) {
  line = line.substr(0, static_cast<size_t>(std::max(length, 0)));
  MergeModuleState& s = merge_state();
  const std::vector<std::string> items = free_items(line);
  auto fail = [&] {
    row_format_error(job, line);
    return false;
  };
  size_t at = 0;
  if (job.RowHeader > 0) {
    if (items.empty() || !store(job.RowHeaderType.view(), items[0], s.M_I4HEADROW, s.M_R4HEADROW, s.M_CHEADROW,
                                static_cast<size_t>(r - 1)))
      return fail();
    at = 1;
  }
  const std::string_view t = job.MatrixValueType.view();
  // The last branch of the loop takes whatever is neither INT nor SNGL as text, so unknown type
  // words have to be refused first.
  if (!is_type(t)) return fail();
  for (int32_t j = 1; j <= job.CountCol; ++j, ++at) {
    if (at >= items.size()) return fail();
    if (t == "INT") {
      int32_t v = 0;
      if (!merge_item_int(items[at], v)) return fail();
      if (r <= s.M_I4ERGXY2D.rows && j <= s.M_I4ERGXY2D.cols) s.M_I4ERGXY2D.at(r, j) = v;
    } else if (t == "SNGL") {
      float v = 0;
      if (!merge_item_sngl(items[at], v)) return fail();
      if (r <= s.M_R4ERGXY2D.rows && j <= s.M_R4ERGXY2D.cols) s.M_R4ERGXY2D.at(r, j) = v;
    } else if (r <= s.M_CERGXY2D.rows && j <= s.M_CERGXY2D.cols) {
      s.M_CERGXY2D.at(r, j) = item_text(items[at]);
    }
  }
  return true;
}

}  // namespace qx
