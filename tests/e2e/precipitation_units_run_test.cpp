// A catchment's precipitation series in any of the catalogue's depth and
// intensity units gives the same precipitation as the example's series in
// l/(s·ha): the example's first month, its first series (A001's) rewritten
// in another unit. 1 l/(s·ha) is 3600 l/ha in an hour, 0.36 mm in the hourly
// step: 0.36 mm/h, 0.36 mm per step, 8.64 mm/d, 0.006 mm/min.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
