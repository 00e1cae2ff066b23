/*
 * Checks the seeded uniform generator against the same arithmetic done independently, then its
 * value range and its reseeding. The draws share one global state, so each test seeds or resets it
 * first and calls test::fresh_job at its end.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/random.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

// The combined generator written out directly with 64-bit products.
struct Reference {
  int64_t s1, s2;
  float next() {
    s1 = (s1 * 40014) % 2147483563;
    s2 = (s2 * 40692) % 2147483399;
    int64_t z = s1 - s2;
    // Seeds 12345 and 67890 start the states one higher; the first step gives s1 = 494012844 and
    // s2 = 615137173. The difference -121124329 is lifted to 2026359233, so the draw is about
    // 0.9436 and not negative.
    if (z < 1) z += 2147483562;
    return static_cast<float>(static_cast<double>(z) / 2147483648.0);
  }
};

TEST(RandUniform, FollowsTheCombinedGeneratorFromASeed) {
  rand_seed(12345, 67890);
  Reference ref{12346, 67891};
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(RAND_UNIFORM(), ref.next()) << i;
  test::fresh_job();
}

TEST(RandUniform, ValuesLieAbove0AndAtMost1) {
  for (int64_t seed : {int64_t{1}, int64_t{2147483562}, int64_t{-5}, int64_t{1} << 40}) {
    rand_seed(seed, seed);
    EXPECT_GE(random_state().s1, 1);
    EXPECT_LE(random_state().s1, 2147483562);
    EXPECT_GE(random_state().s2, 1);
    EXPECT_LE(random_state().s2, 2147483398);
    for (int i = 0; i < 5000; ++i) {
      const float u = RAND_UNIFORM();
      ASSERT_GT(u, 0.0f);
      ASSERT_LE(u, 1.0f);
    }
  }
  test::fresh_job();
}

TEST(RandUniform, ResetRepeatsAndClockSeedsDiffer) {
  random_reset();
  const float a = RAND_UNIFORM();
  random_reset();
  EXPECT_EQ(RAND_UNIFORM(), a);
  RAND_INIT();
  const RandomState first = random_state();
  RAND_RESEED();  // waits a second, then seeds from the clock
  EXPECT_FALSE(first.s1 == random_state().s1 && first.s2 == random_state().s2);
  test::fresh_job();
}

}  // namespace
}  // namespace qx
