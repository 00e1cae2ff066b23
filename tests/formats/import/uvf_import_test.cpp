// UVF: two-digit years read in a century that moves on at the turn, the date
// order, missing values, the blocks of the wanted series and the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "formats/import/uvf_import.h"
#include "reader_support.h"

namespace qx {
namespace {

using test::at;
using test::ljust;
using test::rjust;

// Header line 2: name, unit, nine blanks, then what follows in column 31.
std::string uvf_line2(const std::string& name, const std::string& from31) {
  return ljust(name, 15) + ljust("m3/s", 6) + std::string(9, ' ') + from31;
}

std::string uvf_head(const std::string& centuries = "1900 2000", const std::string& name = "PEGEL A",
                     const std::string& key = "KEY1") {
  return "*Z\r\n" + uvf_line2(name, centuries) + "\r\n" + ljust(key, 15) + rjust("1.0", 10) + rjust("2.0", 10) +
         rjust("3.0", 10) + "\r\n9901010000" + "0012312300\r\n";
}

// A value line: the date YYMMDDHHMM and the value in ten columns.
std::string v(const std::string& date, const std::string& value) { return date + rjust(value, 10); }

// A block header of the series name: the "*" line, the name line, two lines.
std::vector<std::string> block(const std::string& name) { return {"*", ljust(name, 15) + "SECOND", "KEY", "LINE4"}; }

std::string uvf_text(const std::vector<std::string>& lines, const std::string& centuries = "1900 2000") {
  return uvf_head(centuries) + test::lines_text(lines);
}

class UvfImportTest : public test::ReaderTest {
 protected:
  std::vector<int32_t> import(const std::string& text, bool abort_on_order = true) {
    const std::string src = dir_.write("in.uvf", text);
    UVFHEADER h;
    header_ = TIMPORT_UVF_HEADER(111, 0, 0, h, true, src);
    header_record_ = h;
    return drive(src, 2, header_, abort_on_order);
  }
  int32_t header_ = 0;
  UVFHEADER header_record_;
};

TEST_F(UvfImportTest, TheCenturyMovesOnAtTheTurn) {
  // 31 December '99 23:00, then 1 January '00: 1900 + 0 lies below 1999, and
  // 2000-01-01 is one hour later. Later lines stay in the 2000s; '08 after
  // '00 is an ordinary later year, and so is a gap from '96 to '03.
  EXPECT_EQ(import(uvf_text({v("9912312300", "1.0"), v("0001010000", "2.0"), v("0001010100", "3.0"),
                             v("0801010000", "4.0")})),
            (std::vector<int32_t>{4}));
  EXPECT_EQ(header_, 4);
  EXPECT_EQ(dates(), (std::vector<double>{at(1999, 12, 31, 23), at(2000, 1, 1, 0), at(2000, 1, 1, 1), at(2008, 1, 1)}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(uvf_text({v("9612312300", "1"), v("0306010000", "2")})), (std::vector<int32_t>{2}));
  EXPECT_EQ(dates(), (std::vector<double>{at(1996, 12, 31, 23), at(2003, 6, 1)}));
}

TEST_F(UvfImportTest, DatesNotLaterThanTheLast) {
  struct Case {
    std::vector<std::string> lines;
    std::string dropped;
    std::vector<double> kept;  // switch off
  };
  const std::vector<Case> cases = {
      // The same date again.
      {{v("9906010000", "1"), v("9906010000", "2"), v("9906010100", "3")},
       v("9906010000", "2"),
       {at(1999, 6, 1, 0), at(1999, 6, 1, 1)}},
      // A lone 1998 line after 1999 values: in the next century it would lie
      // 99 years on, so it is out of order, and 1999 stays the century's.
      {{v("9906010000", "1"), v("9812310000", "2"), v("9906020000", "3")},
       v("9812310000", "2"),
       {at(1999, 6, 1), at(1999, 6, 2)}},
  };
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(uvf_text(c.lines), false), (std::vector<int32_t>{2})) << c.dropped;
    EXPECT_EQ(dates(), c.kept) << c.dropped;
    EXPECT_TRUE(logged(";WARNING;Datum nicht aufsteigend in Zeile: " + c.dropped + "\n")) << log();
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(uvf_text(c.lines), true), (std::vector<int32_t>{-120})) << c.dropped;
    EXPECT_EQ(dates(), (std::vector<double>{c.kept[0]})) << c.dropped;
    EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile: " + c.dropped + "\n")) << log();
  }
}

TEST_F(UvfImportTest, LeadingMissingValuesAreSkippedLaterOnesKept) {
  EXPECT_EQ(import(uvf_text({v("9901010000", "-777"), v("9901010100", "-777.0"), v("9901010200", "1.5"),
                             v("9901010300", "-777")})),
            (std::vector<int32_t>{2}));
  EXPECT_EQ(dates(), (std::vector<double>{at(1999, 1, 1, 2), at(1999, 1, 1, 3)}));
  EXPECT_EQ(values(), (std::vector<float>{1.5f, MISSING_VALUE}));
}

TEST_F(UvfImportTest, OnlyBlocksOfTheWantedSeriesAreRead) {
  std::vector<std::string> lines = {v("9901010000", "1")};
  for (const auto& part : {block("PEGEL B"), std::vector<std::string>{v("9901020000", "99")}, block("PEGEL A"),
                           std::vector<std::string>{"$ a comment", v("9901030000", "3")}, block("pegel a"),
                           std::vector<std::string>{v("9901040000", "77")}})
    lines.insert(lines.end(), part.begin(), part.end());
  const std::string text = uvf_text(lines);
  EXPECT_EQ(import(text), (std::vector<int32_t>{2}));
  EXPECT_EQ(dates(), (std::vector<double>{at(1999, 1, 1), at(1999, 1, 3)}));
  // A wanted name in the state record takes the place of the header's.
  state_ = TIMPORT_STATE{};
  state_.TYPRESP = "PEGEL B";
  EXPECT_EQ(import(text), (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f, 99.0f}));
}

TEST_F(UvfImportTest, MalformedValueLinesAndTheEndAfterAStarLine) {
  EXPECT_EQ(import(uvf_text({v("9901010000", "1"), "*"})), (std::vector<int32_t>{-106}));
  EXPECT_TRUE(logged(";ERROR;Ende der Datei:*\n")) << log();
  EXPECT_TRUE(logged("mit Fehlernummer:       -106")) << log();
  for (const std::string& bad : {v("9901020000", "abc"), v("9913010000", "2"), std::string("*         x"),
                                 v("xx01020000", "2")}) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(uvf_text({v("9901010000", "1"), bad})), (std::vector<int32_t>{-107})) << bad;
    EXPECT_TRUE(logged(";ERROR;Formatfehler in Zeile:" + bad + "\n")) << log();
    EXPECT_EQ(records().size(), 1u) << bad;
  }
}

TEST_F(UvfImportTest, HeaderCenturiesAndYears) {
  struct Case {
    std::string from31;
    int32_t result;
    int32_t start_century;
    int32_t end_century;
  };
  const std::vector<Case> cases = {
      {"200", 4, 1900, 2000},         // 33 characters: no start century
      {"2000", 4, 2000, 2000},        // 34 characters
      {"1800 1900", 4, 1800, 1900},   // both
      {"19x0", -107, 0, 0},           // present but no number
      {"1900 2x00", -107, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string src = dir_.write(
        "h.uvf", "*Z\r\n" + uvf_line2("PEGEL A", c.from31) + "\r\nKEY1\r\n3101010000" + "3012312300\r\n");
    UVFHEADER h;
    EXPECT_EQ(TIMPORT_UVF_HEADER(111, 0, 0, h, true, src), c.result) << c.from31;
    if (c.result < 0) continue;
    EXPECT_EQ(h.start_century, c.start_century) << c.from31;
    EXPECT_EQ(h.end_century, c.end_century) << c.from31;
    EXPECT_EQ(h.start_year, 1931);
    EXPECT_EQ(h.end_year, 2030);
    EXPECT_EQ(h.series_name.view(), "PEGEL A");
    EXPECT_EQ(h.unit.view(), "m3/s");
    EXPECT_EQ(h.searched_key.view(), "KEY1");
  }
  // The value reader reads its dates in the start century.
  EXPECT_EQ(import(uvf_text({v("0501010000", "1")}, "2000")), (std::vector<int32_t>{1}));
  EXPECT_EQ(dates(), (std::vector<double>{at(2005, 1, 1)}));
}

TEST_F(UvfImportTest, HeaderSearch) {
  UVFHEADER h;
  // A comment line counts, an empty line does not.
  EXPECT_EQ(TIMPORT_UVF_HEADER(111, 0, 0, h, true, dir_.write("a.uvf", "$ comment\r\n\r\n" + uvf_head())), 5);
  EXPECT_EQ(h.real2, 2.0f);
  EXPECT_EQ(h.marker.view(), "*Z");
  EXPECT_EQ(TIMPORT_UVF_HEADER(111, 0, 0, h, true, dir_.write("b.uvf", "no header\r\n")), -106);
  EXPECT_EQ(TIMPORT_UVF_HEADER(111, 0, 0, h, true, dir_.write("c.uvf", std::string("x\r\n") + "*Z\r\nA\r\n")), -106);
  std::string many;
  for (int i = 0; i < 101; ++i) many += "text\r\n";
  EXPECT_EQ(TIMPORT_UVF_HEADER(111, 0, 0, h, true, dir_.write("d.uvf", many + uvf_head())), -122);
  // By key (without regard to case): the second header, nine lines in.
  UVFHEADER k;
  k.key_search = 1;
  k.searched_key = "key2";
  const std::string two = uvf_head() + v("9901010000", "1") + "\r\n" + uvf_head("1900 2000", "PEGEL B", "KEY2");
  EXPECT_EQ(TIMPORT_UVF_HEADER(111, 0, 0, k, true, dir_.write("e.uvf", two)), 9);
  EXPECT_EQ(k.series_name.view(), "PEGEL B");
  EXPECT_EQ(k.key_read.view(), "KEY2");
  // The job's import ends with the header's code.
  EXPECT_EQ(import("no header\r\n"), (std::vector<int32_t>{-106}));
}

}  // namespace
}  // namespace qx
