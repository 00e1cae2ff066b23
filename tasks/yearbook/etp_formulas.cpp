#include "tasks/yearbook/etp_formulas.h"

#include <algorithm>
#include <cmath>

#include "elements/hydrology/evapotranspiration.h"
#include "tasks/yearbook/etpcalc_job.h"
#include "tasks/yearbook/yearbook_module.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// E, or 0 when E is negative or not a number.
float etpf_not_negative(float e) { return e > 0.0f ? e : 0.0f; }

}  // namespace

void tetp_step_terms(TETPCALC& job) {
  const DateSplit f = date_split_fields(job.date);
  job.month = DATE_MONTH(job.date);
  job.day_of_year = DATE_DAYOFYEAR(DateFields{f.minute, f.hour, f.day, f.month, f.year});
  const float o = etp_season(job.day_of_year);
  job.R0 = etp_radiation_r0(o, job.latitude);
  job.S0 = etp_day_length(o, job.latitude);
  job.Rg = etp_global_radiation(job.sunshine, job.S0, job.R0);
}

bool TETPCALC_PROCESS_STEP(TETPCALC& job, int32_t i) {
  const HyoWork& w = hyo_work();
  const size_t k = static_cast<size_t>(i);
  const size_t rows = static_cast<size_t>(w.etp_rows);
  job.date = w.M_R8ARR[k];
  job.temperature = w.M_R4ARRETP2D[k];
  job.humidity = w.M_R4ARRETP2D[rows + k];
  job.sunshine = w.M_R4ARRETP2D[2 * rows + k];
  job.wind = w.M_R4ARRETP2D[3 * rows + k];
  tetp_step_terms(job);
  return true;
}

float TETPCALC_PENMAN(const TETPCALC& job) {
  const float t = job.temperature;
  const float es = etp_saturation_pressure(t);
  const float d = etp_deficit(es, job.humidity);
  // The slope of the saturation curve: over water above 0 degC, over ice else.
  const float s = t > 0.0f ? es * (4284.0f / ((t + 243.12f) * (t + 243.12f)))
                           : 6123.0f / ((t + 272.62f) * (t + 272.62f)) * es;
  const float l = 0.242f * t + 249.8f;
  const float w1 = s / (s + 0.65f);
  const float w2 = 0.65f / (s + 0.65f);
  const float v2m = etp_wind_2m(job.wind, job.wind_height);
  const float f = 0.105f * v2m + 0.136f;
  const float a = 0.6f * job.Rg / l;
  return etpf_not_negative(w1 * a + w2 * f * d);
}

float TETPCALC_HAUDE(const TETPCALC& job) {
  const float es = etp_saturation_pressure(job.temperature);
  const float d = etp_deficit(es, job.humidity);
  const int32_t m = job.month >= 1 && job.month <= 12 ? job.month : 0;
  return etpf_not_negative(R4FT[static_cast<size_t>(m)] * d);
}

float TETPCALC_TURC(const TETPCALC& job) {
  const float t = job.temperature;
  const float u = job.humidity;
  const float c = u < 50.0f ? (50.0f - u) / 70.0f + 1.0f : 1.0f;
  const float k = 1.1f * 0.0031f;
  return etpf_not_negative(k * c * (job.Rg + 209.0f) * (t / (t + 15.0f)));
}

float TETPCALC_BLANEYCRIDDLE(const TETPCALC& job) {
  const float phi = job.latitude;
  const float n = phi * phi * 0.0087f + 3.1801f * phi + 4466.7f;
  const float p = job.S0 * 100.0f / n;
  return etpf_not_negative(0.96f * ((0.457f * job.temperature + 8.128f) * p) - 1.55f);
}

}  // namespace qx
