// The NMATRIX job on a generated 50-year series of 5-minute rainfall
// (5,259,600 values, fixed-seed storms): the whole PROCESS in "max. Intervall"
// (all 21 durations from the 5-minute series) and with the defaults
// ("DVWK 124": hourly and daily durations from re-read series), beside the
// annual series of the 5- and the 8640-minute duration (windows 1 and 1728)
// and a plain running-sum loop over the same values. Allocations per case
// are reported (a fixed few, none per value).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "stats/series_events.h"
#include "tasks/statistics/nmatrix_job.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_jobs.h"
#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kTaskUnit = 12;
constexpr int32_t kBinUnit = 77;
constexpr int32_t kValues = 5259600;  // 1970-01-01 00:00 .. 2019-12-31 23:55

struct Fixture {
  std::string rain;
  std::vector<double> dates;
  std::vector<float> values;

  Fixture() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_nmatrix_bench";
    std::filesystem::create_directories(dir);
    const qx::DATE_VALUE t0 = qx::DATE_JOIN(1970, 1, 1, 0, 0);
    dates.resize(kValues);
    values.assign(kValues, 0.0f);
    std::mt19937 gen(20261218u);
    std::uniform_int_distribution<int32_t> start(0, kValues - 200);
    std::exponential_distribution<float> depth(1.0f);
    for (int32_t i = 0; i < kValues; ++i) dates[static_cast<size_t>(i)] = t0 + i * (5.0 / 60.0);
    // About 40 storms a year of 1 to 3 hours.
    for (int s = 0; s < 2000; ++s) {
      const int32_t a = start(gen);
      const int32_t len = 12 + a % 25;
      for (int32_t k = 0; k < len; ++k) values[static_cast<size_t>(a + k)] += depth(gen);
    }
    rain = (dir / "rain.bin").string();
    qx::BIN_WRITESERIES(kBinUnit, rain, false, kValues, dates, values);
    qx::FILE_CLOSE(kBinUnit);
    const std::string task = (dir / "task.tpl").string();
    std::ofstream(task) << "[MAX]\nInput=%1\nOutput=%2\nKey=K\nDVWK124=0\nUnit=mm\n"
                           "[DVWK]\nInput=%1\nOutput=%2\nKey=K\nUnit=mm\n";
    qx::FILE_OPEN_TEXT(kTaskUnit, task, 1);
    qx::TVARIA_INI(2);
    qx::TVARIA_CREATE();
    qx::TVARIA_CREATE();
    qx::TVARIA_LET_STRING(1, rain);
    qx::TVARIA_LET_STRING(2, (dir / "nmx.txt").string());
    qx::TNSTAT_INI(2);
    qx::TNSTAT_CREATE();
    qx::TNSTAT_CREATE();
    qx::TNSTAT_READ(1, "MAX", kTaskUnit, task);
    qx::TNSTAT_READ(2, "DVWK", kTaskUnit, task);
    qx::FILE_CLOSE(kTaskUnit);
  }
};

Fixture& fixture() {
  static Fixture f;  // built once per program, for every case alike
  return f;
}

void BM_NMATRIX(benchmark::State& state) {
  fixture();
  const auto id = static_cast<int32_t>(state.range(0));
  AllocationCount count;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TNSTAT_PROCESS(id));
  count.report_per_job(state);
}

void BM_AnnualSeries(benchmark::State& state) {
  Fixture& f = fixture();
  const auto window = static_cast<int32_t>(state.range(0));
  std::vector<double> d(50);
  std::vector<float> v(50);
  AllocationCount count;
  for (auto _ : state) {
    qx::DATE_VALUE ed = 0.0;
    float ev = 0.0f;
    benchmark::DoNotOptimize(
        qx::TSALGO_ANNUAL_SERIES(kValues, f.dates, f.values, 2, 14, window, 50, d, v, ed, ev));
  }
  count.report(state);
}

void BM_RunningSum(benchmark::State& state) {
  Fixture& f = fixture();
  const auto window = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    double s = 0.0, best = -1e15;
    for (int32_t i = 0; i < kValues; ++i) {
      s += f.values[static_cast<size_t>(i)];
      if (i >= window) s -= f.values[static_cast<size_t>(i - window)];
      if (s > best) best = s;
    }
    benchmark::DoNotOptimize(best);
  }
}

BENCHMARK(BM_NMATRIX)->Name("BM_NMATRIX_max_Intervall")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NMATRIX)->Name("BM_NMATRIX_DVWK124")->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AnnualSeries)->Name("BM_AnnualSeries_5min")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnualSeries)->Name("BM_AnnualSeries_8640min")->Arg(1728)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningSum)->Name("BM_RunningSum_8640min")->Arg(1728)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
