// The Monte-Carlo sets of the inflow generator (mode 1): 10 000 sets of
// five ranks drawn uniformly, each parameterising one type-1 flood wave of
// 96 steps of 15 minutes (one day) with the critical-discharge, T90 and T50
// tests on, rejected sets drawn again. Reported per set and per attempt
// (counter s/attempt), with the allocations per set; beside it the wave
// operations alone (QWELLE_CALC_N, QWELLE_VOLUMES, QWELLE_COMPONENTS,
// QWELLE_EXCEED) in a plain loop on parameters drawn from the same ranges,
// per attempt.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"
#include "core/random.h"
#include "runs/generator/generator.h"
#include "runs/waves/discharge_waves.h"
#include "runs/waves/wave_components.h"
#include "runs/waves/wave_volumes.h"
#include "stats/stat_random.h"

namespace {

using namespace qx::generator;

constexpr int32_t kSets = 10000;
// HQ [m3/s], tA [h], a, B, C.
constexpr std::array<std::pair<double, double>, 5> kRanges{{{1.5, 2.5}, {5, 7}, {8, 12}, {0.1, 0.3}, {0.3, 0.7}}};

void set_up(const std::filesystem::path& dir) {
  generator_reset();
  GEN_MONTECARLO_INI(1, 0);
  GenRecord& g = *GEN_GET(1);
  g.Mode = 1;
  g.Zschr_min = 15;
  g.NSteps = 96;
  g.NCount = kSets;
  g.NParameter = 5;
  g.NRang = 5;
  g.NWellen = 1;
  g.MaxIteration = 100;
  g.tA_MinZeit_min = 60;
  g.tA_Multiplikator = 2.0f;
  g.dQ_HQ_QBasis = 0.9f;
  g.QKritAbCheck = g.t90Check = g.t50Check = true;
  PAR_INI(5);
  for (int32_t k = 1; k <= 5; ++k) {
    PAR_CREATE();
    ParRecord& p = *PAR_GET(k);
    p.VerteilungID = 99;
    p.Rang = static_cast<int16_t>(k);
    p.MinGrenzwert = kRanges[static_cast<size_t>(k - 1)].first;
    p.MaxGrenzwert = kRanges[static_cast<size_t>(k - 1)].second;
    p.Dezimalstellen = 3;
    g.I2ANZAHLRANG[static_cast<size_t>(k)] = 1;
  }
  WEL_INI(1);
  WEL_CREATE(generator_state().wave_base);
  WelRecord& w = *WEL_GET(1);
  w.Name = "W1";
  w.OutputFile = (dir / "w1.txt").string();
  w.WellenTyp = 1;
  w.HQ_Rang = 1;
  w.tA_Rang = 2;
  w.man_Rang = 3;
  w.mab1_Rang = 4;
  w.RETb_Rang = 5;
  w.QMax1_m3s = 4.0f;
  w.QBasis_m3s = 0.5f;
  qx::rand_seed(11, 22);
}

void BM_GEN_MONTECARLO_SETS(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_generator_sets_bench";
  std::filesystem::create_directories(dir);
  set_up(dir);
  GenRecord& g = *GEN_GET(1);
  // One run first: the work arrays and the file's buffer reach their size.
  GEN_MONTECARLO_SETS(g, false);
  generator_state().rejections.fill(0);
  AllocationCount allocs;
  int64_t attempts = 0;
  for (auto _ : state) {
    generator_state().rejections.fill(0);
    benchmark::DoNotOptimize(GEN_MONTECARLO_SETS(g, false));
    attempts += kSets + generator_state().rejections[REJ_SUM];
  }
  allocs.report_per_job(state);
  state.counters["attempts/set"] = static_cast<double>(attempts) / static_cast<double>(kSets * state.iterations());
  state.counters["allocs/set"] = state.counters["allocs/job"] / kSets;
  state.counters["s/set"] =
      benchmark::Counter(kSets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["s/attempt"] = benchmark::Counter(static_cast<double>(attempts),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  generator_reset();
  std::filesystem::remove_all(dir);
}

// The wave operations of one attempt, on parameters drawn from the ranges.
void BM_plain_wave_operations(benchmark::State& state) {
  qx::rand_seed(11, 22);
  std::vector<float> q(96), routed(96);
  AllocationCount allocs;
  for (auto _ : state) {
    float v[5];
    for (size_t k = 0; k < 5; ++k)
      v[k] = static_cast<float>(qx::stat_rand_draw() * (kRanges[k].second - kRanges[k].first) + kRanges[k].first);
    const int32_t ntp = static_cast<int32_t>(std::lround(v[1])) * 60 / 15;
    const std::array<float, 7> par{v[2], 4.0f, v[3], 1.0f, v[4], 0.0f, 0.0f};
    qx::QWELLE_CALC_N(1, false, 15, 0.5f, v[0], ntp, 5, par, 96, q);
    float V1 = 0, V2 = 0, V3 = 0, V4 = 0;
    qx::QWELLE_VOLUMES(15, ntp, 96 - ntp, q, q, V1, V2, V3, V4);
    int32_t imax = 0;
    qx::QWELLE_COMPONENTS(15, 96, ntp, v[0], q, imax, routed);
    double d = 0, a = 0, t = 0;
    qx::QWELLE_EXCEED(15, v[0], 0.5f, ntp, 96, q, d, a, t);
    benchmark::DoNotOptimize(d + V1 + V2 + V3 + V4 + imax);
  }
  allocs.report(state);
  state.counters["s/attempt"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

BENCHMARK(BM_GEN_MONTECARLO_SETS)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_plain_wave_operations);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
