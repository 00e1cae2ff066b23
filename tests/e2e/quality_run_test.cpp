// Whole jobs with water quality, tests/e2e/quality/: the catchments A001
// and A002 (the reaches' example, no load) and the inflow E001 (2 m3/s at
// 20 mg/l of NO3) into the channel S001 (3 sections), the reservoir T001
// (1,000 thousand m3 at 5 mg/l at the start, one release linear in the
// volume), the translation S002 (150 min: two whole steps for the load)
// and the outlet ZPG1; hourly through October 2000, binary series, system
// states after 15.10. 23:00 and after the last step.
//
// The mass balance of the whole run, by hand from what the job wrote:
//   dt * sum E001_F1A + 0.005 kg/m3 * 1e6 m3 (T001 at the start)
//     = dt * sum S002_F1A + dt * (T001 FVOL + S001's three F + S002's
//       translation cells 1..NCOMP) at the end,
// loads in kg/s, dt = 3600 s; the masses per step held at the end come from
// the quality block of the last state file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "support/quelix_process.h"
#include "support/state_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/result_reader.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

constexpr double kDt = 3600.0;              // [s]
constexpr double kStartMass = 0.005 * 1e6;  // [kg] 5 mg/l in 1,000 thousand m3
constexpr int32_t kSteps = 31 * 24;         // 01.10. 00:00 .. 31.10. 23:00
constexpr int32_t kWarmFirst = 15 * 24;     // the row of 16.10. 00:00 (0-based)

using Columns = std::map<std::string, std::vector<float>>;

class QualityRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::copy(fs::path(QX_TEST_DIR) / "quality", proj_, fs::copy_options::recursive);
    // The catchments' soils, land use and calibration of the reaches'
    // example, and the example's series of its whole year.
    for (const char* f : {"Demo.BOA", "Demo.BOD", "Demo.EFL", "Demo.EXT", "Demo.JGG", "Demo.KAL", "Demo.LNZ"})
      fs::copy_file(fs::path(QX_TEST_DIR) / "reaches" / f, proj_ / f);
    for (const char* f : {"precip01.bin", "precip02.bin", "precip03.bin", "temp.bin"})
      fs::copy_file(fs::path(QX_SOURCE_DIR) / "examples" / "demo" / f, proj_ / f);
    fs::create_directories(proj_ / "States");
    write("QUELIX.RUN", "[QUELIX]\r\nPath=.\\\r\nSystem=Demo\r\nLanguage=en\r\n");
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream((proj_ / name).string(), std::ios::binary) << text;
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  qx::test::QuelixJob run(const std::string& abz) {
    write("Demo.abz", abz);
    return qx::test::run_quelix_process(proj_);
  }
  qx::test::QuelixJob cold_run() {
    return run("[SETTINGS]\r\nOption=1\r\nFilenameWrite=States\\End\r\n[WRITE]\r\nNDate=2\r\n15.10.2000 23:00\r\n"
               "31.10.2000 23:00\r\n");
  }
  // The columns of a binary series by their heads, rows 1..rows.
  Columns columns(const std::string& name, const std::vector<std::string>& keys, int32_t rows) const {
    std::vector<qx::DATE_VALUE> dates(static_cast<size_t>(rows));
    std::vector<float> values(keys.size() * static_cast<size_t>(rows));
    const int32_t got = qx::wel_read_columns(42, (proj_ / name).string(), keys, 1, rows, rows, dates, values);
    EXPECT_EQ(got, rows) << name;
    Columns out;
    for (size_t k = 0; k < keys.size(); ++k)
      out[keys[k]].assign(values.begin() + static_cast<ptrdiff_t>(k * static_cast<size_t>(rows)),
                          values.begin() + static_cast<ptrdiff_t>((k + 1) * static_cast<size_t>(rows)));
    return out;
  }
  static double sum(const std::vector<float>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0, [](double a, float b) { return a + b; });
  }

  TempDir dir_;
  fs::path proj_;
};

const std::vector<std::string> kQualityKeys = {"E001_F1A", "A001_F1A", "A002_F1A", "S001_F1Z", "S001_C1Z",
                                               "T001_C1A", "T001_CVO", "T001_FVO", "S002_F1Z", "S002_C1Z",
                                               "S002_F1A", "S002_C1A"};

TEST_F(QualityRun, WholeRunMassBalanceClosesAndTheSeriesAgree) {
  const auto job = cold_run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  for (const char* want : {"    Reading Water Quality Objects ", "       Reading System State       "})
    EXPECT_NE(job.out.find(want), std::string::npos) << want;
  // The series of the substance beside its description, binary.
  EXPECT_TRUE(fs::exists(proj_ / "Demo.NO3.WELINFO"));
  EXPECT_FALSE(fs::exists(proj_ / "Demo.NO3.WEL"));
  const Columns q = columns("Demo.NO3.WBL", kQualityKeys, kSteps);
  const Columns main = columns("Demo.WBL", {"S001_1ZU", "T001_VOL"}, kSteps);
  ASSERT_FALSE(HasFailure());

  const std::vector<std::string> state = lines_of(TempDir::read((proj_ / "States" / "End.20001031").string()));
  const auto fvol = qx::test::state_records(state, "QUALNO31", "FVOL", "T001");
  const auto reactors = qx::test::state_records(state, "QUALNO31", "F", "S001");
  const auto cells = qx::test::state_records(state, "QUALNO31", "FTRS", "S002");
  ASSERT_EQ(fvol.size(), 1u);
  ASSERT_EQ(reactors.size(), 12u);
  ASSERT_EQ(cells.size(), 2u);  // NCOMP 2: cells 0, 1 | 2 and a free position
  // After the commit every pair holds one value twice, and cell 0 repeats cell 1.
  EXPECT_EQ(fvol[0][0], fvol[0][1]);
  EXPECT_EQ(cells[0][0], cells[0][1]);
  EXPECT_EQ(cells[1][1], 0.0);
  double held = fvol[0][0] + cells[0][1] + cells[1][0];
  for (size_t j = 0; j < 3; ++j) held += reactors[j][0];
  for (size_t j = 3; j < 12; ++j) EXPECT_EQ(reactors[j][0], 0.0);

  const double in = kDt * sum(q.at("E001_F1A")) + kStartMass;
  const double out = kDt * sum(q.at("S002_F1A"));
  EXPECT_NEAR(kDt * sum(q.at("E001_F1A")), kDt * kSteps * 0.04, 1.0);  // 2 m3/s * 20 g/m3 = 0.04 kg/s
  EXPECT_LE(std::fabs(in - out - kDt * held) / in, 1e-6) << "in " << in << " out " << out << " held " << kDt * held;

  for (int32_t t = 0; t < kSteps; ++t) {
    SCOPED_TRACE("row " + std::to_string(t + 1));
    const size_t i = static_cast<size_t>(t);
    // The catchments carry no load and only dilute.
    ASSERT_EQ(q.at("A001_F1A")[i], 0.0f);
    ASSERT_EQ(q.at("A002_F1A")[i], 0.0f);
    ASSERT_EQ(q.at("S001_F1Z")[i], q.at("E001_F1A")[i]);
    ASSERT_NEAR(q.at("S001_C1Z")[i], 1000.0 * q.at("S001_F1Z")[i] / main.at("S001_1ZU")[i],
                1e-5 * q.at("S001_C1Z")[i]);
    // The translation hands on the load of two steps before.
    if (t >= 2) {
      ASSERT_EQ(q.at("S002_F1A")[i], q.at("S002_F1Z")[i - 2]);
      ASSERT_NEAR(q.at("S002_C1A")[i], q.at("S002_C1Z")[i - 2], 1e-5 * q.at("S002_C1Z")[i - 2]);
    }
    // The reservoir releases its stored water: mass = concentration * volume
    // [kg = g/m3 * 1000 m3].
    ASSERT_EQ(q.at("T001_C1A")[i], q.at("T001_CVO")[i]);
    ASSERT_NEAR(kDt * q.at("T001_FVO")[i], q.at("T001_CVO")[i] * main.at("T001_VOL")[i],
                1e-4 * kDt * q.at("T001_FVO")[i]);
  }
}

TEST_F(QualityRun, WarmStartFromMidMonthContinuesEverySeries) {
  ASSERT_EQ(cold_run().exit_code, 0) << file("Demo.err");
  const Columns cold = columns("Demo.NO3.WBL", kQualityKeys, kSteps);
  // The state after 15.10. 23:00 starts a job at 16.10. 00:00.
  fs::rename(proj_ / "States" / "End.20001015", proj_ / "States" / "Start");
  std::string all = file("Demo.ALL");
  all.replace(all.find("SimStart=01.10.2000 00:00"), 25, "SimStart=16.10.2000 00:00");
  write("Demo.ALL", all);
  const auto warm = run("[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Start\r\n");
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  const Columns w = columns("Demo.NO3.WBL", kQualityKeys, kSteps - kWarmFirst);
  for (const std::string& key : kQualityKeys) {
    SCOPED_TRACE(key);
    const std::vector<float> expected(cold.at(key).begin() + kWarmFirst, cold.at(key).end());
    EXPECT_EQ(w.at(key), expected);
  }

  // A state of other substances fails at its quality block.
  std::string qua = file("Demo.QUA");
  qua.replace(qua.find("1|NO3|1|Nitrate"), 15, "1|NO2|1|Nitrite");
  write("Demo.QUA", qua);
  std::string ein = file("Demo.EIN");
  ein.replace(ein.find("NO3 "), 4, "NO2 ");
  write("Demo.EIN", ein);
  const auto other = run("[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Start\r\n");
  EXPECT_EQ(other.exit_code, 1) << other.out;
  EXPECT_NE(file("Demo.err").find("QUAL"), std::string::npos) << file("Demo.err");
}

// The description of the substance's series holds the catalogue's
// descriptions whole, as the temperatures' does: a catalogue whose
// description of C1Z is 65 characters long.
TEST_F(QualityRun, TheSeriesDescriptionHoldsLongDescriptionsWhole) {
  const std::string longer = "Konzentration Zufluss, gemischt aus allen Zufluessen des Elements";
  std::string catalogue = TempDir::read(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini");
  const std::string row = "|C1Z|CON|Konzentration Zufluss|";
  const size_t at = catalogue.find(row);
  ASSERT_NE(at, std::string::npos);
  catalogue.replace(at, row.size(), "|C1Z|CON|" + longer + "|");
  write("OrvelDomain.ini", catalogue);
  const auto job = cold_run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  EXPECT_NE(file("Demo.NO3.WELINFO").find("S001_C1Z;" + longer + ";"), std::string::npos)
      << file("Demo.NO3.WELINFO");
}

}  // namespace
