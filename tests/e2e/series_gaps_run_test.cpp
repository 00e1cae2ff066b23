// Gaps in a catchment's precipitation series: a record of the missing value
// and a stretch of the hourly series without records, on the example's
// October 2000 with A001's series 1 (precip01.bin, l/(s·ha), held from its
// stamp to the next). 24 October holds 39.306 l/(s·ha) over its 24 hours,
// 14.150 mm (1 l/(s·ha) over an hour is 0.36 mm); 23 October 23:00 holds
// 16/9 l/(s·ha), 0.64 mm an hour, and 25 October 00:00 holds 0.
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

constexpr size_t kDay24 = 23 * 24;  // the record of 24 October 2000 00:00
constexpr float kMissing = -9999.999f;

enum class Gap { None, MissingValues, NoRecords };

// The example's October; series 1 with item 7 = `mode` and 24 October
// either held as the missing value or without records.
fs::path october(const TempDir& dir, Gap gap, int mode) {
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=01.11.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  qx::test::BinRecords recs = qx::test::bin_file_records((proj / "precip01.bin").string());
  if (gap == Gap::MissingValues)
    for (size_t k = kDay24; k < kDay24 + 24; ++k) recs[k].second = kMissing;
  if (gap == Gap::NoRecords) recs.erase(recs.begin() + kDay24, recs.begin() + kDay24 + 24);
  qx::test::write_text_file(proj / "precip01.bin", qx::test::bin_bytes(recs));
  std::string ext = TempDir::read((proj / "Demo.EXT").string());
  qx::test::replace_first(ext, "1|1|2|l/s|0|410.0|0|", "1|1|2|l/s|0|410.0|" + std::to_string(mode) + "|");
  qx::test::write_text_file(proj / "Demo.EXT", ext);
  return proj;
}

// A001's precipitation [mm] summed over the rows whose date begins with `day`.
double day_sum(const qx::test::Series& s, const std::string& day) {
  double sum = 0.0;
  for (size_t i = 0; i < s.dates.size(); ++i)
    if (s.dates[i].rfind(day, 0) == 0) sum += s["A001_NIE"][i];
  return sum;
}

TEST(SeriesGaps, MissingDataEndsTheRunUnderModesZeroAndFour) {
  // Mode 0 keeps the missing value in the series; the catchment's step that
  // reads it is refused: 24 October 00:00, the hour that the missing value
  // holds over (the hour before it holds 23:00's value). A stretch without
  // records is missing from the step whose hour touches its first missing
  // hour on (23 October 22:00, as the reader marks it). Mode 4 refuses the
  // series at set-up. The log names the file and the first date that has no
  // value.
  for (Gap gap : {Gap::MissingValues, Gap::NoRecords}) {
    for (int mode : {0, 4}) {
      TempDir dir;
      const fs::path proj = october(dir, gap, mode);
      const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
      const std::string what = "gap " + std::to_string(static_cast<int>(gap)) + " mode " + std::to_string(mode);
      EXPECT_NE(job.exit_code, 0) << what << job.out;
      const std::string err = TempDir::read((proj / "Demo.err").string());
      EXPECT_NE(err.find(" 2830 The time series no"), std::string::npos) << what << err;
      EXPECT_NE(err.find("Precipitation 1"), std::string::npos) << what << err;
      EXPECT_EQ(TempDir::read((proj / "Demo.SIMEND").string()).find("Simulation-End with Error"), 0u) << what;
      const std::string log = TempDir::read((proj / "Demo.log").string());
      const std::string step = gap == Gap::MissingValues ? "24.10.2000 00:00" : "23.10.2000 22:00";
      EXPECT_NE(log.find("ERROR;Time series 1 Precipitation 1, file .\\precip01.bin: first missing value at "
                         "24.10.2000 00:00; " +
                         (mode == 0 ? "the step of " + step + " would compute with a missing value"
                                    : std::string("the treatment of missing values 4 refuses the series"))),
                std::string::npos)
          << what << log;
    }
  }
}

TEST(SeriesGaps, ModesOneToThreeFillAStretchWithoutRecordsAsAMissingValue) {
  TempDir base_dir;
  const fs::path base = october(base_dir, Gap::None, 0);
  ASSERT_EQ(qx::test::run_quelix_process(base).exit_code, 0);
  const qx::test::Series ref = qx::test::series_of(TempDir::read((base / "Demo.WEL").string()));
  // 39.306 l/(s·ha) hours x 0.36 = 14.150 mm.
  ASSERT_NEAR(day_sum(ref, "24.10.2000"), 14.150, 0.012);

  // 1 leaves the gap out: 23 October 23:00's 0.64 mm an hour holds for the
  // day, 24 x 0.64 = 15.360 mm. 2 puts 0 in its place. 3 interpolates from
  // 16/9 at 23:00 to 0 at 25 October 00:00, hour h (1..24 after 23:00)
  // 16/9 x (1 - h / 25): 0.64 x (24 - 300 / 25) = 7.680 mm.
  const struct {
    int mode;
    double day;
  } cases[] = {{1, 15.360}, {2, 0.0}, {3, 7.680}};
  for (const auto& c : cases) {
    for (Gap gap : {Gap::MissingValues, Gap::NoRecords}) {
      TempDir dir;
      const fs::path proj = october(dir, gap, c.mode);
      const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
      ASSERT_EQ(job.exit_code, 0) << c.mode << job.out;
      const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
      // 24 printed values of three decimals.
      EXPECT_NEAR(day_sum(s, "24.10.2000"), c.day, 0.012) << "mode " << c.mode;
      EXPECT_NEAR(day_sum(s, "23.10.2000"), day_sum(ref, "23.10.2000"), 1e-9) << "mode " << c.mode;
      EXPECT_NEAR(day_sum(s, "25.10.2000"), day_sum(ref, "25.10.2000"), 1e-9) << "mode " << c.mode;
    }
  }
}

}  // namespace
