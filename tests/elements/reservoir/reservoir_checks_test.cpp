// The balance section of the reservoir step as an operation of its own, and
// the steepness check of release tables with its proposal file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "elements/reservoir/reservoir_run_fixture.h"
#include "model/run_error.h"
#include "model/storage_solver.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using Table = std::array<double, TAL_TABLE_MAX>;

class ReservoirChecks : public test::ReservoirRunTest {
 protected:
  void SetUp() override {
    ReservoirRunTest::SetUp();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    ReservoirRunTest::TearDown();
  }
  // The step's input of step 1, as the fixture's passes make it.
  void first_step_input(float qin) {
    step(1, qin);  // fills in_; the pass itself is repeated below
  }
  std::filesystem::path cwd_;
};

struct SteepCase {
  const char* what;
  std::vector<double> X, Y;
  double a, b;  // solver entries of the function
  bool ok;
  std::vector<double> proposed_X;  // the X values after the check
};

// Slopes (dY a) / (dX b) against 57; the proposal widens the steep segment
// to slope 57 about its midpoint: half width |ym - a Y(k-1)| / 57.
TEST_F(ReservoirChecks, SteepSegmentsAreFoundAndAFlatterTableProposed) {
  const double h = 50.0 / 57.0;  // a midpoint 50 above the lower point
  const std::vector<SteepCase> cases = {
      {"gentle", {0, 1000, 2000}, {0, 10, 10}, 1.0, 1.0, true, {0, 1000, 2000}},
      // 30 per m3 passes, twice the factor (60) does not; first segment:
      // X(2) = b X(1) + 2 w with w = |30 - 0| / 57.
      {"scaled", {0, 1, 1000}, {0, 30, 30}, 2.0, 1.0, false, {0, 2.0 * 30.0 / 57.0, 1000}},
      {"first", {0, 1, 1000}, {0, 100, 100}, 1.0, 1.0, false, {0, 2.0 * h, 1000}},
      {"middle", {0, 1000, 1001, 5000}, {0, 0, 100, 100}, 1.0, 1.0, false, {0, 1000.5 - h, 1000.5 + h, 5000}},
      // The last segment moves its lower point: X(n-1) = b X(n) - 2 w.
      {"last", {0, 1000, 1001}, {0, 0, 100}, 1.0, 1.0, false, {0, 1001 - 2.0 * h, 1001}},
      // Falling as steeply counts the same; a flat step at one volume is
      // never too steep.
      {"falling", {0, 1, 1000}, {100, 0, 0}, 1.0, 1.0, false, {0, 2.0 * h, 1000}},
      {"flat at one volume", {0, 0, 1000}, {0, 0, 10}, 1.0, 1.0, true, {0, 0, 1000}},
  };
  TAL_RECORD& r = reservoir(1e6, 5e5, 0);
  r.KENFUN[1] = FixedText<3>("QAA");
  for (const SteepCase& c : cases) {
    std::filesystem::remove("$$$Fkt.ERR");
    SIM_ERRCODE() = 0;
    std::vector<Table> X(2), Y(2);
    const std::array<int32_t, 2> n{2, static_cast<int32_t>(c.X.size())};
    X[0] = {0.0, 1e6};
    Y[0] = {0.0, 1.0};
    for (size_t k = 0; k < c.X.size(); ++k) {
      X[1][k] = c.X[k];
      Y[1][k] = c.Y[k];
    }
    const std::array<double, 3> bela{5.0, 1.0, c.a}, belax{1.0, 1.0, c.b};
    EXPECT_EQ(TAL_CHECKFKT(r, 1, 2, n, X, Y, bela, belax), c.ok) << c.what;
    for (size_t k = 0; k < c.X.size(); ++k) EXPECT_NEAR(X[1][k], c.proposed_X[k], 1e-9) << c.what << k;
    EXPECT_EQ(SIM_ERRCODE(), c.ok ? 0 : -4) << c.what;
    EXPECT_EQ(std::filesystem::exists("$$$Fkt.ERR"), !c.ok) << c.what;
  }
  // The file of the last failing check: heads, then X and Y as F10.0.
  std::filesystem::remove("$$$Fkt.ERR");
  std::vector<Table> X(1), Y(1);
  X[0] = {0.0, 1.0, 1000.0};
  Y[0] = {0.0, 100.0, 100.0};
  r.KENFUN[0] = FixedText<3>("QAB");
  const std::array<int32_t, 1> n{3};
  const std::array<double, 2> one{1.0, 1.0};
  EXPECT_FALSE(TAL_CHECKFKT(r, 1, 1, n, X, Y, one, one));
  EXPECT_EQ(test::TempDir::read("$$$Fkt.ERR"),
            " Funktionsvorschlag: \n f\xFCr die Funktion: T001 QAB\n <X-Wert > <Y-Wert > \n"
            "         0.         0.\n         2.       100.\n      1000.       100.\n");
}

// The balance section alone: 3 m3/s in, QAA 2 m3/s out, evaporation
// 0.001 m3/s per ha on 100 ha (0.1 m3/s) applied ahead of the solve:
// 5e6 + 3600 (3 - 2 - 0.1) with the surface function counted once.
TEST_F(ReservoirChecks, TheBalanceSectionSolvesTheStepAlone) {
  TAL_RECORD& r = reservoir(1e7, 5e6, 2);
  tables({constant(1e7)});
  function(surface(1, "EPQ", 0.001f, 1));
  function(release(2, "QAA", 2.0f, 1));
  r.ISOLVER = 1;
  ASSERT_TRUE(start());
  first_step_input(3.0f);
  TalWork& w = tal_work();
  w.BELA.fill(1.0);
  w.BELAX.fill(1.0);
  r.VOLTAL[0] = -1.0;
  ASSERT_TRUE(TAL_SKAL(r, 1, in_, w));
  storage_solver_state().TAL_PULSMODE = 0;
  ASSERT_TRUE(TAL_STEPSOLVE(r, in_, w));
  EXPECT_NEAR(w.PROZMIT[0], -0.1, 1e-7);  // the rate is single precision
  EXPECT_NEAR(w.PROZMIT[1], -2.0, 1e-6);
  EXPECT_NEAR(r.VOLTAL[0], 5e6 + 3600.0 * (3.0 - 2.0 - 0.1), 1e-2);
  EXPECT_EQ(r.VOLTAL[1], 5e6);
  // The solver's method is the reservoir's only while it solves.
  EXPECT_EQ(storage_solver_state().TAL_PULSMODE, 0);

  // A function without points: message 2241 before any solve.
  w.ANZSTZ[1] = 0;
  r.VOLTAL[0] = -1.0;
  EXPECT_FALSE(TAL_STEPSOLVE(r, in_, w));
  EXPECT_EQ(r.VOLTAL[0], -1.0);
  EXPECT_EQ(errors(), std::vector<int>{2241});
}

}  // namespace
}  // namespace qx
