// Amount series (interpretation 5, mm stamped at the end of their hour) in
// whole runs: a plain run in monthly steps takes them, each month the sum
// of the daily run's values of that month. The example's first precipitation
// series is rewritten as such amounts (0.36 mm per l/(s·ha) of the hour).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bin_records.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The example from 1 October 2000 to 1 January 2001 with `step` in place of
// the hourly step; series 1 as amounts: each hour's value x 0.36 stamped at
// the hour's end, with a first record of `first` at the series' first date.
fs::path amounts_project(const TempDir& dir, const std::string& step, float first) {
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=01.01.2001 00:00");
  qx::test::replace_first(all, "TimeStep_min=60", step);
  qx::test::write_text_file(proj / "Demo.ALL", all);
  const qx::test::BinRecords recs = qx::test::bin_file_records((proj / "precip01.bin").string());
  qx::test::BinRecords out = {{recs.front().first, first}};
  for (const auto& r : recs) out.emplace_back(r.first + 1.0, r.second * 0.36f);
  qx::test::write_text_file(proj / "precip01.bin", qx::test::bin_bytes(out));
  std::string ext = TempDir::read((proj / "Demo.EXT").string());
  qx::test::replace_first(ext, "1|1|2|l/s|", "1|1|5|mm|");
  qx::test::write_text_file(proj / "Demo.EXT", ext);
  return proj;
}

// The water balance closes: every hydrotope row and every summary row of
// the catchments' totals in the .BLZ has an error within 2e-5 of its gross
// precipitation (the soil layers' solver closes each step to its rounding).
void expect_balance_closes(const fs::path& proj) {
  bool in = false;
  size_t rows = 0;
  for (const std::string& l : qx::test::lines_of(TempDir::read((proj / "Demo.BLZ").string()))) {
    if (l.rfind("*EZG", 0) == 0) {
      if (in) break;
      in = true;
      continue;
    }
    if (!in || l.size() < 14 || l[1] != '|' || l[3] != 'A') continue;
    std::vector<std::string> c;
    for (size_t at = l.find('|'), next; at != std::string::npos && (next = l.find('|', at + 1)) != std::string::npos;
         at = next)
      c.push_back(l.substr(at + 1, next - at - 1));
    if (c.size() < 23 || std::atoi(c[1].c_str()) < 0) continue;  // the catchment's own rows have no error
    EXPECT_LE(std::fabs(std::atof(c[21].c_str())), 0.0005 + 2e-5 * std::atof(c[3].c_str())) << l;
    ++rows;
  }
  EXPECT_GT(rows, 5u);
}

TEST(MonthlySeriesRun, AmountsInMonthlyStepsAreTheMonthsSums) {
  TempDir daily_dir, monthly_dir;
  const fs::path daily = amounts_project(daily_dir, "TimeStep_min=1440", 0.0f);
  const fs::path monthly = amounts_project(monthly_dir, "TimeStep_month=1", 0.0f);
  const qx::test::QuelixJob d = qx::test::run_quelix_process(daily);
  ASSERT_EQ(d.exit_code, 0) << d.out;
  const qx::test::QuelixJob m = qx::test::run_quelix_process(monthly);
  ASSERT_EQ(m.exit_code, 0) << m.out << TempDir::read((monthly / "Demo.err").string());
  const qx::test::Series ds = qx::test::series_of(TempDir::read((daily / "Demo.WEL").string()));
  const qx::test::Series ms = qx::test::series_of(TempDir::read((monthly / "Demo.WEL").string()));
  const std::vector<std::string> months = {"10.2000", "11.2000", "12.2000"};
  ASSERT_GE(ms.dates.size(), months.size());
  for (size_t k = 0; k < months.size(); ++k) {
    EXPECT_EQ(ms.dates[k].substr(3, 7), months[k]);
    double sum = 0.0;
    for (size_t i = 0; i < ds.dates.size(); ++i)
      if (ds.dates[i].substr(3, 7) == months[k]) sum += ds["A001_NIE"][i];
    // Three decimals printed for each of up to 31 days.
    EXPECT_NEAR(ms["A001_NIE"][k], sum, 0.02) << months[k];
  }
  // October holds 123.03 l/(s·ha) hours of the series: 44.29 mm.
  EXPECT_NEAR(ms["A001_NIE"][0], 44.29, 0.002);
  expect_balance_closes(daily);
  expect_balance_closes(monthly);
}

}  // namespace
