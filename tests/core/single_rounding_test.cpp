// The optimised code keeps every rounding to single precision that the
// source asks for. gcc 12's basic-block vectorizer, packing two such values
// into one register, stored the double products unrounded; the build turns
// it off. This file is compiled optimised and without the sanitizers in
// every build (CMakeLists.txt), so that the test build checks it too; where
// another compiler builds the tests, gcc compiles it once more with the
// optimised build's flags.

#include <gtest/gtest.h>

namespace {

// Two products of doubles, each rounded to single precision and stored
// back as a double: the form the vectorizer took apart.
[[gnu::noinline]] void round_pair(double* out, double a, double b, float k) {
  const float x = static_cast<float>(a * k);
  const float y = static_cast<float>(b * k);
  out[0] = x;
  out[1] = y;
}

}  // namespace

TEST(SingleRounding, APairOfProductsStoredAsDoublesKeepsItsRounding) {
  // 0.7 x 1.1f and 0.3 x 1.1f need more than 24 bits (0x1.8a3d713333333p-1
  // and 0x1.51eb859999999p-2): rounded, they are 0x1.8a3d72p-1 and
  // 0x1.51eb86p-2.
  volatile double a = 0.7;
  volatile double b = 0.3;
  volatile float k = 1.1f;
  double out[2] = {0.0, 0.0};
  round_pair(out, a, b, k);
  EXPECT_EQ(out[0], 0x1.8a3d72p-1);
  EXPECT_EQ(out[1], 0x1.51eb86p-2);
}
