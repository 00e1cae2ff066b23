// The way into a soil layer's solve: which form of the solver a call takes.
// The form with a layout keeps the sub-step's interval to itself, while the
// general form leaves it in the solver's state (RANDUN), so a NaN put there
// before a call tells the two apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "elements/soil/soil_fixture.h"
#include "elements/soil/soil_functions.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

uint64_t bits_of(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

class SoilLayerEntry : public test::SoilTest {
 protected:
  void SetUp() override {
    test::SoilTest::SetUp();
    storage_solver_reset();
    // WP 100, FK 300, GPV 400 mm/m in a top layer of 0.5 m, as um.
    BfLayerFunctionInput in;
    in.layer = 1;
    in.kind = 1;
    in.dicke = 0.5;
    in.wp = 100000.0;
    in.fk = 300000.0;
    in.gpv = 400000.0;
    in.maxinf = 10.0;
    in.kfexx = 2.0;
    in.kfint = 1.0;
    in.maxkap = 0.5;
    ASSERT_TRUE(bf_build_layer_functions(o_, in));
    ASSERT_TRUE(o_.layout_form);
    o_.SKALY_CALC[0] = 3.0;   // inflow [um/s]
    o_.SKALY_CALC[5] = 0.03;  // evaporation's scale
  }
  // Marks the solver state's interval, then reports whether the last call
  // left it so (the form with a layout).
  static void mark() { storage_solver_state().RANDUN = std::numeric_limits<double>::quiet_NaN(); }
  static bool marked() { return std::isnan(storage_solver_state().RANDUN); }
  // The layer's call of one hourly step on a June day.
  static StorageStep hour_call() {
    StorageStep call = BF_LAYER_STEP;
    call.KENSYS = "K001";
    call.AKTDATUM = "01.06.2001 12:00 ";
    call.dt = 3600;
    return call;
  }

  // The general form's answer for the object: its terms without the layout.
  void general(double start, double& end, BfRates& rates) {
    const StorageTables& own = o_.tables().views;
    StorageTerms terms = bf_layer_terms(o_, own);
    terms.layout = nullptr;
    end = start;
    ASSERT_TRUE(bf_solve_layer("K001", "", 3600, o_, terms, start, end, rates));
  }
  void expect_same(double end, const BfRates& rates, double want_end, const BfRates& want, const std::string& at) {
    EXPECT_EQ(bits_of(end), bits_of(want_end)) << at;
    for (size_t f = 0; f < rates.size(); ++f) EXPECT_EQ(bits_of(rates[f]), bits_of(want[f])) << at << " function " << f + 1;
  }
  BODSCH_RECORD o_;
};

// BF_SOLVE_STORAGE takes the form the build settled, with the object's own
// views or a caller's copy that holds its counts; a copy short of a count,
// the layout dropped from the object (as a caller may) and the test table
// each take the general form.
TEST_F(SoilLayerEntry, TheSettledFormIsTakenOnlyWhereItsChecksHold) {
  // Filling from 40 % of the pore volume to beyond it (the capacity lies
  // above GPV * 0.5 = 200000 um).
  for (const double fill : {0.4, 0.75, 1.0}) {
    const double start = fill * 200000.0;
    const std::string at = "fill " + std::to_string(fill);
    double want_end = 0.0;
    BfRates want{};
    general(start, want_end, want);
    // The balance of the general form closes: end = start + step *
    // (inflow + the signed rates).
    double sum = o_.SKALY_CALC[0];
    for (const double r : want) sum += r;
    EXPECT_NEAR(want_end - start, 3600.0 * sum, 1e-6 * start) << at;

    BfRates rates{};
    double end = start;
    mark();
    ASSERT_TRUE(BF_SOLVE_STORAGE("K001", "", 3600, o_, start, end, rates)) << at;
    EXPECT_TRUE(marked()) << at << ": the object's own views take the form with a layout";
    expect_same(end, rates, want_end, want, at);

    StorageTables copy = bf_layer_tables(o_);
    end = start;
    mark();
    ASSERT_TRUE(BF_SOLVE_STORAGE("K001", "", 3600, o_, start, end, rates, &copy)) << at;
    EXPECT_TRUE(marked()) << at << ": a copy of the views takes the form with a layout";
    expect_same(end, rates, want_end, want, at);

    // A view one point shorter than the function's count: the general
    // form cannot read the function and refuses the call, the end left.
    for (size_t f = 0; f < static_cast<size_t>(BF_NFKT); ++f) {
      StorageTables short_copy = copy;
      short_copy.size[f] = o_.NSTZ_CALC[f] - 1;
      end = -1.0;
      mark();
      EXPECT_FALSE(BF_SOLVE_STORAGE("K001", "", 3600, o_, start, end, rates, &short_copy)) << at << " view " << f + 1;
      EXPECT_EQ(end, -1.0) << at << " view " << f + 1;
    }
  }

  // The test table on: the general form, which writes the table.
  const double start = 0.75 * 200000.0;
  double want_end = 0.0;
  BfRates want{}, rates{};
  general(start, want_end, want);
  const std::string table = dir_.file("TSTSPEI.TMP");
  storage_solver_set_test_output(true, table);
  double end = start;
  mark();
  ASSERT_TRUE(BF_SOLVE_STORAGE("K001", "01.06.2001 12:00 ", 3600, o_, start, end, rates));
  EXPECT_FALSE(marked()) << "the test table takes the general form";
  expect_same(end, rates, want_end, want, "test table");
  storage_solver_set_test_output(false, "");
  unit_table_reset();
  EXPECT_NE(test::TempDir::read(table).find("01.06.2001 12:00"), std::string::npos);

  // The layout dropped from the object after its build.
  o_.layout.reset();
  end = start;
  mark();
  ASSERT_TRUE(BF_SOLVE_STORAGE("K001", "", 3600, o_, start, end, rates));
  EXPECT_FALSE(marked()) << "no layout takes the general form";
  expect_same(end, rates, want_end, want, "no layout");
}

// The time step's call (bf_solve_layer with its kept call and results)
// goes straight to the form with a layout in the width the run takes, and
// to the general form, which writes the table, while the test table is on;
// a layout without its values or a call of two inflows is not settled for
// the straight way.
TEST_F(SoilLayerEntry, TheStepsCallGoesStraightToTheFormOfTheRun) {
  ASSERT_TRUE(o_.layout_direct);
  StorageStep call = hour_call();
  BfRates kept{};
  StorageResults results{.PROZMIT = kept, .sums = false};
  const StorageTerms terms = bf_layer_terms(o_, o_.tables().views);
  const auto solve = [&](double start, const std::string& at, bool layout_form) {
    double want_end = 0.0;
    BfRates want{};
    general(start, want_end, want);
    double v = start;
    mark();
    ASSERT_TRUE(bf_solve_layer(call, terms, results, o_, v)) << at;
    EXPECT_EQ(marked(), layout_form) << at;
    expect_same(v, kept, want_end, want, at);
  };
  for (const int32_t width : {2, 4}) {
    if (!storage_layer_width_available(width)) continue;
    storage_layer_width_use(width);
    for (const double fill : {0.0, 0.4, 0.75, 1.0})
      solve(fill * 200000.0, "width " + std::to_string(width) + " fill " + std::to_string(fill), true);
  }
  storage_layer_width_use(4);

  const std::string table = dir_.file("TSTSPEI.TMP");
  storage_solver_set_test_output(true, table);
  solve(0.75 * 200000.0, "test table", false);
  storage_solver_set_test_output(false, "");
  unit_table_reset();
  EXPECT_NE(test::TempDir::read(table).find("01.06.2001 12:00"), std::string::npos);
  solve(0.75 * 200000.0, "test table off again", true);

  StorageLayout bare = *o_.layout;
  bare.values.clear();
  StorageTerms without_values = terms;
  without_values.layout = &bare;
  EXPECT_TRUE(storage_layout_form_fits(call, without_values, results));
  EXPECT_FALSE(storage_layout_direct_fits(call, without_values, results));
  const std::array<int32_t, 2> signs{1, 1};
  std::array<double, BF_NSCALE + 1> scales{}, axes{};
  std::copy(o_.SKALY_CALC.begin(), o_.SKALY_CALC.end(), scales.begin() + 1);
  axes.fill(1.0);
  StorageTerms two = terms;
  two.NB = 2;
  two.VORZZREI = signs;
  two.BELA = scales;
  two.BELAX = axes;
  EXPECT_TRUE(storage_layout_form_fits(call, two, results));
  EXPECT_FALSE(storage_layout_direct_fits(call, two, results));
  // The signs as doubles: none, another sign, or -0 behind them.
  const std::array<double, 8> flipped = {1.0, -1.0, -1.0, 1.0, -1.0, -1.0, 1.0, 0.0};
  const std::array<double, 8> minus_zero = {1.0, -1.0, -1.0, 1.0, -1.0, -1.0, -1.0, -0.0};
  for (const double* values : {static_cast<const double*>(nullptr), flipped.data(), minus_zero.data()}) {
    StorageTerms other = terms;
    other.sign_values = values;
    EXPECT_TRUE(storage_layout_form_fits(call, other, results));
    EXPECT_FALSE(storage_layout_direct_fits(call, other, results));
  }
  // Results that ask for the sums (the direct form forms none).
  StorageResults with_sums = results;
  with_sums.sums = true;
  EXPECT_TRUE(storage_layout_form_fits(call, terms, with_sums));
  EXPECT_FALSE(storage_layout_direct_fits(call, terms, with_sums));
  EXPECT_TRUE(storage_layout_direct_fits(call, terms, results));
}

// The step's call with the start and the end storage apart (the start
// the solver's running volume, the end holding the start's bits on entry),
// and the call of the quickest form with the terms the step keeps (the
// shared part, the built axis scales, the object's counts, tables and
// layout): the bits of the general form, the start left as it was. A
// call that fails leaves the end at what the solver left in the start.
TEST_F(SoilLayerEntry, TheCallWithItsEndApartGivesTheGeneralFormsBits) {
  ASSERT_TRUE(o_.layout_direct);
  // A build that made all seven functions gives the axis scales the
  // step's terms keep.
  for (size_t i = 0; i < o_.SKALX_CALC.size(); ++i)
    EXPECT_EQ(bits_of(o_.SKALX_CALC[i]), bits_of(BF_BUILT_AXIS_SCALES[i])) << i;
  StorageStep call = hour_call();
  BfRates kept{};
  StorageResults results{.PROZMIT = kept, .sums = false};
  const StorageTerms full = bf_layer_terms(o_, o_.tables().views);
  StorageTerms step = bf_layer_terms_base(o_.SKALY_CALC);
  bf_layer_terms_direct(step, o_);
  for (const double fill : {0.0, 0.4, 0.75, 1.0}) {
    const std::string at = "fill " + std::to_string(fill);
    double want_end = 0.0;
    BfRates want{};
    general(fill * 200000.0, want_end, want);
    for (const bool direct : {false, true}) {
      double start = fill * 200000.0, end = start;
      kept = {};
      ASSERT_TRUE(direct ? bf_solve_layer_direct(call, step, results, o_, start, end)
                         : bf_solve_layer(call, full, results, o_, start, end))
          << at;
      EXPECT_EQ(bits_of(start), bits_of(fill * 200000.0)) << at;
      expect_same(end, kept, want_end, want, at + (direct ? " direct" : " apart"));
    }
  }
  // An inflow that fills the layer far beyond twice its capacity in the
  // step: the solver refuses the call.
  o_.SKALY_CALC[0] = 1.0e9;
  StorageTerms flooded = bf_layer_terms_base(o_.SKALY_CALC);
  bf_layer_terms_direct(flooded, o_);
  for (const bool direct : {false, true}) {
    double start = 0.5 * 200000.0, end = start;
    const bool ok = direct ? bf_solve_layer_direct(call, flooded, results, o_, start, end)
                           : bf_solve_layer(call, bf_layer_terms(o_, o_.tables().views), results, o_, start, end);
    EXPECT_FALSE(ok) << direct;
    EXPECT_EQ(bits_of(end), bits_of(start)) << direct;
  }
}

// STORAGE_ROUTE with a soil layer's terms takes the form with a layout
// where they fit it and the general form where any checked input does not:
// a count, an axis scale, a sign, the layout, the explicit flag, the test
// table. Each is solved as by the same terms without a layout, and a
// changed scale, sign or the explicit flag gives another end than
// the fitting call's.
TEST_F(SoilLayerEntry, TheCheckedCallTakesTheGeneralFormWhereAnInputDoesNotFit) {
  const StorageTables& own = o_.tables().views;
  const StorageTerms fitting = bf_layer_terms(o_, own);
  const double start = 0.75 * 200000.0;
  double fitting_end = 0.0;
  std::array<int32_t, BF_NFKT> counts{};
  std::array<int32_t, BF_NFKT> signs = {1, -1, -1, 1, -1, -1, -1};
  std::array<double, BF_NSCALE> axis{};
  struct Case {
    const char* what;
    bool layout_form;
    int change;  // 0 none, 1 count, 2 axis scale, 3 sign, 4 no layout, 5 explicit, 6 test table,
                 // 7 a sign flipped (the terms' signs as doubles left as they were),
                 // 8 the inflow's sign -1
  };
  const Case cases[] = {{"fitting", true, 0},       {"a count one less", false, 1}, {"an axis scale 1.5", false, 2},
                        {"a sign 0", false, 3},      {"no layout", false, 4},        {"the explicit flag", false, 5},
                        {"the test table", false, 6}, {"a sign flipped", true, 7},
                        {"the inflow's sign -1", true, 8}};
  std::array<int32_t, 1> inflow_sign = {1};
  for (const Case& c : cases) {
    std::copy_n(o_.NSTZ_CALC.begin(), BF_NFKT, counts.begin());
    signs = {1, -1, -1, 1, -1, -1, -1};
    axis = o_.SKALX_CALC;
    StorageTerms terms = fitting;
    terms.ANZSTZ = counts;
    terms.VORZFUN = signs;
    terms.BELAX = axis;
    inflow_sign[0] = c.change == 8 ? -1 : 1;
    terms.VORZZREI = inflow_sign;
    StorageStep step = hour_call();
    step.capacity = o_.capacity;
    if (c.change == 1) counts[1] -= 1;
    if (c.change == 2) axis[3] = 1.5;
    if (c.change == 3) signs[4] = 0;
    if (c.change == 7) signs[4] = 1;
    if (c.change == 4) terms.layout = nullptr;
    if (c.change == 5) step.explicit_flag = true;
    if (c.change == 6) storage_solver_set_test_output(true, dir_.file("TSTSPEI.TMP"));

    // The same call without a layout: the general form's answer.
    StorageTerms plain = terms;
    plain.layout = nullptr;
    BfRates want{}, rates{};
    StorageResults want_results{.PROZMIT = want, .sums = false};
    double want_s = start, want_end = start;
    ASSERT_EQ(STORAGE_ROUTE(step, plain, want_s, want_end, want_results) & 1, 0) << c.what;

    StorageResults results{.PROZMIT = rates, .sums = false};
    double s = start, end = start;
    mark();
    ASSERT_EQ(STORAGE_ROUTE(step, terms, s, end, results) & 1, 0) << c.what;
    // The explicit evaluation forms no interval: its other end tells it.
    if (c.change != 5) {
      EXPECT_EQ(marked(), c.layout_form) << c.what;
    }
    expect_same(end, rates, want_end, want, c.what);
    if (c.change == 0) fitting_end = end;
    if (c.change == 2 || c.change == 3 || c.change == 5 || c.change == 7 || c.change == 8) {
      EXPECT_NE(bits_of(end), bits_of(fitting_end)) << c.what << " changes the answer";
    }
    EXPECT_EQ(s, start) << c.what;
    if (c.change == 6) {
      storage_solver_set_test_output(false, "");
      unit_table_reset();
    }
  }
}

}  // namespace
}  // namespace qx
