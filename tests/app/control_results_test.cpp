// The control result series: the description file, the series file and the
// factors of a step.
#include "support/test_paths.h"
#include "app/control_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "timeseries/result_files.h"
#include "core/domain_catalogue.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "model/controls.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

// Runs the control output in a temporary folder. The arguments describe one day in hourly steps
// with three decimals, and create() adds the controls that a test needs.
class ControlResults : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    RESULT_SETPROJECTPATH(dir.path().string() + "/");
    RESULT_SETPROJECTNAME("SYS");
    args.unit = 141;
    args.run_stamp = "14.12.2026 20:30:15";
    args.sim_start = "20200101 00:00:00";
    args.sim_end = "20200102 00:00:00";
    args.zre_start = "20200101 00:00:00";
    args.zre_end = "20200102 00:00:00";
    args.step_minutes = 60;
    args.decimals = 3;
  }
  // Controls T001 with CID 1 (WEL as given), and a group's own control.
  void create(bool wel, bool group = false) {
    // The space is allocated for exactly the controls created below: one, or two with the group.
    ASSERT_TRUE(KTR_ALLOCATE(group ? 2 : 1));
    KTR_LINE l;
    l.ID = 7;
    l.KEY.assign("T001");
    l.CID.assign("1");
    l.TYP.assign("A");
    l.SYSZUST.assign("1ZU");
    l.SYSZUST2.assign("1ZU");
    l.WEL = wel;
    l.BESCHREIBUNG.assign("inflow rule");
    ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
    if (group) {
      KTR_LINE g = l;
      g.ID = 8;
      g.KEY.assign("KGRP");
      g.CID.assign("8");
      g.BESCHREIBUNG.assign("group");
      // Copied from the first control, so what is not set again, such as WEL, stays the same; the
      // axis reference is emptied.
      g.BEZYACHSE.clear();
      const int32_t slot = KTR_NEWSLOT();
      ASSERT_TRUE(KTR_CREATE(slot, g));
      // The slot is kept in a variable because the group mark is set on the same control after its
      // creation.
      KTR_SETGROUP(slot, 1);
    }
  }
  std::string read(std::string_view name) {
    // Resets the unit table first, so that the file is read after its unit is released. A test can
    // no longer write to that unit afterwards.
    unit_table_reset();
    return test::TempDir::read(dir.file(name));
  }
  bool exists(std::string_view name) { return std::filesystem::exists(dir.file(name)); }
  test::TempDir dir;
  SubmodelOutputArgs args;
};

// The series name joins key and CID, T001 and 1 giving T001_1. The group's row shows GRP in place
// of a state and "-" in place of a unit.
TEST_F(ControlResults, DescriptionAndSeries) {
  create(true, true);
  ASSERT_TRUE(KTR_OUTPUT(args));
  const std::string info = read("SYS.KTR.WELINFO");
  EXPECT_NE(info.find("AnzahlElemente=         2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Kennung=KTR\nBeschreibung=Rules&Controls\n"), std::string::npos) << info;
  EXPECT_NE(info.find("[Elemente]\nT001_1;1ZU;inflow rule;m3/s;     0\nKGRP_8;GRP;group;-;     1\n"),
            std::string::npos)
      << info;
  EXPECT_TRUE(exists("SYS.KTR.WEL"));
  EXPECT_EQ(KTR_IDBYNAME("T001_1"), 7);
  // A name that no control has gives 0, so 0 cannot serve as the ID of a real control.
  EXPECT_EQ(KTR_IDBYNAME("T001_2"), 0);
}

TEST_F(ControlResults, CsvHeadsAndBinarySeries) {
  create(true);
  args.semicolon = true;
  ASSERT_TRUE(KTR_OUTPUT(args));
  const std::string wel = read("SYS.KTR.WEL");
  EXPECT_NE(wel.find("T001_1  ;"), std::string::npos) << wel;
  EXPECT_NE(wel.find("m3/s;"), std::string::npos) << wel;

  // Starts the fixture again for the binary case within one test. The folder is a member and
  // survives this, so the text series of the first pass has to be removed, or the last check would
  // find it.
  TearDown();
  std::filesystem::remove(dir.file("SYS.KTR.WEL"));
  SetUp();
  create(true);
  args.binary = true;
  ASSERT_TRUE(KTR_OUTPUT(args));
  unit_table_reset();
  EXPECT_TRUE(exists("SYS.KTR.WBL"));
  EXPECT_FALSE(exists("SYS.KTR.WEL"));
}

// With WEL off, output and step both succeed but do nothing; neither the description nor the
// series file may appear.
TEST_F(ControlResults, NoOutputControlWritesNoFile) {
  create(false);
  ASSERT_TRUE(KTR_OUTPUT(args));
  EXPECT_TRUE(KTR_OUTVALUES(141, DATE_JOIN(2020, 1, 1, 1, 0), "01.01.2020 01:00"));
  EXPECT_FALSE(exists("SYS.KTR.WELINFO"));
  EXPECT_FALSE(exists("SYS.KTR.WEL"));
}

// Three different factors show which one is written: a linked control gives the first, 0.250, and
// any other the second, 0.500. The three decimals come from the fixture's arguments.
TEST_F(ControlResults, ObjectiveLinkedControlWritesTheFactorOfTheStepStart) {
  for (bool linked : {false, true}) {
    // Each pass needs fresh controls and result files, otherwise the value of the first pass could
    // satisfy the second.
    TearDown();
    SetUp();
    create(true);
    KTR_RECORD& r = *KTR_GETPTR(1);
    r.ZIELBEZUG = linked;
    r.FAKTOR = {0.25f, 0.5f, 0.75f};
    ASSERT_TRUE(KTR_OUTPUT(args));
    const DATE_VALUE d = DATE_JOIN(2020, 1, 1, 1, 0);
    ASSERT_TRUE(RESULT_START(d, "01.01.2020 01:00"));
    ASSERT_TRUE(KTR_OUTVALUES(141, d, "01.01.2020 01:00"));
    const std::string wel = read("SYS.KTR.WEL");
    EXPECT_NE(wel.find(linked ? "0.250" : "0.500"), std::string::npos) << wel;
  }
}


// A factor that is not a finite number fails the step: nothing of it is
// written, and the log names the control, the value and the date.
TEST_F(ControlResults, AFactorThatIsNotANumberFailsTheStepNamingControlAndDate) {
  const struct {
    float factor;
    const char* logged;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), "ERROR;Control T001_1: result value is not a number (NaN) at 01.01.2020 01:00"},
      {-std::numeric_limits<float>::infinity(), "ERROR;Control T001_1: result value is infinite (-Inf) at 01.01.2020 01:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    TearDown();
    SetUp();
    LOG_INIT();
    int32_t log_unit = 46;
    ASSERT_TRUE(LOG_OPEN(log_unit, dir.file("SYS.log"), "QUELIX"));
    create(true);
    // Only the middle factor is bad, the one an unlinked control writes. Its finite neighbours
    // show that the check concerns the value being written.
    KTR_GETPTR(1)->FAKTOR = {0.25f, c.factor, 0.75f};
    ASSERT_TRUE(KTR_OUTPUT(args));
    const DATE_VALUE d = DATE_JOIN(2020, 1, 1, 1, 0);
    ASSERT_TRUE(RESULT_START(d, "01.01.2020 01:00"));
    // The set-up and the start of the step succeed; the failure must come from writing the values.
    EXPECT_FALSE(KTR_OUTVALUES(141, d, "01.01.2020 01:00"));
    const std::string wel = read("SYS.KTR.WEL");
    // Both spellings are searched for, since the text of a non-finite number depends on how it is
    // formatted.
    for (const char* bad : {"nan", "NaN", "inf", "Inf"}) EXPECT_EQ(wel.find(bad), std::string::npos) << wel;
    // Read directly, as read() above has already reset the unit table.
    const std::string log = test::TempDir::read(dir.file("SYS.log"));
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace qx
