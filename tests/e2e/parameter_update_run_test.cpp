// Whole jobs that run a variation of the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_paths.h"
#include "support/message_numbers.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class VariationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::create_directories(proj_ / "upd");
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "minimal"))
      fs::copy_file(f.path(), proj_ / f.path().filename());
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
  }
  // The update file with one definition, its input file, the job.
  qx::test::QuelixJob run(const std::string& definition, const std::string& input, const std::string& variation) {
    dir_.write("proj/Demo.upd", "[SETTINGS]\r\nVERSION=1.2\r\nIsActive=1\r\n[ATTRIBUTES]\r\nCountAttributes=1\r\n" +
                                    definition + "\r\n");
    dir_.write("proj/upd/in.txt", input);
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n" + variation);
    return qx::test::run_quelix_process(dir_.path(), {});
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

const char* const kSimEnd = "1;1;SimEnd;SYS;;0;0;SIM;SIMEND;DATE;upd\\in.txt;PRE;0;end of simulation";
const char* const kSimBlock = "<section name=\"SimEnd\">\r\nValues=1\r\n2\t01.01.2001 12:00\r\n</section>\r\n";

TEST_F(VariationRun, TheVariationEndsThePeriodAtNoon) {
  const auto job = run(kSimEnd, kSimBlock, "VariationId=2\r\n");
  EXPECT_EQ(job.exit_code, 0) << job.out;
  // 01.01.2001 00:00 to 12:00 in steps of 60 min, both ends counted.
  EXPECT_EQ(count_of(job.out, "Current Timestep: "), 13u);
  EXPECT_NE(job.out.find("   Update - Simulation End : 01.01.2001 12:00"), std::string::npos) << job.out;
  EXPECT_EQ(count_of(file("Demo.log"), "Parameter-Update: PRE SIM"), 1u);
}

TEST_F(VariationRun, AVariationWithoutValuesStopsTheJob) {
  const auto job = run(kSimEnd, kSimBlock, "VariationId=3\r\n");
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>{6008});
  EXPECT_EQ(count_of(job.out, "Current Timestep: "), 0u);
}

TEST_F(VariationRun, WithoutAVariationTheFileIsNotRead) {
  const auto job = run(kSimEnd, kSimBlock, "");
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(count_of(job.out, "Current Timestep: "), 25u);
  EXPECT_EQ(count_of(file("Demo.log"), "Parameter-Update"), 0u);
}

// The switch of the temperature computation: without a temperature file
// there is nothing to compute, and the job runs as before; the log shows
// the switch as the update left it.
TEST_F(VariationRun, ATemperatureUpdateSwitchesTheComputation) {
  const auto job = run("1;1;Temp;TEM;;0;0;TEMPERATURE;;INT;upd\\in.txt;PRES;0;on",
                       "<section name=\"Temp\">\r\nValues=1\r\n2 1\r\n</section>\r\n", "VariationId=2\r\n");
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = file("Demo.log");
  EXPECT_EQ(count_of(log, "Update - SYS - Temperaturberechnung: aktualisiert zu > true [-]"), 1u) << log;
  EXPECT_EQ(log.find("ERROR;"), std::string::npos) << log;
  EXPECT_EQ(count_of(job.out, "Current Timestep: "), 25u);
}

}  // namespace
