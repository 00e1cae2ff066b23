// The monthly lag model of the inflow generator: GEN_MONTH_STEP per value
// beside a plain loop that draws the same Kirby deviates and applies the
// model's formula inline (order 1, the same parameters); and the hindcast
// of mode 5 over 30 years of a measured series with 10 000 sets of twelve
// months, per set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"
#include "core/random.h"
#include "runs/generator/generator.h"
#include "stats/stat_random.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

using namespace qx::generator;

// Twelve months of mean 10·m, deviation 2, skew 0.4, r(1) 0.5.
void monthly_parameters() {
  generator_reset();
  GEN_INI(1);
  GEN_CREATE();
  PAR_INI(12);
  for (int32_t m = 1; m <= 12; ++m) {
    PAR_CREATE();
    ParRecord& p = *PAR_GET(m);
    p.Mittel = 10.0 * m;
    p.StdAbw = 2.0;
    p.Schiefe = 0.4;
    p.R8AUTOKORREL = {0.0, 0.5, 0.0, 0.0};
  }
  QMON_INI(1);
  QMON_CREATE();
  qx::rand_seed(11, 22);
}

void BM_GEN_MONTH_STEP(benchmark::State& state) {
  monthly_parameters();
  QmonRecord& q = *QMON_GET(1);
  q.R4QLAST = {0.0f, 100.0f, 0.0f, 0.0f};
  AllocationCount allocs;
  int32_t m = 0;
  for (auto _ : state) {
    m = m == 12 ? 1 : m + 1;
    benchmark::DoNotOptimize(GEN_MONTH_STEP(q, m, true));
  }
  allocs.report(state);
}

// The same model inline: M + r·S/S(t)·(Q(−1) − M(t)) + z·S·sqrt(1 − r²).
void BM_plain_lag_loop(benchmark::State& state) {
  monthly_parameters();
  float mean[13], sd[13], skew[13], r[13];
  for (int32_t m = 1; m <= 12; ++m) {
    const ParRecord& p = *PAR_GET(m);
    mean[m] = static_cast<float>(p.Mittel);
    sd[m] = static_cast<float>(p.StdAbw);
    skew[m] = static_cast<float>(p.Schiefe);
    r[m] = static_cast<float>(p.R8AUTOKORREL[1]);
  }
  float last = 100.0f;
  int32_t m = 0;
  for (auto _ : state) {
    m = m == 12 ? 1 : m + 1;
    const int32_t t = m == 1 ? 12 : m - 1;
    float bound = 0.0f;
    const float z = qx::STAT_RAND_PEARSON3K(qx::STAT_RAND_BOXMULLER, skew[t], skew[m], r[m], r[m], bound);
    const float v = mean[m] + sd[m] / sd[t] * r[m] * (last - mean[t]) + z * sd[m] * std::sqrt(1.0f - r[m] * r[m]);
    last = std::max(0.0f, v);
    benchmark::DoNotOptimize(last);
  }
}

void BM_GEN_FORECAST_HINDCAST_30y(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_generator_monthly_bench";
  std::filesystem::create_directories(dir);
  monthly_parameters();
  GenRecord& g = *GEN_GET(1);
  g.SimStart = "01.01.1970 00:00";
  g.SimEnd = "01.01.2000 00:00";
  g.NCount = 10000;
  g.NCountProg = 12;
  QmonRecord& q = *QMON_GET(1);
  q.Unit = 126;
  q.UnitBin = 127;
  q.UnitStatFile = 128;
  q.OutputFile = (dir / "hindcast.txt").string();
  q.OutputStatFile = (dir / "hindcast_stat.txt").string();
  q.InputBinFile = (dir / "measured.bin").string();
  std::vector<double> dates;
  std::vector<float> values;
  for (int32_t i = 0; i < 12 * 33; ++i) {
    dates.push_back(gen_add_months(qx::DATE_JOIN(1969, 9, 1, 0, 0), i));
    values.push_back(static_cast<float>(10 * (i % 12 + 1)));
  }
  qx::BIN_WRITESERIES(gen_channel_unit(129), std::string(q.InputBinFile.view()), false,
                      static_cast<int32_t>(dates.size()), dates, values);
  for (auto _ : state) benchmark::DoNotOptimize(GEN_FORECAST_HINDCAST(g, false));
  // 30 years of NCount sets.
  state.counters["s/set"] =
      benchmark::Counter(30.0 * g.NCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  generator_reset();
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_GEN_MONTH_STEP);
BENCHMARK(BM_plain_lag_loop);
BENCHMARK(BM_GEN_FORECAST_HINDCAST_30y)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
