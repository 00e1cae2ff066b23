#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/storage_solver.h"
#include "model_fixture.h"

namespace qx {
namespace {

using test::Fun;
using test::Storage;

class StorageSolverCrossing : public test::ModelTest {};

uint64_t crossing_bits(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// A soil layer whose one outflow (function 2) has the points (0, 0),
// (200, 0.02), (400, 0.06) and (1000, 0.5): slopes 1e-4, 2e-4 and 0.44/600
// per second, the other functions 0. Within an interval the volume follows
// S(t) = S* + (S0 - S*) e^(-k t) with k the slope and S* the equilibrium of
// the inflow against the segment's line, and it crosses into the next
// interval where it reaches a point. Worked by hand (dt = 3600 s):
// - draining from 300 with no inflow: in [200, 400] S* = 200 - 0.02/2e-4 =
//   100, S = 100 + 200 e^(-2e-4 t) reaches 200 at t1 = ln 2 / 2e-4 =
//   3465.736 s; below, S* = 0 and the rest 134.264 s ends at
//   200 e^(-1e-4 · 134.264) = 197.3326645; mean outflow (300 - 197.3326645)
//   / 3600 = 0.0285187043;
// - filling from 150 under an inflow of 0.3: in [0, 200] S* = 3000, 200 is
//   reached at t1 = ln(2850/2800) / 1e-4 = 176.996 s; in [200, 400] the net
//   rate 0.28 - 2e-4 (S - 200) gives S* = 1600, 400 reached after
//   ln(1400/1200) / 2e-4 = 770.753 s; above, 0.24 - (0.44/600)(S - 400)
//   gives S* = 727.2727 and the rest 2652.251 s ends at
//   727.2727 - 327.2727 e^(-(0.44/600) · 2652.251) = 680.4761573; mean
//   outflow (150 + 0.3 · 3600 - 680.4761573) / 3600 = 0.1526455119.
// The boundary times come from a single-precision logarithm of the
// quotients (a part in 1e7 of the time, about 1e-3 s), which moves the
// ends by less than 1e-4 and 1e-3.
TEST_F(StorageSolverCrossing, ALayerCrossingPointsInItsStepEndsAtTheClosedFormWithTheGeneralFormsBits) {
  const std::vector<int32_t> signs = {1, -1, -1, 1, -1, -1, -1};
  std::vector<Fun> funs(7, Fun{{0, 0.0}, {1000, 0.0}});
  funs[1] = Fun{{0, 0.0}, {200, 0.02}, {400, 0.06}, {1000, 0.5}};
  struct Case {
    double load, s0, end, tolerance, rate;
    int32_t substeps;
  };
  for (const Case& c : {Case{0.0, 300.0, 197.3326645, 1e-4, 0.0285187043, 2},
                        Case{0.3, 150.0, 680.4761573, 1e-3, 0.1526455119, 3}}) {
    Storage general({c.load}, funs, signs), with_layout({c.load}, funs, signs);
    general.kind = with_layout.kind = 20;
    general.capacity = with_layout.capacity = 1e6;
    StorageLayout layout;
    ASSERT_TRUE(storage_layout_make(layout, 7, with_layout.ANZSTZ, with_layout.tables));
    ASSERT_TRUE(storage_layout_add_values(layout, with_layout.tables));
    with_layout.layout = &layout;
    const std::string at = "start " + std::to_string(c.s0);
    ASSERT_EQ(with_layout.route(c.s0), 0) << at;
    EXPECT_EQ(storage_solver_state().substeps, c.substeps) << at;
    EXPECT_NEAR(with_layout.S_end, c.end, c.tolerance) << at;
    EXPECT_NEAR(with_layout.PROZMIT[1], -c.rate, c.tolerance / 3600.0) << at;
    EXPECT_EQ(with_layout.limit, 0) << at;
    EXPECT_NEAR(with_layout.residual, 0.0, 1e-9) << at;
    ASSERT_EQ(general.route(c.s0), 0) << at;
    EXPECT_EQ(storage_solver_state().substeps, c.substeps) << at;
    EXPECT_EQ(crossing_bits(with_layout.S_end), crossing_bits(general.S_end)) << at;
    EXPECT_EQ(crossing_bits(with_layout.residual), crossing_bits(general.residual)) << at;
    for (size_t i = 0; i < 7; ++i)
      EXPECT_EQ(crossing_bits(with_layout.PROZMIT[i]), crossing_bits(general.PROZMIT[i])) << at << " function " << i + 1;
  }
}

}  // namespace
}  // namespace qx
