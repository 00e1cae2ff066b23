// The reader of the time-series definitions file.
#include <filesystem>
#include <string>

#include "model/system_series_test_support.h"
#include "timeseries/sqlite_test_db.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// A text with `value` placed at 1-based column `col` (padding with blanks).
void put(std::string& line, size_t col, const std::string& value) {
  if (line.size() < col - 1 + value.size()) line.resize(col - 1 + value.size(), ' ');
  line.replace(col - 1, value.size(), value);
}

std::string right(const std::string& v, size_t w) { return std::string(w > v.size() ? w - v.size() : 0, ' ') + v; }

// A definition line of layout 1.4.
std::string line14(int active, int number, int interp, const std::string& unit, int file, const std::string& elev,
                    int gap, const std::string& name) {
  std::string l;
  put(l, 3, std::to_string(active));
  put(l, 4, right(std::to_string(number), 6));
  put(l, 12, std::to_string(interp));
  put(l, 13, unit);
  put(l, 23, "0");
  put(l, 26, "00000000");
  put(l, 35, right(std::to_string(file), 8));
  put(l, 44, "00000000");
  put(l, 53, right(elev, 8));
  put(l, 63, std::to_string(gap));
  put(l, 67, name);
  return l;
}

// A definition line of layout 1.0.
std::string line10(int number, int file, const std::string& name) {
  std::string l;
  put(l, 4, right(std::to_string(number), 3));
  put(l, 9, "2");
  put(l, 10, "m3/s");
  put(l, 32, right(std::to_string(file), 8));
  put(l, 51, name);
  return l;
}

class SeriesReadTest : public SeriesTest {
 protected:
  void SetUp() override {
    SeriesTest::SetUp();
    load_catalogue();
    fs::create_directories(dir_.path() / "local");
    fs::create_directories(dir_.path() / "net");
  }
  std::string local() const { return path_ + "local/"; }
  std::string net() const { return path_ + "net/"; }
  std::string paths() const { return "PATHLocal=" + local() + "\nPATHNet=" + net() + "\n"; }
  void bin(const std::string& path, const std::vector<float>& values) {
    std::ofstream(path, std::ios::binary) << series_bytes(records(DATE_JOIN(2001, 1, 1, 0, 0, 0), 1.0, values));
  }
};

TEST_F(SeriesReadTest, FixedLayoutTakesTheEightDigitFileFromTheLocalFolderElseTheNetFolder) {
  const struct {
    bool in_local, in_net;
    const char* expect;  // folder of the file taken, "" for error 2803
  } cases[] = {{true, true, "local/"}, {false, true, "net/"}, {false, false, ""}};
  for (const auto& c : cases) {
    SetUp();
    for (const char* f : {"local", "net"}) {
      fs::remove_all(dir_.path() / f);
      fs::create_directories(dir_.path() / f);
    }
    if (c.in_local) bin(local() + "00000012.bin", {1.0f});
    if (c.in_net) bin(net() + "00000012.bin", {1.0f});
    const bool ok = read_ext("[SETTINGS]\nVERSION=1.4\n" + paths() + line14(1, 5, 2, "m3/s", 12, "120", 0, "Gauge"));
    if (*c.expect == '\0') {
      EXPECT_FALSE(ok);
      EXPECT_EQ(errors(), std::vector<int>{2803});
      EXPECT_NE(error_text().find("cannot be opened! (*.EXT)"), std::string::npos);
    } else {
      ASSERT_TRUE(ok) << error_text();
      EXPECT_EQ(series(1).FILENAME.view(), path_ + c.expect + "00000012.bin");
      EXPECT_EQ(series(1).NUMBER, 5);
      EXPECT_FLOAT_EQ(series(1).ELEVATION, 120.0f);
      EXPECT_EQ(series(1).FILEUNIT, 1001);
      EXPECT_EQ(series(1).GAPMODE, 0);
      EXPECT_EQ(series(1).NAME.view(), "Gauge");
    }
    TearDown();
  }
}

TEST_F(SeriesReadTest, WithoutSettingsLayoutOneZeroGivesMissingElevationsAndSkipsNumberZero) {
  bin(local() + "00000001.bin", {1.0f});
  bin(local() + "00000002.bin", {1.0f});
  ASSERT_TRUE(read_ext(paths() + "* comment\n" + line10(1, 1, "First") + "\n" + line10(0, 1, "Zero") + "\n" +
                       line10(3, 2, "Third") + "\n"))
      << error_text();
  EXPECT_EQ(system_series_state().ZRE_COUNT, 2);
  EXPECT_EQ(system_series_state().ZRE_MAX, 2);
  EXPECT_EQ(series(2).NUMBER, 3);
  for (int32_t i : {1, 2}) {
    EXPECT_FLOAT_EQ(series(i).ELEVATION, MISSING_VALUE);
    EXPECT_EQ(series(i).GAPMODE, 4);
    EXPECT_TRUE(series(i).ACTIVE);
  }
  EXPECT_EQ(warnings(), (std::vector<int>{2801, 2801}));
  EXPECT_TRUE(warning_);
}

// Version 1.5 lines: active|number|interp|unit|source|elevation|gap|file|db series|name.
TEST_F(SeriesReadTest, VersionOneFiveSuffixReadsAsOneFiveAndInactiveSeriesNeedNoFile) {
  bin(local() + "a.bin", {1.0f});
  ASSERT_TRUE(read_ext("[SETTINGS]\nVERSION=1.5b\n" + paths() +
                       "* header|line\n1|7|1|m3/s|0|250|2|a.bin|0|Alpha\n0|8|1|m3/s|0|250|2|missing.bin|0|Off\n"))
      << error_text();
  EXPECT_EQ(system_series_state().ZRE_COUNT, 2);
  EXPECT_EQ(series(1).FILENAME.view(), local() + "a.bin");
  EXPECT_EQ(series(1).INTERPRETATION, 1);
  EXPECT_EQ(series(1).GAPMODE, 2);
  EXPECT_FALSE(series(2).ACTIVE);
  EXPECT_TRUE(series(2).FILENAME.empty());
  EXPECT_TRUE(errors().empty());
}

TEST_F(SeriesReadTest, DatabaseSeriesAreConvertedOneFilePerDatabaseAndFlag) {
  fs::create_directories(dir_.path() / "local" / "sub");
  fs::create_directories(dir_.path() / "local" / "other");
  const std::string schema =
      "CREATE TABLE Metadata(TimeSeriesClass INTEGER, Name TEXT); INSERT INTO Metadata VALUES(1, 's');"
      "CREATE TABLE TimeseriesValues(rDate TEXT, rValue REAL, attribFlag INTEGER);";
  ASSERT_EQ(make_db(local() + "sub/gauge.Db", schema +
                                                  "INSERT INTO TimeseriesValues VALUES('2001-01-01 00:00', 1.5, 7);"
                                                  "INSERT INTO TimeseriesValues VALUES('2001-01-01 01:00', 2.5, 7);"
                                                  "INSERT INTO TimeseriesValues VALUES('2001-01-01 00:00', 9.0, 8);"),
            "");
  ASSERT_EQ(make_db(local() + "other/gauge.db",
                    schema + "INSERT INTO TimeseriesValues VALUES('2001-01-01 00:00', 4.0, 7);"),
            "");
  ASSERT_TRUE(read_ext("[SETTINGS]\nVERSION=1.5\nPATHLocal=" + local() + "\nPATHNet=" + net() +
                       "\n1|1|2|m3/s|0|0|4|sub\\gauge.Db|7|Seven\n"
                       "1|2|2|m3/s|0|0|4|sub\\gauge.Db|8|Eight\n"
                       "1|3|2|m3/s|0|0|4|other/gauge.db|7|Other\n"
                       "1|4|2|m3/s|0|0|4|sub\\gauge.Db|7|Seven again\n"))
      << error_text();
  const std::string converted = local() + "converted\\";
  EXPECT_EQ(series(1).FILENAME.view(), converted + "gauge.BIN");
  EXPECT_EQ(series(2).FILENAME.view(), converted + "gauge_2.BIN");
  EXPECT_EQ(series(3).FILENAME.view(), converted + "gauge_3.BIN");
  EXPECT_EQ(series(4).FILENAME.view(), converted + "gauge.BIN");
  const auto recs = [&](const std::string& name) {
    return test::bin_records(TempDir::read(local() + "converted/" + name));
  };
  const double t0 = DATE_JOIN(2001, 1, 1, 0, 0, 0);
  EXPECT_EQ(recs("gauge.BIN"), (std::vector<std::pair<double, float>>{{t0, 1.5f}, {t0 + 1.0, 2.5f}}));
  EXPECT_EQ(recs("gauge_2.BIN"), (std::vector<std::pair<double, float>>{{t0, 9.0f}}));
  EXPECT_EQ(recs("gauge_3.BIN"), (std::vector<std::pair<double, float>>{{t0, 4.0f}}));
}

TEST_F(SeriesReadTest, BadLinesAndBadFieldsAreReported) {
  bin(local() + "a.bin", {1.0f});
  // An unreadable line is skipped with a log warning, a wrong extension is 2817.
  LOG_INIT();
  int32_t log_unit = 30;
  ASSERT_TRUE(LOG_OPEN(log_unit, path_ + "Sys.log", "test"));
  EXPECT_FALSE(read_ext("[SETTINGS]\nVERSION=1.5\n" + paths() + "1|x|1|m3/s|0|0|2|a.bin|0|Bad number\n" +
                        "1|2|1|m3/s|0|0|2|a.txt|0|Text file\n1|3|1|m3/s|0|0|2|a.bin|0|Good\n"));
  EXPECT_NE(LOG_LAST_WARNING().view().find("Sys.EXT: line 5 "), std::string_view::npos) << LOG_LAST_WARNING().view();
  EXPECT_EQ(errors(), std::vector<int>{2817});
  TearDown();
  SetUp();
  bin(local() + "a.bin", {1.0f});
  // Fewer than ten items end the reading.
  EXPECT_FALSE(read_ext("[SETTINGS]\nVERSION=1.5\n" + paths() + "1|2|1|m3/s|0|0|2|a.bin|0\n"));
  EXPECT_EQ(errors(), std::vector<int>{2829});
  TearDown();
  SetUp();
  bin(local() + "a.bin", {1.0f});
  // A unit the catalogue does not know still creates the record; a gap mode 7 is 2823.
  EXPECT_FALSE(read_ext("[SETTINGS]\nVERSION=1.5\n" + paths() + "1|2|1|furlong|0|0|2|a.bin|0|Odd unit\n"));
  EXPECT_EQ(errors(), std::vector<int>{2808});
  EXPECT_EQ(system_series_state().ZRE_COUNT, 1);
  TearDown();
  SetUp();
  bin(local() + "00000001.bin", {1.0f});
  EXPECT_FALSE(read_ext("[SETTINGS]\nVERSION=1.3\n" + paths() + [] {
    std::string l;
    put(l, 3, "1");
    put(l, 4, "  5");
    put(l, 9, "2");
    put(l, 10, "m3/s");
    put(l, 20, "0");
    put(l, 32, "       1");
    put(l, 50, "     100");
    put(l, 60, "7");
    put(l, 64, "Bad gap");
    return l;
  }()));
  EXPECT_EQ(errors(), std::vector<int>{2823});
  EXPECT_EQ(system_series_state().ZRE_COUNT, 0);  // the error flag keeps the record out
}

TEST_F(SeriesReadTest, ZrePathReplacesThePathLines) {
  fs::create_directories(dir_.path() / "zre");
  bin(path_ + "zre/00000004.bin", {1.0f});
  bin(local() + "00000004.bin", {1.0f});
  ZRE_SETZREPATH(path_ + "zre/");
  ASSERT_TRUE(read_ext("[SETTINGS]\nVERSION=1.4\n" + paths() + line14(1, 4, 2, "m3/s", 4, "1", 0, "Z")))
      << error_text();
  EXPECT_EQ(series(1).FILENAME.view(), path_ + "zre/00000004.bin");
}

TEST_F(SeriesReadTest, UnitFactorComesFromTheCatalogueForTheStep) {
  bin(local() + "a.bin", {1.0f});
  ASSERT_TRUE(read_ext("[SETTINGS]\nVERSION=1.5\n" + paths() + "1|2|0|l/s|1|0|2|a.bin|0|Litres\n")) << error_text();
  EXPECT_FLOAT_EQ(series(1).FACTOR, 0.001f);
  EXPECT_EQ(series(1).INTERPRETATION, 2);  // 0 is read as block to the right
  EXPECT_FALSE(series(1).READVALUES);
  EXPECT_EQ(series(1).UNITKEY.view(), "l/s");
}

}  // namespace
}  // namespace qx::test
