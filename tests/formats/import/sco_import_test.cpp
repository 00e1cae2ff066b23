// The scenario result file: the column found by the first 8 characters of
// the key, one value per scenario line at equal steps, the scenario count
// of the last line, and the files that give no series.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "import_support.h"
#include "timeseries/date_arithmetic.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// A field of 16 characters, right-aligned.
std::string sco_f16(const std::string& s) { return std::string(16 - std::min<size_t>(16, s.size()), ' ') + s; }

// The first line, the heading line (" SceNr" and "|" + 16 characters per
// heading) and the data lines (the number in columns 2-7, "|" + 16
// characters per field).
std::string sco_file(const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows,
                     const std::string& first = " SCO 01.01.2000 00:00:00") {
  std::string t = first + "\n  SceNr";
  for (const std::string& h : headings) t += "|" + h + std::string(16 - std::min<size_t>(16, h.size()), ' ');
  t += "\n";
  for (const auto& r : rows) {
    t += " " + std::string(6 - std::min<size_t>(6, r[0].size()), ' ') + r[0];
    for (size_t i = 1; i < r.size(); ++i) t += "|" + sco_f16(r[i]);
    t += "\n";
  }
  return t;
}

// Headings: A001_1AB left-aligned, T001_VOL right-aligned.
const std::vector<std::string> kScoHeadings = {"A001_1AB", "        T001_VOL"};
const std::vector<std::vector<std::string>> kScoRows = {
    {"1", "1.500", "10.000"}, {"2", "abc", "20.000"}, {"3", "", "30.000"}};

class ScoImportTest : public test::ImportTest {
 protected:
  int32_t import(const std::string& text, const std::string& key, const std::string& step = "h") {
    const std::string src = dir_.write("Demo.SCO", text);
    TIMPORT_SETFILE(key);
    state_ = TIMPORT_STATE{};
    state_.time_step_unit = DATE_UNIT_CODE(step);
    state_.time_step_count = 1.0;
    state_.range_start = range_start_;
    bool first = true;
    int32_t lines = 0;
    std::array<int32_t, 6> parts{};
    const int32_t r = TIMPORT_DRIVER(first, lines, 10000, parts, 111, src, 26, 112, out_, false, state_);
    EXPECT_EQ(state_.finished, 1);
    EXPECT_FALSE(unit_is_connected(111));
    EXPECT_TRUE(import_state().M_R8DATUMARR.empty());
    return r;
  }
  std::vector<float> values() {
    std::vector<float> v;
    for (const auto& r : import_records(out_)) v.push_back(r.value);
    return v;
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
  double range_start_ = 0.0;
};

TEST_F(ScoImportTest, ColumnByTheFirstEightCharactersOfTheKey) {
  // 11 characters: only "A001_1AB" is compared.
  EXPECT_EQ(import(sco_file(kScoHeadings, kScoRows), "A001_1ABXYZ"), 3);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1, 0));
  EXPECT_EQ(r[0].value, 1.5f);
  EXPECT_EQ(r[1].date, at(2000, 1, 1, 1));
  EXPECT_EQ(r[1].value, -9999.999f);  // not a number
  EXPECT_EQ(r[2].date, at(2000, 1, 1, 2));
  EXPECT_EQ(r[2].value, 0.0f);  // blank
  // The right-aligned heading matches; a field without a point is a whole number.
  EXPECT_EQ(import(sco_file(kScoHeadings, {{"1", "1", "10"}, {"2", "2", "20"}}), "T001_VOL", "d"), 2);
  EXPECT_EQ(values(), (std::vector<float>{10.0f, 20.0f}));
  EXPECT_EQ(import_records(out_)[1].date, at(2000, 1, 2));
}

TEST_F(ScoImportTest, RangeStartDatesTheFirstValue) {
  range_start_ = at(2010, 5, 6, 7);
  EXPECT_EQ(import(sco_file(kScoHeadings, kScoRows), "T001_VOL"), 3);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2010, 5, 6, 7));
  EXPECT_EQ(r[2].date, at(2010, 5, 6, 9));
}

TEST_F(ScoImportTest, TheLastScenarioNumberCountsTheValues) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {{{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}}, 5},
      {{{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"2", "5"}}, 2},  // N = 2: two lines read
      {{{"1", "1"}, {"2", "2"}, {"9", "3"}}, 3},                          // fewer lines than N
      {{{"1", "1"}, {"2", "2"}, {"999999999", "3"}}, 3},                  // a huge N sizes nothing
      {{{"1", "1"}, {"2", "2"}, {"", "3"}}, -133},                        // blank number: N = 0
      {{{"1", "1"}, {"-4", "2"}}, -133},
  };
  for (const Case& c : cases) EXPECT_EQ(import(sco_file({"A001_1AB"}, c.rows), "A001_1AB"), c.result) << c.rows.size();
}

TEST_F(ScoImportTest, FilesThatGiveNoSeries) {
  const std::string good = sco_file(kScoHeadings, kScoRows);
  struct Case {
    std::string text, key;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {good, "B001_1AB", 0},                              // no heading matches
      {" SCO 01.01.2000 00:00:00\n     1|           1.000\n", "A001_1AB", 0},  // no heading line
      {good, "A0011AB", -121},
      {good, "", -107},                                   // no import object
      {" sco 01.01.2000 00:00:00\n  SceNr|A001_1AB\n", "A001_1AB", -107},
      {"", "A001_1AB", -107},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(out_);
    EXPECT_EQ(import(c.text, c.key), c.result) << c.text << c.key;
    EXPECT_FALSE(std::filesystem::exists(out_)) << c.text << c.key;
  }
  TIMPORT_SETFILE("A001_1AB");
  bool first = true;
  int32_t lines = 0;
  std::array<int32_t, 6> parts{};
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(TIMPORT_DRIVER(first, lines, 10000, parts, 111, dir_.file("none.SCO"), 26, 112, out_, false, state_), -110);
}

TEST_F(ScoImportTest, TheScenarioRunsFirstLineIsRead) {
  // " *SCO " and the run stamp, as the scenario runs write it.
  EXPECT_EQ(import(sco_file(kScoHeadings, kScoRows, " *SCO 14.12.2026 10:05:33"), "A001_1AB"), 3);
  EXPECT_EQ(import_records(out_)[0].date, DATE_JOIN(2026, 12, 14, 10, 5, 33));
}

TEST_F(ScoImportTest, TheLastHeadingEndsTheSearch) {
  // A heading line with a long run of blanks after its last heading, and a
  // data line longer than the line buffer.
  std::string text = sco_file({"A001_1AB"}, {{"1", "1"}});
  text.insert(text.find('\n', text.find("SceNr")), std::string(200000, ' '));
  EXPECT_EQ(import(text, "Z001_1AB"), 0);
  EXPECT_EQ(import(text, "A001_1AB"), 1);
}

}  // namespace
}  // namespace qx
