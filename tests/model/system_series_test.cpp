// Loading the series for the series period, the value of every step and the
// accessors, with the table and read from the files directly.
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "model/system_series_test_support.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx::test {
namespace {

const double T0 = DATE_JOIN(2001, 1, 1, 0, 0, 0);
constexpr const char* START = "20010101 00:00:00";
constexpr const char* END = "20010102 00:00:00";  // 24 hours: 25 steps of one hour
constexpr int32_t NSTEPS = 25;

struct Def {
  int32_t number;
  std::string file;  // "" for an inactive series
  float factor = 1.0f;
  int32_t interpretation = 2;
  int16_t gap_mode = 0;
  bool read_values = true;
};

class SeriesLoadTest : public SeriesTest {
 protected:
  std::string file(const std::string& name, const std::vector<std::pair<double, float>>& recs) {
    return dir_.write(name, series_bytes(recs));
  }
  void create(const std::vector<Def>& defs) {
    ASSERT_TRUE(ZRE_ALLOCATE(static_cast<int32_t>(defs.size())));
    for (const Def& d : defs) {
      const int32_t slot = ZRE_NEWSLOT();
      ZRE_DEFINITION z;
      z.number = d.number;
      z.factor = d.factor;
      z.unit = ZRE_UNIT_BASE + slot;
      z.interpretation = d.interpretation;
      z.gap_mode = d.gap_mode;
      z.active = !d.file.empty();
      z.read_values = d.read_values;
      z.file_name = d.file;
      const std::string name = "S" + std::to_string(d.number);
      z.name = name;
      ASSERT_TRUE(ZRE_CREATE(slot, z));
    }
  }
  bool load(const char* start = START, const char* end = END, int32_t nsteps = NSTEPS) {
    EXPECT_EQ(ZRE_GROUPFILES(nsteps, 0, true), 1);
    return ZRE_PREPARE(0, 60, false, nsteps, start, end);
  }
  float at(int32_t step, int32_t slot) {
    EXPECT_TRUE(ZRE_STEP(step, "", 3600));
    return ZRE_GETVALUE(slot);
  }
};

// Hourly values 1, 2, ... from T0: block to the right gives step k the value k.
std::vector<std::pair<double, float>> ramp(int n, double from = T0) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(static_cast<float>(i));
  return records(from, 1.0, v);
}

// The debug file on unit 9950, its lines with runs of blanks made one.
class DebugFile {
 public:
  explicit DebugFile(const std::string& path) : path_(path) {
    EXPECT_EQ(FILE_OPEN_TEXT(9950, path, 3), FILE_RC_OK);
    zre_set_debug_unit(9950);
  }
  ~DebugFile() {
    zre_set_debug_unit(0);
    FILE_CLOSE(9950);
  }
  std::vector<std::string> lines() {
    unit_flush(9950);
    std::vector<std::string> out;
    std::string line;
    for (char c : TempDir::read(path_) + "\n") {
      if (c != '\n') {
        if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
        continue;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) out.push_back(line);
      line.clear();
    }
    return out;
  }

 private:
  std::string path_;
};

TEST_F(SeriesLoadTest, DebugLinesOfThePreparationAndTheStep) {
  create({{1, file("a.bin", ramp(30))}, {2, ""}});
  DebugFile debug(dir_.file("TSTOUT.TMP"));
  ASSERT_TRUE(load());
  EXPECT_EQ(debug.lines(), (std::vector<std::string>{"ZRE Start 1", "ZRE Start 0"}));
  EXPECT_EQ(at(3, 1), 3.0f);
  EXPECT_EQ(debug.lines(), (std::vector<std::string>{"ZRE Start 1", "ZRE Start 0", "ZRE Wel", "ZRE Wel Zre: 1",
                                                     "ZRE Wel Wert 1", "ZRE Wel Zre: 2"}));
  // Switched off, nothing more is written.
  zre_set_debug_unit(0);
  EXPECT_EQ(at(4, 1), 4.0f);
  EXPECT_EQ(debug.lines().size(), 6u);
}

TEST_F(SeriesLoadTest, SeriesOfOneFileLoadOnceAndEachKeepsItsOwnFactor) {
  const std::string f = file("a.bin", ramp(30));
  const std::string g = file("b.bin", ramp(30));
  // Series 5 reads a.bin as series 3 does and 6 as series 1 but for its gap
  // mode; 7 reads b.bin as 4 does.
  create({{1, f, 2.0f}, {2, f, 3.0f}, {3, f, 1.0f, 1}, {4, g, 1.0f}, {5, f, 1.0f, 1}, {6, f, 1.0f, 2, 1},
          {7, g, 1.0f}});
  ASSERT_TRUE(load()) << error_text();
  const SystemSeriesState& st = system_series_state();
  EXPECT_EQ(st.NCOLS, 4);  // a.bin three times (two interpretations, two gap modes), b.bin
  EXPECT_EQ(st.NROWS, NSTEPS + 1);
  EXPECT_EQ(series(2).SAMEFILE, 1);
  EXPECT_EQ(series(2).COLUMN, 0);
  EXPECT_EQ(series(3).SAMEFILE, 0);
  EXPECT_EQ(series(3).COLUMN, 2);
  EXPECT_EQ(series(4).COLUMN, 3);
  EXPECT_EQ(series(5).SAMEFILE, 3);
  EXPECT_EQ(series(5).COLUMN, 0);
  EXPECT_EQ(series(6).SAMEFILE, 0);
  EXPECT_EQ(series(6).COLUMN, 4);
  EXPECT_EQ(series(7).SAMEFILE, 4);
  for (int32_t k : {1, 5, 24}) {
    EXPECT_FLOAT_EQ(at(k, 1), 2.0f * k) << k;
    EXPECT_FLOAT_EQ(ZRE_GETVALUE(2), 3.0f * k) << k;
    EXPECT_FLOAT_EQ(ZRE_GETVALUE(4), static_cast<float>(k)) << k;
  }
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(series(1).STARTREC, 1);
  EXPECT_EQ(series(1).NREC, NSTEPS);
}

TEST_F(SeriesLoadTest, StepsAfterTheTableKeepTheLastRowAndMissingValuesStayMissing) {
  std::vector<std::pair<double, float>> recs = ramp(30);
  recs[3].second = MISSING_VALUE;
  create({{1, file("a.bin", recs), 2.0f}});
  ASSERT_TRUE(load()) << error_text();
  EXPECT_EQ(at(4, 1), MISSING_VALUE);
  const float last = at(NSTEPS + 1, 1);
  EXPECT_FALSE(is_missing_real(last));
  EXPECT_FLOAT_EQ(at(NSTEPS + 40, 1), last);
  // A repeated step gives the same value.
  EXPECT_FLOAT_EQ(at(7, 1), 14.0f);
  EXPECT_FLOAT_EQ(at(7, 1), 14.0f);
}

TEST_F(SeriesLoadTest, ValuesThatAreNotFiniteOrOverflowWithTheFactorAreMissing) {
  // 3e38 fits the single precision (largest about 3.4e38), but 3e38 x 2
  // does not; +inf, -inf and a NaN in the file are missing as read.
  std::vector<std::pair<double, float>> recs = ramp(30);
  recs[3].second = 3e38f;
  recs[4].second = std::numeric_limits<float>::infinity();
  recs[5].second = -std::numeric_limits<float>::infinity();
  recs[6].second = std::numeric_limits<float>::quiet_NaN();
  recs[7].second = 1e38f;  // 2e38 still fits
  create({{1, file("a.bin", recs), 2.0f}});
  ASSERT_TRUE(load()) << error_text();
  for (int32_t k : {4, 5, 6, 7}) EXPECT_EQ(at(k, 1), MISSING_VALUE) << k;
  EXPECT_FLOAT_EQ(at(8, 1), 2e38f);
  EXPECT_FLOAT_EQ(at(9, 1), 18.0f);
}

TEST_F(SeriesLoadTest, InactiveAndNonReadingSeriesAreZeroInEveryStep) {
  const std::string f = file("a.bin", ramp(30));
  create({{1, ""}, {2, f, 1.0f, 2, 0, false}, {3, f, 2.0f}});
  ASSERT_TRUE(load()) << error_text();
  // Series that are not loaded take no part in the grouping.
  EXPECT_EQ(series(3).SAMEFILE, 0);
  EXPECT_EQ(series(3).COLUMN, 1);
  // Both have no rows of their own: warning 7002 each.
  EXPECT_EQ(warnings(), (std::vector<int>{7002, 7002}));
  ASSERT_TRUE(ZRE_SIMSTART("20010101 05:00:00", START));
  EXPECT_EQ(ZRE_GETVALUE(1), MISSING_VALUE);  // no file to read the start value from
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(2), 6.0f);
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(3), 12.0f);
  EXPECT_EQ(at(2, 1), 0.0f);
  EXPECT_EQ(ZRE_GETVALUE(2), 0.0f);
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(3), 4.0f);
  ZRE_SAVEPREV();
  EXPECT_FLOAT_EQ(series(3).VALUE_OLD, 4.0f);
}

TEST_F(SeriesLoadTest, AccessorsOutsideTheSlotsAndLookUpsByNumber) {
  const std::string f = file("a.bin", ramp(30));
  create({{5, f}, {6, ""}, {5, f}});
  ZRE_GETRECORD(1)->ELEVATION = 410.0f;
  EXPECT_EQ(ZRE_GETVALUE(0), 0.0f);
  EXPECT_EQ(ZRE_GETVALUE(4), 0.0f);
  EXPECT_EQ(ZRE_GETPARAM(0), -777.0f);
  EXPECT_EQ(ZRE_GETPARAM(4), -777.0f);
  EXPECT_EQ(ZRE_GETPARAM(1), 410.0f);
  // The step's value with the elevation at one look-up: as the two accessors
  // give them, also outside the slots.
  ZRE_GETRECORD(1)->VALUE = 2.5f;
  for (const int32_t slot : {0, 1, 4}) {
    float param = 0.0f;
    EXPECT_EQ(ZRE_STEPVALUE_PARAM(slot, param), slot == 1 ? 2.5f : 0.0f) << slot;
    EXPECT_EQ(param, ZRE_GETPARAM(slot)) << slot;
  }
  Text512 name;
  ZRE_GETNAME(3, name);
  EXPECT_EQ(name.view(), "S5");
  ZRE_GETNAME(9, name);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(ZRE_FINDBYNUMBER(5), 1);
  EXPECT_EQ(ZRE_FINDBYNUMBER(7), 0);
  EXPECT_TRUE(ZRE_CHECKACTIVE(5));
  EXPECT_FALSE(ZRE_CHECKACTIVE(7));
  EXPECT_TRUE(errors().empty());
  EXPECT_FALSE(ZRE_CHECKACTIVE(6));
  EXPECT_EQ(errors(), std::vector<int>{2827});
}

// The further accessors: set by number (the first series with it), read by
// slot (-777.0 and blank outside), and values stored into the table.
TEST_F(SeriesLoadTest, FurtherAccessorsBySlotAndNumber) {
  const std::string f = file("a.bin", ramp(30));
  const std::string g = file("b.bin", ramp(30));
  EXPECT_EQ(ZRE_MAXNUMBER(), 0);
  EXPECT_EQ(ZRE_FIRSTVALUE(), 0.0f);
  create({{5, f, 2.0f}, {9, g}, {5, f}});
  EXPECT_EQ(ZRE_MAXNUMBER(), 9);
  EXPECT_TRUE(ZRE_EXISTS(9));
  EXPECT_FALSE(ZRE_EXISTS(7));
  EXPECT_FLOAT_EQ(ZRE_GETFACTOR(1), 2.0f);
  EXPECT_EQ(ZRE_GETFACTOR(4), -777.0f);
  Text512 path;
  ZRE_GETPATH(2, path);
  EXPECT_EQ(path.view(), g);
  ZRE_GETPATH(0, path);
  EXPECT_TRUE(path.empty());
  ZRE_SETVALUE(5, 3.5f);
  EXPECT_EQ(ZRE_FIRSTVALUE(), 3.5f);
  EXPECT_EQ(series(3).VALUE, 0.0f);
  ZRE_SETACTIVE(9, false);
  EXPECT_FALSE(series(2).ACTIVE);
  ZRE_SETACTIVE(0, false);  // no number: nothing
  EXPECT_TRUE(series(1).ACTIVE);
  EXPECT_EQ(ZRE_CONST1000(), 1000.0f);
  EXPECT_EQ(ZRE_CONST1_5(), 1.5f);

  // Without a table nothing is stored; the status is -5.
  const std::vector<float> v = {7.0f, 8.0f};
  EXPECT_EQ(ZRE_STOREVALUES(1, 2, v), 0);
  EXPECT_EQ(system_series_state().system_status, -5);
  system_series_state().system_status = 0;
  ZRE_SETACTIVE(9, true);
  ASSERT_TRUE(load()) << error_text();
  EXPECT_EQ(series(1).STARTREC, 1);
  ZRE_UNPOSITION(5);
  EXPECT_EQ(series(1).STARTREC, 0);
  // Column 2 (b.bin) rows 1 and 2; a column beyond the table refused.
  EXPECT_EQ(ZRE_STOREVALUES(2, 2, v), 1);
  const SystemSeriesState& st = system_series_state();
  EXPECT_EQ(st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, 1, 2))], 7.0f);
  EXPECT_EQ(st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, 2, 2))], 8.0f);
  EXPECT_FLOAT_EQ(at(1, 2), 7.0f);
  EXPECT_EQ(ZRE_STOREVALUES(4, 2, v), 0);
  EXPECT_EQ(st.system_status, -5);
}

TEST_F(SeriesLoadTest, ContainerWithoutSlotsReportsEverySlotSearch) {
  ASSERT_TRUE(ZRE_ALLOCATE(0));
  EXPECT_EQ(ZRE_NEWSLOT(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  // No series: the table has its rows and no column; preparing does nothing.
  EXPECT_EQ(ZRE_GROUPFILES(NSTEPS, 0, true), 1);
  EXPECT_TRUE(ZRE_PREPARE(0, 60, false, NSTEPS, START, END));
  EXPECT_EQ(system_series_state().NCOLS, 0);
  EXPECT_TRUE(ZRE_STEP(1, "", 3600));
}

// A file that does not cover the series period, with and without ExtentZre.
TEST_F(SeriesLoadTest, PeriodEdgesOutsideTheFile) {
  const struct {
    const char* name;
    double first;    // date of the file's first record
    int n;           // hourly records 1..n
    bool extent;
    bool ok;
    std::vector<int> errors, warnings;
    std::vector<std::pair<int, float>> rows;  // step, value
  } cases[] = {
      {"starts inside the period", T0 + 3.0, 30, false, false, {2810}, {7002}, {}},
      {"ends inside the period", T0 + 3.0 - 3.0, 10, false, false, {2811}, {7002}, {}},
      // Records 1..10 at hours 0..9: step k <= 9 has k, later steps the last value.
      {"ends inside, extended", T0, 10, true, true, {}, {7001}, {{1, 1.0f}, {9, 9.0f}, {10, 10.0f}, {12, 10.0f}, {26, 10.0f}}},
      // The file ends a day before the period starts: its last value everywhere.
      {"ends before, extended", T0 - 48.0, 10, true, true, {}, {7000, 7001}, {{1, 10.0f}, {13, 10.0f}, {26, 10.0f}}},
      // Records from hour 3: the steps before take the first value read.
      {"starts late, extended", T0 + 3.0, 30, true, true, {}, {7000}, {{1, 1.0f}, {3, 1.0f}, {4, 1.0f}, {5, 2.0f}}},
  };
  for (const auto& c : cases) {
    SetUp();
    create({{1, file(std::string(c.name) + ".bin", ramp(c.n, c.first))}});
    ZRE_SETEXTENT(c.extent);
    EXPECT_EQ(load(), c.ok) << c.name << error_text();
    EXPECT_EQ(errors(), c.errors) << c.name;
    EXPECT_EQ(warnings(), c.warnings) << c.name;
    for (const auto& [k, v] : c.rows) EXPECT_FLOAT_EQ(at(k, 1), v) << c.name << " step " << k;
    TearDown();
  }
}

// Every row of the table holds, to the bit, what the period reader gives for
// the series period (one step past its end, which the files cover), for
// each interpretation and for records on the step grid or between its
// dates. The values take the arithmetic to its edges: -0, a value whose
// product with the 60-minute step lies at the missing value (-166.66665 *
// 60 = -9999.999), neighbours whose difference overflows, a subnormal; and
// files on the hourly grid but for a not-a-number and an infinity among the
// values, or one date a last bit off the grid. The thirty series fill one
// batch of sixteen adjacent columns and part of a second, over 12 and 22
// rows (whole groups of four rows, and two rows more).
TEST_F(SeriesLoadTest, EveryRowHoldsWhatThePeriodReaderGives) {
  const std::vector<float> edge = {1.5f,  -0.0f, 0.0f, -166.66665f, -166.6666f, 3e38f,   -3e38f,    1e-40f,
                                   1e30f, -2.5f, 7.0f, 12345.678f,  0.1f,       -0.0f,   -0.0f,     2.0f,
                                   4.0f,  8.0f,  1.0f, 0.5f,        3.25f,      -7.125f, 1e-7f,     6.0f,
                                   6.0f,  -1.0f, 9.0f, 10.0f,       11.0f,      12.0f,   13.0f,     14.0f};
  for (const int32_t minutes : {60, 30}) {
    SetUp();
    // Records every hour, every half hour, and every hour a quarter past.
    std::vector<std::pair<double, float>> odd = records(T0 - 2.0, 1.0, edge), huge = odd, nudged = odd;
    odd[4].second = std::numeric_limits<float>::quiet_NaN();
    huge[9].second = std::numeric_limits<float>::infinity();
    nudged[7].first = std::nextafter(nudged[7].first, 1e300);
    const std::string files[] = {file("hour.bin", records(T0 - 2.0, 1.0, edge)),
                                 file("half.bin", records(T0 - 1.0, 0.5, edge)),
                                 file("offset.bin", records(T0 - 1.75, 1.0, edge)), file("odd.bin", odd),
                                 file("huge.bin", huge), file("nudged.bin", nudged)};
    std::vector<Def> defs;
    for (int32_t f = 0; f < 6; ++f)
      for (int32_t interpretation = 1; interpretation <= 5; ++interpretation)
        defs.push_back({static_cast<int32_t>(defs.size()) + 1, files[f], 1.0f, interpretation});
    create(defs);
    // Ten hours from 01.01. 00:00 in steps of `minutes`.
    const int32_t nsteps = 10 * 60 / minutes + 1;
    ASSERT_EQ(ZRE_GROUPFILES(nsteps, 0, true), 1);
    ASSERT_TRUE(ZRE_PREPARE(0, minutes, false, nsteps, START, "20010101 10:00:00")) << error_text();
    const SystemSeriesState& st = system_series_state();
    for (const Def& d : defs) {
      std::vector<double> dates(static_cast<size_t>(st.NROWS));
      std::vector<float> want(static_cast<size_t>(st.NROWS));
      const double end = T0 + 10.0 + minutes / 60.0;
      const DateParts z = date_parts(end);
      ASSERT_GE(BIN_READPERIOD2(9900, 2001, 1, 1, 0, 0, z.year, z.month, z.day, z.hour, z.minute, d.file, 6,
                                minutes, 0, static_cast<int16_t>(d.interpretation), true,
                                static_cast<int32_t>(st.NROWS), dates, want),
                st.NROWS);
      const ZRE_RECORD& r = series(d.number);
      for (int64_t k = 0; k < st.NROWS; ++k) {
        const float got = st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k + 1, r.COLUMN))];
        // Where the reader's step is missing for a missing value beside it,
        // the run's row reads only the values its step uses (held values and
        // amounts of the interval ending at a stamp).
        if (is_missing_real(want[static_cast<size_t>(k)]) && d.interpretation != 1 && d.interpretation != 4) continue;
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want[static_cast<size_t>(k)]))
            << minutes << " min, " << d.file << ", interpretation " << d.interpretation << ", row " << k + 1
            << ": " << got << " against " << want[static_cast<size_t>(k)];
      }
    }
    TearDown();
  }
}

// A table large enough (131,102 rows of 30 columns, each row 32 cells, 16.8
// MB) to be written past the caches: thirty series of two files (five
// interpretations, four gap modes) fill a full batch of adjacent columns and
// a last batch of fourteen, whose rows hold, to the bit, what the period
// reader gives, and a step reads each series' cell (a.bin's value k lies at
// hour k - 1, which block to the right gives step k; b.bin starts an hour
// earlier; the row after the last step closes the period with that step's
// value).
TEST_F(SeriesLoadTest, LargeTableRowsHoldWhatThePeriodReaderGives) {
  constexpr int32_t hours = 131'100, nsteps = hours + 1;  // the steps from the start to the end
  const std::string a = file("a.bin", ramp(hours + 10)), b = file("b.bin", ramp(hours + 10, T0 - 1.0));
  std::vector<Def> defs;
  for (const std::string& f : {a, b})
    for (int16_t gap = 0; gap < 4; ++gap)
      for (int32_t interpretation = 1; interpretation <= 5 && defs.size() < 30; ++interpretation)
        defs.push_back({static_cast<int32_t>(defs.size()) + 1, f, 1.0f, interpretation, gap});
  create(defs);
  FixedText<17> end;
  DATE_R82TEXT17(T0 + hours, end);
  ASSERT_EQ(ZRE_GROUPFILES(nsteps, 0, true), 1);
  ASSERT_TRUE(ZRE_PREPARE(0, 60, false, nsteps, START, end.full())) << error_text();
  const SystemSeriesState& st = system_series_state();
  ASSERT_EQ(st.NROWS, nsteps + 1);
  ASSERT_EQ(st.NCOLS, 30);
  const DateParts z = date_parts(T0 + hours + 1.0);
  std::vector<double> dates(static_cast<size_t>(st.NROWS));
  std::vector<float> want(static_cast<size_t>(st.NROWS));
  for (const Def& d : defs) {
    ASSERT_GE(BIN_READPERIOD2(9900, 2001, 1, 1, 0, 0, z.year, z.month, z.day, z.hour, z.minute, d.file, 6, 60,
                              d.gap_mode, static_cast<int16_t>(d.interpretation), true,
                              static_cast<int32_t>(st.NROWS), dates, want),
              st.NROWS);
    ASSERT_EQ(series(d.number).COLUMN, d.number);
    int64_t differ = 0, first = 0;
    for (int64_t k = 1; k <= st.NROWS; ++k) {
      const float got = st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k, d.number))];
      if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want[static_cast<size_t>(k - 1)]) && differ++ == 0)
        first = k;
    }
    EXPECT_EQ(differ, 0) << "series " << d.number << ", first at row " << first;
  }
  for (const int32_t k : {1, 2, 3, 4, 5, 65'536, nsteps}) {
    EXPECT_EQ(at(k, 2), static_cast<float>(k));
    EXPECT_EQ(ZRE_GETVALUE(22), static_cast<float>(k + 1));
  }
  EXPECT_EQ(at(nsteps + 1, 2), static_cast<float>(nsteps));
  EXPECT_EQ(ZRE_GETVALUE(22), static_cast<float>(nsteps + 1));
}

// A file of hourly records but one that lies half an hour off its hour, or
// one whose value is missing, not a number or infinite, at places that fall
// into every part of the rounds of several records the preparation checks
// at once: the rows still hold, to the bit, what the period reader gives
// (were such a file taken for one on the grid, the steps around the record
// would hold its value alone).
TEST_F(SeriesLoadTest, OneRecordOffTheGridOrInvalidAnywhereInTheFile) {
  enum What { kLate, kMissing, kNotANumber, kInfinite };
  const struct {
    What what;
    int at;  // 0-based record
  } cases[] = {{kLate, 3},      {kLate, 7},         {kLate, 12},         {kLate, 20}, {kLate, 29},
               {kMissing, 21},  {kNotANumber, 26},  {kInfinite, 18},     {kInfinite, 5}};
  for (const auto& c : cases) {
    SetUp();
    std::vector<std::pair<double, float>> recs = ramp(40);
    if (c.what == kLate) recs[static_cast<size_t>(c.at)].first += 0.5;
    if (c.what == kMissing) recs[static_cast<size_t>(c.at)].second = MISSING_VALUE;
    if (c.what == kNotANumber) recs[static_cast<size_t>(c.at)].second = std::numeric_limits<float>::quiet_NaN();
    if (c.what == kInfinite) recs[static_cast<size_t>(c.at)].second = std::numeric_limits<float>::infinity();
    const std::string f = file("f.bin", recs);
    create({{1, f}});
    constexpr int32_t nsteps = 31;  // 30 hours
    ASSERT_EQ(ZRE_GROUPFILES(nsteps, 0, true), 1);
    ASSERT_TRUE(ZRE_PREPARE(0, 60, false, nsteps, START, "20010102 06:00:00")) << error_text();
    const SystemSeriesState& st = system_series_state();
    std::vector<double> dates(static_cast<size_t>(st.NROWS));
    std::vector<float> want(static_cast<size_t>(st.NROWS));
    ASSERT_GE(BIN_READPERIOD2(9900, 2001, 1, 1, 0, 0, 2001, 1, 2, 7, 0, f, 6, 60, 0, 2, true,
                              static_cast<int32_t>(st.NROWS), dates, want),
              st.NROWS);
    for (int64_t k = 1; k <= st.NROWS; ++k) {
      const float got = st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k, 1))];
      // A held value (interpretation 2) before a missing one is read alone.
      if (is_missing_real(want[static_cast<size_t>(k - 1)])) continue;
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want[static_cast<size_t>(k - 1)]))
          << "case " << c.what << " at " << c.at << ", row " << k << ": " << got << " against "
          << want[static_cast<size_t>(k - 1)];
    }
    TearDown();
  }
}

// Whether every row of the series' column holds, to the bit, what the
// period reader gives for its file from `from` to `to` (steps of `minutes`,
// block to the right).
void expect_rows_of_the_reader(const std::string& f, int32_t column, double from, double to, int32_t minutes,
                               const std::string& label) {
  const SystemSeriesState& st = system_series_state();
  std::vector<double> dates(static_cast<size_t>(st.NROWS));
  std::vector<float> want(static_cast<size_t>(st.NROWS));
  const DateParts a = date_parts(from), z = date_parts(to);
  ASSERT_GE(BIN_READPERIOD2(9900, a.year, a.month, a.day, a.hour, a.minute, z.year, z.month, z.day, z.hour, z.minute,
                            f, 6, minutes, 0, 2, true, static_cast<int32_t>(st.NROWS), dates, want),
            st.NROWS)
      << label;
  for (int64_t k = 1; k <= st.NROWS; ++k) {
    const float got = st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k, column))];
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want[static_cast<size_t>(k - 1)]))
        << label << ", row " << k << ": " << got << " against " << want[static_cast<size_t>(k - 1)];
  }
}

// Files of one preparation of daily steps on the same grid, each but the
// first with one date off it: by its last bit (the low word of the date) or
// by 2^32 of its last bits (the high word alone; the dates count hours, and
// at some 3.5 to 4.2 million hours a last bit is 2^-31 or 2^-30 hours, so
// 2^32 of them are 2 or 4 hours, which keeps the dates in order), at each
// of the places 1 to 16 of the period's records, so that each place of a
// round of eight records is met twice. On the grid of 2001 the dates' bits
// grow by the same step from date to date; the other grid crosses 2^22
// hours (in 2079), where the last bit doubles, on its day 15. A file with a
// date off the grid taken for one on it would hold the values of whole days
// where the date moves a value's start; the rows hold what the period
// reader gives.
TEST_F(SeriesLoadTest, DatesOffTheGridInEitherWordAtEveryPlaceOfARound) {
  const double crossing = std::floor((4'194'304.0 - 15 * 24) / 24) * 24;  // a midnight 15 days before 2^22 hours
  for (const double start : {T0, crossing}) {
    SetUp();
    std::vector<float> days;
    for (int i = 1; i <= 40; ++i) days.push_back(static_cast<float>(i));
    const std::vector<std::pair<double, float>> daily = records(start, 24.0, days);
    std::vector<Def> defs;
    defs.push_back({1, file("clean.bin", daily)});
    for (int32_t place = 1; place <= 16; ++place) {
      for (const bool high : {false, true}) {
        std::vector<std::pair<double, float>> recs = daily;
        double& d = recs[static_cast<size_t>(place)].first;
        d = high ? std::bit_cast<double>(std::bit_cast<uint64_t>(d) + (uint64_t{1} << 32)) : std::nextafter(d, 1e300);
        const std::string name = std::string(high ? "high" : "low") + std::to_string(place) + ".bin";
        defs.push_back({static_cast<int32_t>(defs.size()) + 1, file(name, recs)});
      }
    }
    create(defs);
    constexpr int32_t nsteps = 31;  // 30 days
    FixedText<17> from, to;
    DATE_R82TEXT17(start, from);
    DATE_R82TEXT17(start + 30 * 24.0, to);
    ASSERT_EQ(ZRE_GROUPFILES(nsteps, 0, true), 1);
    ASSERT_TRUE(ZRE_PREPARE(0, 1440, false, nsteps, from.full(), to.full())) << error_text();
    for (const Def& d : defs)
      expect_rows_of_the_reader(d.file, series(d.number).COLUMN, start, start + 31 * 24.0, 1440,
                                std::string(from.full()) + " " + d.file);
    // The clean file: block to the right gives day k the value k.
    for (const int32_t k : {1, 9, 17, 31}) EXPECT_EQ(at(k, 1), static_cast<float>(k));
    TearDown();
  }
}

// The dates of the grid that the files are checked against serve as many
// records as the file in hand needs: a file that ends at the period end
// needs fewer (31 records) than the files after it, which reach one step
// past it (33), and the one of those with its record 32 (0-based 31) a last
// bit off the grid is checked against dates that cover it.
TEST_F(SeriesLoadTest, TheGridsDatesServeLongerChecksThanTheFirst) {
  std::vector<std::pair<double, float>> nudged = ramp(40);
  nudged[31].first = std::nextafter(nudged[31].first, 1e300);
  const std::string ends = file("ends.bin", ramp(31)), late = file("late.bin", nudged),
                    clean = file("clean.bin", ramp(40));
  create({{1, ends}, {2, late}, {3, clean}});
  constexpr int32_t nsteps = 31;
  ASSERT_EQ(ZRE_GROUPFILES(nsteps, 0, true), 1);
  ASSERT_TRUE(ZRE_PREPARE(0, 60, false, nsteps, START, "20010102 06:00:00")) << error_text();
  expect_rows_of_the_reader(late, 2, T0, T0 + 31.0, 60, "late.bin");
  expect_rows_of_the_reader(clean, 3, T0, T0 + 31.0, 60, "clean.bin");
  for (const int32_t k : {1, 8, 24, 30}) EXPECT_EQ(at(k, 1), static_cast<float>(k));
}

TEST_F(SeriesLoadTest, TableTooLargeForMemoryIsError50) {
  ASSERT_TRUE(ZRE_ALLOCATE(0));
  // 2^31 rows of 16 columns: the size is formed in 64 bits and refused.
  EXPECT_EQ(ZRE_GROUPFILES(INT32_MAX - 1, 16, true), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("ZRE"), std::string::npos);
  EXPECT_FALSE(system_series_state().table_exists);
}

// A new table holds the missing value in every cell nothing has written,
// whether values are stored into it first or a preparation that stops at a
// file it cannot open writes it.
TEST_F(SeriesLoadTest, CellsNotWrittenHoldTheMissingValue) {
  const std::string f = file("a.bin", ramp(30));
  for (const char* first : {"store", "failed preparation"}) {
    SetUp();
    create({{1, f}, {2, path_ + "gone.bin"}});
    ASSERT_EQ(ZRE_GROUPFILES(NSTEPS, 0, true), 1);
    const SystemSeriesState& st = system_series_state();
    ASSERT_EQ(st.NCOLS, 2);
    const std::string what = first;
    if (what == "store") {
      EXPECT_EQ(ZRE_STOREVALUES(2, 2, std::vector<float>{7.0f, 8.0f}), 1);
    } else {
      EXPECT_FALSE(ZRE_PREPARE(0, 60, false, NSTEPS, START, END));
    }
    for (int64_t k = 0; k < st.NROWS; ++k) {
      for (int64_t c = 0; c < st.NCOLS; ++c) {
        float want = MISSING_VALUE;
        if (what == "store" && c == 1 && k < 2) want = k == 0 ? 7.0f : 8.0f;
        // The prepared column: step k of the hourly ramp holds k.
        if (what == "failed preparation" && c == 0) {
          if (k + 1 >= NSTEPS) continue;
          want = static_cast<float>(k + 1);
        }
        EXPECT_EQ(st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k + 1, c + 1))], want)
            << what << " row " << k + 1 << " column " << c + 1;
      }
    }
    TearDown();
  }
}

// A preparation that succeeds writes the columns of its series whole and
// leaves the missing value in a column no series reads (the table sized for
// more columns than there are files).
TEST_F(SeriesLoadTest, ColumnsNoSeriesReadsHoldTheMissingValue) {
  create({{1, file("a.bin", ramp(30))}, {2, file("b.bin", ramp(30, T0 - 1.0))}});
  ASSERT_EQ(ZRE_GROUPFILES(NSTEPS, 3, true), 1);
  ASSERT_TRUE(ZRE_PREPARE(0, 60, false, NSTEPS, START, END)) << error_text();
  const SystemSeriesState& st = system_series_state();
  ASSERT_EQ(st.NCOLS, 3);
  for (int64_t k = 0; k + 1 < NSTEPS; ++k) {
    // Row k + 1 is step k + 1: the ramp's value k + 1, one more for b.bin,
    // which starts an hour earlier.
    EXPECT_EQ(st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k + 1, 1))], static_cast<float>(k + 1))
        << "row " << k + 1;
    EXPECT_EQ(st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k + 1, 2))], static_cast<float>(k + 2))
        << "row " << k + 1;
  }
  for (int64_t k = 0; k < st.NROWS; ++k)
    EXPECT_EQ(st.ZRE_VALALLOC[static_cast<size_t>(zre_cell_index(st, k + 1, 3))], MISSING_VALUE) << "row " << k + 1;
}

TEST_F(SeriesLoadTest, CancelModeMeetingAMissingValueFailsThePreparation) {
  std::vector<std::pair<double, float>> recs = ramp(30);
  recs[5].second = MISSING_VALUE;
  create({{1, file("a.bin", recs), 1.0f, 2, 4}});
  EXPECT_FALSE(load());
  EXPECT_EQ(errors(), std::vector<int>{2830});
  EXPECT_EQ(system_series_state().system_status, -5);
}

TEST_F(SeriesLoadTest, MissingFileAtPreparationIsError2803) {
  create({{1, path_ + "gone.bin"}});
  EXPECT_FALSE(load());
  EXPECT_EQ(errors(), std::vector<int>{2803});
}

TEST_F(SeriesLoadTest, PreparingAgainstAnAbsentTableIsError2820) {
  create({{1, file("a.bin", ramp(30))}});
  EXPECT_FALSE(ZRE_PREPARE(0, 60, false, NSTEPS, START, END));
  EXPECT_EQ(errors(), std::vector<int>{2820});
}

TEST_F(SeriesLoadTest, DeallocateReleasesEverything) {
  create({{1, file("a.bin", ramp(30))}});
  ASSERT_TRUE(load());
  ZRE_RESET();
  ZRE_DEALLOCATE();
  const SystemSeriesState& st = system_series_state();
  EXPECT_EQ(st.ZRE_COUNT, 0);
  EXPECT_EQ(st.ZRE_MAX, 0);
  EXPECT_FALSE(st.table_exists);
  EXPECT_TRUE(st.ZRE_VALALLOC.empty());
  EXPECT_EQ(ZRE_GETVALUE(1), 0.0f);
}

// Without a value table every series reads its own file step by step. The
// files are opened and positioned here as the run start does it.
class SeriesDirectTest : public SeriesLoadTest {
 protected:
  void position(int32_t slot, const std::string& f, int32_t aktrec) {
    ZRE_RECORD& r = series(slot);
    ASSERT_EQ(FILE_OPEN_BINARY(r.FILEUNIT, f, 1), FILE_RC_OK);
    r.NREC = BIN_COUNT(r.FILEUNIT, f, true);
    r.STARTREC = r.AKTREC = aktrec;
  }
  void TearDown() override {
    ZRE_RESET();
    SeriesLoadTest::TearDown();
  }
};

TEST_F(SeriesDirectTest, StepsShareTheRecordIntervalsTheyCover) {
  // Hours 0..3 with 10, 20, 30, 40, holding to the next record; steps of one
  // hour from 00:30. The series on the same file takes the first's value.
  const std::string f = file("a.bin", records(T0, 1.0, {10, 20, 30, 40}));
  create({{1, f, 2.0f}, {2, f, 3.0f}});
  series(2).SAMEFILE = 1;
  position(1, f, 1);
  ASSERT_FALSE(system_series_state().table_exists);
  struct Case {
    const char* start;
    float value;
    int32_t aktrec;
  };
  const Case cases[] = {
      {"20010101 00:30:00", 30.0f, 2},  // (10 x 30 + 20 x 30) / 60 = 15, x 2
      {"20010101 01:30:00", 50.0f, 3},  // (20 x 30 + 30 x 30) / 60 = 25, x 2
      {"20010101 02:30:00", 70.0f, 4},  // (30 x 30 + 40 x 30) / 60 = 35, x 2
      {"20010101 03:30:00", 80.0f, 4},  // after the last record its value holds
      {"20010101 04:30:00", 80.0f, 4},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ZRE_STEP(1, c.start, 3600)) << c.start;
    EXPECT_FLOAT_EQ(ZRE_GETVALUE(1), c.value) << c.start;
    EXPECT_FLOAT_EQ(ZRE_GETVALUE(2), c.value) << c.start;  // not times its own 3
    EXPECT_EQ(series(1).AKTREC, c.aktrec) << c.start;
  }
}

TEST_F(SeriesDirectTest, AmountsAddTheirPartsOfEachInterval) {
  // Amounts of the hour ending at each record: 6 mm up to 01:00, 12 mm up to
  // 02:00. 00:30 to 01:30 takes half of each: 3 + 6 = 9.
  const std::string f = file("a.bin", records(T0, 1.0, {0, 6, 12}));
  create({{1, f, 1.0f, 5}});
  position(1, f, 1);
  ASSERT_TRUE(ZRE_STEP(1, "20010101 00:30:00", 3600));
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(1), 9.0f);
}

TEST_F(SeriesDirectTest, MissingRecordsTakeTheValueBeforeThem) {
  // A missing later record takes the record before it: 10 over the whole step.
  const std::string f = file("a.bin", records(T0, 1.0, {10, MISSING_VALUE, 30}));
  // A missing first record takes the previous step's value without its
  // factor: 30 / 2 = 15 for half an hour, then 20: (15 + 20) / 2 x 2 = 35.
  const std::string g = file("b.bin", records(T0, 1.0, {MISSING_VALUE, 20}));
  create({{1, f, 1.0f}, {2, g, 2.0f}});
  position(1, f, 1);
  position(2, g, 1);
  series(2).VALUE = 30.0f;
  ASSERT_TRUE(ZRE_STEP(1, "20010101 00:30:00", 3600));
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(1), 10.0f);
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(2), 35.0f);
}

TEST_F(SeriesDirectTest, ReadErrorFailsTheStepWithStatusMinusSix) {
  const std::string f = file("a.bin", records(T0, 1.0, {10, 20}));
  create({{1, f, 1.0f}});
  series(1).AKTREC = 1;  // the file was never opened
  series(1).NREC = 2;
  EXPECT_FALSE(ZRE_STEP(1, "20010101 00:30:00", 3600));
  EXPECT_EQ(system_series_state().system_status, -6);
}

// The run start without a table positions every active series with a file
// of its own at the series start; a series whose file name differs only in
// case shares the file.
TEST_F(SeriesDirectTest, TheRunStartPositionsTheFiles) {
  const std::string f = file("a.bin", records(T0, 1.0, {10, 20, 30, 40}));
  std::string upper = f;
  STR_UPPER(upper, upper);
  create({{1, f, 2.0f}, {2, upper, 3.0f}});
  DebugFile debug(dir_.file("TSTOUT.TMP"));
  ASSERT_TRUE(ZRE_SIMSTART(START, "20010101 02:00:00"));
  EXPECT_EQ(series(2).SAMEFILE, 1);
  EXPECT_EQ(series(1).STARTREC, 3);  // the record of 02:00
  EXPECT_EQ(series(1).AKTREC, 3);
  EXPECT_EQ(series(1).OLDREC, 3);
  EXPECT_EQ(series(1).NREC, 4);
  EXPECT_EQ(series(2).STARTREC, 0);
  EXPECT_EQ(debug.lines(), std::vector<std::string>{"ZRE Start 3"});
  // (30 x 30 + 40 x 30) / 60 = 35, times 2; the second takes the first's value.
  ASSERT_TRUE(ZRE_STEP(1, "20010101 02:30:00", 3600));
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(1), 70.0f);
  EXPECT_FLOAT_EQ(ZRE_GETVALUE(2), 70.0f);
  EXPECT_EQ(debug.lines(), (std::vector<std::string>{"ZRE Start 3", "ZRE Wel", "ZRE Wel Zre: 1", "ZRE Wel Wert 1",
                                                     "ZRE Wel fertig 1", "ZRE Wel Zre: 2"}));
  // A second run start keeps the position and the open file.
  ASSERT_TRUE(ZRE_SIMSTART(START, "20010101 00:00:00"));
  EXPECT_EQ(series(1).AKTREC, 3);
}

TEST_F(SeriesDirectTest, TheRunStartFailsWithoutAPosition) {
  struct Case {
    const char* name;
    bool make_file;
    const char* at;
  };
  for (const Case& c : {Case{"missing file", false, "20010101 01:00:00"},
                        Case{"start before the first record", true, "20001231 23:00:00"}}) {
    SCOPED_TRACE(c.name);
    ZRE_RESET();
    ZRE_DEALLOCATE();
    system_series_state().system_status = 0;
    const std::string f = c.make_file ? file("b.bin", records(T0, 1.0, {10, 20})) : dir_.file("none.bin");
    create({{1, f, 1.0f}});
    EXPECT_FALSE(ZRE_SIMSTART(START, c.at));
    EXPECT_EQ(system_series_state().system_status, -5);
  }
}

// Text series files positioned by the dates of their lines.
TEST_F(SeriesLoadTest, TextFilesArePositionedAtTheStart) {
  const std::string zre = dir_.write("a.zre", "*ZRE header\n20010101 00:00:00 1.0\n*z note\n"
                                              "20010101 01:00:00 2.0\n20010101 02:00:00 3.0\n");
  DateText17 datum;
  int32_t line = 0;
  ASSERT_TRUE(ZRE_POSITIONTEXT1(60, zre, "20010101 00:30:00", datum, "S1", &line));
  EXPECT_EQ(datum.full(), "20010101 01:00:00");
  EXPECT_EQ(line, 4);
  std::string next;
  ASSERT_TRUE(unit_read_line(60, next));
  EXPECT_EQ(next, "20010101 01:00:00 2.0");
  FILE_CLOSE(60);
  // Two-digit years take the century nearest the start: 99 is 1999 and 00
  // is 2000 for a start in 2000, 49 is 2049 and 51 is 1951 for 2000 itself.
  const std::string uvf = dir_.write("a.uvf", "*Z UVF\n9912311200 5\n0001010600 6\n");
  ASSERT_TRUE(ZRE_POSITIONTEXT1(60, uvf, "20000101 00:00:00", datum, "S1", &line));
  EXPECT_EQ(datum.full(), "20000101 06:00:00");
  EXPECT_EQ(line, 3);
  FILE_CLOSE(60);
  const std::string far = dir_.write("b.uvf", "*Z\n5106010000 1\n4906010000 2\n");
  ASSERT_TRUE(ZRE_POSITIONTEXT1(60, far, "20000101 00:00:00", datum, "S1", &line));
  EXPECT_EQ(datum.full(), "20490601 00:00:00");
  FILE_CLOSE(60);
  EXPECT_EQ(errors(), std::vector<int>{});

  struct Case {
    const char* name;
    std::string text;
    int number;
  };
  for (const Case& c : {Case{"no header", "20010101 00:00:00 1.0\n", 2812}, Case{"empty file", "", 2812},
                        Case{"a date that does not read", "*ZRE\n2001x101 00:00:00 1.0\n", 2813},
                        Case{"every line before the start", "*ZRE\n20000101 00:00:00 1.0\n", 2813},
                        Case{"a short two-digit date", "*Z\n0101\n", 2813}}) {
    SCOPED_TRACE(c.name);
    const size_t before = errors().size();
    const std::string f = dir_.write("c.zre", c.text);
    EXPECT_FALSE(ZRE_POSITIONTEXT1(60, f, "20010101 00:00:00", datum, "S9", &line));
    EXPECT_FALSE(unit_is_connected(60));
    const std::vector<int> now = errors();
    EXPECT_EQ(std::vector<int>(now.begin() + static_cast<std::ptrdiff_t>(before), now.end()),
              std::vector<int>{c.number});
  }
  const size_t before = errors().size();
  EXPECT_FALSE(ZRE_POSITIONTEXT1(60, dir_.file("none.zre"), "20010101 00:00:00", datum, "S9"));
  EXPECT_EQ(errors().size(), before + 1);
  EXPECT_EQ(errors().back(), 2812);
}

TEST_F(SeriesLoadTest, TextFilesOfEverySeries) {
  const std::string a = dir_.write("a.zre", "*ZRE\n20010101 00:00:00 1\n20010101 01:00:00 2\n");
  const std::string b = dir_.write("b.zre", "*ZRE\n20010101 01:00:00 1\n");
  create({{1, a}, {2, ""}, {3, b}});
  DateText17 datum;
  ASSERT_TRUE(ZRE_POSITIONTEXT("20010101 01:00:00", datum));
  EXPECT_EQ(series(1).STARTREC, 3);
  EXPECT_EQ(series(1).AKTREC, 3);
  EXPECT_EQ(series(2).STARTREC, 0);
  EXPECT_EQ(series(3).STARTREC, 2);
  EXPECT_EQ(datum.full(), "20010101 01:00:00");
  ZRE_RESET();
}

}  // namespace
}  // namespace qx::test
