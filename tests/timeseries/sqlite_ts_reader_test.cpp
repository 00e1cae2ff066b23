#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/missing_values.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_value.h"
#include "timeseries/sqlite_ts_reader.h"
#include "timeseries/sqlite_test_db.h"

namespace qx {
namespace {

constexpr const char* VALUES_TABLE =
    "CREATE TABLE TimeseriesValues(rDate TEXT, rValue REAL, attribFlag INTEGER);";

std::string metadata(const std::string& cls) {
  return "CREATE TABLE Metadata(TimeSeriesClass INTEGER, Name TEXT);"
         "INSERT INTO Metadata VALUES(" + cls + ", 'series');";
}

class SqltsReader : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(out_, false);
  }

  std::string db(const std::string& script) {
    const std::string p = dir_.file("series" + std::to_string(++n_) + ".db");
    EXPECT_EQ(test::make_db(p, script), "");
    return p;
  }
  bool read(const std::string& path, std::optional<int32_t> flag = std::nullopt) {
    return SQLTS_READ(path, dates_, values_, flag);
  }
  std::string messages() {
    std::string s = out_.str();
    out_.str("");
    return s;
  }

  test::TempDir dir_;
  std::ostringstream out_;
  std::vector<DATE_VALUE> dates_{1.0, 2.0};
  std::vector<float> values_{1.0f, 2.0f};
  int n_ = 0;
};

TEST_F(SqltsReader, PlainSeriesComesOutAscendingWithMissingValues) {
  const std::string p = db(metadata("0") + VALUES_TABLE +
                           "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06:07', 2.5, NULL);"
                           "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06', NULL, 4);"
                           "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:05', 0.1, 1);"
                           "INSERT INTO TimeseriesValues VALUES('2021-03-05 00:00', '7.25', 0);"
                           "INSERT INTO TimeseriesValues VALUES('2021/03/06 05:06', 3, 0);");
  for (std::optional<int32_t> flag : {std::optional<int32_t>(), std::optional<int32_t>(0)}) {
    ASSERT_TRUE(read(p, flag));
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(dates_.size(), 5u);
    ASSERT_EQ(values_.size(), 5u);
    EXPECT_EQ(dates_[0], DATE_TEXT2R8("20210304 05:05:00"));
    EXPECT_EQ(dates_[1], DATE_TEXT2R8("20210304 05:06:00"));
    EXPECT_EQ(dates_[2], DATE_TEXT2R8("20210304 05:06:07"));
    EXPECT_EQ(dates_[3], DATE_TEXT2R8("20210305 00:00:00"));
    EXPECT_EQ(dates_[4], DATE_TEXT2R8("20210306 05:06:00"));
    EXPECT_EQ(values_[0], 0.1f);
    EXPECT_EQ(values_[1], MISSING_VALUE);
    EXPECT_EQ(values_[2], 2.5f);
    EXPECT_EQ(values_[3], 7.25f);  // a text value read as its number
    EXPECT_EQ(values_[4], 3.0f);
  }
}

TEST_F(SqltsReader, PlainSeriesRefusesAFlag) {
  const std::string p = db(metadata("0") + VALUES_TABLE +
                           "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06', 1, 3);");
  for (int32_t flag : {3, -1}) {
    EXPECT_FALSE(read(p, flag));
    EXPECT_EQ(messages(),
              "Unable to retrieve timeseries with flag > 0 from sqlite database containing no "
              "flags!\n");
    EXPECT_TRUE(dates_.empty());
    EXPECT_TRUE(values_.empty());
  }
}

TEST_F(SqltsReader, FlaggedSeriesGivesTheRowsOfTheFlag) {
  const std::string p = db(metadata("1") + VALUES_TABLE +
                           "INSERT INTO TimeseriesValues VALUES('2021-01-02 00:00', 1, 0);"
                           "INSERT INTO TimeseriesValues VALUES('2021-01-01 00:00', 2, 1);"
                           "INSERT INTO TimeseriesValues VALUES('2021-01-01 00:00', 3, 0);"
                           "INSERT INTO TimeseriesValues VALUES('2021-01-03 00:00', 4, NULL);");
  struct Case {
    std::optional<int32_t> flag;
    std::vector<float> values;
  } cases[] = {{0, {3, 1}}, {1, {2}}, {5, {}}, {std::nullopt, {3, 1}}};
  for (const Case& c : cases) {
    EXPECT_TRUE(read(p, c.flag));
    EXPECT_EQ(values_, c.values);
    EXPECT_EQ(dates_.size(), c.values.size());
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(SqltsReader, RefusedClasses) {
  struct Case {
    const char* cls;
    const char* message;
  } cases[] = {
      {"2",
       "Reading from SQlite database containing timeseries of class 2 (forecast) is not yet "
       "supported!\n"},
      {"7", "SQlite database contains timeseries of unknown class 7\n"},
      {"-3", "SQlite database contains timeseries of unknown class -3\n"}};
  for (const Case& c : cases) {
    const std::string p = db(metadata(c.cls) + VALUES_TABLE +
                             "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06', 1, 0);");
    EXPECT_FALSE(read(p, 0)) << c.cls;
    EXPECT_EQ(messages(), c.message);
    EXPECT_TRUE(dates_.empty());
    EXPECT_TRUE(values_.empty());
  }
}

TEST_F(SqltsReader, MissingOrEmptyMetadataReadsAsPlainSeries) {
  const std::string rows = std::string(VALUES_TABLE) +
                           "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06', 1, 9);";
  for (const std::string& meta :
       {std::string(), std::string("CREATE TABLE Metadata(TimeSeriesClass INTEGER);"),
        metadata("NULL")}) {
    EXPECT_TRUE(read(db(meta + rows)));
    EXPECT_EQ(dates_.size(), 1u);
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(SqltsReader, MissingValuesTableCannotBePrepared) {
  const std::string prepare = "Unable to prepare sql statement\n";
  EXPECT_FALSE(read(db(metadata("0"))));
  EXPECT_EQ(messages(), prepare);
  EXPECT_TRUE(dates_.empty());
  // A class-1 table without attribFlag.
  EXPECT_FALSE(read(db(metadata("1") + "CREATE TABLE TimeseriesValues(rDate TEXT, rValue REAL);"
                                       "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06', 1);"),
                    1));
  EXPECT_EQ(messages(), prepare);
  // Counted rows but no rValue column: allocated to the count, not filled.
  EXPECT_FALSE(read(db(metadata("0") + "CREATE TABLE TimeseriesValues(rDate TEXT, v REAL);"
                                       "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06', 1);")));
  EXPECT_EQ(messages(), prepare);
  EXPECT_EQ(dates_.size(), 1u);
}

TEST_F(SqltsReader, EmptyTableGivesEmptyArrays) {
  EXPECT_TRUE(read(db(metadata("0") + VALUES_TABLE)));
  EXPECT_TRUE(dates_.empty());
  EXPECT_TRUE(values_.empty());
  EXPECT_EQ(messages(), "");
}

TEST_F(SqltsReader, TimeStampsOfOtherFormsAreSkippedWithAMessage) {
  const std::string p =
      db(metadata("0") + VALUES_TABLE +
         "INSERT INTO TimeseriesValues VALUES('2021-03-04', 1, 0);"
         "INSERT INTO TimeseriesValues VALUES(' 2021-03-04 05:06', 2, 0);"
         "INSERT INTO TimeseriesValues VALUES('2021-03-04 05:06:07.000', 3, 0);"
         "INSERT INTO TimeseriesValues VALUES(NULL, 4, 0);"
         "INSERT INTO TimeseriesValues VALUES('2021-03-05 05:06:07 and more', 5, 0);"
         "INSERT INTO TimeseriesValues VALUES('2021-03-06 05:06    ', 6, 0);"
         "INSERT INTO TimeseriesValues VALUES('2021-02-30 05:06', 7, 0);");
  EXPECT_TRUE(read(p));
  // NULL sorts first, then the texts in SQLite's order.
  EXPECT_EQ(messages(),
            "Unexpected date format:                     \n"
            "Unexpected date format:  2021-03-04 05:06   \n"
            "Unexpected date format: 2021-03-04          \n"
            "Unexpected date format: 2021-03-04 05:06:07.\n");
  EXPECT_EQ(values_, (std::vector<float>{7, 5, 6}));
  ASSERT_EQ(dates_.size(), 3u);
  EXPECT_EQ(dates_[0], DATE_ERROR_VALUE);  // not a valid date: the error value, no message
  EXPECT_EQ(dates_[1], DATE_TEXT2R8("20210305 05:06:07"));
  EXPECT_EQ(dates_[2], DATE_TEXT2R8("20210306 05:06:00"));
  bool accepted = true;
  EXPECT_EQ(SQLTS_DATE("2021-03-04", &accepted), 0.0);
  EXPECT_FALSE(accepted);
  messages();
  EXPECT_EQ(SQLTS_DATE("2021-03-04T05:06:07", &accepted), DATE_TEXT2R8("20210304 05:06:07"));
  EXPECT_TRUE(accepted);
}

TEST_F(SqltsReader, MissingFileIsNotCreated) {
  const std::string p = dir_.file("absent.db");
  EXPECT_FALSE(read(p));
  EXPECT_EQ(messages(), "Unable to open connection to database " + p + "\n");
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_TRUE(dates_.empty());
  EXPECT_EQ(sqlts_state().connection, nullptr);
}

TEST_F(SqltsReader, StepErrorMidwayIsAFailure) {
  // The view fails at run time on its third row.
  const std::string p = db(metadata("0") +
                           "CREATE TABLE raw(rDate TEXT, v REAL, j TEXT);"
                           "INSERT INTO raw VALUES('2021-01-01 00:00', 1, NULL);"
                           "INSERT INTO raw VALUES('2021-01-02 00:00', 2, NULL);"
                           "INSERT INTO raw VALUES('2021-01-03 00:00', 3, '{bad');"
                           "CREATE VIEW TimeseriesValues AS SELECT rDate, "
                           "CASE WHEN j IS NULL THEN v ELSE json(j) END AS rValue, "
                           "0 AS attribFlag FROM raw;");
  EXPECT_FALSE(read(p));
  EXPECT_EQ(messages(), "Unable to read all rows from sqlite database\n");
  EXPECT_TRUE(values_.empty());  // sorting met the error before the first row
  EXPECT_EQ(sqlts_state().count, 3);
}

TEST_F(SqltsReader, MoreRowsThanCountedNeverOverrunTheArrays) {
  // The count and the row query draw their rows independently.
  std::string script = metadata("0") + "CREATE TABLE raw(rDate TEXT, v REAL);";
  script += "BEGIN;";
  for (int i = 0; i < 40; ++i)
    script += "INSERT INTO raw VALUES('2021-01-01 0" + std::to_string(i % 10) + ":" +
              std::to_string(10 + i) + "', " + std::to_string(i) + ");";
  script += "COMMIT;";
  script += "CREATE VIEW TimeseriesValues AS SELECT rDate, v AS rValue, 0 AS attribFlag "
            "FROM raw WHERE abs(random()) % 2 = 0;";
  const std::string p = db(script);
  bool more = false;
  for (int attempt = 0; attempt < 60 && !more; ++attempt) {
    ASSERT_TRUE(read(p));
    ASSERT_EQ(dates_.size(), values_.size());
    more = dates_.size() > static_cast<size_t>(sqlts_state().count);
  }
  EXPECT_TRUE(more);
}

}  // namespace
}  // namespace qx
