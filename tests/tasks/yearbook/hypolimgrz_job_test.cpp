// The HYO_HYPOLIMGRZ job: the boundary of one profile, the profile positions
// of the task file, and the rows of a temperature-profile matrix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "elements/temperature/hypolimnion.h"
#include "tasks/yearbook/hypolimgrz_job.h"
#include "tasks/yearbook/yearbook_fixture.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

TEST(HypolimgrzBoundary, Profiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> t;
    std::vector<float> d;
    float expected;
  };
  const std::vector<Case> cases = {
      // 0 + (5 - 0) / (12 - 8) * (10 - 8)
      {{8.0f, 12.0f, 20.0f}, {0.0f, 5.0f, 10.0f}, 2.5f},
      // the first point already warmer: its position
      {{11.0f, 12.0f}, {1.0f, 4.0f}, 1.0f},
      // none warmer: the last position
      {{4.0f, 6.0f, 9.0f}, {0.0f, 5.0f, 10.0f}, 10.0f},
      // an equal point before a warmer one: the equal point's position
      {{8.0f, 10.0f, 14.0f}, {0.0f, 3.0f, 6.0f}, 3.0f},
      // equal at the first point goes on: 0 + 2 / 4 * 0
      {{10.0f, 14.0f}, {0.0f, 2.0f}, 0.0f},
      // a missing temperature is passed over and enters the interpolation:
      // 2 + (4 - 2) / (12 - (-9999.999)) * (10 - (-9999.999))
      {{8.0f, MISSING_VALUE, 12.0f}, {0.0f, 2.0f, 4.0f}, 2.0f + 2.0f / 10011.999f * 10009.999f},
      {{8.0f, nan, 12.0f}, {0.0f, 2.0f, 4.0f}, nan},
  };
  for (const Case& c : cases) {
    const float got = THYPOGRZ_BOUNDARY(10.0f, static_cast<int32_t>(c.t.size()), c.t, c.d);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_FLOAT_EQ(got, c.expected) << c.t[0] << " " << c.t.size();
  }
  // No point: the first position.
  const std::array<float, 1> none{};
  const std::array<float, 1> first{7.0f};
  EXPECT_EQ(THYPOGRZ_BOUNDARY(10.0f, 0, none, first), 7.0f);
}

TEST(HypolimgrzBoundary, AgreesWithTheReservoirModelOnWarmingProfiles) {
  // A profile that warms monotonically from the bottom: the reservoir
  // model's interpolation of the level at the temperature gives the same
  // boundary to single precision.
  const std::vector<std::vector<float>> profiles = {
      {4.0f, 5.5f, 9.0f, 14.0f, 21.0f}, {9.0f, 9.5f, 9.9f, 10.5f, 18.0f}, {10.5f, 12.0f, 13.0f, 14.0f, 15.0f},
      {3.0f, 4.0f, 5.0f, 6.0f, 7.0f}, {6.0f, 10.0f, 16.0f, 19.0f, 23.0f}};
  const std::vector<float> depth = {0.0f, 2.5f, 5.0f, 7.5f, 12.0f};
  for (const std::vector<float>& t : profiles) {
    std::vector<double> x(t.begin(), t.end());
    std::vector<double> y(depth.begin(), depth.end());
    const double model = TEMP_HYPO_INTERPOL(10.0, 5, x, y);
    EXPECT_NEAR(THYPOGRZ_BOUNDARY(10.0f, 5, t, depth), model, 1e-5) << t[0];
  }
}

class HypolimgrzTest : public YearbookTest {
 protected:
  bool read(const std::vector<std::string>& keys, const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {"[H]", "Input=%1", "Output=%2"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.push_back("");
    lines.insert(lines.end(), more.begin(), more.end());
    return allocate({{"H", "HYO_HYPOLIMGRZ"}}, lines);
  }
  // A matrix of the rows (each "date;t1;t2;..."), as the task server writes them.
  std::string matrix(const std::vector<std::string>& rows, int32_t cols, int32_t count_rows = -1,
                     const std::string& name = "profiles.txt", const std::string& start = "  2") {
    std::string text = "[TASK-SERVER]\r\nVersion=2.1.0\r\n[MatrixHeader]\r\nJob=X\r\nRowHeader=  0\r\nColHeader=  1\r\n";
    text += "CountRow=" + std::to_string(count_rows < 0 ? static_cast<int32_t>(rows.size()) : count_rows) + "\r\n";
    text += "CountCol=" + std::to_string(cols) + "\r\nDelimiter=;\r\n\r\n[MATRIX]\r\nStart=" + start + "\r\n#date;heads\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    return dir_.write(name, text);
  }
  std::string out() const { return dir_.file("grz.bin"); }
};

TEST_F(HypolimgrzTest, ProfileCounts) {
  std::vector<std::string> positions;
  for (int i = 0; i < 101; ++i) positions.push_back(std::to_string(i) + ".5 m");
  std::vector<std::string> keys = {"Profile=100", "StartProfile="};
  keys.insert(keys.end(), positions.begin(), positions.end() - 1);
  ASSERT_TRUE(read(keys));
  EXPECT_EQ(THYPOGRZ_FIND(1)->profile_count, 100);
  EXPECT_EQ(THYPOGRZ_FIND(1)->R4WSPPROFILE[99], 99.5f);
  terminate();

  keys = {"Profile=101", "StartProfile="};
  keys.insert(keys.end(), positions.begin(), positions.end());
  EXPECT_FALSE(read(keys));
  EXPECT_EQ(errors().at(0), "H:Attribut \"Profile\" Anzahl zu hoch! Erlaubt sind maximal:  100");
  terminate();

  for (const auto& [line, error] : std::vector<std::pair<std::string, std::string>>{
           {"Profile=", "H:Attribut \"Profile\" ist nicht gesetzt!"},
           {"Profile=%3", "H:Attribut \"Profile\" darf nicht als Variable gesetzt sein!"},
           {"Profile=drei", "Falsches Format bei \"Profile"},
           {"THypolimnion=warm", "Falsches Format bei \"THypolimnion"}}) {
    EXPECT_FALSE(read({line.rfind("THyp", 0) == 0 ? "Profile=1" : line, line.rfind("THyp", 0) == 0 ? line : ""}))
        << line;
    EXPECT_EQ(errors().at(0), error);
    terminate();
  }
  // The positions run out at the next section.
  EXPECT_FALSE(read({"Profile=3", "StartProfile=", "1.0"}, {"[Other]", "x=1"}));
  EXPECT_EQ(errors().at(0), "Fehler beim Lesen der Profile-Zeilen");
}

TEST_F(HypolimgrzTest, ProfileSectionInBracesAndDefaults) {
  ASSERT_TRUE(read({"Profile={Depths}"}, {"[Depths]", "Count=3", "# depths in m", "* below the surface", "",
                                          "0.0", "5.0;first", "10.0"}));
  const THYPOGRZ& job = *THYPOGRZ_FIND(1);
  EXPECT_EQ(job.profile_count, 3);
  EXPECT_EQ(job.R4WSPPROFILE[0], 0.0f);
  EXPECT_EQ(job.R4WSPPROFILE[1], 5.0f);
  EXPECT_EQ(job.R4WSPPROFILE[2], 10.0f);
  EXPECT_EQ(job.THypolimnion, 10.0f);
  EXPECT_EQ(job.Delimiter.view(), ";");
  const std::vector<LogEntry> e = entries();
  // Each piece follows the text so far without its trailing blanks.
  EXPECT_EQ(of_kind(e, "WARNING"),
            (std::vector<std::string>{"H:Attribut \"Key\" ist nicht angegeben.",
                                      "H:AttributTHypolimnion\" ist nicht angegeben. Es wird auf10.0 gesetzt!",
                                      "H:AttributDelimiter ist nicht angegeben. Wird auf; gesetzt!"}));
  terminate();
  ASSERT_TRUE(read({"Profile={Depths}", "Delimiter=tab"}, {"[Depths]", "Count=1", "#x", "2"}));
  EXPECT_EQ(THYPOGRZ_FIND(1)->Delimiter.view(), ";");
  terminate();
  EXPECT_FALSE(read({"Profile={Depths}"}, {"[Depths]", "Count=2", "1", "# only one"}));
  EXPECT_EQ(errors().at(0), "Depths: Fehler beim Lesen der Profile-Zeilen!");
}

TEST_F(HypolimgrzTest, BoundaryOfEveryRow) {
  ASSERT_TRUE(read({"THypolimnion=10", "Delimiter=;", "Profile=3", "StartProfile=", "0.0", "", "5.0", "10.0 m"}));
  const std::string in = matrix({"01.06.2001 00:00;8.0;12.0;20.0", "02.06.2001 00:00;11;12;13",
                                 "03.06.2001 00:00;4;6;9", "04.06.2001 00:00;8;10;14", "05.06.2001 00:00;8"},
                                3);
  ASSERT_TRUE(process(1, in, out()));
  const Series s = read_series(out());
  // 2.5; the first point; the last point; the equal point; a short row
  // reads 0 for its missing temperatures (8, 0, 0: none warmer).
  EXPECT_EQ(s.values, (std::vector<float>{2.5f, 0.0f, 10.0f, 5.0f, 10.0f}));
  ASSERT_EQ(s.dates.size(), 5u);
  EXPECT_EQ(s.dates[0], DATE_JOIN(2001, 6, 1, 0, 0, 0));
  EXPECT_EQ(s.dates[4], DATE_JOIN(2001, 6, 5, 0, 0, 0));
}

TEST_F(HypolimgrzTest, FaultyMatrices) {
  ASSERT_TRUE(read({"Profile=2", "StartProfile=", "0", "4"}));
  const std::string tail = " {THYPOGRZ_PROCESS_CALC}!";
  struct Case {
    std::vector<std::string> rows;
    int32_t cols;
    int32_t count_rows;
    std::string error;  // after the file name
    std::string start = "  2";
  };
  const std::string eof = " wurde das Dateiende \xFC" "berraschend erreicht!";
  const std::vector<Case> cases = {
      {{"01.06.2001 00:00;8;12"}, 3, -1, "cols"},
      {{"01.06.2001 00:00;8;12"}, 2, 0, "rows"},
      // More rows than the rest of the file can hold: refused before anything is allocated.
      {{"01.06.2001 00:00;8;12"}, 2, 2000000000, "eof"},
      {{"01.06.2001 00:00;8;12"}, 2, 2, "eof"},
      {{"31.06.2001 00:00;8;12"}, 2, -1, "31.06.2001 00:00;8;12"},
      {{"02.06.2001 00:00;8;12", "01.06.2001 00:00;8;12"}, 2, -1, "01.06.2001 00:00;8;12"},
      {{"01.06.2001 00:00;8;warm"}, 2, -1, "01.06.2001 00:00;8;warm"},
  };
  for (const Case& c : cases) {
    const std::string in = matrix(c.rows, c.cols, c.count_rows, "profiles.txt", c.start);
    EXPECT_FALSE(process(1, in, out()));
    std::string expected;
    if (c.error == "cols")
      expected = "MatrixHeader: Anzahl der Spalten in der Inputdatei " + in + " ist ungleich der Profilst\xFCtzstellen!";
    else if (c.error == "rows")
      expected = "MatrixHeader: Keine Werte in der Inputdatei " + in + " angegeben (siehe: CountRow)";
    else if (c.error == "eof")
      expected = "MATRIX: Beim Lesen der Werte aus Datei " + in + eof;
    else
      expected = "MATRIX: Fehler beim Lesen der Werte aus Datei " + in + " bei Zeile " + c.error + " !";
    EXPECT_EQ(errors(), std::vector<std::string>{expected + tail}) << c.error;
    EXPECT_FALSE(std::filesystem::exists(out()));
  }
  // Columns from the largest item number on lie past every line: like the
  // missing items of a short row they read 0, none warmer than 10 degrees,
  // so the boundary is the last profile point, 4.
  const std::string far = matrix({"01.06.2001 00:00;8;12"}, 2, -1, "profiles.txt", "2147483647");
  ASSERT_TRUE(process(1, far, out()));
  EXPECT_EQ(read_series(out()).values, std::vector<float>{4.0f});
  EXPECT_FALSE(process(1, dir_.file("none.txt"), out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"Datei \"" + dir_.file("none.txt") + "\" kann nicht ge\xF6" "ffnet werden!"});
}

TEST_F(HypolimgrzTest, TabDelimiterAndWorkFile) {
  ASSERT_TRUE(read({"Profile=2", "StartProfile=", "0", "4", "Delimiter=TAB", "THypolimnion=%3"}));
  const std::string in = matrix({"01.06.2001 00:00\t8\t12", "01.06.2001 06:00\t6\t11"}, 2);
  TVARIA_LET_SNGL(3, 9.0f);
  TVARIA_LET_STRING(1, in);
  TVARIA_LET_STRING(2, "");
  ASSERT_TRUE(in_work_folder([] { return TASK_JOB_PROCESS(0, 1, 1); }));
  EXPECT_EQ(TVARIA_GET_STRING(2).view(), "%2taskhyoOut.tmp$");
  // 0 + 4 / 4 * (9 - 8) and 0 + 4 / 5 * (9 - 6).
  EXPECT_EQ(read_series(dir_.file("%2taskhyoOut.tmp$")).values, (std::vector<float>{1.0f, 4.0f / 5.0f * 3.0f}));
}

}  // namespace
}  // namespace qx::test
