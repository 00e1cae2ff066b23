// Amount series (interpretation 5, mm stamped at the end of their hour) in
// whole runs: a plain run in monthly steps takes them, each month the sum
// of the daily run's values of that month; a series that begins after the
// start gives the first month its own values; a missing value ends a run
// only in the step that reads it. The example's first precipitation series
// is rewritten as such amounts (0.36 mm per l/(s·ha) of the hour).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/bin_records.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The example from 1 October 2000 to 1 January 2001 with `step` in place of
// the hourly step; series 1 as amounts: each hour's value x 0.36 stamped at
// the hour's end, with a first record of `first` at the series' first date
// (none for nullopt: the series then begins an hour after the start).
void rewrite_as_amounts(const fs::path& proj, std::optional<float> first) {
  const qx::test::BinRecords recs = qx::test::bin_file_records((proj / "precip01.bin").string());
  qx::test::BinRecords out;
  if (first) out.emplace_back(recs.front().first, *first);
  for (const auto& r : recs) out.emplace_back(r.first + 1.0, r.second * 0.36f);
  qx::test::write_text_file(proj / "precip01.bin", qx::test::bin_bytes(out));
  std::string ext = TempDir::read((proj / "Demo.EXT").string());
  qx::test::replace_first(ext, "1|1|2|l/s|", "1|1|5|mm|");
  qx::test::write_text_file(proj / "Demo.EXT", ext);
}

fs::path amounts_project(const TempDir& dir, const std::string& step, std::optional<float> first) {
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=01.01.2001 00:00");
  qx::test::replace_first(all, "TimeStep_min=60", step);
  qx::test::write_text_file(proj / "Demo.ALL", all);
  rewrite_as_amounts(proj, first);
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

// A series that begins an hour after the start in the Monte-Carlo
// example's monthly steps: the first month takes its own values, the hour
// before the first record the first value (warning 7000). The first record
// (01:00) holds the amount of the first hour, so October is the whole
// 44.29 mm of the file's October.
TEST(MonthlySeriesRun, ASeriesThatBeginsAfterTheStartGivesTheFirstMonthItsOwnValues) {
  TempDir dir;
  const fs::path proj = dir.path() / "montecarlo";
  fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "montecarlo", proj, fs::copy_options::recursive);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "LoopCount=11", "LoopCount=1");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  rewrite_as_amounts(proj, std::nullopt);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(TempDir::read((proj / "Demo.wrn").string()).find(" 7000 "), std::string::npos);
  const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
  ASSERT_GE(s.dates.size(), 2u);
  EXPECT_EQ(s.dates[0].substr(3, 7), "10.2000");
  EXPECT_NEAR(s["A001_NIE"][0], 44.29, 0.002);
  EXPECT_NEAR(s["A001_NIE"][1], 75.43, 0.002);  // November as before
  // No water is made or lost: the twelve months hold the amounts of the
  // file stamped from 1 October 01:00 to 1 October 2001 00:00.
  double file_sum = 0.0, run_sum = 0.0;
  for (const auto& r : qx::test::bin_file_records((proj / "precip01.bin").string()))
    if (r.first <= qx::DATE_JOIN(2001, 10, 1, 0, 0, 0) + 1e-6) file_sum += r.second;
  for (size_t k = 0; k < 12 && k < s.dates.size(); ++k) run_sum += s["A001_NIE"][k];
  EXPECT_NEAR(run_sum, file_sum, 0.01 + 1e-5 * file_sum);
}

// Treatment of missing values 0 keeps them: the record at the start is the
// amount of the hour before the first step, which no step reads, so a
// missing one there changes nothing; a missing record stamped 2 October
// 06:00 (the amount of 05:00 to 06:00) ends the run in the step of 05:00.
TEST(MonthlySeriesRun, AMissingAmountEndsTheRunInTheStepThatReadsIt) {
  const auto hourly = [](const TempDir& dir, float first, int missing_index) {
    const fs::path proj = amounts_project(dir, "TimeStep_min=60", first);
    std::string all = TempDir::read((proj / "Demo.ALL").string());
    qx::test::replace_first(all, "SimEnd=01.01.2001 00:00", "SimEnd=05.10.2000 00:00");
    qx::test::write_text_file(proj / "Demo.ALL", all);
    if (missing_index > 0) {
      qx::test::BinRecords recs = qx::test::bin_file_records((proj / "precip01.bin").string());
      recs[static_cast<size_t>(missing_index)].second = -9999.999f;
      qx::test::write_text_file(proj / "precip01.bin", qx::test::bin_bytes(recs));
    }
    return proj;
  };
  TempDir zero_dir, empty_dir, inside_dir;
  const fs::path zero = hourly(zero_dir, 0.0f, 0);
  const fs::path empty = hourly(empty_dir, -9999.999f, 0);
  const fs::path inside = hourly(inside_dir, 0.0f, 30);  // 1 October 00:00 + 30 hours
  ASSERT_EQ(qx::test::run_quelix_process(zero).exit_code, 0);
  const qx::test::QuelixJob e = qx::test::run_quelix_process(empty);
  ASSERT_EQ(e.exit_code, 0) << e.out << TempDir::read((empty / "Demo.err").string());
  const auto rows = [](const fs::path& p) {
    const std::string t = TempDir::read((p / "Demo.WEL").string());
    return t.substr(t.find('\n') + 1);
  };
  EXPECT_EQ(rows(empty), rows(zero));
  expect_balance_closes(empty);
  const qx::test::QuelixJob i = qx::test::run_quelix_process(inside);
  EXPECT_EQ(i.exit_code, 1);
  const std::string log = TempDir::read((inside / "Demo.log").string());
  EXPECT_NE(log.find("first missing value at 02.10.2000 06:00; the step of 02.10.2000 05:00 would compute with a "
                     "missing value"),
            std::string::npos)
      << log;
}

}  // namespace
