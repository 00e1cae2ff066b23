#include <gtest/gtest.h>

#include <string>

#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "stats/stat_names.h"

namespace qx {
namespace {

TEST(StatDistNames, NamesFamiliesAndParameterCounts) {
  struct Case { int16_t id; const char* name; int32_t nparam; int32_t family; };
  const Case cases[] = {
      {1, "Normal", 2, 1},      {2, "Gumbel", 2, 2},      {3, "Pearson3", 4, 3},      {4, "Weibull", 5, 4},
      {5, "LogNormal", 2, 1},   {6, "LogGumbel", 2, 2},   {7, "LogPearson3", 4, 3},   {8, "LogWeibull", 5, 4},
      {9, "SqrtNormal", 2, 1},  {10, "SqrtGumbel", 2, 2}, {11, "SqrtPearson3", 4, 3}, {12, "SqrtWeibull", 5, 4},
  };
  for (const Case& c : cases) {
    FixedText<16> name("xxxx");
    STAT_DIST_NAME(c.id, name);
    EXPECT_EQ(name.view(), c.name) << c.id;
    EXPECT_EQ(STAT_DIST_NPARAM(c.id), c.nparam) << c.id;
    EXPECT_EQ(stat_dist_family(c.id), c.family) << c.id;
  }
  for (int32_t id : {0, 13, -1}) EXPECT_EQ(STAT_DIST_NPARAM(id), STAT_RC_BAD_ARGUMENT) << id;
}

TEST(StatDistNames, TextIsCutOrBlankFilledToTheCallersLength) {
  std::string short_text(8, 'x');
  STAT_DIST_NAME(11, short_text);
  EXPECT_EQ(short_text, "SqrtPear");
  std::string long_text(12, 'x');
  STAT_DIST_NAME(1, long_text);
  EXPECT_EQ(long_text, "Normal      ");
  std::string blank(6, 'x');
  STAT_DIST_NAME(13, blank);
  EXPECT_EQ(blank, "      ");
  STAT_DIST_NAME(0, blank);
  EXPECT_EQ(blank, "      ");
}

TEST(StatDistNames, ParameterNamesByFamilyAndIndex) {
  struct Case { int32_t id; int32_t k; const char* name; };
  const Case cases[] = {
      {1, 1, "Mittelwert"},    {1, 2, "StdAbw"},         {1, 3, ""},
      {6, 1, "Gumbel_a"},      {6, 2, "Gumbel_xo"},      {6, 3, ""},
      {11, 3, "Schiefe"},      {3, 4, "Grenzwert"},      {7, 5, ""},
      {4, 1, "Weibull_Min"},   {12, 2, "Weibull_gamma"}, {8, 3, "Weibull_ua"},
      {8, 4, "Weibull_beta"},  {4, 5, "Weibull_alpha"},  {4, 6, ""},
      {13, 1, ""},             {0, 1, ""},               {2, 0, ""},
  };
  for (const Case& c : cases) {
    FixedText<20> name("filled");
    STAT_DIST_PARAMNAME(c.id, c.k, name);
    EXPECT_EQ(name.view(), c.name) << c.id << "," << c.k;
  }
}

TEST(StatPlotpos, NamesAndFormulaTexts) {
  struct Case { int16_t id; const char* name; const char* formula; };
  const Case cases[] = {
      {1, "California", "i/(N+1)"},        {2, "Hazen", "(i-0.5)/N"},
      {3, "Weibull", "i/(N+1)"},           {4, "Chegododayev", "(i-0.3)/(N+0.4)"},
      {5, "Blom", "(i-0.375)/(N+0.25)"},   {6, "Tukey", "(3*i-1)/(3*N+1)"},
      {7, "Gringorten", "(i-0.44)/(N+0.12)"}, {8, "California2", "(i-0.999)/N"},
      {9, "Beard", "(i-0.999)/(N+1)"},     {0, "", ""},
      {10, "", ""},
  };
  for (const Case& c : cases) {
    FixedText<24> name("x"), formula("x");
    STAT_PLOTPOS_NAME(c.id, name);
    STAT_PLOTPOS_FORMULA(c.id, formula);
    EXPECT_EQ(name.view(), c.name) << c.id;
    EXPECT_EQ(formula.view(), c.formula) << c.id;
  }
}

TEST(StatPlotpos, FindByNameExactlyWithoutTrailingBlanks) {
  struct Case { const char* name; int32_t id; };
  const Case cases[] = {
      {"Hazen   ", 2}, {"hazen", 1},      {"California2", 8}, {"California", 1}, {"Beard", 9},
      {" Blom", 1},    {"Weibull", 3},    {"", 1},            {"Tukey", 6},      {"Gringorten  ", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(STAT_PLOTPOS_FIND(c.name), c.id) << c.name;
}

TEST(StatReturnPeriods, TableByIndex) {
  const float expected[24] = {10000, 5000, 1000, 500, 200, 100, 75, 50, 25, 10, 5, 3,
                              2,     5,    10,   25,  50,  75,  100, 200, 500, 1000, 5000, 10000};
  for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(STAT_TN_BY_INDEX(i), expected[i - 1]) << i;
  for (int32_t i : {0, 25, -3}) EXPECT_EQ(STAT_TN_BY_INDEX(i), 1.1f) << i;
}

}  // namespace
}  // namespace qx
