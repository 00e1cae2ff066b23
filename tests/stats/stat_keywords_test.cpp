#include <gtest/gtest.h>

#include "stats/stat_keywords.h"

namespace qx {
namespace {

TEST(TsalgoKeywords, OperationCodes) {
  struct Case { const char* text; int32_t code; };
  const Case cases[] = {
      {"SKAL", 0}, {"LAG", 1},  {"Mean", 2},  {"MIN", 3},  {"MAX", 4},  {"MOVINGAVG", 5},
      {"INTEGRATION", 6}, {"DIFF", 7}, {"SUM ", 8}, {"MEAN", -1}, {"mean", -1}, {" SUM", -1},
      {"", -1}, {"   ", -1}, {"MAXI", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TSALGO_OPCODE(c.text), c.code) << '"' << c.text << '"';
}

TEST(TsalgoKeywords, PeriodCodes) {
  struct Case { const char* text; int32_t code; };
  const Case cases[] = {
      {"ALL", 0},  {"ALL   ", 0}, {" ALL", -1}, {"all", -1}, {"JAN", 1},  {"FEB", 2},  {"MRZ", 3},
      {"APR", 4},  {"MAI", 5},    {"JUN", 6},   {"JUL", 7},  {"AUG", 8},  {"SEP", 9},  {"OKT", 10},
      {"NOV", 11}, {"DEZ", 12},   {"HYO", 13},  {"KAL", 14}, {"SOM", 15}, {"WIN", 16}, {"MAR", -1},
      {"DEC", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TSALGO_PERIODCODE(c.text), c.code) << '"' << c.text << '"';
}

TEST(TsalgoKeywords, ComparisonCodes) {
  struct Case { const char* text; int32_t code; };
  const Case cases[] = {
      {"<", 1}, {"<=", 2}, {">=", 3}, {">", 4}, {"<>", 5}, {"<> ", 5}, {"=", 0}, {"==", 0},
      {"", 0},  {" <", 0}, {"=<", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TSALGO_COMPARECODE(c.text), c.code) << '"' << c.text << '"';
}

TEST(TsalgoInPeriod, MonthsOfEveryCode) {
  for (int32_t month = 1; month <= 12; ++month) {
    for (int16_t code : {int16_t{0}, int16_t{13}, int16_t{14}}) EXPECT_TRUE(TSALGO_IN_PERIOD(code, month));
    for (int16_t code = 1; code <= 12; ++code) EXPECT_EQ(TSALGO_IN_PERIOD(code, month), code == month);
    EXPECT_EQ(TSALGO_IN_PERIOD(15, month), month >= 5 && month <= 10) << month;
    EXPECT_EQ(TSALGO_IN_PERIOD(16, month), month <= 4 || month >= 11) << month;
    for (int16_t code : {int16_t{-1}, int16_t{17}, int16_t{100}}) EXPECT_FALSE(TSALGO_IN_PERIOD(code, month));
  }
  // The half-years meet at the boundary months.
  EXPECT_TRUE(TSALGO_IN_PERIOD(16, 4));
  EXPECT_FALSE(TSALGO_IN_PERIOD(16, 5));
  EXPECT_TRUE(TSALGO_IN_PERIOD(15, 10));
  EXPECT_FALSE(TSALGO_IN_PERIOD(15, 11));
}

}  // namespace
}  // namespace qx
