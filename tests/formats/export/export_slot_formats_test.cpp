#include "formats/export/export_slot_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_heads.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::lines_of;
using test::TempDir;

constexpr int32_t kSlotUnit = 74;
using SlotLines = std::vector<std::string>;

// A 5-minute series: `count` values from y-m-d h:00, all `v`.
struct Series {
  std::vector<double> d;
  std::vector<float> v;
  void add(int day, int hour, int minute, float value) {
    d.push_back(DATE_JOIN(2001, 5, day, hour, minute));
    v.push_back(value);
  }
  void five_minutes(int day, int hour, int count, float value) {
    for (int k = 0; k < count; ++k) add(day, hour + (k * 5) / 60, (k * 5) % 60, value);
  }
  int32_t n() const { return static_cast<int32_t>(d.size()); }
};

std::string repeat(const std::string& s, int k) {
  std::string r;
  for (int i = 0; i < k; ++i) r += s;
  return r;
}

class ExportSlotTest : public test::FreshJobTest {
 protected:
  // One dispatcher call over first..last; the lines of the file once it is closed.
  // REG and M_D date a value at the end of its five minutes: the series' slot
  // 07:00 to 07:05 is handed to them dated 07:05.
  int32_t write(int32_t code, const Series& s, int32_t& last, int32_t first = 1) {
    if (!unit_is_connected(kSlotUnit)) {
      EXPECT_EQ(FILE_OPEN_TEXT(kSlotUnit, path, 3), 1);
    }
    return ZRE_EXPORT_WRITE(opts, false, first, last, kSlotUnit, code, s.n(), dates_for(code, s), s.v);
  }
  static std::vector<double> dates_for(int32_t code, const Series& s) {
    std::vector<double> d = s.d;
    if (code == TS_FORMAT_REG || code == TS_FORMAT_M_D)
      for (double& t : d) t += 5.0 / 60.0;
    return d;
  }
  SlotLines lines() {
    FILE_CLOSE(kSlotUnit);
    return lines_of(TempDir::read(path));
  }
  void SetUp() override {
    FreshJobTest::SetUp();
    opts.station = "ST01";
  }

  TempDir dir;
  std::string path = dir.file("slots.txt");
  ZRE_EXPORT_OPTS opts;
};

// --- REG ---------------------------------------------------------------------------

TEST_F(ExportSlotTest, RegHourOfTwelveSlots) {
  Series s;
  s.five_minutes(3, 6, 12, 0.0f);  // a zero hour: no line
  s.five_minutes(3, 7, 12, 0.1f);
  int32_t last = s.n();
  EXPECT_EQ(write(TS_FORMAT_REG, s, last), 24);
  EXPECT_FALSE(unit_is_connected(kSlotUnit));
  // 0.1 times 1000 is 100.
  EXPECT_EQ(lines(), SlotLines{"ST01  3  5 2001    7" + repeat("  100", 12)});
}

TEST_F(ExportSlotTest, RegEmptyLineAfterAGapAndAFullDayApart) {
  Series s;
  s.five_minutes(3, 7, 12, 0.1f);
  s.add(3, 10, 0, 0.2f);
  // The next value a day later at the same hour of the day is another hour.
  s.five_minutes(4, 10, 12, 0.1f);
  int32_t last = s.n();
  EXPECT_EQ(write(TS_FORMAT_REG, s, last), s.n());
  EXPECT_EQ(lines(), (SlotLines{"ST01  3  5 2001    7" + repeat("  100", 12), "",
                                "ST01  3  5 2001   10  200" + repeat("    0", 11), "",
                                "ST01  4  5 2001   10" + repeat("  100", 12)}));
}

TEST_F(ExportSlotTest, RegAndMdLeaveTheIncompleteLastHourBeforeN) {
  // 06:00 to 08:20: hour 8 holds five values.
  Series s;
  s.five_minutes(3, 6, 29, 0.1f);
  // Handed up to 08:15 of 29 values: REG stops at 07:55 (value 24).
  int32_t last = 28;
  EXPECT_EQ(write(TS_FORMAT_REG, s, last), 24);
  EXPECT_EQ(last, 24);
  EXPECT_TRUE(unit_is_connected(kSlotUnit));
  EXPECT_EQ(lines().size(), 2u);
  // M_D stops at 08:00 (value 25), the first value of the incomplete hour.
  opts.station = "ST001";
  last = 28;
  EXPECT_EQ(write(TS_FORMAT_M_D, s, last), 25);
  EXPECT_EQ(last, 25);
  const SlotLines md = lines();
  ASSERT_EQ(md.size(), 2u);
  EXPECT_EQ(md[1].substr(0, 20), "ST001 3 52001 7 0 0 ");
}

TEST_F(ExportSlotTest, RegAndMdWriteTheIncompleteLastHourAtN) {
  Series s;
  s.five_minutes(3, 6, 29, 0.1f);
  int32_t last = s.n();
  EXPECT_EQ(write(TS_FORMAT_REG, s, last), 29);
  SlotLines l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2], "ST01  3  5 2001    8" + repeat("  100", 5) + repeat("    0", 7));
  // M_D (decimals 2: factor 100): hour 8 and the end line of hour 9.
  opts.station = "ST001";
  last = s.n();
  EXPECT_EQ(write(TS_FORMAT_M_D, s, last), 29);
  l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], "ST001 3 52001 8 0 0 " + repeat("   10", 5) + repeat("    0", 7));
  EXPECT_EQ(l[3], "ST001 3 52001 9 0 0E");
}

TEST_F(ExportSlotTest, RegStretchWhollyInsideAnIncompleteHour) {
  Series s;
  s.five_minutes(3, 7, 12, 0.1f);
  int32_t last = 3;
  EXPECT_EQ(write(TS_FORMAT_REG, s, last), 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(lines(), SlotLines{});
}

TEST_F(ExportSlotTest, MissingSlotCountsZeroWithOneWarning) {
  int32_t log_unit = 60;
  ASSERT_TRUE(LOG_OPEN(log_unit, dir.file("job.log"), "test"));
  Series s;
  s.five_minutes(3, 7, 12, 0.1f);
  s.v[4] = MISSING_VALUE;
  s.five_minutes(3, 8, 12, MISSING_VALUE);  // only missing slots: no line
  int32_t last = s.n();
  EXPECT_EQ(write(TS_FORMAT_REG, s, last), 24);
  EXPECT_EQ(lines(), SlotLines{"ST01  3  5 2001    7" + repeat("  100", 4) + "    0" + repeat("  100", 7)});
  EXPECT_TRUE(log_state().warning_seen);
  EXPECT_EQ(log_state().last_warning.view(), "   13 fehlende Werte als 0 gezaehlt {ZRE_WRITE_REG}");
  // M_D the same, written as 0.
  opts.station = "ST001";
  last = s.n();
  EXPECT_EQ(write(TS_FORMAT_M_D, s, last), 24);
  EXPECT_EQ(lines()[0], "ST001 3 52001 7 0 0 " + repeat("   10", 4) + "    0" + repeat("   10", 7));
  EXPECT_EQ(log_state().last_warning.view(), "   13 fehlende Werte als 0 gezaehlt {ZRE_WRITE_MD}");
}

TEST_F(ExportSlotTest, EmptySeriesWritesNothing) {
  const Series s;
  for (int32_t code : {TS_FORMAT_REG, TS_FORMAT_M_D, TS_FORMAT_SET}) {
    int32_t last = 0;
    EXPECT_EQ(write(code, s, last), 0);
    EXPECT_EQ(lines(), SlotLines{});
  }
}

TEST_F(ExportSlotTest, IndicesOutsideTheArraysAreCut) {
  Series s;
  s.five_minutes(3, 7, 12, 0.1f);
  for (int32_t code : {TS_FORMAT_REG, TS_FORMAT_M_D, TS_FORMAT_SET}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(FILE_OPEN_TEXT(kSlotUnit, path, 3), 1);
    // first 0, last 99 and n 99 for arrays of twelve: the twelve values only.
    int32_t last = 99;
    EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 0, last, kSlotUnit, code, 99, dates_for(code, s), s.v), 12);
    EXPECT_EQ(lines().size(), code == TS_FORMAT_SET ? 4u : 1u);
  }
}

// --- M_D ---------------------------------------------------------------------------

TEST_F(ExportSlotTest, MdFactorByDecimalsOrHead) {
  opts.station = "ST001";
  Series s;
  s.add(3, 7, 0, 1.4f);
  auto first_slot = [&]() {
    int32_t last = 1;
    write(TS_FORMAT_M_D, s, last);
    return lines()[0].substr(20, 5);
  };
  EXPECT_EQ(first_slot(), "  140");  // decimals 2
  TS_SET_DECIMALS(0);
  EXPECT_EQ(first_slot(), "    1");
  MdHeadRecord head;
  head.exponent = -1;
  head.count = 1;
  head.marker = "N";
  ASSERT_EQ(ZRE_WRITE_MDHEAD(kSlotUnit + 1, false, true, head, s.d[0], s.d[0], dir.file("head.txt")), 1);
  FILE_CLOSE(kSlotUnit + 1);
  EXPECT_EQ(first_slot(), "   14");
}

TEST_F(ExportSlotTest, MdFillerLinesBetweenDaysAndTheLastDayKept) {
  opts.station = "ST001";
  Series s;
  s.add(3, 7, 0, 0.5f);
  s.add(6, 7, 0, 0.5f);  // the same hour of the day, three days later
  int32_t last = 2;
  EXPECT_EQ(write(TS_FORMAT_M_D, s, last), 2);
  EXPECT_EQ(lines(), (SlotLines{"ST001 3 52001 7 0 0    50" + repeat("    0", 11), "ST001 4 52001 0 0 0N",
                                "ST001 5 52001 0 0 0N", "ST001 6 52001 7 0 0    50" + repeat("    0", 11),
                                "ST001 6 52001 8 0 0E"}));
  EXPECT_EQ(opts.last_day, DATE_JOIN(2001, 5, 6, 0, 0));
  // A next file with the same options record: filler lines from the day kept.
  Series t;
  t.add(8, 1, 0, 0.5f);
  last = 1;
  write(TS_FORMAT_M_D, t, last);
  EXPECT_EQ(lines()[0], "ST001 7 52001 0 0 0N");
}

// --- SET ---------------------------------------------------------------------------

TEST_F(ExportSlotTest, SetDayFromFiveWithHeadFromTheStation) {
  opts.station = "ABCD 4711";
  Series s;
  for (int h = 5; h < 24; ++h) s.add(3, h, 0, 12.5f);
  s.v[3] = MISSING_VALUE;  // 08:00
  int32_t last = s.n();
  EXPECT_EQ(write(TS_FORMAT_SET, s, last), s.n());
  const std::string miss = "    *.***", v = "   12.500";
  EXPECT_EQ(lines(), (SlotLines{"ABCD4711" + std::string(24, ' ') + "20010503",
                                repeat(miss, 5) + repeat(v, 3), miss + repeat(v, 7), repeat(v, 8)}));
  EXPECT_EQ(TempDir::read(path).find('\0'), std::string::npos);
}

TEST_F(ExportSlotTest, SetValueGoesToTheCellOfItsHour) {
  Series s;
  for (int h = 0; h < 10; ++h) s.add(3, h, 0, 1.0f);
  for (int h = 13; h < 24; ++h) s.add(3, h, 0, 2.0f);  // 10:00 to 12:00 missing
  s.add(4, 0, 0, 3.0f);
  int32_t last = s.n();
  EXPECT_EQ(write(TS_FORMAT_SET, s, last), s.n());
  const SlotLines l = lines();
  ASSERT_EQ(l.size(), 8u);
  const std::string miss = "    *.***";
  EXPECT_EQ(l[2], repeat("    1.000", 2) + repeat(miss, 3) + repeat("    2.000", 3));
  // The next day's value begins its own block, in its own cell.
  EXPECT_EQ(l[4].substr(32), "20010504");
  EXPECT_EQ(l[5], "    3.000" + repeat(miss, 7));
}

TEST_F(ExportSlotTest, SetIncompleteLastDayBeforeAndAtN) {
  Series s;
  for (int h = 0; h < 24; ++h) s.add(3, h, 0, 1.0f);
  for (int h = 0; h < 6; ++h) s.add(4, h, 0, 1.0f);
  int32_t last = s.n() - 1;
  // Before n: the day of 04.05 waits; last is its first value.
  EXPECT_EQ(write(TS_FORMAT_SET, s, last), 25);
  EXPECT_EQ(lines().size(), 4u);
  last = s.n();
  EXPECT_EQ(write(TS_FORMAT_SET, s, last), s.n());
  const SlotLines l = lines();
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[5], repeat("    1.000", 6) + repeat("    *.***", 2));
}

TEST_F(ExportSlotTest, SetHeadTextsFromTheHeadRecord) {
  TextHeadRecord head;
  head.texts[0] = std::string(26, '-') + "K042 1234567 " + "Musterbach am Wehr   " + "X";
  ASSERT_EQ(ZRE_SETHEAD_SET(kSlotUnit + 1, false, true, head, dir.file("head.txt")), 1);
  FILE_CLOSE(kSlotUnit + 1);
  Series s;
  s.add(3, 0, 0, 1.0f);
  int32_t last = 1;
  write(TS_FORMAT_SET, s, last);
  EXPECT_EQ(lines()[0], "K0421234567Musterbach am Wehr   20010503");
}

}  // namespace
}  // namespace qx
