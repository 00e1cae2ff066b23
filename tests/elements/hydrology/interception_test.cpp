// Storage balance of one step on a partly covered area.
#include "elements/hydrology/interception.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// input on the cover 2.4 exceeds what the storage takes on its way to
// S = 1.6 (1 - e^-1) + 0.5 e^-1 = 1.1953 while it evaporates 0.4:
// z = 0.4 + 1.1 (1 - e^-1) = 1.0953, so 3 - 1.0953 = 1.9047 passes and
// S - S0 = 1.0953 - 0.4. With P 0.2 the cover takes 0.16, all of it
// retained: 0.04 passes and S = (0.16 - 0.4) + 0.5 = 0.26.
TEST(StorageBalance, WorkedExamples) {
  const Balance a = run(1.0, 2.0f, 80.0f, 3.0, 0.5, 0.5);
  EXPECT_NEAR(a.passed, 3.0 - (0.4 + 1.1 * (1.0 - std::exp(-1.0))), 1e-9);
  EXPECT_NEAR(a.passed, 1.9047, 1e-4);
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
  // No cover: nothing evaporates or is retained, and the content stays.
  const Balance none = run(2.0, 3.0f, 0.0f, 1.5, 0.7, 1.0);
  EXPECT_DOUBLE_EQ(none.U, 0.0);
  EXPECT_DOUBLE_EQ(none.D, 0.7);
  EXPECT_DOUBLE_EQ(none.passed, 1.5);
  EXPECT_DOUBLE_EQ(none.S, 1.0);
  // Full cover without demand: the storage fills towards its capacity,
  // S = 3 (1 - e^-2) + 1 e^-2, with the input it takes, (S - 1) / 2 per
  // hour; the rest passes on.
  const Balance wet = run(2.0, 3.0f, 100.0f, 1.5, 0.0, 1.0);
  EXPECT_NEAR(wet.S, 3.0 * (1.0 - e) + 1.0 * e, 1e-12);
  EXPECT_NEAR(wet.passed, 1.5 - (3.0 * (1.0 - e) + 1.0 * e - 1.0) / 2.0, 1e-12);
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

// The storage holds only water it was given: over a table of steps the
// content changes by exactly the input retained (input less what passes on)
// less what evaporates, stays within [0, C], and evaporates no more than it
// held and retained. The old form let a storage below its target grow
// towards it whatever the input: a 0.1 mm shower on an empty 2 mm storage
// evaporated about 2.2 mm.
TEST(StorageBalance, WaterIsNeitherMadeNorLost) {
  struct Case {
    const char* name;
    double k;
    float C, c;
    double P, E, S0;
  };
  const Case cases[] = {
      {"shower", 1.0, 2.0f, 100.0f, 0.1, 0.3, 0.0},
      {"long rain", 1.0, 2.0f, 90.0f, 5.0, 0.05, 1.9},
      {"dry spell with demand", 1.0, 2.0f, 90.0f, 0.0, 0.4, 1.0},
      {"no cover", 1.0, 2.0f, 0.0f, 3.0, 0.4, 0.7},
      {"full cover", 0.25, 1.5f, 100.0f, 0.8, 0.2, 0.3},
      {"no demand", 1.0, 2.0f, 60.0f, 0.5, 0.0, 0.2},
      {"above capacity", 1.0, 1.0f, 80.0f, 0.2, 0.1, 1.6},
      {"daily step", 24.0, 3.0f, 95.0f, 0.4, 0.2, 0.5},
  };
  for (const Case& t : cases) {
    const Balance b = run(t.k, t.C, t.c, t.P, t.E, t.S0);
    const double retained = t.P - b.passed;
    EXPECT_NEAR(b.S - t.S0, (retained - b.U) * t.k, 1e-12) << t.name;
    EXPECT_LE(b.S, static_cast<double>(t.C) + 1e-12) << t.name;
    EXPECT_GE(b.S, 0.0) << t.name;
    EXPECT_LE(b.U * t.k, t.S0 + retained * t.k + 1e-12) << t.name;
    EXPECT_NEAR(b.D, std::max(0.0, t.E - b.U), 1e-15) << t.name;
  }
  // The shower: full cover, so all 0.1 is retained and at most that plus
  // nothing held evaporates.
  const Balance shower = run(1.0, 2.0f, 100.0f, 0.1, 0.3, 0.0);
  EXPECT_NEAR(shower.passed, 0.0, 1e-12);
  EXPECT_NEAR(shower.U, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(shower.S, 0.0);
  // No cover leaves the content unchanged.
  EXPECT_DOUBLE_EQ(run(1.0, 2.0f, 0.0f, 3.0, 0.4, 0.7).S, 0.7);
  // Five rain-free days of hourly steps with a demand at night zero: a full
  // 2 mm store evaporates its 2 mm and no more.
  double S = 2.0, evaporated = 0.0;
  for (int h = 0; h < 120; ++h) {
    const double E = (h % 24) >= 6 && (h % 24) < 18 ? 0.2 : 0.0;
    const Balance b = run(1.0, 2.0f, 100.0f, 0.0, E, S);
    evaporated += b.U;
    S = b.S;
  }
  EXPECT_NEAR(evaporated + S, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(S, 0.0);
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
