// Result files written by the time loop's writer, read back by the readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeseries/result_files.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_text.h"
#include "timeseries/result_layout.h"
#include "timeseries/result_reader.h"
#include "timeseries/result_span.h"

namespace qx {
namespace {

constexpr int32_t SERIES = 40, INFO = 41, READ = 42;

class ResultRoundTrip : public test::FreshJobTest {
 protected:
  void TearDown() override {
    RESULT_FREE();
    FreshJobTest::TearDown();
  }

  // Writes 10 hourly records of three columns from 01.03.2024 00:00; column
  // c of record r holds r + c / 4 (r from 0), and record 4 of column 1 the
  // missing value. `ending` names the series (".WEL.12" for scenario 12),
  // and its description is named as the time loop names it.
  std::string write(bool binary, int32_t value_bytes, int32_t value_type, bool semicolon = true,
                    std::string_view ending = ".WEL") {
    RESULT_SETPROJECTPATH(dir.path().string() + "/");
    RESULT_SETPROJECTNAME("Sys");
    const int32_t obj = RESULT_ALLOCATE();
    const std::vector<ResultText15> heads = {"A001_1ZU", "A001_QQQ", "T001_VOL"};
    const std::vector<ResultText15> units = {"m3/s", "m3/s", "hm3"};
    EXPECT_TRUE(RESULT_OPEN(obj, SERIES, ending, "01.03.2024 10:00:00", 1, 3, binary, semicolon, value_bytes, 3,
                            heads, units));
    EXPECT_TRUE(RESULT_WRITEINFO(INFO, welinfo_name_of_series(ending), "stamp", "20240301 00:00:00", "20240301 09:00:00",
                                 "20240301 00:00:00", "20240301 09:00:00", 60, 3, 1, 1, "Titel", "", "", "Sys",
                                 "V", "HYO", "Hydrology,Hydraulics", value_type, binary));
    for (int c = 0; c < 3; ++c) RESULT_WRITELINE(INFO, heads[c].view(), ";Abfluss;Elem;m3/s;", c);
    FILE_CLOSE(INFO);
    const DATE_VALUE t0 = DATE_JOIN(2024, 3, 1, 0, 0);
    char text[17];
    EXPECT_TRUE(RESULT_START(t0, "01.03.2024 00:00"));
    RESULT* r = RESULT_GET(obj);
    for (int rec = 0; rec < 10; ++rec) {
      const DATE_VALUE d = t0 + rec;
      DATE_R82TEXT17(d, MutableText(text, 17));
      FixedText<16> ger;
      DATE_INTERN2GER(std::string_view(text, 17), ger);
      for (int c = 0; c < 3; ++c) {
        const double v = rec == 4 && c == 1 ? static_cast<double>(MISSING_VALUE) : rec + c / 4.0;
        if (value_bytes == 8)
          r->R8VALEXTERN[static_cast<size_t>(c)] = v;
        else
          r->R4VALEXTERN[static_cast<size_t>(c)] = static_cast<float>(v);
      }
      if (value_bytes == 8)
        RESULT_WRITESTEP_R8(obj, SERIES, d, ger.full(), 3);
      else
        RESULT_WRITESTEP(obj, SERIES, d, ger.full(), 3);
    }
    FILE_CLOSE(SERIES);
    if (ending == ".WEL") return dir.file(binary ? "Sys.WBL" : "Sys.WEL");
    return dir.file("Sys" + std::string(ending));
  }

  void check_reads(const std::string& f) {
    int32_t first = 0, last = 0;
    ASSERT_EQ(WEL_READSERIES_RANGE(READ, f, 2024, 3, 1, 2, 0, 0, 2024, 3, 1, 5, 30, 0, first, last), 5);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
    std::vector<DATE_VALUE> d(5);
    std::vector<float> v(5);
    float mn = 0, mx = 0;
    ASSERT_EQ(WEL_READSERIES(READ, f, "a001_qqq", first, last, 5, d, v, &mn, &mx), 5);
    EXPECT_EQ(d[0], DATE_JOIN(2024, 3, 1, 2, 0));
    EXPECT_EQ(v[0], 2.25f);
    EXPECT_FLOAT_EQ(v[2], MISSING_VALUE);
    EXPECT_EQ(v[4], 6.25f);
    EXPECT_FLOAT_EQ(mn, MISSING_VALUE);
    const std::vector<std::string> keys = {"T001_VOL", "A001_1ZU"};
    std::vector<float> both(10);
    ASSERT_EQ(wel_read_columns(READ, f, keys, 1, 5, 5, d, both), 5);
    EXPECT_EQ(both[0], 0.5f);
    EXPECT_EQ(both[5], 0.0f);
    EXPECT_EQ(both[9], 4.0f);
    Text512 unit_text;
    EXPECT_EQ(WEL_COLUMNKEY(READ, f, 3, unit_text).view(), "T001_VOL");
    EXPECT_EQ(unit_text.view(), "m3/s");
    EXPECT_EQ(WELINFO_FIELD(READ, f, "T001_VOL", 3).view(), "Elem");
    EXPECT_EQ(WELINFO_FIELD(READ, f, "DatumBis", 0, true).view(), "01.03.2024 09:00");
    int32_t steps = 0;
    DATE_VALUE from = 0, to = 0;
    EXPECT_EQ(WEL_SPAN(READ, f, steps, from, to), FILE_RC_OK);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(from, DATE_JOIN(2024, 3, 1, 0, 0));
    EXPECT_EQ(to, DATE_JOIN(2024, 3, 1, 9, 0));
    EXPECT_FALSE(unit_is_connected(READ));
  }

  test::TempDir dir;
};

TEST_F(ResultRoundTrip, TextSeries) {
  check_reads(write(false, 4, 2));
  // Without its description the text is read by its heading.
  std::filesystem::remove(dir.file("Sys.WELINFO"));
  const std::string f = dir.file("Sys.WEL");
  std::vector<DATE_VALUE> d(10);
  std::vector<float> v(10);
  ASSERT_EQ(WEL_READSERIES(READ, f, "T001_VOL", 1, 10, 10, d, v), 10);
  EXPECT_EQ(v[9], 9.5f);
  Text512 unit_text;
  EXPECT_EQ(WEL_COLUMNKEY(READ, f, 3, unit_text).view(), "T001_VOL");
  EXPECT_EQ(unit_text.view(), "hm3");
}

TEST_F(ResultRoundTrip, TextSeriesWithBlankSeparator) {
  const std::string f = write(false, 4, 2, false);
  std::filesystem::remove(dir.file("Sys.WELINFO"));
  std::vector<DATE_VALUE> d(10);
  std::vector<float> v(10);
  ASSERT_EQ(WEL_READSERIES(READ, f, "A001_1ZU", 1, 10, 10, d, v), 10);
  EXPECT_EQ(v[3], 3.0f);
}

TEST_F(ResultRoundTrip, BinarySeriesOfSingleAndDoubleValues) {
  check_reads(write(true, 4, 2));
  test::fresh_job();
  check_reads(write(true, 8, 3));
}

TEST_F(ResultRoundTrip, ScenarioSeriesFindTheirDescription) {
  // X.WEL.12 is described by X.12.WELINFO; a binary series is readable only
  // through its description.
  check_reads(write(false, 4, 2, true, ".WEL.12"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Sys.12.WELINFO")));
  test::fresh_job();
  check_reads(write(true, 4, 2, true, ".WBL.3"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Sys.3.WELINFO")));
  // The description of another scenario is not taken for this one.
  std::filesystem::remove(dir.file("Sys.3.WELINFO"));
  std::vector<DATE_VALUE> d(10);
  std::vector<float> v(10);
  EXPECT_LT(WEL_READSERIES(READ, dir.file("Sys.WBL.3"), "A001_QQQ", 1, 10, 10, d, v), 0);
}

}  // namespace
}  // namespace qx
