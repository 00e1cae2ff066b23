// The GIS_EXTREM run: the cell-wise maximum or minimum over the source
// grids, the related grids and point files of the winning grid, the table
// and its layouts, the header checks, the point positions and the refusals.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstdio>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "tasks/grids/gis_extrem_job.h"
#include "grids_fixture.h"
#include "postproc/task_server/task_variables.h"

namespace qx::test {
namespace {

// Text right-aligned in n columns.
std::string ext_right(const std::string& s, size_t n) { return s.size() < n ? std::string(n - s.size(), ' ') + s : s; }

// A table line worked by hand: number, x and y of the centre, value (and
// direction), each field as its layout gives it.
std::string ext_line(int n, const char* x, const char* y, const char* v, const char* dir = nullptr) {
  std::string l = " " + ext_right(std::to_string(n), 7) + "\t" + ext_right(x, 12) + "\t" + ext_right(y, 12) + "\t" +
                  ext_right(v, 12);
  if (dir != nullptr) l += "\t" + ext_right(dir, 12);
  return l;
}

const std::string kGrdHead = " " + ext_right("ID", 7) + "\t" + ext_right("X", 12) + "\t" + ext_right("Y", 12) + "\t" +
                             ext_right("Extrem", 12);
const std::string kXyzHead = " " + ext_right("ID", 7) + "\t" + ext_right("X", 12) + "\t" + ext_right("Y", 12) + "\t" +
                             ext_right("GRID_CODE", 12) + "\t" + ext_right("Direction", 12);

class ExtremRunTest : public GridsTest {
 protected:
  void SetUp() override {
    GridsTest::SetUp();
    TGIS_TERMINATE();
    ASSERT_TRUE(TVARIA_INI(20));
    for (int32_t v = 1; v <= 20; ++v) ASSERT_EQ(TVARIA_CREATE(), v);
    ASSERT_TRUE(TEXTREM_INI(1));
    ASSERT_EQ(TEXTREM_CREATE(), 1);
    job_ = TEXTREM_GET(1);
    job_->SECTION = "EXT";
    job_->RelatedFormat = "GRD";
    output_ = dir_.file("extrem.txt");
    job_->Output = output_;
    // 3 columns, 2 rows, corner (100, 200), cell size 10: the centres are
    // x = 105, 115, 125 and y = 215 (row 1), 205 (row 2).
    s1_ = grid("s1.asc", {"1 5 -9999", "7 -9999 2"});
    s2_ = grid("s2.asc", {"4 5 -9999", "3 -9999 8"});
  }
  std::string grid(const std::string& name, const std::vector<std::string>& rows, const std::string& nodata = "-9999",
                   const std::string& xll = "100", const std::string& cellsize = "10") {
    std::vector<std::string> l = {"ncols 3", "nrows 2", "xllcorner " + xll, "yllcorner 200", "cellsize " + cellsize,
                                  "NODATA_value " + nodata};
    l.insert(l.end(), rows.begin(), rows.end());
    return grid_file(name, l);
  }
  // Source grid i is variable i, related file i variable 10 + i.
  void sources(const std::vector<std::string>& files, const std::vector<std::string>& related = {}) {
    job_->CountGrids = static_cast<int32_t>(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
      job_->IDSOURCEGRID[k] = static_cast<int32_t>(k + 1);
      TVARIA_LET_STRING(static_cast<int32_t>(k + 1), files[k]);
    }
    job_->UseRelatedGrid = !related.empty();
    for (size_t k = 0; k < related.size(); ++k) {
      job_->IDRELATEDGRID[k] = static_cast<int32_t>(k + 11);
      TVARIA_LET_STRING(static_cast<int32_t>(k + 11), related[k]);
    }
  }
  std::vector<std::string> run() {
    std::filesystem::remove(output_);
    entries();
    ok_ = TEXTREM_PROCESS(1);
    EXPECT_FALSE(grids_state().work.extrem_value.allocated());
    EXPECT_FALSE(grids_state().work.extrem_winner.allocated());
    EXPECT_FALSE(grids_state().work.extrem_direction.allocated());
    std::vector<std::string> out;
    if (!std::filesystem::exists(output_)) return out;
    const std::string text = TempDir::read(output_);
    for (size_t p = 0; p < text.size();) {
      const size_t e = text.find('\n', p);
      out.push_back(text.substr(p, e - p));
      p = e + 1;
    }
    return out;
  }
  std::string points(const std::string& name, const std::vector<std::string>& lines) {
    std::vector<std::string> l = {"ID X Y VALUE DIR"};
    l.insert(l.end(), lines.begin(), lines.end());
    return grid_file(name, l);
  }

  TEXTREM* job_ = nullptr;
  std::string output_, s1_, s2_;
  bool ok_ = false;
};

TEST_F(ExtremRunTest, MaximaMinimaAndTheValuesOfTheWinningRelatedGrid) {
  sources({s1_, s2_});
  // Cell (1,3) and (2,2) hold no value in any grid: no line, no gap in the
  // numbers. Equal maxima 5 and 5 in (1,2): grid 1 wins.
  EXPECT_EQ(run(), (std::vector<std::string>{kGrdHead, ext_line(0, "105.0", "215.0", "4.0000"),
                                             ext_line(1, "115.0", "215.0", "5.0000"),
                                             ext_line(2, "105.0", "205.0", "7.0000"),
                                             ext_line(3, "125.0", "205.0", "8.0000")}));
  EXPECT_TRUE(ok_);
  EXPECT_EQ(job_->NCOLS, 3);
  EXPECT_EQ(job_->XLLCORNER, 100.0);
  EXPECT_EQ(job_->CKEYWORD[5].view(), "NODATA_value");
  job_->UseMin = true;
  EXPECT_EQ(run(), (std::vector<std::string>{kGrdHead, ext_line(0, "105.0", "215.0", "1.0000"),
                                             ext_line(1, "115.0", "215.0", "5.0000"),
                                             ext_line(2, "105.0", "205.0", "3.0000"),
                                             ext_line(3, "125.0", "205.0", "2.0000")}));
  // The related value of the winner; a winner whose related cell is
  // no-data gives no line.
  const std::string r1 = grid("r1.asc", {"11 15 16", "17 18 -9999"});
  const std::string r2 = grid("r2.asc", {"21 25 26", "23 28 28"});
  job_->UseMin = false;
  sources({s1_, s2_}, {r1, r2});
  EXPECT_EQ(run(), (std::vector<std::string>{kGrdHead, ext_line(0, "105.0", "215.0", "21.0000"),
                                             ext_line(1, "115.0", "215.0", "15.0000"),
                                             ext_line(2, "105.0", "205.0", "17.0000"),
                                             ext_line(3, "125.0", "205.0", "28.0000")}));
  job_->UseMin = true;  // (2,3): grid 1 wins with 2, its related cell is no-data
  EXPECT_EQ(run(), (std::vector<std::string>{kGrdHead, ext_line(0, "105.0", "215.0", "11.0000"),
                                             ext_line(1, "115.0", "215.0", "15.0000"),
                                             ext_line(2, "105.0", "205.0", "23.0000")}));
  // Three grids 3, NODATA, 1 in a cell: the minimum is 1.
  sources({grid("a.asc", {"3 1 1", "1 1 1"}), grid("b.asc", {"-9999 1 1", "1 1 1"}),
           grid("c.asc", {"1 1 1", "1 1 1"})});
  EXPECT_EQ(run()[1], ext_line(0, "105.0", "215.0", "1.0000"));
}

TEST_F(ExtremRunTest, TheNoDataValueAsTestValueAndTooWideValues) {
  // -9999.5 rounds to the test value -10000: the cell -9999.5 takes part,
  // but equals the no-data value when written; -10000 takes no part.
  sources({grid("n.asc", {"-9999.5 -10000 3", "123456789.5 -10000 -10000"}, "-9999.5")});
  EXPECT_EQ(run(), (std::vector<std::string>{kGrdHead, ext_line(0, "125.0", "215.0", "3.0000"),
                                             ext_line(1, "105.0", "205.0", "************")}));
  // No grid: the header line alone.
  sources({});
  EXPECT_EQ(run(), std::vector<std::string>{kGrdHead});
  EXPECT_TRUE(ok_);
}

TEST_F(ExtremRunTest, HeadersOfLaterGridsMustAgree) {
  const auto differs = [&](const std::string& f) {
    return "In Datei \"" + f + "\" sind Angaben im Header unterschiedlich zum Header in \"" + s1_ + "\"!";
  };
  const std::string off_nodata = grid("o1.asc", {"1 1 1", "1 1 1"}, "-9998.5");
  sources({s1_, off_nodata});
  EXPECT_TRUE(run().empty());
  EXPECT_FALSE(ok_);
  EXPECT_EQ(errors(), std::vector<std::string>{differs(off_nodata)});
  sources({s1_, grid("o2.asc", {"1 1 1", "1 1 1"}, "-9999", "100.0000001")});
  EXPECT_EQ(run().size(), 7u);  // the header and all six cells
  EXPECT_TRUE(ok_);
  // The cell size is a whole number.
  const std::string real_size = grid("o3.asc", {"1 1 1", "1 1 1"}, "-9999", "100", "10.0");
  sources({s1_, real_size});
  run();
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen des Headers aus Datei \"" + real_size +
                                               "\" {TEXTREM_PROCESS_READ}!"});
  // A body too short or not a number.
  for (const std::vector<std::string>& rows : {std::vector<std::string>{"1 1 1", "1 1"},
                                               std::vector<std::string>{"1 1 1", "1 x 1"}}) {
    const std::string bad = grid("o4.asc", rows);
    sources({s1_, bad});
    EXPECT_TRUE(run().empty());
    EXPECT_FALSE(ok_);
    EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen der Werte aus Datei \"" + bad +
                                                 "\" {TEXTREM_PROCESS_READ}!"});
  }
  sources({s1_, dir_.file("none.asc")});
  run();
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Fehler beim Öffnen der Datei \"") +
                                               dir_.file("none.asc") + "\" {TEXTREM_PROCESS_READ}!"});
}

TEST_F(ExtremRunTest, AttributesRefusedBeforeAnyFile) {
  sources({dir_.file("none.asc")});
  job_->CountGrids = 10;
  run();
  EXPECT_FALSE(ok_);
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("EXT:Attribut \"CountGrids\" ist zu groß!") +
                                               " Maximal erlaubt sind:  9"});
  job_->IVAR_CountGrids = 20;  // through a variable
  TVARIA_LET_INT(20, 10);
  run();
  EXPECT_EQ(errors().size(), 1u);
  job_->IVAR_CountGrids = 0;
  job_->CountGrids = 1;
  job_->RelatedFormat = "grd";
  run();
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252(
                          "EXT:Formatangabe bei Attribut \"RelatedFormat\" ist unbekannt! Möglich sind: \"GRD\", "
                          "\"XYZ\".")});
  job_->RelatedFormat = "GRD";
  TVARIA_LET_STRING(1, "");
  run();
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Input für Variable \"%1\" nicht gesetzt! {TEXTREM_PROCESS}")});
  EXPECT_TRUE(TEXTREM_PROCESS(9));
  EXPECT_TRUE(entries().empty());
}

TEST_F(ExtremRunTest, RelatedPointFilesGiveValueAndDirection) {
  job_->RelatedFormat = "XYZ";
  // Without related files the Direction column holds the no-data value.
  sources({s1_, s2_});
  std::vector<std::string> got = run();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], kXyzHead);
  EXPECT_EQ(got[1], ext_line(0, "105.0", "215.0", "4.0000", "-9999.0000"));
  // Grid 1 wins (1,2) and (2,1), grid 2 wins (1,1) and (2,3). A point at
  // x = 110 (corner + cell size) lies in column 2; the later of two points
  // in one cell counts; blank lines pass, "END" ends the file.
  const std::string p1 = points("p1.xyz", {"1 110 215 0.5 90", "", "2 105 205 1.5 45", "3 106 206 2.5 30", "END",
                                           "4 x"});
  // A line of four values ends the file without a message.
  const std::string p2 = points("p2.xyz", {"5,105,215,6.5,10", "6\t125\t205\t7.5\t20", "7 115 215 8.5", "8 x"});
  sources({s1_, s2_}, {p1, p2});
  EXPECT_EQ(run(), (std::vector<std::string>{kXyzHead, ext_line(0, "105.0", "215.0", "6.5000", "10.0000"),
                                             ext_line(1, "115.0", "215.0", "0.5000", "90.0000"),
                                             ext_line(2, "105.0", "205.0", "2.5000", "30.0000"),
                                             ext_line(3, "125.0", "205.0", "7.5000", "20.0000")}));
  EXPECT_TRUE(ok_);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ExtremRunTest, PointsOutsideTheGridAndUnreadableLines) {
  job_->RelatedFormat = "XYZ";
  const std::string out = utf8_to_cp1252(" außerhalb des Rasters {TEXTREM_PROCESS_READ_XYZ}!");
  const struct {
    const char* line;
    std::string message;
  } cases[] = {
      // x = corner: -0.5 rounds to -1, column 0.
      {"7 100 215 1 1", "X-Koordinate(Zeile:      0) bei ID      7" + out},
      {"8 135 215 1 1", "X-Koordinate(Zeile:      4) bei ID      8" + out},
      // y = 225 at the northern border: row 2 - 2 = 0.
      {"9 105 225 1 1", "Y-Koordinate(Spalte:      0) bei ID      9" + out},
      // Columns and rows of about 1e11, beyond every integer of 32 bits:
      // outside, the number beyond its seven places.
      {"10 1e12 215 1 1", "X-Koordinate(Zeile:*******) bei ID     10" + out},
      {"11 105 -1e12 1 1", "Y-Koordinate(Spalte:*******) bei ID     11" + out},
  };
  for (const auto& c : cases) {
    const std::string p = points("p.xyz", {c.line});
    sources({s1_}, {p});
    EXPECT_TRUE(run().empty()) << c.line;
    EXPECT_FALSE(ok_);
    EXPECT_EQ(errors(), std::vector<std::string>{"In \"" + p + "\" liegt die " + c.message}) << c.line;
  }
  for (const std::vector<std::string>& lines : {std::vector<std::string>{"end"}, std::vector<std::string>{}}) {
    const std::string p = lines.empty() ? grid_file("empty.xyz", {}) : points("p.xyz", lines);
    sources({s1_}, {p});
    run();
    EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen des Headers aus Datei \"" + p +
                                                 "\" {TEXTREM_PROCESS_READ_XYZ}!"});
  }
  // A hundred lines: the console names the point of the 100th.
  std::vector<std::string> many;
  for (int i = 1; i <= 100; ++i) many.push_back(std::to_string(1000 + i) + " 105 215 1 1");
  sources({s1_}, {points("many.xyz", many)});
  testing::internal::CaptureStdout();
  run();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find(" XYZ-Zeile gelesen:    1100"), std::string::npos) << console;
}

// The running number as text over more than a thousand lines: each carry
// into a new column (9 to 10, 99 to 100, 999 to 1000) right-aligned in its
// seven columns.
TEST_F(ExtremRunTest, RunningNumbersCarryIntoNewColumns) {
  std::vector<std::string> rows(2, "");
  for (int j = 0; j < 600; ++j) rows[0] += " 1", rows[1] += " 2";
  std::vector<std::string> l = {"ncols 600", "nrows 2", "xllcorner 0", "yllcorner 0", "cellsize 10",
                                "NODATA_value -9999"};
  l.insert(l.end(), rows.begin(), rows.end());
  sources({grid_file("wide.asc", l)});
  const std::vector<std::string> out = run();
  ASSERT_EQ(out.size(), 1201u);
  // Line n + 1 is number n: cell n of row 1 (x = 5 + 10 n, y = 15) or, from
  // 600 on, cell n - 600 of row 2 (y = 5).
  for (const int n : {0, 9, 10, 99, 100, 599, 600, 999, 1000, 1199}) {
    const int col = n % 600;
    const std::string x = std::to_string(5 + 10 * col) + ".0";
    EXPECT_EQ(out[static_cast<size_t>(n) + 1], ext_line(n, x.c_str(), n < 600 ? "15.0" : "5.0",
                                                        n < 600 ? "1.0000" : "2.0000"));
  }
}

// A table of several megabytes goes to the file in blocks: every line in
// order, the console naming every row once, and a write that fails is
// reported after the rows while the file keeps what was written before.
TEST_F(ExtremRunTest, LargeTablesInBlocksAndAFailedWrite) {
  // 300 columns x 300 rows, cell size 1, corner (0, 0): cell (r, c) holds
  // 1 + (r * 300 + c) % 1000, every seventh cell no-data. 77,143 lines of
  // 48 bytes, about 3.5 MiB: four blocks, more than the writer holds at once.
  constexpr int kCols = 300, kRows = 300;
  std::vector<std::string> l = {"ncols 300", "nrows 300", "xllcorner 0", "yllcorner 0", "cellsize 1",
                                "NODATA_value -9999"};
  std::string expected = kGrdHead + "\n";
  int number = 0;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    for (int c = 0; c < kCols; ++c) {
      const int cell = r * kCols + c;
      const bool empty = cell % 7 == 3;
      const int v = 1 + cell % 1000;
      row += (c > 0 ? " " : "") + (empty ? std::string("-9999") : std::to_string(v));
      if (empty) continue;
      // The centre: x = c + 0.5, y = (299 - r) + 0.5, each with one decimal.
      char x[16], y[16], value[16];
      std::snprintf(x, sizeof x, "%d.5", c);
      std::snprintf(y, sizeof y, "%d.5", kRows - 1 - r);
      std::snprintf(value, sizeof value, "%d.0000", v);
      expected += ext_line(number++, x, y, value) + "\n";
    }
    l.push_back(row);
  }
  sources({grid_file("big.asc", l)});
  testing::internal::CaptureStdout();
  run();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok_);
  EXPECT_EQ(expected.size(), size_t{48} * (1 + 77143));  // the head line and the lines, 48 bytes each
  EXPECT_EQ(TempDir::read(output_), expected);
  // Each row once, in order.
  size_t at = 0;
  for (int r = 1; r <= kRows; ++r) {
    std::string t = " Verarbeitung von Zeile: ";
    put_I(t, r, 8);
    const size_t found = console.find(t + "\n", at);
    ASSERT_NE(found, std::string::npos) << r;
    at = found + t.size();
  }
  EXPECT_EQ(console.find("Verarbeitung von Zeile:", at), std::string::npos);

  // Files may grow to 1.5 MiB only: the second block fails (EFBIG, the
  // signal ignored), the rest is not written, the job fails.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 3 << 19;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStdout();
  run();
  const std::string failed_console = testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_signal);
  EXPECT_FALSE(ok_);
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Fehler beim Öffnen der Datei \"") + output_ +
                                               "\" {TEXTREM_PROCESS_WRITE}!"});
  EXPECT_NE(failed_console.find(" Verarbeitung von Zeile:      300\n"), std::string::npos);
  const std::string kept = TempDir::read(output_);
  EXPECT_LE(kept.size(), size_t{3} << 19);
  EXPECT_EQ(kept, expected.substr(0, kept.size()));
}

// Many points in few cells: of all the points of a cell the last counts,
// however many came before.
TEST_F(ExtremRunTest, ManyPointsInFewCells) {
  job_->RelatedFormat = "XYZ";
  // Point p (1..5000) lies in cell (p - 1) % 6, value p, direction p - 4000.
  // The last point of cell k is the largest p with p - 1 = k (mod 6):
  // 4999 (cell 0), 5000 (1), 4995 (2), 4996 (3), 4997 (4), 4998 (5). Grid 1
  // has values in cells 0, 1, 3 and 5 only.
  const char* xs[] = {"105", "115", "125"};
  const char* ys[] = {"215", "205"};
  std::vector<std::string> lines;
  for (int p = 1; p <= 5000; ++p) {
    const int cell = (p - 1) % 6;
    lines.push_back(std::to_string(p) + " " + xs[cell % 3] + " " + ys[cell / 3] + " " + std::to_string(p) + " " +
                    std::to_string(p - 4000));
  }
  sources({s1_}, {points("many.xyz", lines)});
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(), (std::vector<std::string>{kXyzHead, ext_line(0, "105.0", "215.0", "4999.0000", "999.0000"),
                                             ext_line(1, "115.0", "215.0", "5000.0000", "1000.0000"),
                                             ext_line(2, "105.0", "205.0", "4996.0000", "996.0000"),
                                             ext_line(3, "125.0", "205.0", "4998.0000", "998.0000")}));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok_);
}

// The point lines read without the list reader give every value exactly as
// the list reader does, and other lines are left to it: lines of random
// words, short decimals at the edges of the significands among them.
TEST(ExtremPointLine, PlainLinesReadAsTheListReaderReadsThem) {
  const std::vector<std::string> words = {
      "0", "-0", "7", "-12", "2147483647", "2147483648", "0.1", "-0.1", "3500012.5000", "5600012.5",
      "16777216", "16777217", "16777217.0", "1.00000005960464477539", "0.30000001192092895508",
      "9007199254740993", "9007199254740992.0", "123456789.123456789", "1e5", "1.5E-3", "-.25e1", ".5", "5.",
      "+4", "1.5D2", "1e400", "abc", "-", ".", "0.0000000001", "12345678901.5", "3.4028235e38", "1e-50"};
  const std::vector<std::string> separators = {" ", "  ", "\t", " \t ", ",", " , ", "/"};
  uint32_t seed = 12345;
  const auto next = [&](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<size_t>((seed >> 8) % n);
  };
  int plain = 0;
  for (int k = 0; k < 20000; ++k) {
    std::string line = next(4) == 0 ? " " : "";
    const size_t count = 4 + next(3);
    for (size_t w = 0; w < count; ++w) {
      if (w > 0) line += separators[next(10) < 7 ? next(4) : next(separators.size())];
      line += words[next(words.size())];
    }
    int32_t id = 0, id2 = 0;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    float v = 0, d = 0, v2 = 0, d2 = 0;
    if (!extrem_plain_point(line, id, x, y, v, d)) continue;
    ++plain;
    TextLines one(line);
    ValueScanner scan(one);
    scan.next_record();
    ASSERT_EQ(scan.read(id2), EDIT_OK) << line;
    ASSERT_EQ(scan.read(x2), EDIT_OK) << line;
    ASSERT_EQ(scan.read(y2), EDIT_OK) << line;
    ASSERT_EQ(scan.read(v2), EDIT_OK) << line;
    ASSERT_EQ(scan.read(d2), EDIT_OK) << line;
    EXPECT_EQ(id, id2) << line;
    EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(x2)) << line;
    EXPECT_EQ(std::bit_cast<uint64_t>(y), std::bit_cast<uint64_t>(y2)) << line;
    EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(v2)) << line;
    EXPECT_EQ(std::bit_cast<uint32_t>(d), std::bit_cast<uint32_t>(d2)) << line;
  }
  EXPECT_GT(plain, 100);
  // Lines the list reader must read: a comma, a slash, a plus, four words.
  int32_t id = 0;
  double x = 0, y = 0;
  float v = 0, d = 0;
  for (const char* line : {"1, 2 3 4 5", "1 2 3 4/ 5", "1 2 3 +4 5", "1 2 3 4", "1 2 3 1.5D2 5"}) {
    EXPECT_FALSE(extrem_plain_point(line, id, x, y, v, d)) << line;
  }
  EXPECT_TRUE(extrem_plain_point("8 3500012.5 5600012.5 17.25 90 and more", id, x, y, v, d));
  EXPECT_EQ(id, 8);
  EXPECT_EQ(x, 3500012.5);
  EXPECT_EQ(v, 17.25f);
  EXPECT_EQ(d, 90.0f);
}

}  // namespace
}  // namespace qx::test
