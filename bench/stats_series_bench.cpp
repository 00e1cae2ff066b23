// Cost per value of the series algorithms over whole series of 10-minute
// values (1 M values: 19 years; 2.6 M: 50 years): the maximum per
// hydrological year, the mean per day and the partial-duration series with
// an independence time of 72 hours. The counter per_value is the time per
// input value; equal figures at both sizes show the cost is linear.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "stats/series_events.h"
#include "stats/series_periods.h"
#include "timeseries/date_value.h"

namespace {

struct Series {
  std::vector<qx::DATE_VALUE> t;
  std::vector<float> v;
};

// A discharge-like series: a seasonal wave, storm peaks that recede
// exponentially, and small noise, from a fixed seed.
const Series& series(int64_t n) {
  static std::map<int64_t, Series> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Series s;
  s.t.resize(static_cast<size_t>(n));
  s.v.resize(static_cast<size_t>(n));
  const qx::DATE_VALUE t0 = qx::DATE_JOIN(1970, 1, 1, 0, 0);
  uint64_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  double storm = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double hours = static_cast<double>(i) / 6.0;
    if (next() < 0.0005) storm += 50.0 * next();
    storm *= 0.995;
    s.t[static_cast<size_t>(i)] = t0 + hours;
    s.v[static_cast<size_t>(i)] =
        static_cast<float>(10.0 + 5.0 * std::sin(hours * 2.0 * 3.14159265 / 8766.0) + storm + next());
  }
  return cache.emplace(n, std::move(s)).first->second;
}

void per_value(benchmark::State& state, int64_t n) {
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// op 4 per hydrological year (code 1, reference 01.11.1990) or op 2 per day.
void BM_Resample(benchmark::State& state, int16_t op, int32_t code) {
  const int64_t n = state.range(0);
  const Series& s = series(n);
  const qx::DATE_VALUE ref0 = qx::DATE_JOIN(1990, 11, 1, 0, 0);
  qx::DATE_VALUE ref = ref0;
  bool rate = false;
  const int32_t room = qx::TSALGO_RESAMPLE(op, rate, 2, 1, 1.0, ref, code, 1, 0, static_cast<int32_t>(n), s.t,
                                           s.v, 0, {}, 0, {}, {});
  std::vector<qx::DATE_VALUE> tout(static_cast<size_t>(room));
  std::vector<float> vout(static_cast<size_t>(room));
  for (auto _ : state) {
    ref = ref0;
    const int32_t k = qx::TSALGO_RESAMPLE(op, rate, 2, 1, 1.0, ref, code, 1, 0, static_cast<int32_t>(n), s.t,
                                          s.v, 0, {}, room, tout, vout);
    benchmark::DoNotOptimize(k);
  }
  per_value(state, n);
}

void BM_ResampleMaxPerHydrologicalYear(benchmark::State& state) { BM_Resample(state, 4, 1); }
void BM_ResampleMeanPerDay(benchmark::State& state) { BM_Resample(state, 2, 4); }

void BM_PartialSeriesHours72(benchmark::State& state) {
  const int64_t n = state.range(0);
  const Series& s = series(n);
  std::vector<qx::DATE_VALUE> tout(100);
  std::vector<float> vout(100);
  for (auto _ : state) {
    const int32_t k = qx::TSALGO_PARTIAL_SERIES_H(static_cast<int32_t>(n), s.t, s.v, 2, 13, 1, 72, 0.5f, 0, 0.0f,
                                                  100, tout, vout);
    benchmark::DoNotOptimize(k);
  }
  per_value(state, n);
}

}  // namespace

BENCHMARK(BM_ResampleMaxPerHydrologicalYear)->Arg(1000000)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleMeanPerDay)->Arg(1000000)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialSeriesHours72)->Arg(1000000)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
