// SET: the records of one exchange number among others, the F9.3 values,
// the exchange number of eleven characters, dates that do not ascend, a
// record cut short, a date that is no calendar date, the period, the whole
// file in one call and the header's search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "formats/export/export_slot_formats.h"
#include "formats/export/export_module.h"
#include "formats/import/import_module.h"
#include "formats/import/set_import.h"
#include "reader_run.h"

namespace qx {
namespace {

using test::at;

// A record header: columns 1-11 as given (the exchange number "1234
// 567890" stands as 1234567890), 12-32 a text, then YYYYMMDD.
std::string set_header_line(const std::string& number, const std::string& ymd) {
  std::string s = number;
  s.resize(11, ' ');
  s += "Pegel Nord";
  s.resize(32, ' ');
  return s + ymd + "\n";
}

// The three value lines of a record: the values v0 + h for the hours h.
std::string set_values(int v0) {
  std::string s;
  for (int line = 0; line < 3; ++line) {
    for (int k = 0; k < 8; ++k) {
      std::string f = std::to_string(v0 + 8 * line + k) + ".0";
      s += std::string(9 - f.size(), ' ') + f;
    }
    s += "\n";
  }
  return s;
}

std::string set_record(const std::string& number, const std::string& ymd, int v0) {
  return set_header_line(number, ymd) + set_values(v0);
}

class SetImportTest : public test::ReaderRunTest {
 protected:
  std::vector<int32_t> import(const std::string& text, const std::string& wanted) {
    const std::string src = dir_.write("in.set", text);
    const int32_t header = TIMPORT_SET_HEADER(111, 0, 0, set_, true, src);
    state_.TYPRESP = wanted;
    return drive(12, header, src);
  }
  SETHEADER set_;
};

TEST_F(SetImportTest, RecordsOfTheWantedNumberInFileOrder) {
  const std::string text = "# exchange file\n" + set_record("9999000001", "20010315", 500) +
                           set_record("1234567890", "20010315", 0) + set_record("9999000001", "20010316", 600) +
                           set_record("1234567890", "20010316", 100);
  EXPECT_EQ(import(text, "1234 567890"), (std::vector<int32_t>{48}));
  const auto r = records();
  ASSERT_EQ(r.size(), 48u);
  for (int h = 0; h < 24; ++h) {
    EXPECT_EQ(r[static_cast<size_t>(h)].date, at(2001, 3, 15, h));
    EXPECT_EQ(r[static_cast<size_t>(h)].value, static_cast<float>(h));
    EXPECT_EQ(r[static_cast<size_t>(24 + h)].date, at(2001, 3, 16, h));
    EXPECT_EQ(r[static_cast<size_t>(24 + h)].value, static_cast<float>(100 + h));
  }
  EXPECT_EQ(set_.exchange.view(), "9999 000001");  // the first record header
  EXPECT_EQ(set_.day, 15);
}

TEST_F(SetImportTest, ValueFieldsReadAsF93) {
  std::string line1;
  for (const char* f : {"     1234", "     12.5", "         ", "      abc", "   -777.0", "-9999.999", "    7 5  ", "        1"})
    line1 += f;
  const std::string text = set_header_line("1234567890", "20010315") + line1 + "\n\n\n";
  EXPECT_EQ(import(text, "1234 567890"), (std::vector<int32_t>{24}));
  const std::vector<float> v = values();
  ASSERT_EQ(v.size(), 24u);
  const std::vector<float> want = {1.234f, 12.5f, 0.0f, MISSING_VALUE, -777.0f, -9999.999f, 0.075f, 0.001f};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(v[i], want[i]) << i;
  for (size_t i = 8; i < 24; ++i) EXPECT_EQ(v[i], 0.0f) << i;  // blank lines are blank fields
}

TEST_F(SetImportTest, ExchangeNumberOfElevenCharacters) {
  const std::string text = set_record("12345678901", "20010315", 0);
  EXPECT_EQ(import(text, "1234 567890"), (std::vector<int32_t>{24}));
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(text, "12345678901"), (std::vector<int32_t>{0}));
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(set_record("9999000001", "20010315", 0), "1234 567890"), (std::vector<int32_t>{0}));
}

TEST_F(SetImportTest, DatesThatDoNotAscendAbort) {
  const std::string second = set_record("1234567890", "20010315", 100);
  EXPECT_EQ(import(set_record("1234567890", "20010315", 0) + second, "1234 567890"), (std::vector<int32_t>{-120}));
  EXPECT_EQ(records().size(), 24u);
  EXPECT_TRUE(logged("ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile: " + set_values(100).substr(146, 72))) << log();
}

TEST_F(SetImportTest, RecordCutShortEndsTheFile) {
  const std::string cut = set_header_line("1234567890", "20010316") + set_values(100).substr(0, 73);
  EXPECT_EQ(import(set_record("1234567890", "20010315", 0) + cut, "1234 567890"), (std::vector<int32_t>{24}));
  EXPECT_EQ(dates().back(), at(2001, 3, 15, 23));
}

TEST_F(SetImportTest, BlankNumberAndNoCalendarDate) {
  EXPECT_EQ(import(set_record("1234567890", "20010315", 0), "  "), (std::vector<int32_t>{-121}));
  EXPECT_TRUE(logged("ERROR;Austauschnummer fehlt [ABBRUCH]!"));
  state_ = TIMPORT_STATE{};
  const std::string april = set_header_line("1234567890", "20010431");
  EXPECT_EQ(import(set_record("1234567890", "20010430", 0) + april + set_values(0), "1234 567890"),
            (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged("ERROR;Formatfehler in Zeile:" + april.substr(0, 40))) << log();
  EXPECT_EQ(records().size(), 24u);
}

TEST_F(SetImportTest, PeriodAndTwentyThousandLinesInOneCall) {
  // 5,000 daily records of 4 lines from 1 January 1990.
  std::string text;
  for (int d = 0; d < 5000; ++d) {
    int32_t y = 0, m = 0, day = 0, h = 0, mi = 0;
    DATE_SPLIT(at(1990, 1, 1) + 24.0 * d, y, m, day, h, mi);
    char ymd[9];
    std::snprintf(ymd, sizeof ymd, "%04d%02d%02d", y, m, day);
    text += set_record("1234567890", ymd, 0);
  }
  EXPECT_EQ(import(text, "1234 567890"), (std::vector<int32_t>{120000}));
  state_ = TIMPORT_STATE{};
  state_.range_start = at(1990, 1, 2, 22);
  state_.range_end = at(1990, 1, 3, 1);
  EXPECT_EQ(import(text, "1234 567890"), (std::vector<int32_t>{4}));
  EXPECT_EQ(values(), (std::vector<float>{22.0f, 23.0f, 0.0f, 1.0f}));
}

TEST_F(SetImportTest, HeaderFindsTheFirstRecordHeader) {
  std::string many;
  for (int i = 0; i < 101; ++i) many += "text line\n";
  struct Case {
    std::string text;
    int32_t select;
    std::string number;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"#c\n\n" + set_header_line("AB", "00000101") + "x\n" + set_record("9999000001", "20010315", 0), 0, "", 5},
      {set_record("9999000001", "20010315", 0) + set_record("1234567890", "20010316", 0), 1, "1234 567890", 5},
      {set_record("9999000001", "20010315", 0), 1, "1234 567890", -106},
      {"#c\n", 0, "", -106},
      {many + set_record("9999000001", "20010315", 0), 0, "", -122},
  };
  for (const Case& c : cases) {
    const std::string src = dir_.write("h.set", c.text);
    SETHEADER h;
    h.select = c.select;
    h.exchange = c.number;
    EXPECT_EQ(TIMPORT_SET_HEADER(111, 0, 0, h, true, src), c.result) << c.text.substr(0, 20);
    EXPECT_EQ(h.error_value, -777.0f);
    if (c.result > 0) {
      EXPECT_EQ(h.text.view(), "Pegel Nord");
    }
  }
}

TEST_F(SetImportTest, ExportedSeriesComesBackToThreeDecimals) {
  // Two whole days hourly, one hour missing, exported for the station
  // "1234 567890" among another one's day.
  std::vector<double> d;
  std::vector<float> v;
  for (int h = 0; h < 48; ++h) {
    d.push_back(at(2001, 5, 3) + h);
    v.push_back(h == 30 ? MISSING_VALUE : 0.1234f * static_cast<float>(h) - 1.5f);
  }
  const std::string path = dir_.file("export.set");
  ASSERT_EQ(FILE_OPEN_TEXT(74, path, 3), 1);
  ZRE_EXPORT_OPTS opts;
  opts.station = "9999 000001";
  int32_t last = 24;
  ASSERT_EQ(ZRE_WRITE_SET(74, opts, 1, last, 24, d, v), 24);
  opts.station = "1234 567890";
  last = 48;
  ASSERT_EQ(ZRE_WRITE_SET(74, opts, 1, last, 48, d, v), 48);
  FILE_CLOSE(74);
  EXPECT_EQ(import(test::TempDir::read(path), "1234 567890"), (std::vector<int32_t>{48}));
  const auto r = records();
  ASSERT_EQ(r.size(), 48u);
  for (size_t i = 0; i < 48; ++i) {
    EXPECT_EQ(r[i].date, d[i]) << i;
    if (i == 30) {
      EXPECT_EQ(r[i].value, MISSING_VALUE);
    } else {
      EXPECT_NEAR(r[i].value, v[i], 0.0005 + 1e-6) << i;  // F9.3: half a unit of the third decimal
    }
  }
}

}  // namespace
}  // namespace qx
