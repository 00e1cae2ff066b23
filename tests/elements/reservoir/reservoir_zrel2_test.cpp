// The pass tells the balance how many axis scales it knows to be 1; each
// writer of the scales other than the pass says it knows none, and the pass
// and the balance then write and read them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_run.h"
#include "reservoir_run_fixture.h"

namespace qx::test {
namespace {

constexpr double kZrel2Cap = 1e7;      // [m3]
constexpr double kZrel2Start = 1.5e4;  // [m3], above the tables' knee at 0.1 % = 1e4 m3

// Three releases of 0.2, 0.1 and 0.05 m3/s over the constant table (full
// above 1e4 m3) and an inflow of their sum 0.35 m3/s: at 1.5e4 m3 the
// content does not move, so each release is its amount and the outlet gets
// 0.2 + 0.1 + 0.05 = 0.35 m3/s. A scale of 2 on an axis would put that
// table's knee at 2e4 m3, above the content, and its release at
// 1.5e4 / 2e4 = 0.75 of its amount.
class ReservoirZrel2Scales : public ReservoirRunTest {
 protected:
  void make() {
    reservoir(kZrel2Cap, kZrel2Start, 3);
    tables({constant(kZrel2Cap)});
    function(release(1, "QAA", 0.2f, 1));
    function(release(2, "QAB", 0.1f, 1));
    function(release(3, "QAC", 0.05f, 1));
    ASSERT_TRUE(start());
  }
  static constexpr size_t kEntries = 4;  // one inflow entry and three functions
  static bool scales_are_ones() {
    const TalWork& w = tal_work();
    return std::all_of(w.BELAX.begin(), w.BELAX.begin() + kEntries, [](double x) { return x == 1.0; });
  }
};

TEST_F(ReservoirZrel2Scales, ThePassWritesTheScalesTheWorkDoesNotKnow) {
  make();
  TalWork& w = tal_work();
  int32_t n = 1;
  // Cases of what the work held before the pass: scales of 2 it says
  // nothing of (a writer sets the count to 0); 2 beyond the two entries a
  // smaller reservoir's pass left known; all 1 and known (nothing to write).
  struct Case {
    const char* what;
    size_t known;
  };
  for (const Case& c : {Case{"none known", 0}, Case{"two known", 2}, Case{"all known", kEntries}}) {
    SCOPED_TRACE(c.what);
    std::fill(w.BELAX.begin(), w.BELAX.end(), 1.0);
    std::fill(w.BELAX.begin() + static_cast<std::ptrdiff_t>(c.known), w.BELAX.end(), 2.0);
    w.belax_ones = c.known;
    ASSERT_TRUE(step(n++, 0.35f));
    EXPECT_TRUE(scales_are_ones());
    EXPECT_GE(w.belax_ones, kEntries);
    EXPECT_NEAR(q_[0], 0.35f, 1e-6f);
  }
}

TEST_F(ReservoirZrel2Scales, TheBalanceReadsScalesItIsNotToldOf) {
  make();
  ASSERT_TRUE(step(1, 0.35f));
  const TAL_RECORD& r = *TAL_GET(1);
  TalWork& w = tal_work();
  std::array<double, TAL_NFUN_MAX> rates{};
  const auto route = [&](double& VOL1) {
    bool own = false;
    const int32_t rc = tal_route(r, in_, w, w.BELA, kZrel2Start, VOL1, rates, &own);
    EXPECT_EQ(rc & 1, 0);
    return own;
  };
  double VOL1 = 0.0;
  // As the pass left the work: the balance's own form, each release its
  // amount, the content moved only by the single-precision amounts' sum
  // against the inflow's, 3600 * (0.35f - 0.2f - 0.1f - 0.05f) = -4.02e-5 m3.
  const double kept = kZrel2Start + 3600.0 * (static_cast<double>(0.35f) - static_cast<double>(0.2f) -
                                              static_cast<double>(0.1f) - static_cast<double>(0.05f));
  ASSERT_TRUE(route(VOL1));
  EXPECT_NEAR(VOL1, kept, 1e-9);
  EXPECT_NEAR(rates[0], -0.2, 1e-7);
  EXPECT_NEAR(rates[2], -0.05, 1e-7);
  // The third function's axis scaled by 2 by another writer (who says the
  // work knows no scale, or only the first three): not the balance's form.
  for (size_t known : {size_t{0}, size_t{3}}) {
    SCOPED_TRACE(known);
    w.BELAX[3] = 2.0;
    w.belax_ones = known;
    EXPECT_FALSE(route(VOL1));
    // The solver's: the third release at 0.75 of its amount, at the start
    // content and a little above it by the end (less leaves than enters).
    EXPECT_LT(rates[2], -0.05 * 0.74);
    EXPECT_GT(rates[2], -0.05 * 0.76);
    EXPECT_GT(VOL1, kZrel2Start);
    w.BELAX[3] = 1.0;
  }
  // Back to 1 with none known: read, and the balance's own form again.
  w.belax_ones = 0;
  EXPECT_TRUE(route(VOL1));
  EXPECT_NEAR(VOL1, kept, 1e-9);
}

}  // namespace
}  // namespace qx::test
