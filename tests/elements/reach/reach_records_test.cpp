// The reach containers: the section limit MAXNKM of the calibration file
// with its log entry, the refusal of values that cannot be a limit, and the
// numbering of new reaches; the kind's row of the element-kind table.
#include <gtest/gtest.h>

#include <string>

#include "elements/reach/reach_fixture.h"
#include "elements/reach/reach_kind.h"

namespace {

using namespace qx;
using qx::test::ReachTest;

class ReachRecords : public ReachTest {};

TEST_F(ReachRecords, WithoutCalibrationFileTheLimitIs12AndNothingIsLogged) {
  reach_state().MAXNKM = 3;  // as a previous job might leave it
  ASSERT_TRUE(TRS_ALLOCATE(2, kal_path()));
  EXPECT_EQ(reach_state().MAXNKM, 12);
  EXPECT_EQ(log_count("", "Kalibrierung"), 0);
}

TEST_F(ReachRecords, LimitFromTheCalibrationFileIsCappedAndLogged) {
  const struct {
    const char* kal;
    int32_t want;
    const char* entry;  // nullptr: no calibration entry
  } cases[] = {
      // " --- " + label + one blank + I5.
      {"[TRS]\nMAXNKM=5\n", 5, " --- Kalibrierung - TRS Abschnitte:     5"},
      {"[TRS]\nMAXNKM=20\n", 12, " --- Kalibrierung - TRS Abschnitte:    12"},
      {"[TRS]\nMAXNKM=12\n", 12, " --- Kalibrierung - TRS Abschnitte:    12"},
      {"[TRS]\nMAXNKM=\n", 12, nullptr},
      {"[EZG]\nMAXNKM=5\n", 12, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kal);
    SetUp();
    write_kal(c.kal);
    ASSERT_TRUE(TRS_ALLOCATE(1, kal_path()));
    EXPECT_EQ(reach_state().MAXNKM, c.want);
    const std::vector<std::string> entries = log_entries();
    int found = 0;
    for (const std::string& e : entries)
      if (e.find("Kalibrierung") != std::string::npos) {
        ++found;
        if (c.entry) {
          EXPECT_EQ(e.substr(e.size() - std::string(c.entry).size()), c.entry);
        }
      }
    EXPECT_EQ(found, c.entry ? 1 : 0);
    EXPECT_FALSE(unit_is_connected(43));
    TearDown();
  }
}

TEST_F(ReachRecords, LimitThatIsNoWholeNumberOfAtLeastOneIsIgnoredWithAWarning) {
  for (const char* v : {"0", "-3", "abc", "5.5"}) {
    SCOPED_TRACE(v);
    SetUp();
    write_kal(std::string("[TRS]\nMAXNKM=") + v + "\n");
    ASSERT_TRUE(TRS_ALLOCATE(1, kal_path()));
    EXPECT_EQ(reach_state().MAXNKM, 12);
    EXPECT_EQ(log_count("WARNING", std::string("MAXNKM=") + v), 1);
    TearDown();
  }
}

TEST_F(ReachRecords, CalibrationReadOnItsOwnSetsTheLimitAgain) {
  allocate(1);
  write_kal("[TRS]\nMAXNKM=7\n");
  ASSERT_TRUE(TRS_READKAL(kal_path()));
  EXPECT_EQ(reach_state().MAXNKM, 7);
  EXPECT_FALSE(unit_is_connected(43));
  write_kal("[SETTINGS]\nVERSION=2000\n");
  ASSERT_TRUE(TRS_READKAL(kal_path()));
  EXPECT_EQ(reach_state().MAXNKM, 12);
  EXPECT_EQ(log_count("", "Kalibrierung"), 1);
}

TEST_F(ReachRecords, ReachNumbersInOrderAndMessage50WhenNoneIsFree) {
  allocate(3);
  EXPECT_EQ(TRS_NEWID(), 1);
  EXPECT_EQ(TRS_NEWID(), 2);
  EXPECT_EQ(TRS_NEWID(), 3);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(TRS_NEWID(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("TRS "), std::string::npos);
  EXPECT_TRUE(reach_state().error);
}

TEST_F(ReachRecords, NegativeCountGivesNoReach) {
  ASSERT_TRUE(TRS_ALLOCATE(-4, kal_path()));
  EXPECT_EQ(reach_state().NTRS, 0);
  EXPECT_EQ(TRS_NEWID(), 0);
}

TEST_F(ReachRecords, KindRowTakesCalibrationFileAndTestUnitFromTheRun) {
  ElementKindTable& kinds = element_kind_table();
  register_reach_kind(kinds);
  ElementKindOps& trs = kinds.by_code[KSYS_TRS];
  ASSERT_TRUE(trs.ALLOCATE && trs.NEWID && trs.READ);
  write_kal("[TRS]\nMAXNKM=4\n");
  const std::string kal = kal_path();
  run_context_fill().calibration_file = kal;
  run_context_fill().trs_test_unit = 9956;
  ASSERT_TRUE(trs.ALLOCATE(2));
  EXPECT_EQ(reach_state().MAXNKM, 4);
  EXPECT_EQ(reach_state().test_unit, 9956);
  EXPECT_EQ(trs.NEWID(), 1);
}

TEST_F(ReachRecords, TranslationRecordHoldsABufferOfNPlusOneZeros) {
  allocate(2);
  const int32_t j = TRS_CREATE_TFIK(3, 200, 0.25f);
  ASSERT_EQ(j, 1);
  const TFIK_RECORD* r = reach_state().TFIKCONT.GET(j);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->PTRTRANS, std::vector<float>(4, 0.0f));
  EXPECT_EQ(r->NTRANS, 3);
  EXPECT_EQ(r->TRANSTIME, 200);
  EXPECT_EQ(r->SHARE2AB, 0.25f);
  EXPECT_EQ(TRS_CREATE_TFIK(0, 0, 0.0f), 2);
  EXPECT_EQ(TRS_CREATE_TFIK(0, 0, 0.0f), 0);  // no free entry
}

TEST_F(ReachRecords, PipeByPrandtlColebrook) {
  allocate(1);
  // D 1 m, circular, Js 1 per mille, kB 1 mm, L 1000 m, in single precision:
  // A = 3.141593 * 0.5^2 = 0.785398; u = sqrt(19.613 * 0.001) = 0.1400464;
  // x = 3.2881e-6 / 0.1400464 + 0.001 / 3.71 = 2.34787e-5 + 2.69542e-4 = 2.93021e-4;
  // Q = -2 log10(x) u A = 2 * 3.53310 * 0.1400464 * 0.785398 = 0.77723;
  // characteristic length 0.4 * 1 / 0.001 = 400 m: 1000 / 400 = 2.5 gives 3;
  // DX = 333.333; KSTOR = 333.333 * 0.64 / 0.77723 / 60 = 4.5747 min.
  float qfull = 0.0f;
  const int32_t j = TRS_CREATE_TROR(1000.0f, 1.0f, 0.0f, 0.001f, 0.001f, 0.1f, qfull);
  ASSERT_EQ(j, 1);
  const TROR_RECORD* r = reach_state().TRORCONT.GET(j);
  EXPECT_NEAR(r->AREA, 0.785398f, 1e-6f);
  EXPECT_NEAR(r->VOLFULL, 785.398, 1e-3);
  EXPECT_EQ(r->NSECT, 3);
  EXPECT_NEAR(r->DX, 333.333f, 1e-3f);
  EXPECT_NEAR(r->QFULL, 0.77723f, 2e-5f);
  EXPECT_EQ(qfull, r->QFULL);
  EXPECT_NEAR(r->KSTOR, 4.5747f, 2e-4f);
  EXPECT_EQ(r->SHARE2AB, 0.1f);
}

TEST_F(ReachRecords, PipeSectionsStayWithin1And12) {
  allocate(3);
  float q = 0.0f;
  // Characteristic length 400 m: 100 m gives 0.25 (1), 20 km gives 50 (12).
  for (const auto& [length, want] : {std::pair{100.0f, 1}, std::pair{20000.0f, 12}, std::pair{1400.0f, 4}}) {
    const int32_t j = TRS_CREATE_TROR(length, 1.0f, 0.0f, 0.001f, 0.001f, 0.0f, q);
    ASSERT_GT(j, 0);
    EXPECT_EQ(reach_state().TRORCONT.GET(j)->NSECT, want) << length;
  }
}

TEST_F(ReachRecords, PipeWhoseRoughnessLeavesNoDischargeIsRefusedWithALogError) {
  allocate(1);
  float q = 1.0f;
  // kB 4 m on D 1 m: x = 4 / 3.71 > 1, so log10(x) > 0 and Q < 0.
  EXPECT_EQ(TRS_CREATE_TROR(1000.0f, 1.0f, 0.0f, 0.001f, 4.0f, 0.0f, q, "S007"), 0);
  EXPECT_EQ(q, 0.0f);
  EXPECT_EQ(log_count("ERROR", "S007"), 1);
  EXPECT_EQ(reach_state().TRORCONT.GET(1), nullptr);
}

TEST_F(ReachRecords, SectionsNearestWholeNumberWithinTheLimit) {
  const struct {
    double ratio;
    int32_t max, want;
  } cases[] = {
      {3000.0 / 400.0, 12, 8},  // 7.5 gives 8
      {3000.0 / 400.0, 5, 5},
      {1.0 / 2.5, 12, 1},  // a characteristic length above 2 L
      {1.49, 12, 1},
      {1.5, 12, 2},
      {2.49, 12, 2},
      {0.0, 12, 1},
      {-1.0, 12, 1},
      {1e30, 12, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(reach_sections(c.ratio, c.max), c.want) << c.ratio << " " << c.max;
}

}  // namespace
