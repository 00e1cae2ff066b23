// The catchment calibration of <System>.KAL: defaults, rules, log lines,
// and the refusal of values that do not read.
#include <gtest/gtest.h>

#include <string>

#include "elements/catchment/catchment_fixture.h"

namespace {

using namespace qx;
using qx::test::CatchmentTest;

class CatchmentCalibration : public CatchmentTest {
 protected:
  // The log entries that contain `text`.
  std::vector<std::string> entries_with(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& e : log_entries())
      if (e.find(text) != std::string::npos) out.push_back(e);
    return out;
  }
  // True when an entry ends with exactly `tail`.
  bool logged(const std::string& tail) {
    for (const std::string& e : log_entries())
      if (e.size() >= tail.size() && e.compare(e.size() - tail.size(), tail.size(), tail) == 0) return true;
    return false;
  }
  const EzgCalibration& cal() { return catchment_state().cal; }
};

TEST_F(CatchmentCalibration, WithoutFileEveryDefaultHoldsAndNothingIsLogged) {
  hydrotope_state().cal.EFL_AGGREGATEALL = true;  // as the hydrotope calibration might leave it
  hydrotope_state().cal.EFL_AEMINPROZ = 5.0f;
  ASSERT_TRUE(EZG_READKAL(kal_path()));
  const EzgCalibration& c = cal();
  for (int32_t n : {c.NKasInt, c.NKasInt2, c.NKasBas, c.NKasBas2}) EXPECT_EQ(n, 3);
  for (float f : {c.RetKonFakUrb, c.RetKonFakNat, c.RetKonFakInt, c.RetKonFakInt2, c.RetKonFakBas,
                  c.RetKonFakBas2, c.SInt, c.SInt2, c.SBas, c.SBas2, c.GWShare})
    EXPECT_EQ(f, 1.0f);
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(c.EZG_CN_JGG[m], 1.0);
    EXPECT_EQ(c.EZG_FAKTOR_MULD_VG_JGG[m], 1.0f);
    EXPECT_EQ(c.EZG_FAKTOR_MULD_UNV_JGG[m], 1.0f);
  }
  EXPECT_TRUE(c.EZGKALOLD);
  EXPECT_FALSE(hydrotope_state().cal.EFL_AGGREGATEALL);
  EXPECT_EQ(hydrotope_state().cal.EFL_LNZDELTAPROZ, 0.0);
  EXPECT_EQ(hydrotope_state().cal.EFL_KFTOLERANCE, 0.0f);
  EXPECT_EQ(hydrotope_state().cal.EFL_AEMINPROZ, 0.0f);
  EXPECT_TRUE(entries_with("Calibration - ").empty());
}

TEST_F(CatchmentCalibration, VersionDecidesTheOldFlag) {
  const struct {
    const char* settings;
    const char* logged;  // the I5 field
    bool old;
  } cases[] = {
      {"[SETTINGS]\nOther=1\n", " 2000", true},
      {"[SETTINGS]\nVERSION=2500\n", " 2500", false},
      {"[SETTINGS]\nVERSION=3234\n", " 3234", false},
      {"[SETTINGS]\nVERSION=2501\n", " 2501", true},
      {"[SETTINGS]\nVERSION=abc\n", " 2000", true},  // not a whole number: as if absent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    SetUp();
    write_kal(c.settings);
    ASSERT_TRUE(EZG_READKAL(kal_path()));
    EXPECT_EQ(cal().EZGKALOLD, c.old);
    EXPECT_TRUE(logged(std::string(" ---Calibration - Version (EZG): ") + c.logged));
    TearDown();
  }
}

TEST_F(CatchmentCalibration, StorageNumbersAreCappedAndNonPositiveOnesIgnored) {
  const struct {
    const char* value;
    int32_t want;
    const char* logged;  // nullptr: no line
  } cases[] = {{"9", 5, " ---Calibration - Storage Baseflow:     5"},
               {"4", 4, " ---Calibration - Storage Baseflow:     4"},
               {"0", 3, nullptr},
               {"-2", 3, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetUp();
    write_kal(std::string("[EZGKALIB]\nNKasBas=") + c.value + "\n");
    ASSERT_TRUE(EZG_READKAL(kal_path()));
    EXPECT_EQ(cal().NKasBas, c.want);
    if (c.logged)
      EXPECT_TRUE(logged(c.logged));
    else
      EXPECT_TRUE(entries_with("Storage Baseflow").empty());
    TearDown();
  }
}

TEST_F(CatchmentCalibration, FactorsAtMostZeroBecomeOne) {
  for (const char* v : {"0", "-0.5"}) {
    SCOPED_TRACE(v);
    SetUp();
    write_kal(std::string("[EZGKALIB]\nRetKonFakInt=") + v + "\n");
    ASSERT_TRUE(EZG_READKAL(kal_path()));
    EXPECT_EQ(cal().RetKonFakInt, 1.0f);
    EXPECT_TRUE(logged(" ---Calibration - Factor Recession Interflow:    1.000"));
    TearDown();
  }
}

TEST_F(CatchmentCalibration, DeepShareMultiplierUnderEitherKey) {
  const struct {
    const char* text;
    float want;
  } cases[] = {{"[EZGKALIB]\nGWShare=-1\nBetaBasisFak=2\n", 0.0f}, {"[EZGKALIB]\nBetaBasisFak=2\n", 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    write_kal(c.text);
    ASSERT_TRUE(EZG_READKAL(kal_path()));
    EXPECT_EQ(cal().GWShare, c.want);
    EXPECT_EQ(entries_with("Multiplier for proportion").size(), 1u);
    TearDown();
  }
}

TEST_F(CatchmentCalibration, PatternAndSwitchesOfTheEzgSection) {
  write_kal(
      "[EZG]\nEFL_AggregationAll=1\nEZG_LnzDeltaProz=12.5\nCNJGG=1\n1 2 3 4 5 6\n7,8,9,10,11,12\n"
      "[EZGKALIB]\nMuldenverlustNatJGG=0\n2 2 2 2 2 2 2 2 2 2 2 2\n");
  ASSERT_TRUE(EZG_READKAL(kal_path()));
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(cal().EZG_CN_JGG[m], m + 1.0);
    EXPECT_EQ(cal().EZG_FAKTOR_MULD_UNV_JGG[m], 1.0f);  // a count of 0 reads nothing
  }
  EXPECT_TRUE(hydrotope_state().cal.EFL_AGGREGATEALL);
  EXPECT_EQ(hydrotope_state().cal.EFL_LNZDELTAPROZ, 12.5);
  EXPECT_TRUE(logged(" ---Calibration - HRU Aggregation all:    -1"));
  EXPECT_TRUE(logged(" ---Calibration - Deviation Land Use [%]:   12.500"));
  EXPECT_TRUE(logged(" ---Calibration - CN Curve Number monthly pattern:"));
  // The pattern is read but acts nowhere: a warning says so.
  const std::vector<std::string> warn = entries_with("CNJGG");
  ASSERT_EQ(warn.size(), 1u);
  EXPECT_EQ(warn[0].rfind("WARNING", 0), 0u) << warn[0];
  EXPECT_TRUE(entries_with("Annual pattern Depression loss").empty());
}

TEST_F(CatchmentCalibration, UnreadableValuesKeepTheDefaultAndTheSetUpGoesOn) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {{"[EZGKALIB]\nSInt=abc\n", "SInt"},
               {"[EZGKALIB]\nNKasInt=abc\n", "NKasInt"},
               {"[EZGKALIB]\nMuldenverlustVGJGG=1\n1 2 3 4 5 6 7 8 9 10 11\n", "MuldenverlustVGJGG"},
               {"[EZG]\nCNJGG=x\n", "CNJGG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();
    write_kal(c.text);
    EXPECT_TRUE(EZG_READKAL(kal_path()));
    EXPECT_EQ(cal().SInt, 1.0f);
    EXPECT_EQ(cal().NKasInt, 3);
    for (int m = 0; m < 12; ++m) EXPECT_EQ(cal().EZG_FAKTOR_MULD_VG_JGG[m], 1.0f);
    const std::vector<std::string> err = entries_with(std::string("] ") + c.key);
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0].rfind("ERROR", 0), 0u) << err[0];
    EXPECT_NE(err[0].find("Sys.KAL"), std::string::npos);
    TearDown();
  }
  // The container's allocation goes on with the default.
  SetUp();
  write_kal("[EZGKALIB]\nNKasInt=abc\n");
  EXPECT_TRUE(EZG_ALLOCATE(1, kal_path()));
  EXPECT_EQ(cal().NKasInt, 3);

}

}  // namespace
