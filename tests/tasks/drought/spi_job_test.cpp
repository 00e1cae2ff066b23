// The DROUGHTINDEX_SPI job through the dispatchers: its life cycle, its
// attributes, the two readers of the series and the result file, checked
// against an independent double-precision computation of the SPI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stats/stat_functions.h"
#include "tasks/drought/drought_module.h"
#include "tasks/drought/drought_jobs.h"
#include "tasks/drought/spi_job.h"
#include "tasks/drought/normal_reference.h"
#include "tasks/statistics/statistics_fixture.h"

namespace qx::test {
namespace {

constexpr int32_t kFirst = 841;  // January 1950
constexpr int32_t kLast = 1560;  // December 2009

class SpiJobTest : public StatisticsTest {
 protected:
  // One job of section S with the further lines and sections.
  bool allocate_spi(const std::vector<std::string>& keys, const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {"[S]", "Input=%1", "Output=%2", "Key=Gauge"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.insert(lines.end(), more.begin(), more.end());
    const bool ok = allocate({{"S", "DROUGHTINDEX_SPI"}}, lines);
    return ok;
  }
  bool has_error(const std::string& text) {
    for (const std::string& e : errors())
      if (e == text) return true;
    return false;
  }
  SpiJob& job() { return *TDROSPI_FIND(1); }
  std::string out() const { return dir_.file("spi.txt"); }
  std::string cor(const std::vector<std::string>& records) {
    std::string text = "Station header\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    return dir_.write("in.cor", text);
  }
};

// The monthly series of the long tests: positive with some dry months.
float precipitation(int32_t i) {
  const double v = 55.0 + 40.0 * std::sin(0.9 * i) + 25.0 * std::cos(0.37 * i);
  return v < 0.0 ? 0.0f : static_cast<float>(v);
}


// The SPI of period m by month index, in double precision: the sums, the
// fit of each calendar month (ln(mean) - mean(ln x) of the positive sums,
// the closed forms of shape and scale), the mixed gamma probability and the
// exact normal quantile; NAN where there is none.
std::vector<double> reference_spi(int32_t m) {
  std::vector<double> sum(SPI_MONTHS + 1, NAN);
  for (int32_t i = kFirst + m - 1; i <= kLast; ++i) {
    double s = 0.0;
    for (int32_t j = i - m + 1; j <= i; ++j) s += precipitation(j);
    sum[static_cast<size_t>(i)] = s;
  }
  std::vector<double> spi(SPI_MONTHS + 1, NAN);
  for (int32_t c = 0; c < 12; ++c) {
    double total = 0.0, logs = 0.0;
    int32_t n = 0, pos = 0;
    for (int32_t i = 1; i <= SPI_MONTHS; ++i) {
      if ((i - 1) % 12 != c || std::isnan(sum[static_cast<size_t>(i)])) continue;
      ++n;
      if (sum[static_cast<size_t>(i)] > 0.0) {
        ++pos;
        total += sum[static_cast<size_t>(i)];
        logs += std::log(sum[static_cast<size_t>(i)]);
      }
    }
    const double q = static_cast<double>(n - pos) / n;
    const double mean = total / pos;
    const double a = std::log(mean) - logs / pos;
    const double shape = (1.0 + std::sqrt(1.0 + 4.0 * a / 3.0)) / (4.0 * a);
    const double scale = mean / shape;
    for (int32_t i = 1; i <= SPI_MONTHS; ++i) {
      const double x = sum[static_cast<size_t>(i)];
      if ((i - 1) % 12 != c || std::isnan(x)) continue;
      int32_t status = 0;
      const double p = x <= 0.0 ? q : q + (1.0 - q) * STAT_GAMMA_P(x / scale, shape, status);
      spi[static_cast<size_t>(i)] = normal_ppf(p);
    }
  }
  return spi;
}

TEST_F(SpiJobTest, LifeCycle) {
  ASSERT_TRUE(TDROSPI_INI(2));
  EXPECT_EQ(TDROSPI_CREATE(), 1);
  EXPECT_EQ(TDROSPI_CREATE(), 2);
  entries();
  EXPECT_EQ(TDROSPI_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"all TASK-DROUGHT SPI Types are occupied {Create}!"});
  EXPECT_EQ(TDROSPI_GETOBJ(0), nullptr);
  EXPECT_EQ(TDROSPI_GETOBJ(3), nullptr);
  ASSERT_NE(TDROSPI_GETOBJ(2), nullptr);
  EXPECT_EQ(TDROSPI_GETOBJ(2)->IAGGMONTH[4], 24);
  EXPECT_EQ(TDROSPI_GETOBJ(2)->InputFormat.view(), "BIN");
  EXPECT_TRUE(TDROSPI_READ(7, "S", 12, "none.tsk"));
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"PROGRESS", " - ---{TDROSPI_READ}"}}));
  EXPECT_TRUE(TDROSPI_PROCESS(-301));
  std::string version;
  EXPECT_EQ(TDRO_VERSION(version), 1.0f);
  EXPECT_EQ(version, "1.0");
  TDRO_TERMINATE();
  EXPECT_EQ(TDROSPI_FIND(1), nullptr);
  EXPECT_EQ(TDROSPI_CREATE(), -301);
}

TEST_F(SpiJobTest, AttributeFaults) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::string> more;
    std::string error;
  };
  std::vector<std::string> stat1 = {"[Stat1]", "Count=12", "#month\talpha\tbeta\tgamma\tpzero"};
  for (int m = 1; m <= 12; ++m) stat1.push_back(std::to_string(m) + "\t0.1\t5.0\t4.0\t0.0");
  std::vector<std::string> stat2_13 = stat1;
  stat2_13[0] = "[Stat2]";
  stat2_13[1] = "Count=13";
  std::vector<std::string> stat2_bad = stat1;
  stat2_bad[0] = "[Stat2]";
  stat2_bad[14] = "13\t0.1\t5.0\t4.0\t0.0";
  const auto both = [&](const std::vector<std::string>& second) {
    std::vector<std::string> v = stat1;
    v.insert(v.end(), second.begin(), second.end());
    return v;
  };
  const std::vector<Case> cases = {
      {{"AggregateMonth=11", "WeightsMonthly=12"}, {},
       "S:Attribut \"AggregateMonth\" Anzahl zu hoch! Erlaubt sind maximal:   10"},
      // The lengths 6 to 10 of a new job are none.
      {{"AggregateMonth=6", "WeightsMonthly=12"}, {},
       "S:Attribut \"AggregateMonth\" Anzahl zu hoch! Erlaubt sind maximal:    5"},
      {{"AggregateMonth=drei", "WeightsMonthly=12"}, {}, "Falsches Format bei \"AggregateMonth"},
      {{"AggregateMonth=%3", "WeightsMonthly=12"}, {},
       "S:Attribut \"AggregateMonth\" darf nicht als Variable gesetzt sein!"},
      {{"WeightsMonthly=12"}, {}, "S:Attribut \"AggregateMonth\" ist nicht gesetzt!"},
      {{"AggregateMonth={P}", "WeightsMonthly=12"}, {"[P]", "Count=2", "3", "2401"},
       "P: Fehler beim Lesen der Month-Zeilen!"},
      {{"AggregateMonth={P}", "WeightsMonthly=12"}, {"[P]", "Count=2", "3"}, "P: Fehler beim Lesen der Month-Zeilen!"},
      {{"AggregateMonth=2", "WeightsMonthly={W}"}, {"[W]", "Count=11"},
       "S:Attribute \"WeightsMonthly\" invalid! Number must be 12."},
      {{"AggregateMonth=2", "WeightsMonthly={W}"}, {"[W]", "Count=12", "1", "1", "x"},
       "W: Error while reading WeightMonth-Rows!"},
      {{"AggregateMonth=2", "WeightsMonthly=11"}, {}, "S:Attribute \"WeightsMonthly\" invalid! Number must be 12"},
      {{"AggregateMonth=2"}, {}, "S:Attribut \"WeightsMonthly\" ist nicht gesetzt!"},
      {{"Calibration=0", "AggregateMonth=2", "WeightsMonthly=12"}, {}, "S:Attribut \"Statistic\" ist nicht gesetzt!"},
      {{"Calibration=0", "AggregateMonth=2", "WeightsMonthly=12", "Statistic=13"}, {},
       "S:Attribut \"Statistic\" Anzahl zu hoch! Erlaubt sind maximal:   12"},
      {{"Calibration=0", "AggregateMonth=2", "WeightsMonthly=12", "Statistic={Stat}"}, both(stat2_13),
       "Stat2:Attribut \"Statistic\" Anzahl zu hoch! Erlaubt sind maximal:   12"},
      {{"Calibration=0", "AggregateMonth=2", "WeightsMonthly=12", "Statistic={Stat}"}, both(stat2_bad),
       "Stat: Fehler beim Lesen der Statistic-Values: Stat2"},
  };
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    entries();
    EXPECT_FALSE(allocate_spi(c.keys, c.more)) << c.error;
    const std::vector<std::string> got = errors();
    EXPECT_NE(std::find(got.begin(), got.end(), c.error), got.end()) << c.error << " / " << (got.empty() ? "" : got[0]);
  }
  // Input as a plain name.
  fresh_job();
  SetUp();
  EXPECT_FALSE(allocate({{"S", "DROUGHTINDEX_SPI"}}, {"[S]", "Input=in.bin", "Output=%2", "AggregateMonth=2",
                                                       "WeightsMonthly=12"}));
  EXPECT_TRUE(has_error("S:Attribute {Input} is not a variable!"));
}

TEST_F(SpiJobTest, AttributeForms) {
  ASSERT_TRUE(allocate_spi({"AggregateMonth=2", "WeightsMonthly=12"}));
  EXPECT_EQ(job().period_count, 2);
  EXPECT_EQ(job().IAGGMONTH[0], 3);
  EXPECT_EQ(job().IAGGMONTH[1], 6);
  EXPECT_EQ(job().R4WEIGHTMONTH[11], 1.0f);
  EXPECT_TRUE(job().Calibration);
  EXPECT_EQ(job().InputFormat.view(), "");
  std::vector<std::string> warnings;
  for (const LogEntry& e : entries())
    if (e.kind == "WARNING") warnings.push_back(e.text);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "In section S:Attribute <Calibration> could not be found. Wird auf 1=TRUE\" gesetzt!"),
            warnings.end())
      << testing::PrintToString(warnings);

  fresh_job();
  SetUp();
  std::vector<std::string> weights = {"[W]", "Count=12"};
  for (int m = 1; m <= 12; ++m) weights.push_back(std::to_string(m) + ".5");
  std::vector<std::string> more = {"[Periods]", "Count=3", "1", "# a comment", "3", "12"};
  more.insert(more.end(), weights.begin(), weights.end());
  ASSERT_TRUE(allocate_spi({"InputFormat=COR", "AggregateMonth={Periods}", "WeightsMonthly={W}"}, more));
  EXPECT_EQ(job().period_count, 3);
  EXPECT_EQ(job().IAGGMONTH[0], 1);
  EXPECT_EQ(job().IAGGMONTH[1], 3);
  EXPECT_EQ(job().IAGGMONTH[2], 12);
  EXPECT_EQ(job().R4WEIGHTMONTH[0], 1.5f);
  EXPECT_EQ(job().R4WEIGHTMONTH[11], 12.5f);
  EXPECT_EQ(job().InputFormat.view(), "COR");
}

TEST_F(SpiJobTest, TextSeriesIsReadAndWeighted) {
  std::vector<std::string> weights = {"[W]", "Count=12", "2", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
  std::vector<std::string> more = {"[P]", "Count=1", "1"};
  more.insert(more.end(), weights.begin(), weights.end());
  ASSERT_TRUE(allocate_spi({"InputFormat=COR", "AggregateMonth={P}", "WeightsMonthly={W}"}, more));
  const std::string in = cor({"2001 1 1234", "2001,2,0", "1880 3 500", "2080 1 700"});
  EXPECT_TRUE(process(1, in, out()));
  const int32_t jan2001 = (2001 - 1880) * 12 + 1;
  EXPECT_FLOAT_EQ(job().R4PREC[jan2001 - 1], 2.0f * 12.34f);
  EXPECT_EQ(job().R4PREC[jan2001], 0.0f);
  EXPECT_EQ(job().R4PREC[3 - 1], SPI_EMPTY);  // 1880 is not used
  for (int32_t i = 1; i <= SPI_MONTHS; ++i) {
    if (i != jan2001 && i != jan2001 + 1) {
      ASSERT_EQ(job().R4PREC[i - 1], SPI_EMPTY) << i;
    }
  }
  // A month outside 1..12 is a bad record; a lower-case format reads nothing.
  entries();
  EXPECT_FALSE(process(1, cor({"2001 13 5"}), out()));
  EXPECT_TRUE(has_error("Error while reading input from file <" + dir_.file("in.cor") + "> ! [TDROSPI_READ_INPUT]"));
  job().InputFormat = Text512("cor");
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"Error while reading input from file <" + in +
                                               "> ! [TDROSPI_READ_INPUT]"});
  terminate();
}

TEST_F(SpiJobTest, NoValueOfTheFirstPeriodGivesAnEmptySpiMatrix) {
  ASSERT_TRUE(allocate_spi({"InputFormat=COR", "AggregateMonth={P}", "WeightsMonthly=12"}, {"[P]", "Count=1", "3"}));
  ASSERT_TRUE(process(1, cor({"2001 1 1234", "2001 2 300"}), ""));
  const std::string name = "%2taskdroOut.tmp$";
  EXPECT_EQ(TVARIA_GET_STRING(2).view(), name);
  const std::vector<std::string> lines = lines_of(name);
  std::remove(name.c_str());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[7], "CountRow=         0");
  EXPECT_EQ(lines.back(), "#year\tmonth\t  3m");
  EXPECT_EQ(lines[lines.size() - 2], "Start=  2");
  terminate();
}

TEST_F(SpiJobTest, BinaryReaderFaults) {
  ASSERT_TRUE(allocate_spi({"InputFormat=BIN", "AggregateMonth=1", "WeightsMonthly=12"}));
  // The first month has no valid neighbour: it is no value, not a dry month.
  std::vector<double> dates;
  std::vector<float> values;
  for (int32_t m = 1; m <= 12; ++m) {
    dates.push_back(DATE_JOIN(1950, m, 1, 0, 0, 0));
    values.push_back(m == 1 ? -9999.999f : 10.0f * m);
  }
  const std::string in = write_series_at("in.bin", dates, values);
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(job().R4PREC[kFirst - 1], SPI_EMPTY);
  EXPECT_EQ(job().R4PREC[kFirst], 20.0f);
  job().StartDate = FixedText<16>("31.02.2001 00:00");
  entries();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Attribute <StartDate> is invalid!",
                                                "Error while reading input from file <" + in +
                                                    "> ! [TDROSPI_READ_INPUT]"}));
  job().StartDate = FixedText<16>();
  EXPECT_FALSE(process(1, in, dir_.path().string()));
  EXPECT_EQ(errors(), std::vector<std::string>{"File <" + dir_.path().string() + "> cannot be opened for writing!"});
  EXPECT_FALSE(process(1, "", out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"Input for variable <%1> not set! {TDROSPI_PROCESS}"});
  terminate();
}

TEST_F(SpiJobTest, SixtyYearsGiveTheMatrixAndTheGivenStatisticsTheSameSpi) {
  std::vector<double> dates;
  std::vector<float> values;
  for (int32_t i = kFirst; i <= kLast; ++i) {
    dates.push_back(DATE_JOIN((i - 1) / 12 + 1880, (i - 1) % 12 + 1, 1, 0, 0, 0));
    values.push_back(precipitation(i));
  }
  const std::string in = write_series_at("in.bin", dates, values);
  ASSERT_TRUE(allocate_spi({"InputFormat=BIN", "Calibration=1", "AggregateMonth={P}", "WeightsMonthly=12"},
                           {"[P]", "Count=2", "3", "12"}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_TRUE(errors().empty());
  const std::vector<std::string> lines = lines_of(out());
  ASSERT_EQ(lines.size(), 15u + 2 * 15 + 1 + 3 + 718);
  EXPECT_EQ(lines[3], "Job=DROUGHTINDEX_SPI");
  EXPECT_EQ(lines[4], "Key=Gauge");
  EXPECT_EQ(lines[7], "CountRow=       718");
  EXPECT_EQ(lines[8], "CountCol=         4");
  EXPECT_EQ(lines[13], "CountMatrix=    3");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15], "[MATRIX1]");
  EXPECT_EQ(lines[16], "Count= 12");
  EXPECT_EQ(lines[17], "#month\talpha\tbeta\tgamma\tpzero");
  EXPECT_EQ(lines[18].substr(0, 6), "    1\t");
  EXPECT_EQ(lines[30], "[MATRIX2]");
  EXPECT_EQ(lines[45], "");
  EXPECT_EQ(lines[46], "[MATRIX3]");
  EXPECT_EQ(lines[47], "Start=  2");
  EXPECT_EQ(lines[48], "#year\tmonth\t  3m\t 12m");
  EXPECT_EQ(lines[49].substr(0, 11), " 1950\t   3\t");
  EXPECT_EQ(lines[49].substr(21), "\t   -99.000");
  EXPECT_EQ(lines[57].substr(0, 11), " 1950\t  11\t");
  EXPECT_EQ(lines[57].substr(21), "\t   -99.000");
  EXPECT_NE(lines[58].substr(21), "\t   -99.000");
  EXPECT_EQ(lines.back().substr(0, 11), " 2009\t  12\t");

  // The rational approximation of the quantile alone errs by up to 4.5e-4;
  // the single-precision fit adds up to about 1e-4 in the tails.
  constexpr double kTolerance = 6e-4;
  const std::vector<double> ref3 = reference_spi(3);
  const std::vector<double> ref12 = reference_spi(12);
  for (int32_t i = 843; i <= kLast; ++i) {
    ASSERT_NEAR(job().R4SPI[0][i - 1], ref3[i], kTolerance) << i;
    if (i < 852) {
      ASSERT_EQ(job().R4SPI[1][i - 1], SPI_EMPTY) << i;
    } else {
      ASSERT_NEAR(job().R4SPI[1][i - 1], ref12[i], kTolerance) << i;
    }
  }
  std::vector<float> calibrated(job().R4SPI[1].begin(), job().R4SPI[1].end());
  terminate();

  // The statistics matrices pasted as [Stat1] and [Stat2] of a second job.
  std::vector<std::string> more = {"[P]", "Count=2", "3", "12"};
  for (int k = 1; k <= 2; ++k) {
    more.push_back("[Stat" + std::to_string(k) + "]");
    for (size_t l = 16 + 15 * (k - 1); l < 30u + 15 * (k - 1); ++l) more.push_back(lines[l]);
  }
  fresh_job();
  SetUp();
  ASSERT_TRUE(allocate_spi({"InputFormat=BIN", "Calibration=0", "AggregateMonth={P}", "WeightsMonthly=12",
                            "Statistic={Stat}"},
                           more));
  ASSERT_TRUE(process(1, in, out()));
  for (int32_t i = 852; i <= kLast; ++i) {
    ASSERT_NEAR(job().R4SPI[1][i - 1], calibrated[static_cast<size_t>(i - 1)], 2e-3) << i;
    ASSERT_NEAR(job().R4SPI[0][i - 1], ref3[i], 2e-3) << i;
  }
  terminate();
}

TEST_F(SpiJobTest, WorkArraysWrittenAsABinarySeries) {
  EXPECT_TRUE(TDRO_ALLOC_VALUES(2, 5));
  EXPECT_TRUE(drought_state().work.M_R4ARR.empty());
  ASSERT_TRUE(TDRO_ALLOC_VALUES(1, 2));
  DroughtWork& w = drought_state().work;
  w.M_R8ARR = {DATE_JOIN(2001, 1, 1, 0, 0, 0), DATE_JOIN(2001, 2, 1, 0, 0, 0)};
  w.M_R4ARR = {1.5f, 2.5f};
  drought_state().output_unit = TDRO_UNIT_BASE + 2;
  const std::string file = dir_.file("work.bin");
  ASSERT_TRUE(TDRO_PROCESS_WRITEBIN(file));
  int32_t count = 0;
  DATE_VALUE first = 0.0;
  DATE_VALUE last = 0.0;
  EXPECT_EQ(BIN_SPAN(kBinUnit, file, count, first, last), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(last, w.M_R8ARR[1]);
  TDRO_FREEWORK();
  entries();
  EXPECT_FALSE(TDRO_PROCESS_WRITEBIN(file));
  EXPECT_EQ(errors(), std::vector<std::string>{"No values written tofile <" + file + "> {TDRO_PROCESS_WRITEBIN}!"});
}

}  // namespace
}  // namespace qx::test
