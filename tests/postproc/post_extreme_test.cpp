#include "postproc/post_extreme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/result_codes.h"
#include "post_test_support.h"
#include "postproc/post_driver.h"
#include "stats/stat_extreme.h"
#include "stats/stat_names.h"
#include "timeseries/result_reader.h"

namespace qx::test {
namespace {

// Exact binary fractions: the file's three decimals give these floats.
const std::vector<double> kSample = {12.5, 15.25, 9.75, 20.0, 13.5, 11.0,  17.75, 14.25, 10.5, 16.0,
                                     18.5, 12.0,  13.75, 15.5, 11.25, 19.0, 14.0, 16.75, 10.0, 13.0};

std::vector<double> scaled(double f, double add) {
  std::vector<double> v;
  for (double x : kSample) v.push_back(x * f + add);
  return v;
}

// The header row of both files: a blank, " x " in 15 columns, and the twelve
// return periods after ";" in ten columns each.
const std::string kHeaderRow =
    " " + std::string("        x      ") +
    ";         2;         5;        10;        20;        50;       100;       200;       500;      1000;      2000;"
    "      5000;     10000";

// The twelve quantiles of a row after its name.
std::vector<double> quantiles_of(const std::string& row) {
  std::vector<double> q;
  for (size_t at = row.find(';'); at != std::string::npos; at = row.find(';', at + 1))
    q.push_back(std::atof(row.c_str() + at + 1));
  return q;
}

// The fits of a sample as the statistics routine gives them.
PostColumnFit fits_of(const std::vector<double>& column) {
  std::vector<float> v(column.begin(), column.end());
  const std::array<int16_t, 12> all = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  PostColumnFit fit;
  EXPECT_GE(STAT_EXTREM_CALC(12, all, 0, 1.0f, 12, POST_TN, static_cast<int32_t>(v.size()), 0, v,
                             fit.IPROBFUNCTIONCALC, POST_NRESULT, fit.RRESULT),
            1);
  return fit;
}

// The detail rows a column's fits give: name in 15 columns, right-aligned,
// and the quantiles in F10.3.
std::vector<std::string> rows_of(const PostColumnFit& fit, const std::string& key_field = "") {
  std::vector<std::string> rows;
  for (int16_t id = 1; id <= 12; ++id) {
    if (fit.IPROBFUNCTIONCALC[static_cast<size_t>(id - 1)] <= 0) continue;
    const std::string name(stat_dist_name_text(id));
    std::string row = " " + key_field + std::string(15 - name.size(), ' ') + name;
    for (size_t t = 0; t < 12; ++t) {
      row += ';';
      put_F(row, fit.RRESULT[static_cast<size_t>(id - 1) * 13 + t], 10, 3);
    }
    rows.push_back(row);
  }
  return rows;
}

class PostExtreme : public PostTest {
 protected:
  // A post-processing file of step 1 over the result file R.WEL.
  std::string pop(const std::string& extra = "") {
    return dir_.write("S.pop", crlf({"[SETTINGS]", "Mode=1", "[STAT_EXTREM]", "Inputfile=" + dir_.file("R.WEL"),
                                     "OutputfileDetail=" + dir_.file("D.txt"), "OutputfileSum=" + dir_.file("S.csv"),
                                     extra}));
  }
  int32_t run(const std::string& extra = "") {
    int32_t run_state = 0;
    return POST_RUN(48, pop(extra), 1, run_state);
  }
};

TEST_F(PostExtreme, DetailAndSummaryFilesOfThreeColumnsOneConstant) {
  const std::vector<double> constant(kSample.size(), 5.0);
  dir_.write("R.WEL", wel_text({"A001_1AB", "A003_1AB", "A002_2AB"}, {kSample, constant, scaled(2.0, 1.0)}));
  ASSERT_EQ(run(), 3) << console();
  const std::vector<std::string> d = lines("D.txt");
  const std::vector<std::string> head = {
      " A001_1AB       ", " A003_1AB       ", " A002_2AB       ", std::string(16, ' '), " [SETTINGS]",
      " Inputfile=" + dir_.file("R.WEL"), "", " [FUNCTIONS]", "Count=  12", "Normal", "Gumbel", "Pearson3",
      "Weibull", "LogNormal", "LogGumbel", "LogPearson3", "LogWeibull", "SqrtNormal", "SqrtGumbel", "SqrtPearson3",
      "SqrtWeibull", "", " [TN]", "Count=  12", "      2.", "      5.", "     10.", "     20.", "     50.",
      "    100.", "    200.", "    500.", "   1000.", "   2000.", "   5000.", "  10000.", "", " [SYSTEMSTATE]",
      "Count=   4", "", "A001_1AB", "A003_1AB", "A002_2AB", "", "  Kennung_Zustand; Wiederkehrintervalle Tn [a]",
      kHeaderRow, ""};
  ASSERT_GT(d.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(kHeaderRow.size(), 148u);

  // The blocks: each column's fits in the order of the distributions.
  const PostColumnFit f1 = fits_of(kSample), f3 = fits_of(scaled(2.0, 1.0));
  std::vector<std::string> blocks = {"", " [A001_1AB]"};
  const std::vector<std::string> r1 = rows_of(f1), r3 = rows_of(f3);
  std::string count = "Count=";
  put_I(count, static_cast<int64_t>(r1.size()), 4);
  blocks.push_back(count);
  blocks.insert(blocks.end(), r1.begin(), r1.end());
  blocks.insert(blocks.end(), {"", " [A003_1AB]", "Count=   0", "", " [A002_2AB]"});
  count = "Count=";
  put_I(count, static_cast<int64_t>(r3.size()), 4);
  blocks.push_back(count);
  blocks.insert(blocks.end(), r3.begin(), r3.end());
  EXPECT_EQ(std::vector<std::string>(d.begin() + static_cast<std::ptrdiff_t>(head.size()), d.end()), blocks);
  EXPECT_GE(r1.size(), 4u);

  // The Normal row against the normal quantiles of the sample's mean and
  // standard deviation (ddof = 1), from Python's statistics module (no
  // scipy on this machine):
  //   x = [12.5, 15.25, 9.75, 20.0, 13.5, 11.0, 17.75, 14.25, 10.5, 16.0,
  //        18.5, 12.0, 13.75, 15.5, 11.25, 19.0, 14.0, 16.75, 10.0, 13.0]
  //   d = NormalDist(mean(x), stdev(x))        # 14.2125, 3.080365451661454
  //   [d.inv_cdf(1 - 1/T) for T in TN]
  //   [5e-5 / d.pdf(d.inv_cdf(1 - 1/T)) for T in TN]
  // The statistics routine searches the quantile to 5e-5 on the probability:
  // the second list is what that allows in x, and F10.3 adds half its last
  // digit.
  const std::vector<double> normal = {14.21250, 16.80500, 18.16015, 19.27925, 20.53880, 21.37850,
                                      22.14700, 23.07829, 23.73154, 24.34852, 25.11725, 25.66843};
  const std::vector<double> allowed = {0.000386067, 0.00055014, 0.000877605, 0.00149336, 0.003181, 0.00577883,
                                       0.0106515,   0.0242924,  0.0457422,   0.0866639,  0.203233, 0.389084};
  ASSERT_EQ(r1[0].substr(0, 16), "          Normal");
  const std::vector<double> q = quantiles_of(r1[0]);
  ASSERT_EQ(q.size(), 12u);
  for (size_t t = 0; t < 12; ++t) EXPECT_NEAR(q[t], normal[t], allowed[t] + 0.0005 + 1e-5) << t;

  // The summary: outlet 1 of every key, so A001_1AB alone (the constant
  // A003_1AB has no fits, A002_2AB the outlet 2).
  std::vector<std::string> sum = {"  Kennung_Zustand; Verteilung; Wiederkehrintervalle Tn [a]", kHeaderRow, ""};
  for (const std::string& r : rows_of(f1, "       A001_1AB;")) sum.push_back(r);
  EXPECT_EQ(lines("S.csv"), sum);
  for (const char* text : {"Start processing CALC_EXTREM ...", "Searchung elements ...", "Searching element: A003_1AB",
                           "Preparing calculation ...", "Start processing elements...",
                           "Processing element: A002_2AB", "Finished CALC_EXTREM"})
    EXPECT_NE(console().find(text), std::string::npos) << text;
}

// The summary's selection by key prefix, distribution and outlet digit.
TEST_F(PostExtreme, SummarySelectsByPrefixDistributionAndOutlet) {
  dir_.write("R.WEL", wel_text({"A001_1AB", "A002_2AB", "B001_2AB"}, {kSample, kSample, kSample}));
  const PostColumnFit f = fits_of(kSample);
  std::set<std::string> fitted;
  for (int16_t id = 1; id <= 12; ++id) {
    if (f.IPROBFUNCTIONCALC[static_cast<size_t>(id - 1)] > 0) fitted.insert(std::string(stat_dist_name_text(id)));
  }
  ASSERT_TRUE(fitted.count("Gumbel"));
  const struct {
    const char* settings;
    std::vector<std::string> keys;  // the keys of the summary rows
    bool gumbel_only;
  } cases[] = {
      {"ElementType=\r\nStatFunction=\r\nOutlet=1", {"A001_1AB"}, false},
      {"StatFunction=gumbel", {"A001_1AB"}, true},
      {"StatFunction=GUMBEL", {"A001_1AB"}, true},
      {"Outlet=2", {"A002_2AB", "B001_2AB"}, false},
      {"ElementType=A00\r\nOutlet=2", {"A002_2AB"}, false},
      {"ElementType=A001\r\nOutlet=2", {}, false},
      // A prefix longer than the keys selects none.
      {"ElementType=A001_1AB_TOO_LONG\r\nOutlet=1", {}, false},
  };
  for (const auto& c : cases) {
    fresh();
    ASSERT_EQ(run(c.settings), 3) << c.settings;
    const std::vector<std::string> sum = lines("S.csv");
    ASSERT_GE(sum.size(), 3u);
    std::vector<std::string> keys;
    for (size_t i = 3; i < sum.size(); ++i) {
      const std::string field = sum[i].substr(1, 15);
      const std::string key = field.substr(field.find_first_not_of(' '));
      if (keys.empty() || keys.back() != key) keys.push_back(key);
      if (c.gumbel_only) {
        EXPECT_EQ(sum[i].substr(17, 15), "         Gumbel") << c.settings;
      }
    }
    EXPECT_EQ(keys, c.keys) << c.settings;
    const size_t per_key = c.gumbel_only ? 1 : fitted.size();
    EXPECT_EQ(sum.size() - 3, per_key * c.keys.size()) << c.settings;
  }
}

TEST_F(PostExtreme, QuantileOfAMillionOrMoreIsTenAsterisks) {
  dir_.write("R.WEL", wel_text({"A001_1AB"}, {scaled(100000.0, 0.0)}));
  ASSERT_EQ(run(), 1);
  const std::vector<std::string> d = lines("D.txt");
  const auto normal =
      std::find_if(d.begin(), d.end(), [](const std::string& l) { return l.find("Normal;") != std::string::npos; });
  ASSERT_NE(normal, d.end());
  // 2 years: the mean 1421250 does not fit F10.3.
  EXPECT_EQ(normal->substr(16, 11), ";**********");
}

// A column the reader cannot read ends the step with the reader's code; the
// columns before it are complete in both files.
TEST_F(PostExtreme, UnreadableColumnEndsWithTheReadersCode) {
  dir_.write("R.WEL", wel_text({"A001_1AB", "BADKEY", "A002_1AB"}, {kSample, kSample, kSample}));
  EXPECT_EQ(run(), WEL_RC_BAD_KEY);
  const std::string d = read("D.txt");
  EXPECT_NE(d.find(" [A001_1AB]"), std::string::npos);
  EXPECT_EQ(d.find(" [BADKEY]"), std::string::npos);
  EXPECT_EQ(d.find(" [A002_1AB]"), std::string::npos);
  const std::vector<std::string> sum = lines("S.csv");
  EXPECT_EQ(sum.size(), 3 + rows_of(fits_of(kSample)).size());
  EXPECT_NE(console().find("Processing element: BADKEY"), std::string::npos);

  // A result file without rows: the reader's code, the heads written.
  fresh();
  dir_.write("R.WEL", wel_text({"A001_1AB"}, {{}}));
  int32_t first = 0, last = 0;
  const int32_t empty =
      WEL_READSERIES_RANGE(162, dir_.file("R.WEL"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last);
  ASSERT_LT(empty, 1);
  EXPECT_EQ(run(), empty);
  EXPECT_NE(read("D.txt").find(" [SYSTEMSTATE]"), std::string::npos);
  EXPECT_EQ(read("D.txt").find(" [A001_1AB]"), std::string::npos);
}

TEST_F(PostExtreme, SettingsAreKeptOrRejected) {
  dir_.write("R.WEL", wel_text({"A001_1AB"}, {kSample}));
  const std::string file = pop("ElementType=A0\r\nStatFunction=Normal\r\nOutlet=3");
  EXPECT_EQ(POST_READ_STAT_EXTREM(48, file, false), 1);
  const PostState& s = post_state();
  EXPECT_EQ(s.POST_CELEMENTTYPE.view(), "A0");
  EXPECT_EQ(s.Outlet, 3);
  // Missing or blank keys keep what was read; Outlet falls back to 1.
  const std::string second = dir_.write("T.pop", crlf({"[STAT_EXTREM]", "ElementType=", "OutputfileSum=X.csv"}));
  EXPECT_EQ(POST_READ_STAT_EXTREM(48, second, false), 1);
  EXPECT_EQ(s.POST_CELEMENTTYPE.view(), "A0");
  EXPECT_EQ(s.StatFunction.view(), "Normal");
  EXPECT_EQ(s.OutputfileSum.view(), "X.csv");
  EXPECT_EQ(s.Inputfile.view(), dir_.file("R.WEL"));
  EXPECT_EQ(s.Outlet, 1);
  EXPECT_FALSE(unit_is_connected(48));
  EXPECT_EQ(POST_READ_STAT_EXTREM(48, dir_.write("U.pop", crlf({"[STAT_EXTREM]", "Outlet=0"})), false),
            FILE_RC_LOOKUP_FAILED);
  EXPECT_EQ(POST_READ_STAT_EXTREM(48, dir_.file("none.pop"), false), FILE_RC_CANNOT_OPEN);
}

// Without an output file name nothing is opened.
TEST_F(PostExtreme, BlankOutputFileFailsBeforeAnyFileIsOpened) {
  dir_.write("R.WEL", wel_text({"A001_1AB"}, {kSample}));
  dir_.write("S.pop", crlf({"[SETTINGS]", "Mode=1", "[STAT_EXTREM]", "Inputfile=" + dir_.file("R.WEL"),
                            "OutputfileSum=" + dir_.file("S.csv")}));
  int32_t run_state = 0;
  EXPECT_EQ(POST_RUN(48, dir_.file("S.pop"), 1, run_state), FILE_RC_CANNOT_OPEN);
  EXPECT_NE(console().find("Error - Last element:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("S.csv")));
}

}  // namespace
}  // namespace qx::test
