// Storage balance of one step on a partly covered area.
#include "elements/hydrology/interception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qx;

struct Balance {
  double passed, D, S, U;
};

Balance run(double k, float C, float c, double P, double E, double S0) {
  Balance b{};
  b.passed = HYO_STORAGE_BALANCE(k, C, c, P, E, S0, b.D, b.S, b.U);
  return b;
}

// k 1, C 2, c 80 %, E 0.5, S0 0.5: demand on the cover x = 0.4; with P 3 the
// input on the cover 2.4 exceeds the retention min(0.4, z) = 0.4, so 2.6 passes
// and S = 1.6 (1 - e^-1) + 0.5 e^-1 = 1.1953. With P 0.2 the cover takes 0.16,
// all of it retained: 0.04 passes and S = (0.16 - 0.4) + 0.5 = 0.26.
TEST(StorageBalance, WorkedExamples) {
  const Balance a = run(1.0, 2.0f, 80.0f, 3.0, 0.5, 0.5);
  EXPECT_NEAR(a.passed, 2.6, 1e-9);
  EXPECT_NEAR(a.S, 1.6 * (1.0 - std::exp(-1.0)) + 0.5 * std::exp(-1.0), 1e-9);
  EXPECT_NEAR(a.S, 1.1953, 1e-4);
  EXPECT_NEAR(a.U, 0.4, 1e-12);
  EXPECT_NEAR(a.D, 0.1, 1e-12);

  const Balance b = run(1.0, 2.0f, 80.0f, 0.2, 0.5, 0.5);
  EXPECT_NEAR(b.passed, 0.04, 1e-12);
  EXPECT_NEAR(b.S, 0.26, 1e-12);
  EXPECT_NEAR(b.U, 0.4, 1e-12);
}

TEST(StorageBalance, EdgeCases) {
  const double e = std::exp(-2.0);
  // No cover: nothing evaporates or is retained.
  const Balance none = run(2.0, 3.0f, 0.0f, 1.5, 0.7, 1.0);
  EXPECT_DOUBLE_EQ(none.U, 0.0);
  EXPECT_DOUBLE_EQ(none.D, 0.7);
  EXPECT_DOUBLE_EQ(none.passed, 1.5);
  EXPECT_NEAR(none.S, 3.0 * (1.0 - e) + 1.0 * e, 1e-12);
  // Full cover without demand: the whole input passes on.
  const Balance wet = run(2.0, 3.0f, 100.0f, 1.5, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(wet.passed, 1.5);
  EXPECT_NEAR(wet.S, 3.0 * (1.0 - e) + 1.0 * e, 1e-12);
  // Full cover, dry step, a small content: it evaporates S0/k and empties.
  const Balance dry = run(2.0, 3.0f, 100.0f, 0.0, 0.5, 0.4);
  EXPECT_NEAR(dry.U, 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(dry.S, 0.0);
  EXPECT_NEAR(dry.D, 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(dry.passed, 0.0);
  // A large content: it evaporates the whole demand x per time unit.
  const Balance full = run(1.0, 2.0f, 100.0f, 0.0, 0.5, 1.5);
  EXPECT_NEAR(full.U, 0.5, 1e-12);
  EXPECT_NEAR(full.S, 1.0, 1e-12);
}

TEST(StorageBalance, EveryResultAtLeastZero) {
  const double ks[] = {0.1, 1.0, 24.0};
  const float caps[] = {0.0f, 0.5f, 5.0f};
  const float covers[] = {0.0f, 35.0f, 100.0f};
  const double inputs[] = {0.0, 0.01, 10.0};
  const double demands[] = {0.0, 0.3, 20.0};
  const double contents[] = {0.0, 0.2, 8.0};
  for (double k : ks)
    for (float C : caps)
      for (float c : covers)
        for (double P : inputs)
          for (double E : demands)
            for (double S0 : contents) {
              const Balance b = run(k, C, c, P, E, S0);
              EXPECT_GE(b.passed, 0.0);
              EXPECT_GE(b.D, 0.0);
              EXPECT_GE(b.S, 0.0);
              EXPECT_GE(b.U, 0.0);
            }
}

}  // namespace
