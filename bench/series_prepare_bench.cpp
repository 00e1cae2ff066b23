// The value pass of the PREPARE job over 5 million values, against a plain
// loop computing Factor * v^Expo + AddValue over the same arrays: the
// transformation alone, and the transformation combined with a linked series
// by "REPLACE" under a date source of 1,000 periods. The runs are
// interleaved; the medians are printed in ns per value with the ratio to the
// plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/operators.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kPeriods = 1'000;

double ns_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void fill(bool linked) {
  qx::PrepareWork& w = qx::series_state().prepare;
  for (int k = 0; k < 2; ++k) {
    w.dates[k].assign(kValues, 0.0);
    w.values[k].assign(kValues, 0.0f);
  }
  for (int32_t i = 0; i < kValues; ++i) {
    w.dates[0][i] = i;
    w.values[0][i] = 1.0f + static_cast<float>(i % 97);
  }
  w.counts[0] = kValues;
  w.counts[1] = kValues;
  w.dates[2] = w.dates[0];
  w.values[2] = w.values[0];
  w.counts[2] = linked ? kValues : 0;
  // 0, then 1,000 pairs spread over the series, then a last 0.
  w.dates[3].assign(2 * kPeriods + 2, 0.0);
  w.values[3].assign(2 * kPeriods + 2, 0.0f);
  const double span = static_cast<double>(kValues) / kPeriods;
  for (int32_t p = 0; p < kPeriods; ++p) {
    w.dates[3][1 + 2 * p] = p * span + span * 0.25;
    w.values[3][1 + 2 * p] = 1.0f;
    w.dates[3][2 + 2 * p] = p * span + span * 0.75;
    w.values[3][2 + 2 * p] = 2.0f;
  }
  w.dates[3].back() = kValues + 1.0;
  w.counts[3] = 2 * kPeriods + 2;
}

void BM_series_prepare(benchmark::State& state) {
  std::vector<double> plain, transform, combined;
  qx::PrepareJob job;
  job.Factor = 2.0f;
  job.Expo = 1.5f;
  job.AddValue = 1.0f;
  for (auto _ : state) {
    fill(false);
    qx::PrepareWork& w = qx::series_state().prepare;
    auto t0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kValues; ++i) {
      w.dates[1][i] = w.dates[0][i];
      w.values[1][i] = job.Factor * std::pow(w.values[0][i], job.Expo) + job.AddValue;
    }
    benchmark::DoNotOptimize(w.values[1].data());
    plain.push_back(ns_since(t0) / kValues);
    job.linked_series = false;
    job.date_source = false;
    t0 = std::chrono::steady_clock::now();
    if (!qx::TZPREP_PROCESS_CALC(job)) state.SkipWithError("pass failed");
    transform.push_back(ns_since(t0) / kValues);
    fill(true);
    job.linked_series = true;
    job.date_source = true;
    job.operator_code = static_cast<int16_t>(qx::OPERATOR_CODE("REPLACE"));
    t0 = std::chrono::steady_clock::now();
    if (!qx::TZPREP_PROCESS_CALC(job)) state.SkipWithError("pass failed");
    combined.push_back(ns_since(t0) / kValues);
    state.SetIterationTime((plain.back() + transform.back() + combined.back()) * kValues * 1e-9);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double p = median(plain);
  std::printf("%-40s %8.2f ns/value\n", "plain loop", p);
  std::printf("%-40s %8.2f ns/value  %5.2f x plain\n", "PREPARE pass, transform", median(transform),
              median(transform) / p);
  std::printf("%-40s %8.2f ns/value  %5.2f x plain\n", "PREPARE pass, REPLACE + 1,000 periods", median(combined),
              median(combined) / p);
}

}  // namespace

BENCHMARK(BM_series_prepare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
