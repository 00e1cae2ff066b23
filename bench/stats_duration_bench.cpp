// The duration curve of a whole series as the DURATION job computes it:
// hourly values with time weights by interpolation over 1 M and 4 M values
// (the ratio of the two medians shows how the cost grows: 4 is linear, 4.4
// is n log n), and the standard normal deviate by acceptance-rejection
// sampling. Every case is repeated, the repetitions interleaved.
#include <benchmark/benchmark.h>

#include "bench/repeated_main.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/random.h"
#include "stats/stat_duration.h"
#include "stats/stat_random.h"
#include "timeseries/date_value.h"

namespace {

// A seasonal hourly flow with fixed-seed noise, so that the sort sees many
// distinct values and some ties.
void hourly_series(size_t n, std::vector<qx::DATE_VALUE>& dates, std::vector<float>& values) {
  std::mt19937 gen(20261217u);
  std::uniform_real_distribution<float> noise(0.0f, 5.0f);
  dates.resize(n);
  values.resize(n);
  const qx::DATE_VALUE t0 = qx::DATE_JOIN(1990, 1, 1, 0, 0);
  for (size_t i = 0; i < n; ++i) {
    dates[i] = t0 + static_cast<double>(i);
    const double season = std::sin(static_cast<double>(i) * 2.0 * 3.14159265 / 8760.0);
    values[i] = static_cast<float>(std::round((20.0 + 15.0 * season + noise(gen)) * 100.0) / 100.0);
  }
}

void BM_TSALGO_DURATION(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<qx::DATE_VALUE> dates;
  std::vector<float> values;
  hourly_series(n, dates, values);
  std::vector<int32_t> idx(n);
  std::vector<double> x(n);
  std::vector<float> out(n);
  int32_t points = 0;
  for (auto _ : state) {
    const int32_t rc =
        qx::TSALGO_DURATION(0, 1, 0, static_cast<int32_t>(n), dates, values, points, idx, x, out);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = points;
}
BENCHMARK(BM_TSALGO_DURATION)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

void BM_STAT_RAND_NORMAL_REJECTION(benchmark::State& state) {
  qx::rand_seed(12345, 67890);
  for (auto _ : state) benchmark::DoNotOptimize(qx::STAT_RAND_NORMAL(qx::STAT_RAND_REJECTION));
}
BENCHMARK(BM_STAT_RAND_NORMAL_REJECTION)->Unit(benchmark::kMicrosecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
