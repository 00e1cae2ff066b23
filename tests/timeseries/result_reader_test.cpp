#include "timeseries/result_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_value.h"
#include "timeseries/result_span.h"

namespace qx {
namespace {

constexpr int32_t U = 77;

DATE_VALUE at(int y, int m, int d, int h = 0, int n = 0) { return DATE_JOIN(y, m, d, h, n); }

// One text row: flag/separator, the date cell and 15-character value cells.
std::string row(std::string_view date, std::initializer_list<std::string_view> cells, char sep = ';') {
  std::string s(1, sep);
  s += date;
  for (std::string_view c : cells) {
    s += sep;
    s += std::string(15 - std::min<size_t>(15, c.size()), ' ');
    s += c.substr(0, 15);
  }
  return s;
}

// A text result file: line 1, the heading, the unit line and the rows.
std::string wel_text(std::initializer_list<std::string_view> heads, const std::vector<std::string>& rows) {
  std::string s = "*WEL;14.12.2026 20:30:15\n";
  s += row("      Datum_Zeit", heads) + "\n";
  std::vector<std::string> units;
  std::string u = ";               -";
  for (size_t i = 0; i < heads.size(); ++i) u += ";           m3/s";
  s += u + "\n";
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

// A description with the given column lines.
std::string welinfo(int columns, const std::vector<std::string>& lines, int type = 2, bool with_list = true) {
  std::string s = "*WELINFO\n[SETTINGS]\nDatumVon=01.01.2020 00:00\nDatumBis=01.01.2020 05:00\n";
  s += "ZeitschrittMinute=   60\nAnzahlZeitSchritte=         5\n";
  s += "Datentyp=" + std::to_string(type) + "\nAnzahlElemente=" + std::to_string(columns) + "\n";
  if (with_list) s += "[Elemente]\n";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

template <typename T>
void put(std::string& s, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  s.append(b, sizeof(T));
}

// A binary result file: header record, then per row the date and values.
template <typename V>
std::string wbl(int columns, const std::vector<std::pair<DATE_VALUE, std::vector<V>>>& rows) {
  const int recl = 8 + columns * static_cast<int>(sizeof(V));
  std::string s(static_cast<size_t>(recl), '\0');
  s[0] = static_cast<char>(0xF7);
  s[1] = static_cast<char>(recl & 0xFF);
  s[2] = static_cast<char>((recl >> 8) & 0xFF);
  s[3] = static_cast<char>((recl >> 16) & 0xFF);
  for (const auto& [d, vals] : rows) {
    put(s, d);
    for (V v : vals) put(s, v);
  }
  return s;
}

class ResultReader : public test::FreshJobTest {
 protected:
  // Reads rows first..last of a column into fresh arrays.
  int32_t read(const std::string& name, std::string_view key, int32_t first, int32_t last, int32_t n = 50) {
    dates.assign(static_cast<size_t>(n), -1.0);
    values.assign(static_cast<size_t>(n), -1.0f);
    return WEL_READSERIES(U, name, key, first, last, n, dates, values, &mn, &mx);
  }
  int32_t range(const std::string& name, DATE_VALUE from, DATE_VALUE to) {
    auto p = [](DATE_VALUE d, int32_t f[6]) {
      for (int i = 0; i < 6; ++i) f[i] = 0;
      if (d > 0) DATE_SPLIT(d, f[0], f[1], f[2], f[3], f[4], &f[5]);
    };
    int32_t a[6], b[6];
    p(from, a);
    p(to, b);
    return WEL_READSERIES_RANGE(U, name, a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4],
                                b[5], first, last);
  }

  test::TempDir dir;
  std::vector<DATE_VALUE> dates;
  std::vector<float> values;
  float mn = 0, mx = 0;
  int32_t first = 0, last = 0;
};

// Rows at 00:00 .. 04:00 of 1 Jan 2020 with two columns.
std::vector<std::string> five_rows() {
  return {row("01.01.2020 00:00", {"1.000", "10.5"}), row("01.01.2020 01:00", {"2.000", "11.5"}),
          row("01.01.2020 02:00", {"3.000", "12.5"}), row("01.01.2020 03:00", {"4.000", "13.5"}),
          row("01.01.2020 04:00", {"5.000", "14.5"})};
}

TEST_F(ResultReader, TextColumnByHeadingWithCommentsInvalidDatesAndImpliedDecimals) {
  const std::string f = dir.write("R.WEL", wel_text({"A001_1ZU", "a001_qqq"},
                                                    {row("01.01.2020 00:00", {"1.5", "12345"}),
                                                     "#01.01.2020 00:30;  99.0;  99.0",
                                                     row("31.02.2001 00:00", {"7.0", "7.0"}),
                                                     row("01.01.2020 01:00", {"-2.25", ""}),
                                                     row("01.01.2020 02:00", {"-9999.999", "3."})}));
  // Rows 1..4: the comment neither counts nor stores, 31 February uses up row 2.
  ASSERT_EQ(read(f, "a001_QQQ", 1, 4), 3);
  EXPECT_EQ(dates[0], at(2020, 1, 1, 0));
  EXPECT_EQ(dates[1], at(2020, 1, 1, 1));
  EXPECT_EQ(dates[2], at(2020, 1, 1, 2));
  EXPECT_FLOAT_EQ(values[0], 12.345f);  // no point: three implied decimals
  EXPECT_EQ(values[1], 0.0f);           // blank cell
  EXPECT_EQ(values[2], 3.0f);
  EXPECT_EQ(values[3], -1.0f);  // untouched
  EXPECT_FLOAT_EQ(mn, 0.0f);
  EXPECT_FLOAT_EQ(mx, 12.345f);
  ASSERT_EQ(read(f, "A001_1ZU", 2, 4), 2);
  EXPECT_EQ(values[0], -2.25f);
  EXPECT_FLOAT_EQ(values[1], -9999.999f);
  EXPECT_FLOAT_EQ(mn, -9999.999f);  // the missing value takes part
  // A blank key reads the dates with the value 0.
  ASSERT_EQ(read(f, "", 1, 3), 2);
  EXPECT_EQ(dates[1], at(2020, 1, 1, 1));
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_FALSE(unit_is_connected(U));
}

TEST_F(ResultReader, KeysAndFailures) {
  const std::string f = dir.write("R.WEL", wel_text({"A001_1ZU", "A001_QQQ"}, five_rows()));
  EXPECT_EQ(read(f, "A001QQQ", 1, 2), WEL_RC_BAD_KEY);
  EXPECT_EQ(read(dir.file("none.WEL"), "A001QQQ", 1, 2), WEL_RC_BAD_KEY);  // before any file is opened
  EXPECT_EQ(read(f, "A001_QQQX", 1, 2), WEL_RC_NO_COLUMN);                 // longer than 8 never matches
  EXPECT_EQ(read(f, "B001_QQQ", 1, 2), WEL_RC_NO_COLUMN);
  EXPECT_EQ(read(dir.file("none.WEL"), "A001_QQQ", 1, 2), FILE_RC_NOT_FOUND);
  // last < first: 0, arrays untouched; min/max stay at their start values.
  EXPECT_EQ(read(f, "A001_QQQ", 3, 2), 0);
  EXPECT_EQ(dates[0], -1.0);
  EXPECT_EQ(mn, 1.0e15f);
  EXPECT_EQ(mx, -1.0e15f);
  // The caller's count bounds the values stored.
  EXPECT_EQ(read(f, "A001_QQQ", 1, 5, 2), 2);
  // The unit or the file already open.
  ASSERT_EQ(FILE_OPEN_TEXT(U, f, 1), 1);
  EXPECT_EQ(read(f, "A001_QQQ", 1, 2), FILE_RC_ALREADY_OPEN);
  FILE_CLOSE(U);
  ASSERT_EQ(FILE_OPEN_TEXT(U + 5, f, 1), 1);
  EXPECT_EQ(read(f, "A001_QQQ", 1, 2), FILE_RC_ALREADY_OPEN);
  FILE_CLOSE(U + 5);
  // Empty file, wrong first line, no heading, no data row, end while skipping.
  EXPECT_EQ(read(dir.write("E.WEL", ""), "A001_QQQ", 1, 2), WEL_RC_NO_DATA);
  EXPECT_EQ(read(dir.write("X.WEL", "*XYZ\n"), "A001_QQQ", 1, 2), WEL_RC_BAD_FILE);
  EXPECT_EQ(read(dir.write("H.WEL", "*WEL;x\n;01.01.2020 00:00;   1.0\n"), "A001_QQQ", 1, 2), WEL_RC_BAD_FILE);
  EXPECT_EQ(read(dir.write("D.WEL", wel_text({"A001_QQQ"}, {})), "A001_QQQ", 1, 2), WEL_RC_BAD_FILE);
  EXPECT_EQ(read(f, "A001_QQQ", 9, 10), WEL_RC_BAD_FILE);
  // A maxima file has the same grid.
  std::string wmx = wel_text({"A001_QQQ"}, {row("01.01.2020 00:00", {"4.0"})});
  wmx.replace(0, 4, "*WMX");
  ASSERT_EQ(read(dir.write("M.WMX", wmx), "A001_QQQ", 1, 1), 1);
  EXPECT_EQ(values[0], 4.0f);
}

TEST_F(ResultReader, DescriptionDecidesTheColumnOfATextFile) {
  const std::string f = dir.write("R.WEL", wel_text({"A001_1ZU", "A001_QQQ"}, five_rows()));
  // The description puts A001_QQQ first: the heading is not searched.
  dir.write("R.WELINFO", welinfo(2, {"A001_QQQ;Abfluss;A001;m3/s;     0", "A001_1ZU;Zufluss;A001;m3/s;     1"}));
  ASSERT_EQ(read(f, "a001_qqq", 1, 1), 1);
  EXPECT_EQ(values[0], 1.0f);
  // Listed at a position outside the columns.
  dir.write("R.WELINFO", welinfo(1, {"A001_1ZU;x;A001;m3/s;     0", "A001_QQQ;x;A001;m3/s;     1"}));
  EXPECT_EQ(read(f, "A001_QQQ", 1, 1), WEL_RC_NO_COLUMN);
  // The list runs to the end without the key: -113 although the heading has it.
  dir.write("R.WELINFO", welinfo(2, {"A001_1ZU;x;A001;m3/s;     0"}));
  EXPECT_EQ(read(f, "A001_QQQ", 1, 1), WEL_RC_NO_COLUMN);
  // No "[Elemente]" at all: names no column.
  dir.write("R.WELINFO", welinfo(2, {}, 2, false));
  EXPECT_EQ(read(f, "A001_QQQ", 1, 1), WEL_RC_NO_COLUMN);
  // The list ends at a line without ";" first: the description counts as
  // unread and the heading is searched.
  dir.write("R.WELINFO", welinfo(2, {"A001_1ZU;x;A001;m3/s;     0", "[THEMA]", "A001_QQQ;x;A001;m3/s;     0"}));
  ASSERT_EQ(read(f, "A001_QQQ", 1, 1), 1);
  EXPECT_EQ(values[0], 10.5f);
}

TEST_F(ResultReader, RangeOfRows) {
  const std::string f = dir.write("R.WEL", wel_text({"A001_QQQ", "A001_1ZU"}, five_rows()));
  struct Case {
    DATE_VALUE from, to;
    int32_t rc, first, last;
  } cases[] = {
      {0, 0, 5, 1, 5},
      {at(2020, 1, 1, 1), at(2020, 1, 1, 3), 3, 2, 4},
      {at(2020, 1, 1, 1, 30), at(2020, 1, 1, 2, 30), 2, 3, 4},  // the end between rows: the row after it too
      {0, at(2020, 1, 1, 0), 1, 1, 1},
      {at(2020, 1, 1, 4), 0, 1, 5, 5},
      {at(2020, 1, 1, 5), 0, WEL_RC_AFTER_DATA, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range(f, c.from, c.to), c.rc);
    if (c.rc < 0) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_FALSE(unit_is_connected(U));
  }
  EXPECT_EQ(WEL_READSERIES_RANGE(U, "\x01", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last), FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(range(dir.file("no.WEL"), 0, 0), FILE_RC_NOT_FOUND);
  EXPECT_EQ(range(dir.write("E.WEL", ""), 0, 0), WEL_RC_NO_DATA);
  EXPECT_EQ(range(dir.write("X.WEL", "WEL\n"), 0, 0), WEL_RC_BAD_FILE);
  // Rows found by the range, read back.
  ASSERT_EQ(range(f, at(2020, 1, 1, 1), at(2020, 1, 1, 3)), 3);
  ASSERT_EQ(read(f, "A001_1ZU", first, last), 3);
  EXPECT_EQ(values[0], 11.5f);
  EXPECT_EQ(values[2], 13.5f);
  // Comment lines before the start and an invalid date inside the period:
  // the range and the column reader number the rows alike, so every dated
  // row of the period is read.
  std::vector<std::string> rows = five_rows();
  rows.insert(rows.begin() + 1, "# a comment");
  rows.insert(rows.begin() + 3, row("31.02.2020 00:00", {"9.0", "9.0"}));
  const std::string g = dir.write("G.WEL", wel_text({"A001_QQQ", "A001_1ZU"}, rows));
  ASSERT_EQ(range(g, at(2020, 1, 1, 1), at(2020, 1, 1, 3)), 4);
  ASSERT_EQ(read(g, "A001_QQQ", first, last), 3);
  EXPECT_EQ(values[0], 2.0f);
  EXPECT_EQ(values[1], 3.0f);
  EXPECT_EQ(values[2], 4.0f);
}

TEST_F(ResultReader, TextPartsContinueTheRows) {
  const std::vector<std::string> rows = five_rows();
  const std::string f = dir.write("P.WEL", wel_text({"A001_QQQ", "A001_1ZU"}, {rows[0], rows[1]}));
  dir.write("P.WEL1", wel_text({"A001_QQQ", "A001_1ZU"}, {rows[2], "#comment", rows[3]}));
  dir.write("P.WEL2", wel_text({"A001_QQQ", "A001_1ZU"}, {rows[4]}));
  ASSERT_EQ(range(f, 0, 0), 5);
  EXPECT_EQ(last, 5);
  ASSERT_EQ(read(f, "A001_QQQ", 1, 5), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], static_cast<float>(i + 1));
  EXPECT_EQ(dates[4], at(2020, 1, 1, 4));
  // A start and first row within a part.
  ASSERT_EQ(range(f, at(2020, 1, 1, 3), 0), 2);
  ASSERT_EQ(read(f, "A001_1ZU", first, last), 2);
  EXPECT_EQ(values[0], 13.5f);
  EXPECT_EQ(values[1], 14.5f);
  // The text ends inside the range with no further part: a normal count.
  EXPECT_EQ(read(f, "A001_QQQ", 4, 9), 2);
  EXPECT_FALSE(unit_is_connected(U));
  // Part names.
  EXPECT_EQ(wel_part_name("R.WEL  ", 12), "R.WEL12");
  EXPECT_EQ(wel_part_name("R.WEL", 5), "R.WEL5");
  Text512 pn;
  EXPECT_TRUE(WEL_OPENPART(U, f, 1, 0, pn));
  EXPECT_EQ(pn.view(), f + "1");
  std::string line;
  ASSERT_TRUE(unit_read_line(U, line));
  EXPECT_EQ(line, rows[2]);  // positioned at the first dated row
  EXPECT_FALSE(WEL_OPENPART(U, f, 3, 0, pn));
  EXPECT_FALSE(unit_is_connected(U));
  EXPECT_FALSE(WEL_OPENPART(U, f, 0, 0, pn));
}

TEST_F(ResultReader, BinaryFilesAndParts) {
  using Rows = std::vector<std::pair<DATE_VALUE, std::vector<float>>>;
  Rows rows;
  for (int i = 0; i < 6; ++i)
    rows.push_back({at(2020, 1, 1, i), {static_cast<float>(i), static_cast<float>(10 * i), -static_cast<float>(i)}});
  rows[2].second[1] = std::numeric_limits<float>::quiet_NaN();
  const std::string f = dir.write("B.WBL", wbl<float>(3, {rows[0], rows[1], rows[2], rows[3]}));
  dir.write("B.WBL1", wbl<float>(3, {rows[4], rows[5]}));
  dir.write("b.welinfo", welinfo(3, {"A001_1ZU;;;m3/s;0", "A001_QQQ;;;m3/s;1", "A002_QQQ;;;m3/s;2"}));
  ASSERT_EQ(read(f, "A001_QQQ", 1, 6), 6);
  EXPECT_FLOAT_EQ(values[2], -9999.999f);  // not-a-number reads as missing
  EXPECT_EQ(values[5], 50.0f);
  EXPECT_EQ(dates[5], at(2020, 1, 1, 5));
  ASSERT_EQ(read(f, "A002_QQQ", 5, 6), 2);  // starting inside part 1
  EXPECT_EQ(values[0], -4.0f);
  EXPECT_EQ(read(f, "A002_QQQ", 5, 8), WEL_RC_PARTS_ENDED);
  EXPECT_EQ(read(f, "A002_QQQ", 9, 9), WEL_RC_PARTS_ENDED);
  EXPECT_EQ(read(f, "", 1, 2), WEL_RC_BAD_FILE);  // blank key: no description, taken for text
  ASSERT_EQ(range(f, 0, 0), 6);
  ASSERT_EQ(range(f, at(2020, 1, 1, 4, 30), at(2020, 1, 1, 5)), 1);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(range(f, at(2020, 1, 1, 7), 0), WEL_RC_PARTS_ENDED);
  // Without its description a binary file cannot be read.
  std::filesystem::remove(dir.file("b.welinfo"));
  EXPECT_EQ(range(f, 0, 0), WEL_RC_BAD_FILE);
  EXPECT_EQ(read(f, "A001_QQQ", 1, 2), WEL_RC_BAD_FILE);
  EXPECT_FALSE(unit_is_connected(U));
}

TEST_F(ResultReader, BinaryDoublePrecisionValues) {
  const std::string f = dir.write("D.WBL", wbl<double>(2, {{at(2020, 1, 1), {1.25, 1.0e40}}, {at(2020, 1, 2), {-3.5, 2.0}}}));
  dir.write("D.WELINFO", welinfo(2, {"X001_QQQ;;;m;0", "X002_QQQ;;;m;1"}, 3));
  ASSERT_EQ(read(f, "X001_QQQ", 1, 2), 2);
  EXPECT_EQ(values[0], 1.25f);
  EXPECT_EQ(values[1], -3.5f);
  ASSERT_EQ(range(f, 0, 0), 2);
  // A description whose value type cannot be read.
  dir.write("D.WELINFO", welinfo(2, {"X001_QQQ;;;m;0"}, 7));
  EXPECT_LT(read(f, "X001_QQQ", 1, 2), 0);
  // A column count far beyond what the file holds sizes nothing.
  dir.write("D.WELINFO", welinfo(400000000, {"X001_QQQ;;;m;0"}, 2));
  EXPECT_LT(read(f, "X001_QQQ", 1, 2), 0);
  EXPECT_EQ(range(f, 0, 0), 1);  // no record of that length: the one-row answer
  EXPECT_EQ(last, 1);
}

TEST_F(ResultReader, ManyColumnsInOnePassMatchSingleReads) {
  std::vector<std::string> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back(row("02.03.2021 0" + std::to_string(i) + ":00",
                       {std::to_string(i) + ".5", std::to_string(2 * i) + ".0", std::to_string(-i) + ".25"}));
  const std::string f = dir.write("M.WEL", wel_text({"K001_AAA", "K002_BBB", "K003_CCC"}, rows));
  const std::vector<std::string> keys = {"K003_CCC", "", "K001_AAA"};
  const int32_t n = 6;
  std::vector<DATE_VALUE> d(n);
  std::vector<float> v(3 * n), mins(3), maxs(3);
  ASSERT_EQ(wel_read_columns(U, f, keys, 2, 7, n, d, v, mins, maxs), 6);
  for (size_t k = 0; k < keys.size(); ++k) {
    ASSERT_EQ(read(f, keys[k], 2, 7), 6);
    for (int i = 0; i < n; ++i) EXPECT_EQ(v[k * n + static_cast<size_t>(i)], values[static_cast<size_t>(i)]);
    EXPECT_EQ(mins[k], mn);
    EXPECT_EQ(maxs[k], mx);
  }
  EXPECT_EQ(d[0], at(2021, 3, 2, 1));
  int32_t failed = 0;
  const std::vector<std::string> bad = {"K001_AAA", "K009_ZZZ"};
  EXPECT_EQ(wel_read_columns(U, f, bad, 1, 2, n, d, v, {}, {}, &failed), WEL_RC_NO_COLUMN);
  EXPECT_EQ(failed, 1);
  // Value arrays too short for every column: nothing beyond them is written.
  std::vector<float> short_values(2 * n + 1);
  EXPECT_EQ(wel_read_columns(U, f, keys, 1, 8, n, d, short_values), 1);
}

TEST_F(ResultReader, DescriptionReadColumnKeysAndFields) {
  const std::string f = dir.write("S.WEL", wel_text({"A001_1ZU", "LONGHEAD_QQQ"}, five_rows()));
  // Without a description: keys and units from the heading and unit lines.
  Text512 u;
  EXPECT_EQ(WEL_COLUMNKEY(U, f, 1, u).view(), "A001_1ZU");
  EXPECT_EQ(u.view(), "m3/s");
  EXPECT_EQ(WEL_COLUMNKEY(U, f, 2, u).view(), "LONGHEAD");
  EXPECT_TRUE(WEL_COLUMNKEY(U, f, 3, u).empty());
  std::vector<FixedText<8>> keys;
  wel_column_list(U, f, keys);
  EXPECT_EQ(keys.size(), 2u);

  // In the folder "result" beside the file: found by WELINFO_READ only.
  std::filesystem::create_directory(dir.file("result"));
  dir.write("result/S.WELINFO", welinfo(3, {" A001_1ZU ;Zufluss;Pegel A;m3/s;     0", "A001_QQQ;Abfluss;Pegel A; l/s ;     1"}));
  int32_t steps = 0, cols = 0, pos = 0, type = 0;
  bool found = false;
  ASSERT_TRUE(WELINFO_READ(U, f, "A001_QQQ", steps, cols, pos, found, type));
  EXPECT_TRUE(found);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(WEL_COLUMNKEY(U, f, 1, u).view(), "A001_1ZU");  // still from the heading
  std::filesystem::rename(dir.file("result/S.WELINFO"), dir.file("S.WELINFO"));

  struct Case {
    std::string_view key;
    bool result, found;
    int32_t pos;
  } cases[] = {
      {"A001_1ZU", true, true, 0},   // blanks around item 1 do not count
      {"a001_qqq", true, false, -1},  // exact comparison, case included
      {"", true, false, -1},
      {"\x02\x03", false, false, -1},  // only control characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WELINFO_READ(U, f, c.key, steps, cols, pos, found, type), c.result) << c.key;
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(pos, c.pos);
  }
  EXPECT_FALSE(WELINFO_READ(U, "", "A001_QQQ", steps, cols, pos, found, type));
  EXPECT_FALSE(WELINFO_READ(U, dir.file("T.WEL"), "", steps, cols, pos, found, type));
  EXPECT_FALSE(unit_is_connected(U));

  // With the description: key cut to 8 characters, unit item 4.
  EXPECT_EQ(WEL_COLUMNKEY(U, f, 2, u).view(), "A001_QQQ");
  EXPECT_EQ(u.view(), "l/s");
  EXPECT_TRUE(WEL_COLUMNKEY(U, f, 3, u).empty());
  EXPECT_TRUE(WEL_COLUMNKEY(U, f, 0, u).empty());

  EXPECT_EQ(WELINFO_FIELD(U, f, "A001_QQQ", 3).view(), "Pegel A");
  EXPECT_EQ(WELINFO_FIELD(U, f, "A001_1ZU", 2).view(), "Zufluss");
  EXPECT_TRUE(WELINFO_FIELD(U, f, "A009_QQQ", 3).empty());
  EXPECT_EQ(WELINFO_FIELD(U, f, "DatumVon", 0, true).view(), "01.01.2020 00:00");
  EXPECT_TRUE(WELINFO_FIELD(U, f, "Unbekannt", 0, true).empty());
  EXPECT_FALSE(unit_is_connected(U));
}

TEST_F(ResultReader, SpanOverTheFileAndItsParts) {
  int32_t steps = 0;
  DATE_VALUE a = 0, b = 0;
  const std::vector<std::string> rows = five_rows();
  const std::string f = dir.write("P.WEL", wel_text({"A001_QQQ"}, {"#comment", rows[0], rows[1]}));
  dir.write("P.WEL1", wel_text({"A001_QQQ"}, {rows[2], rows[3]}));
  ASSERT_EQ(WEL_SPAN(U, f, steps, a, b), FILE_RC_OK);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(a, at(2020, 1, 1, 0));
  EXPECT_EQ(b, at(2020, 1, 1, 3));
  using Rows = std::vector<std::pair<DATE_VALUE, std::vector<float>>>;
  Rows brows;
  for (int i = 0; i < 5; ++i) brows.push_back({at(2020, 1, 2, i), {1.0f, 2.0f}});
  const std::string g = dir.write("B.WBL", wbl<float>(2, {brows[0], brows[1], brows[2]}));
  dir.write("B.WBL1", wbl<float>(2, {brows[3], brows[4]}));
  dir.write("B.WELINFO", welinfo(2, {"A001_1ZU;;;m3/s;0", "A001_QQQ;;;m3/s;1"}));
  ASSERT_EQ(WEL_SPAN(U, g, steps, a, b), FILE_RC_OK);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(a, at(2020, 1, 2, 0));
  EXPECT_EQ(b, at(2020, 1, 2, 4));
  EXPECT_FALSE(unit_is_connected(U));
  EXPECT_FALSE(unit_is_connected(U + 1));
  // The first negative result of the reader.
  std::filesystem::remove(dir.file("B.WELINFO"));
  EXPECT_EQ(WEL_SPAN(U, g, steps, a, b), WEL_RC_BAD_FILE);
  EXPECT_EQ(WEL_SPAN(U, dir.file("none.WEL"), steps, a, b), FILE_RC_NOT_FOUND);
  EXPECT_EQ(WEL_SPAN(U, dir.write("E.WEL", wel_text({"A001_QQQ"}, {"#only a comment"})), steps, a, b),
            WEL_RC_BAD_FILE);
  EXPECT_EQ(steps, 0);
}

}  // namespace
}  // namespace qx
