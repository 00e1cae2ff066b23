// The keyed line format: the series of the first value line, keys without
// regard to case, the missing value, the date order and the header search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "formats/import/import_driver.h"
#include "formats/import/keyed_line_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// A line: key in 1-10, parameter in 12-15, date in 17-32, value from 34.
std::string keyed(const std::string& key, const std::string& par, const std::string& date, const std::string& value) {
  std::string k = key, p = par;
  k.resize(10, ' ');
  p.resize(4, ' ');
  return k + " " + p + " " + date + " " + value + "\r\n";
}

class KeyedImportTest : public test::ImportTest {
 protected:
  std::vector<int32_t> import(const std::string& text) {
    const std::string src = dir_.write("in.txt", text);
    bool first = true;
    int32_t header = 0;
    std::array<int32_t, 6> parts{};
    std::vector<int32_t> counts;
    do {
      counts.push_back(TIMPORT_DRIVER(first, header, 10000, parts, 111, src, 13, 112, out_, false, state_));
    } while (state_.finished == 0 && counts.size() < 10);
    FILE_CLOSE(111);
    FILE_CLOSE(112);
    return counts;
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
};

TEST_F(KeyedImportTest, SeriesOfTheFirstValueLineWithoutRegardToCase) {
  const std::string text = "* comment\r\n\r\n" + keyed("abc", "Q", "01.01.2000 00:00", "-777") +
                           keyed("XYZ", "Q", "01.01.2000 00:00", "9") + keyed("ABC", "q", "02.01.2000 06:30", "2.5") +
                           keyed("abc", "W", "03.01.2000 00:00", "8") + keyed("Abc", "Q", "03.01.2000 00:00", "x");
  // Outside any period: the reader applies none.
  state_.range_start = at(2000, 1, 2);
  state_.range_end = at(2000, 1, 2);
  EXPECT_EQ(import(text), (std::vector<int32_t>{3}));
  EXPECT_EQ(trim_right_blanks(state_.TYPRESP.view()), "abc       Q");
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1));
  EXPECT_EQ(r[0].value, MISSING_VALUE);  // -777 also as the first value
  EXPECT_EQ(r[1].date, at(2000, 1, 2, 6, 30));
  EXPECT_EQ(r[1].value, 2.5f);
  EXPECT_EQ(r[2].value, MISSING_VALUE);  // a value text that is no number
  EXPECT_TRUE(logged(";WARNING;1 value fields empty or unreadable: written as the missing value -9999.999"))
      << log();
}

TEST_F(KeyedImportTest, AnEmptyValueIsMissing) {
  const std::string text = keyed("abc", "Q", "01.01.2000 00:00", "1.5") + keyed("abc", "Q", "02.01.2000 00:00", "") +
                           keyed("abc", "Q", "03.01.2000 00:00", "2");
  EXPECT_EQ(import(text), (std::vector<int32_t>{3}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].date, at(2000, 1, 2));
  EXPECT_EQ(r[1].value, MISSING_VALUE);
  EXPECT_EQ(r[2].value, 2.0f);
  EXPECT_TRUE(logged(";WARNING;1 value fields empty or unreadable: written as the missing value -9999.999"))
      << log();
}

TEST_F(KeyedImportTest, DateNotLaterAborts) {
  const std::string text = keyed("A", "Q", "01.01.2000 00:00", "1") + keyed("A", "Q", "01.01.2000 00:00", "2");
  EXPECT_EQ(import(text), (std::vector<int32_t>{-120}));
  EXPECT_TRUE(logged("Datum nicht aufsteigend [ABBRUCH]! Zeile: A          Q    01.01.2000 00:00 2")) << log();
  EXPECT_EQ(import_records(out_).size(), 1u);
}

TEST_F(KeyedImportTest, InvalidDateEndsWith107WithoutEntry) {
  const std::string text = keyed("A", "Q", "01.01.2000 00:00", "1") + keyed("A", "Q", "31.02.2000 00:00", "2");
  EXPECT_EQ(import(text), (std::vector<int32_t>{-107}));
  EXPECT_FALSE(logged("Formatfehler")) << log();
  EXPECT_EQ(import_records(out_).size(), 1u);
}

TEST_F(KeyedImportTest, HeaderSearch) {
  const std::string src = dir_.write(
      "h.txt", "* c\r\n\r\n" + keyed("A", "Q", "01.01.2000 00:00", "1") + keyed("B", "W", "01.01.2000 00:00", "1"));
  KEYEDHEADER h;
  EXPECT_EQ(TIMPORT_KEYED_HEADER(120, h, src), 2);
  EXPECT_EQ(trim_right_blanks(h.description.view()), "A         Q");
  EXPECT_EQ(h.unit.view(), "???");
  h.select = 1;
  h.wanted_key = "b         w";
  EXPECT_EQ(TIMPORT_KEYED_HEADER(120, h, src), 3);
  EXPECT_EQ(trim_right_blanks(h.key.view()), "B");
  EXPECT_FALSE(unit_is_connected(120));
  EXPECT_EQ(TIMPORT_KEYED_HEADER(120, h, src), 3);  // found before
  KEYEDHEADER none;
  EXPECT_EQ(TIMPORT_KEYED_HEADER(120, none, dir_.write("e.txt", "* only\r\n")), -106);
  std::string many;
  for (int i = 0; i < 101; ++i) many += "\r\n";
  EXPECT_EQ(TIMPORT_KEYED_HEADER(120, none, dir_.write("m.txt", many)), -122);
}

}  // namespace
}  // namespace qx
