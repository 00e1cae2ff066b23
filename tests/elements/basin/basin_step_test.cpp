// The basin's step: the linear storage in closed form, the factors, the
// outlets and sums, repeated passes, the steepness check with its proposal
// file, and the structure tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "core/log_file.h"
#include "elements/basin/basin_fixture.h"
#include "model/table_interpolation.h"

namespace qx::test {
namespace {

class BasinStep : public BasinTest {
 protected:
  // The proposal file goes to the working folder: the test's own folder.
  void SetUp() override {
    BasinTest::SetUp();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    BasinTest::TearDown();
  }
  // Capacity 1e6 m3 over 100..104 mNN; own tables Q = k V with
  // k = 1e-5 1/s (10 m3/s at the capacity), extended to 10 times it.
  BEK_RECORD& linear(int32_t nfun, double content) {
    BEK_RECORD& r = basin(1e6, content, nfun);
    std::vector<std::pair<std::vector<double>, std::vector<double>>> t;
    for (int32_t k = 0; k < nfun; ++k) t.push_back({{0.0, 1e6}, {0.0, 10.0}});
    tables(t);
    for (int32_t k = 0; k < nfun; ++k) r.FKTID[static_cast<size_t>(k)] = k + 1;
    return r;
  }
  std::string proposal() const { return TempDir::read("$$$Fkt.ERR"); }
  std::filesystem::path cwd_;
};

// V1 = V0 e^(-k dt) + (I / k)(1 - e^(-k dt)) and the mean release
// I - (V1 - V0) / dt, with k = 1e-5 1/s, I = 5 m3/s, dt = 3600 s, V0 = 1e5 m3.
TEST_F(BasinStep, ALinearTableMeetsTheClosedForm) {
  BEK_RECORD& r = linear(1, 1e5);
  ASSERT_TRUE(step(5.0f)) << error_text();
  const double k = 1e-5, I = 5.0, dt = 3600.0, V0 = 1e5;
  const double V1 = V0 * std::exp(-k * dt) + I / k * (1.0 - std::exp(-k * dt));
  const double Q = I - (V1 - V0) / dt;
  EXPECT_NEAR(r.VOLBEK[0], V1, 1e-6 * V1);
  EXPECT_NEAR(r.FKTQAB[0], Q, 1e-6 * Q);
  EXPECT_NEAR(q_[0], Q, 1e-6 * Q);
  EXPECT_EQ(q_[1], 0.0f);
  EXPECT_EQ(qt_[0], 0.0f);
  EXPECT_EQ(qt_[1], 0.0f);
  EXPECT_DOUBLE_EQ(r.VOLBEK[1], V0);  // the start of the step is kept
  EXPECT_DOUBLE_EQ(r.QZU, 5.0);
  EXPECT_DOUBLE_EQ(r.VOLZU[0], 18.0);  // 3600 s * 5 m3/s / 1000
  EXPECT_NEAR(r.VOLAB[0], dt * Q / 1000.0, 1e-6 * dt * Q / 1000.0);
  EXPECT_DOUBLE_EQ(r.VOLSURFACE[0], 0.0);
}

// No functions: the content takes the whole inflow, the outlets stay 0 and
// the release sum does not move.
TEST_F(BasinStep, WithoutFunctionsTheInflowIsStored) {
  BEK_RECORD& r = basin(1e6, 1e5, 0);
  r.VOLAB = {7.0, 7.0};
  ASSERT_TRUE(step(2.0f)) << error_text();
  EXPECT_NEAR(r.VOLBEK[0], 1e5 + 7200.0, 1e-6);
  EXPECT_EQ(q_[0], 0.0f);
  EXPECT_EQ(q_[1], 0.0f);
  EXPECT_EQ(qt_[0], 0.0f);
  EXPECT_DOUBLE_EQ(r.VOLAB[0], r.VOLAB[1]);
}

// The control's factor scales an own table (k halves); a structure-based
// function takes 1.0 under a control.
TEST_F(BasinStep, ControlFactors) {
  controls({{5, 0.5f}});
  BEK_RECORD& r = linear(1, 1e5);
  r.KTRID[0] = 5;
  ASSERT_TRUE(step(0.0f));
  // V1 = V0 e^(-0.5 k dt) without inflow.
  EXPECT_NEAR(r.VOLBEK[0], 1e5 * std::exp(-0.5e-5 * 3600.0), 1e-6 * 1e5);

  // A weir at 100.0 mNN, the curve's lowest level: the same release with
  // and without its control. Its table's first two points share the volume
  // 0 at the discharge 0, which the steepness check passes.
  hya_file({hya_weir({.id = "1", .ktr = "0", .crest = "100.0", .width = "1.0"})});
  ASSERT_TRUE(read_all());
  r.SKALTYP[0] = BEK_SOURCE_WEIR;
  r.HYAID[0] = 1;
  r.FKTID[0] = 0;
  ASSERT_TRUE(step(0.0f)) << error_text();
  const float with_control = r.FKTQAB[0];
  r.KTRID[0] = 0;
  ASSERT_TRUE(step(0.0f));
  EXPECT_GT(with_control, 0.0f);
  EXPECT_EQ(r.FKTQAB[0], with_control);
}

// A function without outlet is released but reaches no outlet and no sum;
// two functions on one outlet add up there.
TEST_F(BasinStep, OutletsOfTheFunctions) {
  BEK_RECORD& r = linear(2, 1e5);
  r.IABSYS = {0, 1};
  ASSERT_TRUE(step(0.0f));
  EXPECT_GT(r.FKTQAB[0], 0.0f);
  EXPECT_FLOAT_EQ(q_[0], r.FKTQAB[1]);
  EXPECT_NEAR(r.VOLAB[0], 3.6 * r.FKTQAB[1], 1e-9 + 1e-6 * r.VOLAB[0]);

  r.IABSYS = {1, 1};
  ASSERT_TRUE(step(0.0f));
  EXPECT_FLOAT_EQ(q_[0], r.FKTQAB[0] + r.FKTQAB[1]);
  // Two equal tables: V1 = V0 e^(-2 k dt), their release shared equally.
  EXPECT_NEAR(r.VOLBEK[0], 1e5 * std::exp(-2e-5 * 3600.0), 1e-6 * 1e5);
  EXPECT_FLOAT_EQ(r.FKTQAB[0], r.FKTQAB[1]);
}

// A second pass starts again from the start of the step.
TEST_F(BasinStep, ASecondPassGivesTheSameResult) {
  BEK_RECORD& r = linear(1, 1e5);
  r.VOLZU = {4.0, 4.0};
  r.VOLAB = {1.0, 1.0};
  ASSERT_TRUE(step(3.0f));
  const auto first = std::tuple{r.VOLBEK[0], r.VOLZU[0], r.VOLAB[0], r.FKTQAB[0]};
  ASSERT_TRUE(step(3.0f));
  EXPECT_EQ(first, (std::tuple{r.VOLBEK[0], r.VOLZU[0], r.VOLAB[0], r.FKTQAB[0]}));
  // The inflow volume is formed in single precision: 3600 * 3 / 1000.
  EXPECT_DOUBLE_EQ(r.VOLZU[0], 4.0 + static_cast<double>(3600.0f * 3.0f / 1000.0f));
}

// A function with no table: the solver refuses the step, and the log
// names the basin and the function.
TEST_F(BasinStep, AFunctionWithoutTableFailsTheStep) {
  BEK_RECORD& r = basin(1e6, 1e5, 1);
  r.FKTID[0] = 0;
  EXPECT_FALSE(step(1.0f));
  EXPECT_EQ(log_count("ERROR", "B001"), 1);
  EXPECT_EQ(log_count("ERROR", "Q01"), 1);
}

// Scaled slope 57 passes; 57.0001 fails with -10 and the proposal of the
// first segment widened: X(2) = X(1) + 2 w, w = |ym - Y(1)| / 57 with
// ym = 57000.1 / 2, so X(2) = 57000.1 / 57 = 1000.0018; the third point
// is the table's extension to 10 X(2) on the last segment.
TEST_F(BasinStep, TheSteepnessCheckAndItsProposal) {
  BEK_RECORD& r = basin(1e6, 100.0, 1);
  tables({{{0.0, 1000.0}, {0.0, 57000.0}}});
  r.FKTID[0] = 1;
  ASSERT_TRUE(step(0.0f)) << error_text();
  functions_reset();
  tables({{{0.0, 1000.0}, {0.0, 57000.1}}});
  EXPECT_FALSE(step(0.0f));
  EXPECT_EQ(SIM_ERRCODE(), -10);
  EXPECT_EQ(proposal(), std::string(" Funktionsvorschlag: \n f\xFC"
                                    "r die Funktion: B001 Q01\n <X-Wert > <Y-Wert > \n"
                                    "         0.         0.\n"
                                    "      1000.     57000.\n"
                                    "     10000.    570001.\n"));
  EXPECT_EQ(log_count("ERROR", "B001"), 1);
  EXPECT_EQ(log_count("ERROR", "Q01"), 1);
  // The next failure replaces the file whole.
  functions_reset();
  tables({{{0.0, 10.0}, {0.0, 57000.0}}});
  EXPECT_FALSE(step(0.0f));
  EXPECT_EQ(proposal().find("57000."), proposal().rfind("57000."));
}

// The check on its own, with the scales of the solver's lists: a slope of
// 30000 / 1000 = 30 becomes 60 with the discharge scale 2 (too steep), and
// 30 again with the volume scale 2 as well.
TEST_F(BasinStep, TheCheckWithItsScales) {
  const BEK_RECORD& r = basin(1e6, 100.0, 1);
  const double X[] = {0.0, 1000.0}, Y[] = {0.0, 30000.0}, M[] = {0.0, 30.0};
  StorageTables t;
  t.set(1, X, Y, M);
  const int32_t n[] = {2};
  const double bela[] = {5.0, 2.0}, flat[] = {1.0, 1.0}, both[] = {1.0, 2.0};
  EXPECT_TRUE(BEK_CHECKFKT(r, 1, 1, n, t, flat, flat));
  EXPECT_TRUE(BEK_CHECKFKT(r, 1, 0, n, t, bela, flat));  // no function, nothing checked
  EXPECT_FALSE(BEK_CHECKFKT(r, 1, 1, n, t, bela, flat));
  EXPECT_EQ(SIM_ERRCODE(), -10);
  EXPECT_NE(proposal().find("B001 Q01"), std::string::npos);
  EXPECT_TRUE(BEK_CHECKFKT(r, 1, 1, n, t, bela, both));
}

// Functions of other sources keep their tables; a weir function of a basin
// without a storage curve cannot be built.
TEST_F(BasinStep, StructureTablesReplaceOnlyStructureFunctions) {
  BEK_RECORD& r = basin(1e6, 100.0, 1);
  const double X[] = {0.0, 1000.0}, Y[] = {0.0, 1.0}, M[] = {0.0, 0.001};
  StorageTables t;
  t.set(1, X, Y, M);
  int32_t n[] = {2};
  double bela[] = {5.0, 0.5};
  const double fak[] = {1.0};
  r.SKALTYP[0] = 1;
  EXPECT_TRUE(BEK_RELEASE(r, 1, 1, n, t, bela, fak));
  EXPECT_EQ(n[0], 2);
  EXPECT_EQ(t.X[0], X);
  EXPECT_EQ(bela[1], 0.5);
  r.SKALTYP[0] = BEK_SOURCE_WEIR;
  r.FKNLID = 0;
  EXPECT_FALSE(BEK_RELEASE(r, 1, 1, n, t, bela, fak));
  EXPECT_EQ(log_count("ERROR", "no storage curve"), 1);
}

// A weir whose lowest level is the level at the capacity fails with -41;
// a pipe outlet in the same place is not refused for it.
TEST_F(BasinStep, AWeirAtTheTopOfTheCurve) {
  hya_file({hya_weir({.id = "1", .ktr = "0", .crest = "104.0"}),
            hya_pipe("2", "0", {.inlet = "104.0", .length = "10.0", .diameter = "500"})});
  ASSERT_TRUE(read_all());
  BEK_RECORD& r = basin(1e6, 1e5, 1);
  r.SKALTYP[0] = BEK_SOURCE_WEIR;
  r.HYAID[0] = 1;
  EXPECT_FALSE(step(1.0f));
  EXPECT_EQ(SIM_ERRCODE(), -41);
  EXPECT_EQ(log_count("ERROR", "Q01"), 1);
  run_error_reset();
  r.SKALTYP[0] = BEK_SOURCE_PIPE;
  r.HYAID[0] = 2;
  step(1.0f);
  EXPECT_NE(SIM_ERRCODE(), -41);
}

// Below the crest the weir gives nothing; the table is kept while its
// inputs hold and gives the numbers of a fresh build; a new crest rebuilds it.
TEST_F(BasinStep, AWeirTableIsBuiltWhenItsInputsChange) {
  hya_file({hya_weir({.id = "1", .ktr = "0", .crest = "102.0", .width = "2.0"})});
  ASSERT_TRUE(read_all());
  BEK_RECORD& r = basin(1e6, 4e5, 1);  // 101.6 mNN
  r.SKALTYP[0] = BEK_SOURCE_WEIR;
  r.HYAID[0] = 1;
  ASSERT_TRUE(step(1.0f)) << error_text();
  EXPECT_EQ(r.FKTQAB[0], 0.0f);
  EXPECT_NEAR(r.VOLBEK[0], 4e5 + 3600.0, 1e-6);
  // Above the crest: a release.
  r.VOLBEK = {8e5, 8e5};  // 103.2 mNN
  ASSERT_TRUE(step(1.0f));
  const float kept = r.FKTQAB[0];
  const double volume = r.VOLBEK[0];
  EXPECT_GT(kept, 0.0f);
  ASSERT_TRUE(r.structure[0].valid);
  EXPECT_FLOAT_EQ(r.structure[0].HoMin, 102.0f);
  r.structure[0].valid = false;
  ASSERT_TRUE(step(1.0f));
  EXPECT_EQ(r.FKTQAB[0], kept);
  EXPECT_EQ(r.VOLBEK[0], volume);
  ASSERT_TRUE(HYA_SETWEHRKANTE(1, "HYA_WEHRKANTE", 103.0f));
  ASSERT_TRUE(step(1.0f));
  EXPECT_FLOAT_EQ(r.structure[0].HoMin, 103.0f);
  EXPECT_LT(r.FKTQAB[0], kept);
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// A pipe outlet releases above its inlet and nothing below it; the
// content closes its balance V1 = V0 + dt (I - q) at every step.
TEST_F(BasinStep, APipeOutletReleasesAboveItsInlet) {
  hya_file({hya_pipe("2", "0", {.inlet = "101.0", .length = "20.0", .diameter = "400"})});
  ASSERT_TRUE(read_all());
  BEK_RECORD& r = basin(1e6, 8e5, 1);  // 103.2 mNN
  r.SKALTYP[0] = BEK_SOURCE_PIPE;
  r.HYAID[0] = 2;
  for (const double content : {8e5, 1e5}) {  // 103.2 and 100.4 mNN
    SCOPED_TRACE(content);
    r.VOLBEK = {content, content};
    ASSERT_TRUE(step(0.2f)) << error_text();
    EXPECT_EQ(content > 2.5e5, r.FKTQAB[0] > 0.0f);
    EXPECT_NEAR(r.VOLBEK[0], content + 3600.0 * (0.2 - r.FKTQAB[0]), 1e-3);
    EXPECT_FLOAT_EQ(q_[0], r.FKTQAB[0]);
  }
}

}  // namespace
}  // namespace qx::test
