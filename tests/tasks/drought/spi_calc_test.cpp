// The SPI calculation: the gamma fit, the incomplete gamma function, the
// mixed distribution and its inverse, the normal quantile, and the sums and
// SPI of one period. Reference values from scipy.special / scipy.stats.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "postproc/task_server/task_fixture.h"
#include "tasks/drought/drought_module.h"
#include "tasks/drought/drought_jobs.h"
#include "tasks/drought/spi_job.h"
#include "tasks/drought/spi_calc.h"
#include "tasks/drought/normal_reference.h"

namespace qx::test {
namespace {

class SpiCalcTest : public TaskServerTest {
 protected:
  int32_t warnings(std::string_view part) {
    int32_t n = 0;
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING" && e.text.find(part) != std::string::npos) ++n;
    return n;
  }
  std::unique_ptr<SpiJob> job_ = std::make_unique<SpiJob>();
};


TEST_F(SpiCalcTest, GammaFitOfTheExamples) {
  struct Case {
    std::vector<float> values;
    float alpha, beta, gamma, pzero;
  };
  // ln(25) - mean(ln 10..40) = 0.12178; gamma = (1 + sqrt(1 + 4a/3)) / 4a; beta = 25 / gamma.
  const std::vector<Case> cases = {
      {{10, 20, 30, 40}, 0.12178f, 5.8599f, 4.2663f, 0.0f},
      {{0, 10, 20, 30, 40}, 0.12178f, 5.8599f, 4.2663f, 0.2f},
      {{7}, 0.0f, 7.0f, 1.0f, 0.0f},
      {{0, 0, 7}, 0.0f, 7.0f, 1.0f, 2.0f / 3.0f},
      {{4, 4}, 0.0f, 4.0f, 1.0f, 0.0f},  // equal values: no division by a zero statistic
      {{0, 0, 0}, 0.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    float a = -1, b = -1, g = -1, q = -1;
    TDROSPI_CALC_GAMFIT(static_cast<int32_t>(c.values.size()), c.values, a, b, g, q);
    EXPECT_NEAR(a, c.alpha, 1e-5) << c.values.size();
    EXPECT_NEAR(b, c.beta, 2e-4) << c.values.size();
    EXPECT_NEAR(g, c.gamma, 2e-4) << c.values.size();
    EXPECT_NEAR(q, c.pzero, 1e-6) << c.values.size();
  }
  float a = 9, b = 9, g = 9, q = 9;
  TDROSPI_CALC_GAMFIT(0, {}, a, b, g, q);
  EXPECT_EQ(a + b + g + q, 36.0f);
}

TEST_F(SpiCalcTest, GammaFunctionsAgainstScipy) {
  EXPECT_NEAR(GAMMA_LN(0.5f), 0.5723649f, 1e-5);
  EXPECT_NEAR(GAMMA_LN(1.0f), 0.0f, 1e-5);
  EXPECT_NEAR(GAMMA_LN(4.2663f), 2.1360844f, 1e-5);
  EXPECT_NEAR(GAMMA_LN(30.0f) / 71.257039f, 1.0f, 1e-5);
  EXPECT_NEAR(GAMMA_P(4.2663f, 2.0f), 0.1113686f, 1e-5);
  EXPECT_NEAR(GAMMA_P(4.2663f, 10.0f), 0.9860374f, 1e-5);
  EXPECT_NEAR(GAMMA_Q(4.2663f, 10.0f), 1.0f - 0.9860374f, 1e-5);
  EXPECT_NEAR(GAMMA_Q(4.2663f, 2.0f), 1.0f - 0.1113686f, 1e-5);
  EXPECT_EQ(GAMMA_SER(4.2663f, 0.0f), 0.0f);
  // 0.2 + 0.8 * gamma.cdf(25, 4.2663, scale=5.8599)
  EXPECT_NEAR(TDROSPI_CALC_CDF(5.8599f, 4.2663f, 0.2f, 25.0f), 0.6515342f, 1e-5);
  EXPECT_EQ(TDROSPI_CALC_CDF(5.8599f, 4.2663f, 0.2f, 0.0f), 0.2f);
  // gamma.ppf([0.875, 0.999], 4.2663, scale=5.8599): (p - 0.2) / 0.8 of 0.9 and 0.9992.
  EXPECT_NEAR(TDROSPI_CALC_QUANTILE(5.8599f, 4.2663f, 0.2f, 0.9f) / 39.041839f, 1.0f, 1e-4);
  EXPECT_NEAR(TDROSPI_CALC_QUANTILE(5.8599f, 4.2663f, 0.2f, 0.9992f) / 79.294942f, 1.0f, 1e-4);
  EXPECT_EQ(TDROSPI_CALC_QUANTILE(5.8599f, 4.2663f, 0.2f, 0.1f), 0.0f);
  // A probability that cannot be reached ends too.
  EXPECT_GT(TDROSPI_CALC_QUANTILE(5.8599f, 4.2663f, 0.0f, 1.0f), 100.0f);
}

TEST_F(SpiCalcTest, NormalQuantile) {
  EXPECT_NEAR(TDROSPI_NORM_INV(0.025f), -1.9604f, 5e-5);
  EXPECT_NEAR(TDROSPI_NORM_INV(0.975f), 1.9604f, 5e-5);
  EXPECT_NEAR(normal_ppf(0.025), -1.959964, 1e-6);
  EXPECT_NEAR(TDROSPI_NORM_INV(0.5f), 0.0f, 1e-6);
  EXPECT_EQ(TDROSPI_NORM_INV(0.0f), -1e37f);
  EXPECT_EQ(TDROSPI_NORM_INV(1.0f), 1e37f);
  for (double p = 1e-5; p < 1.0 - 1e-5; p += (p < 0.01 || p > 0.99) ? 1e-4 : 0.005)
    ASSERT_NEAR(TDROSPI_NORM_INV(static_cast<float>(p)), normal_ppf(static_cast<float>(p)), 5e-4) << p;
  entries();
  EXPECT_EQ(TDROSPI_NORM_INV(1.5f), 0.0f);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error while calculating invers of probability! Prob. not in [0/1.0]"}));
}

TEST_F(SpiCalcTest, OnlyNineteenWarningsOfEachKind) {
  entries();
  // 80^n / (n+1)! still grows relative to the sum after 100 terms.
  for (int i = 0; i < 25; ++i) GAMMA_SER(1.0f, 80.0f);
  EXPECT_EQ(warnings("GAMMA_SER("), 19);
  EXPECT_EQ(drought_state().calc.ser_failures, 25);
}

TEST_F(SpiCalcTest, ThreeMonthSumsAndGaps) {
  SpiJob& job = *job_;
  for (int32_t i = 841; i <= 1560; ++i) job.R4PREC[i - 1] = 10.0f + static_cast<float>((i * 7) % 13);
  job.R4PREC[900 - 1] = SPI_EMPTY;
  std::vector<float> sums(SPI_MONTHS, 5.0f);
  TDROSPI_CALC_SPI(job, 1, 3, sums);
  EXPECT_EQ(sums[0], SPI_EMPTY);
  EXPECT_EQ(sums[1], SPI_EMPTY);
  EXPECT_EQ(sums[842 - 1], SPI_EMPTY);
  for (int32_t i : {900, 901, 902}) EXPECT_EQ(sums[i - 1], SPI_EMPTY) << i;
  EXPECT_NE(sums[903 - 1], SPI_EMPTY);
  EXPECT_NE(sums[899 - 1], SPI_EMPTY);
  // Every month's fit was stored (calibrating job), and each SPI is a quantile.
  for (int32_t c = 0; c < 12; ++c) EXPECT_GT(job.R4GAMM[0][c], 1.0f) << c;
  for (int32_t i = 843; i <= 1560; ++i) {
    if (sums[i - 1] != SPI_EMPTY) { ASSERT_LT(std::fabs(sums[i - 1]), 5.0f) << i; }
  }
}

TEST_F(SpiCalcTest, AllZeroMonthGivesNoValueAndOneWarning) {
  SpiJob& job = *job_;
  for (int32_t i = 841; i <= 1560; ++i) job.R4PREC[i - 1] = (i - 1) % 12 == 0 ? 0.0f : 20.0f + (i % 5);
  entries();
  TDROSPI_CALC_SPI(job, 1, 1, job.R4SPI[0]);
  EXPECT_EQ(job.R4PZERO[0][0], 1.0f);
  EXPECT_EQ(job.R4BETA[0][0], 0.0f);
  EXPECT_EQ(job.R4GAMM[0][0], 1.0f);
  EXPECT_EQ(job.R4SPI[0][841 - 1], SPI_EMPTY);
  EXPECT_EQ(job.R4SPI[0][1549 - 1], SPI_EMPTY);
  EXPECT_NE(job.R4SPI[0][842 - 1], SPI_EMPTY);
  EXPECT_EQ(warnings("Period 1m: 60 SPI values without a finite quantile set to -99.0 {TDROSPI_CALC_SPI}"), 1);
}

TEST_F(SpiCalcTest, AMonthWithoutValuesKeepsNoEarlierFit) {
  SpiJob& first = *job_;
  for (int32_t i = 841; i <= 1560; ++i) first.R4PREC[i - 1] = 10.0f + (i % 7);
  TDROSPI_CALC_SPI(first, 1, 1, first.R4SPI[0]);
  ASSERT_GT(first.R4BETA[0][1], 0.0f);
  auto second = std::make_unique<SpiJob>();
  for (int32_t i = 841; i <= 1560; ++i) second->R4PREC[i - 1] = (i - 1) % 12 == 1 ? SPI_EMPTY : 10.0f + (i % 7);
  TDROSPI_CALC_SPI(*second, 1, 1, second->R4SPI[0]);
  EXPECT_EQ(second->R4BETA[0][1], 0.0f);
  EXPECT_EQ(second->R4GAMM[0][1], 0.0f);
  // Given parameters with no scale give no SPI for that month.
  second->Calibration = false;
  for (int32_t i = 841; i <= 1560; ++i) second->R4PREC[i - 1] = 10.0f + (i % 7);
  TDROSPI_CALC_SPI(*second, 1, 1, second->R4SPI[0]);
  EXPECT_EQ(second->R4SPI[0][842 - 1], SPI_EMPTY);
  EXPECT_NE(second->R4SPI[0][843 - 1], SPI_EMPTY);
}

}  // namespace
}  // namespace qx::test
