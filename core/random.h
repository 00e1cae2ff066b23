// The program's one uniform random source: L'Ecuyer's combined
// multiplicative congruential generator (multipliers 40014 and 40692, moduli
// 2147483563 and 2147483399), giving single-precision numbers in (0, 1].
#pragma once
#include <cstdint>

namespace qx {

struct RandomState {
  int32_t s1 = 1234567890;
  int32_t s2 = 123456789;
};
RandomState& random_state();
void random_reset();

// Seeds the source; each seed is brought into its generator's range 1..m-1.
void rand_seed(int64_t seed1, int64_t seed2);

// The next number z * 2^-31 of the source, z the combined integer (1..2147483562).
float RAND_UNIFORM();

// Seeds the source from the current date and time.
void RAND_INIT();

// Waits 1000 milliseconds, then seeds the source from the date and time.
void RAND_RESEED();

}  // namespace qx
