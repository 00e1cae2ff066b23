/*
 * Keeps one process-wide pair of generator states, which seeding overwrites and each draw
 * advances, so equal seeds repeat the same sequence.
 */
#include "core/random.h"

#include <cerrno>
#include <ctime>

namespace qx {

namespace {

constexpr int32_t kM1 = 2147483563;
constexpr int32_t kM2 = 2147483399;

RandomState g_random;

// A state of 0 would stay 0 for good, so seeds map to 1..modulus-1: seed 0 gives 1, and seed -1
// wraps to modulus-1.
int32_t into_range(int64_t seed, int32_t modulus) {
  int64_t s = seed % (modulus - 1);
  if (s < 0) s += modulus - 1;
  return static_cast<int32_t>(s + 1);
}

void seed_from_clock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t sec = static_cast<int64_t>(ts.tv_sec);
  const int64_t nsec = static_cast<int64_t>(ts.tv_nsec);
  rand_seed(sec * 1000003 + nsec / 1000, nsec * 7919 + sec);
}

}  // namespace

RandomState& random_state() { return g_random; }

void random_reset() { g_random = RandomState{}; }

void rand_seed(int64_t seed1, int64_t seed2) {
  g_random.s1 = into_range(seed1, kM1);
  g_random.s2 = into_range(seed2, kM2);
}

float RAND_UNIFORM() {
  RandomState& s = g_random;
  // Schrage's decomposition keeps every product within 32 bits.
  int32_t k = s.s1 / 53668;
  s.s1 = 40014 * (s.s1 - k * 53668) - k * 12211;
  if (s.s1 < 0) s.s1 += kM1;
  k = s.s2 / 52774;
  s.s2 = 40692 * (s.s2 - k * 52774) - k * 3791;
  if (s.s2 < 0) s.s2 += kM2;
  int32_t z = s.s1 - s.s2;
  // Equal states give z = 0, which becomes 2147483562, so a draw is never 0.
  if (z < 1) z += kM1 - 1;
  return static_cast<float>(static_cast<double>(z) * 0x1p-31);
}

void RAND_INIT() { seed_from_clock(); }

void RAND_RESEED() {
  timespec pause{1, 0};
  // nanosleep writes the time left into pause, so an interrupted wait resumes instead of starting
  // over.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  seed_from_clock();
}

}  // namespace qx
