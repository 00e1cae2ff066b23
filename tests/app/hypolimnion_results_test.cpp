// The hypolimnion result series: its description, its columns (one per
// hypolimnion value of every layered reservoir that writes results) and
// the values of a step.
#include "support/test_paths.h"
#include "elements/temperature/hypolimnion_results.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "core/domain_catalogue.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "network/kind_traits.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

class HypolimnionResults : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    RESULT_SETPROJECTPATH(dir.path().string() + "/");
    RESULT_SETPROJECTNAME("SYS");
    args.unit = HYPO_RESULT_UNIT;
    args.run_stamp = "17.12.2026 20:30:15";
    args.sim_start = args.zre_start = "20200101 00:00:00";
    args.sim_end = args.zre_end = "20200102 00:00:00";
    args.step_minutes = 60;
  }
  // T001 (layered, results on), T002 (layered, results off), the junction
  // P001 and the reservoir T003 without a layered model; the values of
  // `types` at 10, 10, 8 degC.
  void objects(const std::vector<std::string>& types) {
    ASSERT_TRUE(TEMP_ALLOCATE(1));
    ASSERT_EQ(TEMP_CREATE(), 1);
    ASSERT_TRUE(TEMP_SYS_ALLOCATE(1, 4));
    const std::array<int32_t, 8> up{};
    const std::array<int32_t, 3> down{};
    const struct {
      const char* key;
      const char* name;
      int32_t kind;
      bool out;
      int32_t type;
    } e[] = {{"T001", "Lake", KSYS_TAL, true, 3}, {"T002", "Pond", KSYS_TAL, false, 4},
             {"P001", "Gauge", KSYS_P, true, 0}, {"T003", "Basin", KSYS_TAL, true, 0}};
    for (int32_t i = 1; i <= 4; ++i) {
      const auto& x = e[i - 1];
      ASSERT_TRUE(TEMP_BUILDSYS(1, i, i, x.key, x.name, x.out, 0, x.kind, up, down));
      if (x.type == 0) continue;
      TEMP_GETSYS(i)->PTRHYP = std::make_unique<Hypolimnion_Objekt>();
      TEMP_GETSYS(i)->ITYP = x.type;
    }
    TEMP_OBJECT& o = *TEMP_GETOBJ(1);
    const char* keys[] = {"HT1", "HV1", "HT2"};
    const char* names[] = {"Height of 10 degC", "Volume below 10 degC", "Height of 8 degC"};
    const float values[] = {10.0f, 10.0f, 8.0f};
    o.NHYP = static_cast<int32_t>(types.size());
    for (size_t k = 0; k < types.size(); ++k) {
      o.CHYPTYP[k] = types[k];
      o.CHYPKNG[k] = keys[k];
      o.CHYPNAME[k] = names[k];
      o.R4HYPVAL[k] = values[k];
    }
    temp_set_switch(true);
  }
  std::string read(std::string_view name) {
    unit_table_reset();
    return test::TempDir::read(dir.file(name));
  }
  bool exists(std::string_view name) { return std::filesystem::exists(dir.file(name)); }
  test::TempDir dir;
  SubmodelOutputArgs args;
};

// Kinds T, V, T: the height, the volume in thousand m3, the height.
TEST_F(HypolimnionResults, ColumnsAndValuesOfTheLayeredReservoirs) {
  objects({"T", "V", "T"});
  ASSERT_TRUE(TEMP_OUTPUT_HYPO(args));
  EXPECT_EQ(TEMP_GETOBJ(1)->NUNITHYP, HYPO_RESULT_UNIT);
  Hypolimnion_Objekt& h = *TEMP_GETHYP(1);
  h.R4HYPHCALC = {105.5f, 0.0f, 103.25f};
  h.R4HYPVCALC = {0.0f, 550000.0f, 0.0f};
  const DATE_VALUE d = DATE_JOIN(2020, 1, 1, 0, 0);
  ASSERT_TRUE(RESULT_START(d, "01.01.2020 00:00"));
  ASSERT_TRUE(TEMP_OUTVALUES_HYPO(d, "01.01.2020 00:00"));
  const std::vector<double>& cells = TEMP_GETOBJ(1)->PTRWELHYP;
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], 105.5);
  EXPECT_EQ(cells[1], 550.0);
  EXPECT_EQ(cells[2], 103.25);
  const std::string info = read("SYS.HYPO.WELINFO");
  EXPECT_NE(info.find("AnzahlElemente=         3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Kennung=HYPO\nBeschreibung=Hypolimnion\n"), std::string::npos) << info;
  EXPECT_NE(info.find("[Elemente]\n"
                      "       T001_HT1;Height of 10 degC;Lake;            mNN;     0\n"
                      "       T001_HV1;Volume below 10 degC;Lake;         Tsd.m3;     1\n"
                      "       T001_HT2;Height of 8 degC;Lake;            mNN;     2\n"),
            std::string::npos)
      << info;
  const std::string wel = read("SYS.HYPO.WEL");
  EXPECT_NE(wel.find("105.50"), std::string::npos) << wel;
  EXPECT_NE(wel.find("550.00"), std::string::npos) << wel;
  EXPECT_NE(wel.find("103.25"), std::string::npos) << wel;
  EXPECT_EQ(wel.find("T002_"), std::string::npos) << wel;
}

// Another letter has a blank unit; with the binary switch the series is
// .HYPO.WBL beside the description. A second run of the job finds the unit
// open and sets nothing up again.
TEST_F(HypolimnionResults, BinarySeriesAndTheSecondRun) {
  objects({"T", "X"});
  TEMP_GETOBJ(1)->CHYPTYP[1] = "X";
  args.binary = true;
  ASSERT_TRUE(TEMP_OUTPUT_HYPO(args));
  EXPECT_TRUE(unit_is_connected(HYPO_RESULT_UNIT));
  TEMP_GETOBJ(1)->NHYP = 1;
  ASSERT_TRUE(TEMP_OUTPUT_HYPO(args));
  EXPECT_EQ(TEMP_GETOBJ(1)->PTRWELHYP.size(), 2u);
  const std::string info = read("SYS.HYPO.WELINFO");
  EXPECT_NE(info.find("       T001_HV1;Volume below 10 degC;Lake;;     1\n"), std::string::npos) << info;
  EXPECT_TRUE(exists("SYS.HYPO.WBL"));
  EXPECT_FALSE(exists("SYS.HYPO.WEL"));
}

TEST_F(HypolimnionResults, NoFileWithoutColumnsOrComputation) {
  objects({});
  ASSERT_TRUE(TEMP_OUTPUT_HYPO(args));
  EXPECT_EQ(TEMP_GETOBJ(1)->NUNITHYP, 0);
  EXPECT_TRUE(TEMP_OUTVALUES_HYPO(DATE_JOIN(2020, 1, 1, 0, 0), "01.01.2020 00:00"));
  objects({"T"});
  temp_set_switch(false);
  ASSERT_TRUE(TEMP_OUTPUT_HYPO(args));
  EXPECT_FALSE(exists("SYS.HYPO.WELINFO"));
  EXPECT_FALSE(exists("SYS.HYPO.WEL"));
}

// A height or a volume that is not a finite number fails the step: the log
// names the reservoir, the value and the date, and the series gets no line
// of that step.
TEST_F(HypolimnionResults, AValueThatIsNotANumberFailsTheStep) {
  LOG_INIT();
  int32_t log_unit = 46;
  ASSERT_TRUE(LOG_OPEN(log_unit, dir.file("SYS.log"), "QUELIX"));
  objects({"T", "V"});
  ASSERT_TRUE(TEMP_OUTPUT_HYPO(args));
  Hypolimnion_Objekt& h = *TEMP_GETHYP(1);
  ASSERT_TRUE(RESULT_START(DATE_JOIN(2020, 1, 1, 0, 0), "01.01.2020 00:00"));
  h.R4HYPHCALC = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
  h.R4HYPVCALC = {0.0f, 550000.0f};
  EXPECT_FALSE(TEMP_OUTVALUES_HYPO(DATE_JOIN(2020, 1, 1, 0, 0), "01.01.2020 00:00"));
  h.R4HYPHCALC[0] = 105.5f;
  h.R4HYPVCALC[1] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(TEMP_OUTVALUES_HYPO(DATE_JOIN(2020, 1, 1, 1, 0), "01.01.2020 01:00"));
  unit_flush(log_unit);
  const std::string log = test::TempDir::read(dir.file("SYS.log"));
  EXPECT_NE(log.find("Element T001: hypolimnion result HT1 is not a number (NaN) at 01.01.2020 00:00"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Element T001: hypolimnion result HV1 is infinite (+Inf) at 01.01.2020 01:00"),
            std::string::npos)
      << log;
  EXPECT_EQ(read("SYS.HYPO.WEL").find("01.01.2020"), std::string::npos);
}

}  // namespace
}  // namespace qx
