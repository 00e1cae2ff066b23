#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/interpolation.h"
#include "core/missing_values.h"
#include "core/operators.h"

namespace qx {
namespace {

TEST(OperatorCode, KeywordsExactlyWithoutTrailingBlanks) {
  struct Case { const char* text; int32_t code; };
  const Case cases[] = {
      {"+", 1}, {"-", 2}, {"*", 3}, {"/", 4}, {"REPLACE", 5}, {"MAX   ", 7}, {"MIN", 8},
      {"SQRT", 9}, {"EXP", 10}, {"<", 11}, {">", 12}, {"<>", 13}, {"ERRORVALUE", 15},
      {"max", -1}, {" MAX", -1}, {"", -1}, {"=", -1}, {"MEAN", -1}, {"<=", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(OPERATOR_CODE(c.text), c.code) << c.text;
}

TEST(OperatorApply, TableOfCodesAndChoices) {
  struct Case { int16_t code; int16_t choice; float a; float b; bool ok; float result; };
  const Case cases[] = {
      {1, 1, 2, 3, true, 5},       {2, 1, 2, 3, true, -1},     {3, 1, 2, 3, true, 6},
      {4, 1, 3, 2e-6f, true, 1.5e6f}, {4, 1, 3, 1e-6f, false, 0}, {4, 1, 3, -1e-6f, false, 0},
      {4, 1, 3, 0, false, 0},      {5, 1, 2, 3, true, 2},      {5, 2, 2, 3, true, 3},
      {6, 1, 2, 3, true, 2.5f},    {7, 1, 2, 3, true, 3},      {8, 1, 2, 3, true, 2},
      {9, 1, 4, 9, true, 2},       {9, 2, 4, 9, true, 3},      {9, 2, 4, -1, true, 2},
      {9, 2, -4, -1, false, 0},    {9, 1, -4, 9, false, 0},    {9, 0, 16, 9, true, 4},
      {10, 2, 2, 3, true, 8},      {10, 1, 2, 3, true, 9},
      {11, 2, 5, 3, true, 3},      {11, 2, 3, 5, true, 0},     {11, 1, 5, 3, true, 5},
      {12, 1, 3, 5, true, 3},      {12, 1, 5, 3, true, 0},
      {13, 2, 1, 1.00001f, true, 1.00001f}, {13, 2, 1, 1.0000005f, true, 0},
      {14, 1, 1, 1.0000005f, true, 1}, {14, 1, 1, 2, true, 0},
      {15, 2, MISSING_VALUE, 7, true, 7}, {15, 1, MISSING_VALUE, 7, true, MISSING_VALUE},
      {15, 2, 1, 7, false, 0},
      {0, 1, 2, 3, true, 0},       {99, 1, 2, 3, true, 0},     {-1, 1, 2, 3, true, 0},
  };
  for (const Case& c : cases) {
    float r = 42;
    EXPECT_EQ(OPERATOR_APPLY(c.code, c.choice, c.a, c.b, r), c.ok) << c.code << "/" << c.choice;
    EXPECT_FLOAT_EQ(r, c.result) << c.code << "/" << c.choice;
  }
  float r = 1;
  EXPECT_FALSE(OPERATOR_APPLY(4, 1, 1, std::numeric_limits<float>::quiet_NaN(), r));
  EXPECT_TRUE(OPERATOR_APPLY(10, 2, -8, 0.5f, r));
  EXPECT_TRUE(std::isnan(r));
}

TEST(TabInterpol, InsideAtEndsAndOutside) {
  const std::vector<double> xk = {1, 2, 2, 4};
  const std::vector<float> yk = {1, 3, 5, 9};
  struct Case { double x; float y; };
  const Case cases[] = {
      {1.0, 1}, {1.5, 2}, {2.0, 5},  // two points at 2: the later one counts
      {3.0, 7}, {4.0, 9}, {5.0, 11}, {0.75, 0.5f},
      {0.5, 0},   // 1 - 1*2*0.5 = 0 below 1e-6: 0
      {-3.0, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(NUM_TAB_INTERPOL(4, yk, xk, c.x), c.y) << c.x;
  // Above the table a falling segment may go negative.
  const std::vector<float> down = {4, 2};
  const std::vector<double> x2 = {0, 1};
  EXPECT_FLOAT_EQ(NUM_TAB_INTERPOL(2, down, x2, 4.0), -4.0f);
  // Below: exactly 1e-6 stays, anything less becomes 0 (flat segments show the limit).
  const std::vector<float> xs = {1, 2};
  const std::vector<double> xd = {1, 2};
  const float tol = 1e-6f;
  const float below = std::nextafter(tol, 0.0f);
  EXPECT_EQ(NUM_TAB_INTERPOL_R4(2, std::vector<float>{tol, tol}, xs, 0.0f), tol);
  EXPECT_EQ(NUM_TAB_INTERPOL_R4(2, std::vector<float>{below, below}, xs, 0.0f), 0.0f);
  EXPECT_EQ(NUM_TAB_INTERPOL(2, std::vector<float>{tol, tol}, xd, 0.0), tol);
  EXPECT_EQ(NUM_TAB_INTERPOL(2, std::vector<float>{below, below}, xd, 0.0), 0.0f);
  const double told = static_cast<double>(tol);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(2, std::vector<double>{told, told}, xd, 0.0), told);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(2, std::vector<double>{1e-6 * 0.99999, 1}, xd, 1.0 - 1e-12), 0.0);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8R4(2, std::vector<double>{told, told}, xs, 0.0f), told);
  // A rising first segment extended below 0 gives 0, never a negative value.
  EXPECT_EQ(NUM_TAB_INTERPOL_R8R4(2, std::vector<double>{1, 3}, xs, -5.0f), 0.0);
}

TEST(TabInterpol, PrecisionOfEachMember) {
  // R8R4 forms the abscissa differences in single precision.
  const std::vector<double> yk = {0.0, 1.0};
  const std::vector<float> xk = {0.0f, 3.0f};
  const float x = 1.0f;
  EXPECT_EQ(NUM_TAB_INTERPOL_R8R4(2, yk, xk, x), 1.0 * 1.0 / 3.0);
  const std::vector<double> yd = {0.1, 0.7};
  const std::vector<double> xd = {0.0, 3.0};
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(2, yd, xd, 1.0), (0.7 - 0.1) * 1.0 / 3.0 + 0.1);
  // NUM_TAB_INTERPOL: the difference of values in single, arithmetic in double.
  const std::vector<float> ys = {0.1f, 0.7f};
  const double dy = static_cast<double>(0.7f - 0.1f);
  EXPECT_EQ(NUM_TAB_INTERPOL(2, ys, xd, 1.0), static_cast<float>(dy * 1.0 / 3.0 + 0.1f));
}

TEST(TabInterpol, ShortAndDegenerateTables) {
  const std::vector<float> y1 = {7};
  const std::vector<double> x1 = {2};
  EXPECT_EQ(NUM_TAB_INTERPOL(1, y1, x1, 5.0), 7.0f);
  EXPECT_EQ(NUM_TAB_INTERPOL(0, y1, x1, 5.0), MISSING_VALUE);
  EXPECT_EQ(NUM_TAB_INTERPOL(0, y1, x1, 5.0, -1.0f), -1.0f);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(-3, {}, {}, 5.0), MISSING_VALUE_WIDE);
  // n above the arrays' size is bounded by them.
  EXPECT_EQ(NUM_TAB_INTERPOL(5, y1, x1, 5.0), 7.0f);
  // Equal first or last abscissae: the end point's value, no division by 0.
  const std::vector<double> xs = {1, 1, 3, 3};
  const std::vector<double> ys = {2, 4, 6, 8};
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(4, ys, xs, 0.0), 2.0);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(4, ys, xs, 3.0), 8.0);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(4, ys, xs, 9.0), 8.0);
  EXPECT_EQ(NUM_TAB_INTERPOL_R8(4, ys, xs, 2.0), 5.0);
}

}  // namespace
}  // namespace qx
