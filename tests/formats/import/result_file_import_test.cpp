// The system's own result files as import source: one element's series of a
// .WEL or .WMX within the import's period, and the keys that give none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/unit_table.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "formats/import/result_file_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// One text row: ";", the date cell and 15-character value cells.
std::string wel_row(const std::string& date, const std::vector<std::string>& cells) {
  std::string s = ";" + date;
  for (const std::string& c : cells) s += ";" + std::string(15 - std::min<size_t>(15, c.size()), ' ') + c;
  return s;
}

// A result file of the kind ("WEL" or "WMX"): line 1, the heading, the unit
// line, then hourly rows of 1 January 2020 from 00:00, A001_1ZU = hour + 1
// and A001_QQQ = 10 * (hour + 1).
std::string wel_file(const std::string& kind, int rows) {
  std::string s = "*" + kind + ";14.12.2026 20:30:15\n";
  s += wel_row("      Datum_Zeit", {"A001_1ZU", "A001_QQQ"}) + "\n";
  s += ";               -;           m3/s;           m3/s\n";
  for (int h = 0; h < rows; ++h) {
    const std::string date = std::string("01.01.2020 ") + (h < 10 ? "0" : "") + std::to_string(h) + ":00";
    s += wel_row(date, {std::to_string(h + 1) + ".000", std::to_string(10 * (h + 1)) + ".000"}) + "\n";
  }
  return s;
}

class ResultFileImportTest : public test::ImportTest {
 protected:
  int32_t import(const std::string& src, int32_t code, const std::string& key) {
    TIMPORT_SETFILE(key);
    bool first = true;
    int32_t lines = 0;
    std::array<int32_t, 6> parts{};
    const int32_t r = TIMPORT_DRIVER(first, lines, 10000, parts, 111, src, code, 112, out_, false, state_);
    EXPECT_EQ(state_.finished, 1);
    EXPECT_FALSE(unit_is_connected(111));
    EXPECT_FALSE(unit_is_connected(112));
    EXPECT_TRUE(import_state().M_R4WERTARR.empty());
    return r;
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
};

TEST_F(ResultFileImportTest, WelAndWmxGoThroughOneReader) {
  const std::string wel = dir_.write("Demo.WEL", wel_file("WEL", 5));
  EXPECT_EQ(import(wel, 4, "A001_QQQ"), 5);
  auto r = import_records(out_);
  ASSERT_EQ(r.size(), 5u);
  for (int h = 0; h < 5; ++h) {
    EXPECT_EQ(r[static_cast<size_t>(h)].date, at(2020, 1, 1, h));
    EXPECT_EQ(r[static_cast<size_t>(h)].value, 10.0f * static_cast<float>(h + 1));
  }
  const std::string wmx = dir_.write("Demo.WMX", wel_file("WMX", 1));
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(wmx, 24, "a001_1zu"), 1);  // keys compare in upper case
  r = import_records(out_);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 1.0f);
  EXPECT_TRUE(logged("Import-Object: a001_1zu")) << log();
}

TEST_F(ResultFileImportTest, MaximaFileAsTheRunsWriteIt) {
  // The maxima file's head: line 1, the variation and simulation, the
  // heading and the units; then one row per closed block.
  const std::string cell = std::string(7, ' ');
  const std::string wmx = dir_.write(
      "Demo.WMX", " *WMX 14.12.2026 20:30:15\n SysVarId=            7\n SimId=           12\n"
                  "       Datum_Zeit " + cell + "A001_1AB " + cell + "A002_1AB\n"
                  "                - " + cell + "    m3/s " + cell + "    m3/s\n"
                  " 01.11.1999 00:00           0.002           0.250\n"
                  " 01.12.1999 00:00           1.500           2.000\n");
  // The description of the step results beside it lists other columns:
  // the maxima file's own heading decides.
  dir_.write("Demo.WELINFO", "*WELINFO\n[SETTINGS]\nAnzahlZeitSchritte=         5\nDatentyp=2\n"
                             "AnzahlElemente=         3\n[Elemente]\nA002_1AB;x;A002;m3/s;     0\n"
                             "A001_1ZU;x;A001;m3/s;     1\nA001_1AB;x;A001;m3/s;     2\n");
  for (const std::string key : {"A002_1AB", "A001_1AB"}) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(wmx, 24, key), 2) << key;
    const auto r = import_records(out_);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].date, at(1999, 11, 1));
    EXPECT_EQ(r[0].value, key == "A002_1AB" ? 0.25f : 0.002f) << key;
    EXPECT_EQ(r[1].value, key == "A002_1AB" ? 2.0f : 1.5f) << key;
  }
}

TEST_F(ResultFileImportTest, StartAndEndDateLimitTheSteps) {
  const std::string wel = dir_.write("Demo.WEL", wel_file("WEL", 5));
  state_.range_start = at(2020, 1, 1, 1);
  state_.range_end = at(2020, 1, 1, 3);
  EXPECT_EQ(import(wel, 4, "A001_1ZU"), 3);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2020, 1, 1, 1));
  EXPECT_EQ(r[0].value, 2.0f);
  EXPECT_EQ(r[2].date, at(2020, 1, 1, 3));
  EXPECT_EQ(r[2].value, 4.0f);
}

TEST_F(ResultFileImportTest, KeysThatGiveNoSeries) {
  const std::string wel = dir_.write("Demo.WEL", wel_file("WEL", 3));
  struct Case {
    std::string source, key;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {dir_.file("missing.WEL"), "A001", -121},  // refused before the file is looked at
      {wel, "A001", -121},
      {wel, "B001_QQQ", -113},
      {wel, "", -107},  // no import object
  };
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(c.source, 4, c.key), c.code) << c.key;
    EXPECT_FALSE(std::filesystem::exists(out_)) << c.key;
  }
}

TEST_F(ResultFileImportTest, ReadObjectTakesTheImportObject) {
  const std::string wel = dir_.write("Demo.WEL", wel_file("WEL", 2));
  std::array<int32_t, 6> parts{};
  TIMPORT_SETFILE("");
  EXPECT_EQ(TIMPORT_WEL_READ_OBJECT(111, 112, wel, out_, parts, state_), -107);
  EXPECT_EQ(state_.finished, 1);
  TIMPORT_SETFILE("A001_1ZU");
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(TIMPORT_WEL_READ_OBJECT(111, 112, wel, out_, parts, state_), 2);
  EXPECT_EQ(state_.finished, 1);
  EXPECT_EQ(import_records(out_)[1].value, 2.0f);
}

}  // namespace
}  // namespace qx
