// A catchment's precipitation series in any of the catalogue's depth and
// intensity units gives the same precipitation as the example's series in
// l/(s·ha): the example's first month, its first series (A001's) rewritten
// in another unit. 1 l/(s·ha) is 3600 l/ha in an hour, 0.36 mm in the hourly
// step: 0.36 mm/h, 0.36 mm per step, 8.64 mm/d, 0.006 mm/min.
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

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The example's first month; with `unit` the first precipitation series is
// rewritten, each value times `factor`, in that unit.
fs::path month_of_example(const TempDir& dir, const std::string& unit, float factor) {
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=01.11.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  if (!unit.empty()) {
    qx::test::BinRecords recs = qx::test::bin_file_records((proj / "precip01.bin").string());
    for (auto& r : recs) r.second *= factor;
    qx::test::write_text_file(proj / "precip01.bin", qx::test::bin_bytes(recs));
    std::string ext = TempDir::read((proj / "Demo.EXT").string());
    qx::test::replace_first(ext, "1|1|2|l/s|", "1|1|2|" + unit + "|");
    qx::test::write_text_file(proj / "Demo.EXT", ext);
  }
  return proj;
}

TEST(PrecipitationUnits, EveryDepthAndIntensityUnitGivesTheSamePrecipitation) {
  TempDir base_dir;
  const fs::path base = month_of_example(base_dir, "", 1.0f);
  const qx::test::QuelixJob b = qx::test::run_quelix_process(base);
  ASSERT_EQ(b.exit_code, 0) << b.out;
  const qx::test::Series ref = qx::test::series_of(TempDir::read((base / "Demo.WEL").string()));
  double total = 0.0;
  for (double v : ref["A001_NIE"]) total += v;
  ASSERT_GT(total, 10.0);  // the month has rain

  const struct {
    const char* unit;
    float factor;
  } cases[] = {{"mm/h", 0.36f}, {"mm", 0.36f}, {"mm/d", 8.64f}, {"mm/min", 0.006f}};
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path proj = month_of_example(dir, c.unit, c.factor);
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    ASSERT_EQ(job.exit_code, 0) << c.unit << job.out;
    const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
    ASSERT_EQ(s["A001_NIE"].size(), ref["A001_NIE"].size()) << c.unit;
    for (size_t i = 0; i < s["A001_NIE"].size(); ++i) {
      // Three decimals printed; the factors round in single precision.
      ASSERT_NEAR(s["A001_NIE"][i], ref["A001_NIE"][i], 0.0015 + 1e-5 * ref["A001_NIE"][i]) << c.unit << " row " << i;
    }
    // A001's outflow follows within the rounding of the printed values.
    const std::vector<double>& q = s["A001_1AB"];
    const std::vector<double>& qr = ref["A001_1AB"];
    for (size_t i = 0; i < q.size(); ++i) ASSERT_NEAR(q[i], qr[i], 0.0015 + 1e-4 * qr[i]) << c.unit << " row " << i;
  }
}

// Series 1 (A001's) rewritten as the same rain in `unit` with item 3 =
// `interpretation`: "mm/h" held from its stamp (each value x 0.36), or "mm"
// as the amount of the hour that ends at its stamp (each value x 0.36 dated
// an hour later, after a first record of 0 at the series' first date).
void rewrite_rain(const fs::path& proj, const std::string& unit) {
  if (unit.empty()) return;
  qx::test::BinRecords recs = qx::test::bin_file_records((proj / "precip01.bin").string());
  qx::test::BinRecords out;
  if (unit == "mm") out.emplace_back(recs.front().first, 0.0f);
  for (const auto& r : recs) out.emplace_back(r.first + (unit == "mm" ? 1.0 : 0.0), r.second * 0.36f);
  qx::test::write_text_file(proj / "precip01.bin", qx::test::bin_bytes(out));
  std::string ext = TempDir::read((proj / "Demo.EXT").string());
  qx::test::replace_first(ext, "1|1|2|l/s|", unit == "mm" ? "1|1|5|mm|" : "1|1|2|mm/h|");
  qx::test::write_text_file(proj / "Demo.EXT", ext);
}

// A001's gross precipitation of the catchments' balance in the .BLZ [mm].
double blz_precipitation(const fs::path& proj) {
  const std::string blz = TempDir::read((proj / "Demo.BLZ").string());
  const size_t at = blz.find("| A001|");
  if (at == std::string::npos) return -1.0;
  // | A001|  -1 |      0.0000|     754.970|: the fourth field.
  size_t p = at;
  for (int bar = 0; bar < 4; ++bar) p = blz.find('|', p + 1);
  return std::atof(blz.c_str() + p + 1);
}

TEST(PrecipitationUnits, AmountsAndIntensitiesGiveTheSameMonthlyPrecipitationHourlyAndMonthly) {
  // The example's first three months hourly, and the Monte-Carlo example's
  // year in monthly steps (one run): October 2000 holds 123.03 l/(s·ha)
  // hours of series 1, 44.29 mm (x 0.36).
  const std::vector<std::string> units = {"", "mm/h", "mm"};
  const std::vector<std::string> months = {"10.2000", "11.2000", "12.2000"};
  std::vector<std::vector<double>> hourly;  // per unit the sums of the three months
  std::vector<double> hourly_blz, monthly_blz;
  for (const std::string& unit : units) {
    TempDir dir;
    const fs::path proj = qx::test::copy_demo_project(dir);
    std::string all = TempDir::read((proj / "Demo.ALL").string());
    qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=01.01.2001 00:00");
    qx::test::write_text_file(proj / "Demo.ALL", all);
    rewrite_rain(proj, unit);
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    ASSERT_EQ(job.exit_code, 0) << unit << job.out;
    const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
    std::vector<double> sums(months.size(), 0.0);
    for (size_t i = 0; i < s.dates.size(); ++i)
      for (size_t m = 0; m < months.size(); ++m)
        if (s.dates[i].substr(3, 7) == months[m]) sums[m] += s["A001_NIE"][i];
    EXPECT_NEAR(sums[0], 44.29, 0.4) << unit;  // 744 values of three decimals
    hourly.push_back(sums);
    hourly_blz.push_back(blz_precipitation(proj));
  }
  for (size_t u = 0; u < units.size(); ++u) {
    TempDir dir;
    const fs::path proj = dir.path() / "montecarlo";
    fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "montecarlo", proj, fs::copy_options::recursive);
    std::string all = TempDir::read((proj / "Demo.ALL").string());
    qx::test::replace_first(all, "LoopCount=11", "LoopCount=1");
    qx::test::write_text_file(proj / "Demo.ALL", all);
    rewrite_rain(proj, units[u]);
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    ASSERT_EQ(job.exit_code, 0) << units[u] << job.out;
    const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
    ASSERT_GE(s.dates.size(), months.size()) << units[u];
    EXPECT_NEAR(s["A001_NIE"][0], 44.29, 0.002) << units[u];
    // Each month's step holds the month's hourly precipitation, within the
    // rounding of the hourly values printed.
    for (size_t m = 0; m < months.size(); ++m) {
      EXPECT_EQ(s.dates[m].substr(3, 7), months[m]) << units[u];
      EXPECT_NEAR(s["A001_NIE"][m], hourly[u][m], 0.4) << units[u] << " " << months[m];
    }
    monthly_blz.push_back(blz_precipitation(proj));
  }
  ASSERT_GT(hourly_blz[0], 100.0);
  ASSERT_GT(monthly_blz[0], 100.0);
  for (size_t u = 1; u < units.size(); ++u) {
    EXPECT_NEAR(hourly_blz[u], hourly_blz[0], 0.002) << units[u];
    EXPECT_NEAR(monthly_blz[u], monthly_blz[0], 0.002) << units[u];
  }
}

}  // namespace
