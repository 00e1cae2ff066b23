// The step terms and the four formulas of the evapotranspiration job against
// the worked values (T 15 degC, U 70 %, S 6 h, v 3 m/s at 3 m, latitude 53,
// 21 June) and their edge cases. The reference numbers were worked out by
// hand in single precision (every operation rounded to float, in the order
// of the formulas).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "elements/hydrology/evapotranspiration.h"
#include "tasks/yearbook/etp_formulas.h"
#include "tasks/yearbook/etpcalc_job.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

// The step of the worked values on the given day of 2001 (no leap year).
TETPCALC worked_step(int32_t month, int32_t day, float latitude = 53.0f) {
  TETPCALC job;
  job.temperature = 15.0f;
  job.humidity = 70.0f;
  job.sunshine = 6.0f;
  job.wind = 3.0f;
  job.wind_height = 3.0f;
  job.latitude = latitude;
  job.date = DATE_JOIN(2001, month, day, 0, 0, 0);
  tetp_step_terms(job);
  return job;
}

TEST(EtpFormulas, WorkedValues) {
  const TETPCALC job = worked_step(6, 21);
  EXPECT_EQ(job.day_of_year, 172);
  EXPECT_EQ(job.month, 6);
  EXPECT_NEAR(etp_season(172), 0.9999971f, 1e-6f);
  EXPECT_NEAR(job.R0, 4160.095f, 0.01f);
  EXPECT_NEAR(job.S0, 16.93332f, 1e-4f);
  EXPECT_NEAR(job.Rg, 1601.146f, 0.01f);
  const float es = etp_saturation_pressure(15.0f);
  EXPECT_NEAR(es, 17.01115f, 1e-4f);
  EXPECT_NEAR(etp_deficit(es, 70.0f), 5.103347f, 1e-5f);
  EXPECT_NEAR(etp_wind_2m(3.0f, 3.0f), 2.739957f, 1e-5f);
  EXPECT_NEAR(TETPCALC_PENMAN(job), 3.183729f, 1e-5f);
  EXPECT_NEAR(TETPCALC_HAUDE(job), 1.428937f, 1e-5f);
  EXPECT_NEAR(TETPCALC_TURC(job), 3.086299f, 1e-5f);
  EXPECT_NEAR(TETPCALC_BLANEYCRIDDLE(job), 3.677039f, 1e-5f);
}

TEST(EtpFormulas, SolsticesAtTheReferenceLatitude) {
  const TETPCALC june = worked_step(6, 21, 51.0f);
  EXPECT_NEAR(june.S0, 16.59999f, 1e-4f);
  EXPECT_NEAR(june.R0, 4160.095f, 0.01f);
  EXPECT_NEAR(june.Rg, 1617.426f, 0.01f);
  const TETPCALC december = worked_step(12, 21, 51.0f);
  EXPECT_EQ(december.day_of_year, 355);
  EXPECT_NEAR(etp_season(355), -0.9999935f, 1e-6f);
  EXPECT_NEAR(december.S0, 8.000029f, 1e-4f);
  EXPECT_NEAR(december.R0, 690.9111f, 0.01f);
}

TEST(EtpFormulas, PenmanSlopeOverIceAndWater) {
  // Radiation and wind switched off (Rg 0, v2m 0): E = w2 * 0.136 * D with
  // w2 = 0.65 / (s + 0.65); s over ice at 0 degC is 6123 / 272.62^2 * es,
  // over water at 0.1 degC es * 4284 / 243.22^2.
  for (const float t : {0.0f, 0.1f}) {
    TETPCALC job;
    job.temperature = t;
    job.humidity = 50.0f;
    job.wind = 0.0f;
    job.wind_height = 2.0f;
    job.Rg = 0.0f;
    const double es = 6.11 * std::exp(17.62 * t / (t + 243.12));
    const double s = t > 0.0f ? es * 4284.0 / ((t + 243.12) * (t + 243.12)) : 6123.0 / (272.62 * 272.62) * es;
    const double expected = 0.65 / (s + 0.65) * 0.136 * (es * 0.5);
    EXPECT_NEAR(TETPCALC_PENMAN(job), expected, 1e-5) << t;
  }
}

TEST(EtpFormulas, EdgeCases) {
  TETPCALC job = worked_step(6, 21);
  // A negative wind gives v2m 0 as no wind does.
  job.wind = 0.0f;
  const float calm = TETPCALC_PENMAN(job);
  job.wind = -4.0f;
  EXPECT_EQ(TETPCALC_PENMAN(job), calm);
  EXPECT_EQ(etp_wind_2m(-4.0f, 3.0f), 0.0f);

  // Haude: the factor of the month; saturated air gives nothing.
  job = worked_step(4, 10);
  EXPECT_NEAR(TETPCALC_HAUDE(job), 0.29f * 5.103347f, 1e-5f);
  job = worked_step(7, 10);
  EXPECT_NEAR(TETPCALC_HAUDE(job), 0.26f * 5.103347f, 1e-5f);
  job.humidity = 100.0f;
  EXPECT_EQ(TETPCALC_HAUDE(job), 0.0f);

  // Turc: C 1 from 50 % on, 20/70 + 1 at 30 %.
  job = worked_step(6, 21);
  job.humidity = 50.0f;
  const float at50 = TETPCALC_TURC(job);
  job.humidity = 70.0f;
  EXPECT_EQ(TETPCALC_TURC(job), at50);
  job.humidity = 30.0f;
  EXPECT_NEAR(TETPCALC_TURC(job) / at50, 20.0f / 70.0f + 1.0f, 1e-5f);
  // Not positive between -15 and 0 degC, positive again below -15 degC:
  // 0.00341 * (1601.146 + 209) * (-20 / -5) = 24.6904.
  job.humidity = 70.0f;
  job.temperature = -5.0f;
  EXPECT_EQ(TETPCALC_TURC(job), 0.0f);
  job.temperature = 0.0f;
  EXPECT_EQ(TETPCALC_TURC(job), 0.0f);
  job.temperature = -20.0f;
  EXPECT_NEAR(TETPCALC_TURC(job), 24.69039f, 1e-3f);

  // Blaney-Criddle at the equator: N 4466.7; a cold day gives 0.
  job = worked_step(6, 21, 0.0f);
  EXPECT_NEAR(TETPCALC_BLANEYCRIDDLE(job),
              0.96 * ((0.457 * 15.0 + 8.128) * (job.S0 * 100.0 / 4466.7)) - 1.55, 1e-4);
  job.temperature = -17.0f;
  EXPECT_EQ(TETPCALC_BLANEYCRIDDLE(job), 0.0f);

  // A result that is not a number becomes 0.
  job.temperature = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(TETPCALC_HAUDE(job), 0.0f);
  EXPECT_EQ(TETPCALC_PENMAN(job), 0.0f);
}

}  // namespace
}  // namespace qx
