// The one reader of a binary series into a job's work arrays and its check
// of the dates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_messages.h"
#include "task_fixture.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

constexpr int32_t kSeriesUnit = 61;

std::string series_named(std::string_view head, std::string_view file) {
  return std::string(head) + " \"" + std::string(file) + "\" {TEST}!";
}

class SeriesInputTest : public TaskServerTest {
 protected:
  // A series of hourly dates from 2001-01-01 with the values 1, 2, 3, ...
  std::string write(const std::string& name, std::vector<double> dates) {
    std::vector<float> values;
    for (size_t i = 0; i < dates.size(); ++i) values.push_back(static_cast<float>(i + 1));
    const std::string path = dir_.file(name);
    EXPECT_EQ(BIN_WRITESERIES(kSeriesUnit, path, false, static_cast<int32_t>(dates.size()), dates, values),
              static_cast<int32_t>(dates.size()));
    FILE_CLOSE(kSeriesUnit);
    return path;
  }
  static std::vector<double> hourly(size_t n) {
    std::vector<double> d;
    for (size_t i = 0; i < n; ++i) d.push_back(DATE_JOIN(2001, 1, 1, 0, 0) + static_cast<double>(i));
    return d;
  }
  int32_t read(const std::string& path, std::vector<double>& d, std::vector<float>& v) {
    const SeriesReadTexts texts{.error = task_log_error, .named = series_named, .overflow = "overflow"};
    return TASK_READ_SERIES(kSeriesUnit, path, SeriesReadOptions{}, texts, d, v);
  }
};

TEST_F(SeriesInputTest, ASoundSeriesFillsTheArrays) {
  const std::string path = write("good.bin", hourly(3));
  std::vector<double> d;
  std::vector<float> v;
  EXPECT_EQ(read(path, d, v), 3);
  EXPECT_EQ(d[2], DATE_JOIN(2001, 1, 1, 2, 0));
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(entries().empty());
}

TEST_F(SeriesInputTest, DatesThatCannotBeComputedWithAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double t0 = DATE_JOIN(2001, 1, 1, 0, 0);
  struct Case {
    std::vector<double> dates;
    std::string tail;  // the record and the reason
  };
  const std::vector<Case> cases = {
      {{t0, inf, t0 + 2}, "Datensatz 2: nicht endlich!"},
      {{t0, t0 + 1, nan}, "Datensatz 3: nicht endlich!"},
      {{t0, -inf, t0 + 2}, "Datensatz 2: nicht endlich!"},
      {{-1e15, t0, t0 + 1}, "Datensatz 1: ausserhalb der Jahre 1 bis 9999!"},
      {{t0, t0 + 1, 1e15}, "Datensatz 3: ausserhalb der Jahre 1 bis 9999!"},
      {{t0, t0 + 1, 1e300}, "Datensatz 3: ausserhalb der Jahre 1 bis 9999!"},
      // 10001-01-01 lies 21 Gregorian cycles of 146097 days after 1601-01-01;
      // 10000-01-01 00:00, the first date after 9999, is the leap year 10000's
      // 366 days before: 3067671 days = 73624104 h.
      {{t0, 73624104.0}, "Datensatz 2: ausserhalb der Jahre 1 bis 9999!"},
      {{t0, 73624104.0 - 1.0}, ""},
      {{t0, t0 + 2, t0 + 1}, "Datensatz 3: nicht aufsteigend!"},
      {{t0, t0 + 1, t0 + 1}, "Datensatz 3: nicht aufsteigend!"},
  };
  for (const Case& c : cases) {
    const std::string path = write("bad.bin", c.dates);
    std::vector<double> d;
    std::vector<float> v;
    if (c.tail.empty()) {
      // 9999-12-31 23:00 is still a date.
      EXPECT_EQ(read(path, d, v), static_cast<int32_t>(c.dates.size()));
      EXPECT_TRUE(errors().empty());
      continue;
    }
    EXPECT_EQ(read(path, d, v), -1) << c.tail;
    EXPECT_EQ(errors(), std::vector<std::string>{"Ungueltiges Datum in Binaerdatei \"" + path + "\", " + c.tail})
        << c.tail;
  }
}

TEST_F(SeriesInputTest, TheOrderIsCheckedAcrossTheReadBlocks) {
  // 5000 records, the 4097th (the first of the second block of 4096) dated
  // before the 4096th.
  std::vector<double> dates = hourly(5000);
  dates[4096] = dates[4095] - 0.5;
  const std::string path = write("long.bin", dates);
  EXPECT_EQ(TASK_CHECK_SERIES_DATES(kSeriesUnit, path, 1, 5000, task_log_error), 4097);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Ungueltiges Datum in Binaerdatei \"" + path + "\", Datensatz 4097: nicht aufsteigend!"});
  // The records before the bad one are sound.
  EXPECT_EQ(TASK_CHECK_SERIES_DATES(kSeriesUnit, path, 1, 4096, task_log_error), 0);
}

TEST_F(SeriesInputTest, TheReadChecksEveryRecordOfThePeriodWhateverItStores) {
  // The dates are checked on the records the read loads: a read that stores
  // only some of them (a month), stops at a gap or spans several of its
  // blocks of 65536 records still refuses the first unsound record, once.
  const double t0 = DATE_JOIN(2001, 1, 1, 0, 0);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string what;
    std::vector<double> dates;
    size_t missing;  // the record (0-based) holding the missing value; dates.size(): none
    SeriesReadOptions options;
    int32_t bad;  // the record refused
    std::string reason;
  };
  std::vector<double> across = hourly(70000);
  across[65536] = across[65535] - 0.5;  // the first record of the read's second block
  std::vector<double> cancelled = hourly(70000);
  cancelled.back() = inf;  // after the read has ended at the gap of its first block
  // Hourly from 31 Jan 20:00: the January records are not stored with the
  // month filter of February, the third repeats the second.
  std::vector<double> january = {t0 + 30 * 24 + 20, t0 + 30 * 24 + 21, t0 + 30 * 24 + 21};
  for (int i = 0; i < 5; ++i) january.push_back(t0 + 31 * 24 + i);
  // Faults amid a block of 40 records: one not a number inside it, and one
  // repeating the date before it near its end.
  std::vector<double> amid = hourly(40);
  amid[20] = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> near_end = hourly(40);
  near_end[37] = near_end[36];
  // An event list in an order of its own, one date beyond the year 9999.
  std::vector<double> events = hourly(40);
  std::swap(events[5], events[6]);
  events[25] = 1e15;
  const std::vector<Case> cases = {
      {"amid a block", amid, amid.size(), {}, 21, "nicht endlich"},
      {"event list", events, events.size(), {.ascending = false}, 26, "ausserhalb der Jahre 1 bis 9999"},
      {"near the end of a block", near_end, near_end.size(), {}, 38, "nicht aufsteigend"},
      {"second block", across, across.size(), {}, 65537, "nicht aufsteigend"},
      {"after a cancelling gap, in a later block", cancelled, 1, {.gap_mode = GAP_MODE_CANCEL}, 70000,
       "nicht endlich"},
      {"after a stopping gap", {t0, t0 + 1, t0 + 2, t0 + 2}, 1,
       {.interpretation = 12, .gap_mode = GAP_MODE_IGNORE}, 4, "nicht aufsteigend"},  // 12: no interpretation, the gap ends the read
      {"outside the month read", january, january.size(), {.month = 2}, 3, "nicht aufsteigend"},
  };
  const SeriesReadTexts texts{.error = task_log_error, .named = series_named, .overflow = "overflow"};
  for (const Case& c : cases) {
    std::vector<float> values(c.dates.size(), 1.0f);
    if (c.missing < values.size()) values[c.missing] = MISSING_VALUE;
    const std::string path = dir_.file("checked.bin");
    ASSERT_EQ(BIN_WRITESERIES(kSeriesUnit, path, false, static_cast<int32_t>(c.dates.size()), c.dates, values),
              static_cast<int32_t>(c.dates.size()));
    FILE_CLOSE(kSeriesUnit);
    std::vector<double> d;
    std::vector<float> v;
    EXPECT_EQ(TASK_READ_SERIES(kSeriesUnit, path, c.options, texts, d, v), -1) << c.what;
    EXPECT_EQ(errors(), std::vector<std::string>{"Ungueltiges Datum in Binaerdatei \"" + path + "\", Datensatz " +
                                                 std::to_string(c.bad) + ": " + c.reason + "!"})
        << c.what;
  }
  // The same long series, sound, is read whole.
  const std::string path = write("long.bin", hourly(70000));
  std::vector<double> d;
  std::vector<float> v;
  EXPECT_EQ(read(path, d, v), 70000);
  EXPECT_EQ(d[65536], t0 + 65536.0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SeriesInputTest, WorkVectorsReusedForAShorterReadHoldZeroAfterTheValuesRead) {
  // Work vectors keep their room and take their size without zeros: a read
  // that stores fewer values than records located must still leave 0 where
  // the read before left values.
  const SeriesReadTexts texts{.error = task_log_error, .named = series_named, .overflow = "overflow"};
  WorkVector<double> d;
  WorkVector<float> v;
  EXPECT_EQ(TASK_READ_SERIES(kSeriesUnit, write("eight.bin", hourly(8)), SeriesReadOptions{}, texts, d, v), 8);
  EXPECT_EQ(std::vector<float>(v.begin(), v.end()), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Four records from 31 Jan 22:00, read for February: two values of the
  // four records located.
  const double feb = DATE_JOIN(2001, 2, 1, 0, 0);
  const std::vector<double> dates = {feb - 2, feb - 1, feb, feb + 1};
  const std::vector<float> values = {1, 2, 3, 4};
  const std::string path = dir_.file("month.bin");
  ASSERT_EQ(BIN_WRITESERIES(kSeriesUnit, path, false, 4, dates, values), 4);
  FILE_CLOSE(kSeriesUnit);
  EXPECT_EQ(TASK_READ_SERIES(kSeriesUnit, path, SeriesReadOptions{.month = 2}, texts, d, v), 2);
  EXPECT_EQ(std::vector<double>(d.begin(), d.end()), (std::vector<double>{feb, feb + 1, 0, 0}));
  EXPECT_EQ(std::vector<float>(v.begin(), v.end()), (std::vector<float>{3, 4, 0, 0}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(SeriesInputTest, AnEmptyPeriodOrAMissingFileIsTheJobTypesMessage) {
  std::vector<double> d;
  std::vector<float> v;
  const std::string missing = dir_.file("none.bin");
  EXPECT_EQ(read(missing, d, v), -1);
  EXPECT_EQ(errors(), std::vector<std::string>{series_named("Fehler beim Lesen der Werte aus Binaerdatei", missing)});
}

}  // namespace
}  // namespace qx::test
