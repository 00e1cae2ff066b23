// TRANSFORMATION and REGRESSION on 5 million hourly values, each beside a
// plain pass over the same values in the same program: the mapping of every
// value through a function of 10,000 points (one for the whole year, and one
// per month) against one linear formula per value, and the regression of
// 5 million pairs against the plain sums of x, y, xy and x squared. Beside
// both, the plain read of the series files the jobs read (one for the
// mapping, two for the pairs), the reference the jobs are measured against.
// Times per value and allocations per job are reported (none per value).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "repeated_main.h"
#include "tasks/calc/calc_module.h"
#include "tasks/calc/calc_jobs.h"
#include "tasks/calc/calculate_job.h"
#include "tasks/calc/serie_job.h"
#include "tasks/calc/regression_job.h"
#include "tasks/calc/transformation_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kPoints = 10'000;
constexpr int32_t kBinUnit = 77;

// A discharge-like series: a seasonal wave, a faster one and a little noise,
// mostly within the function's range of 0 to 100, some values beyond it.
struct TransFixture {
  std::vector<double> dates;
  std::vector<float> values;
  std::vector<float> y_values;  // the pairs' y: 0.8 x + 2 with a little scatter
  std::filesystem::path dir;
  std::string x_file, y_file;  // the two series as series files

  TransFixture() : dates(kValues), values(kValues), y_values(kValues) {
    const qx::DATE_VALUE t0 = qx::DATE_JOIN(1980, 1, 1, 0, 0);
    uint32_t noise = 12345u;
    for (size_t i = 0; i < static_cast<size_t>(kValues); ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double t = static_cast<double>(i);
      dates[i] = t0 + t;
      values[i] = static_cast<float>(50.0 + 45.0 * std::sin(t * 2.0 * 3.14159265 / 8760.0) +
                                     8.0 * std::sin(t / 37.0) + 2.0 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5));
      y_values[i] = static_cast<float>(0.8 * values[i] + 2.0 + 0.1 * std::sin(t));
    }
    dir = std::filesystem::temp_directory_path() / "qx_calc_transform_bench";
    std::filesystem::create_directories(dir);
    x_file = (dir / "x.bin").string();
    y_file = (dir / "y.bin").string();
    for (const auto& [file, v] : {std::pair{&x_file, &values}, std::pair{&y_file, &y_values}}) {
      if (qx::BIN_WRITESERIES(kBinUnit, *file, false, kValues, dates, *v) != kValues) std::abort();
      qx::FILE_CLOSE(kBinUnit);
    }
    qx::TTRANS_INI(2);
    for (int32_t id : {qx::TTRANS_CREATE(), qx::TTRANS_CREATE()}) {
      qx::TransformationJob& job = *qx::TTRANS_FIND(id);
      job.Count = kPoints;
      job.calc_code = 0;
      job.Monthly = id == 2;
      // Uneven, strictly rising x from 0 to 100; a rating-curve-like y.
      for (size_t f = 0; f < static_cast<size_t>(qx::TTRANS_FUNCTIONS); ++f) {
        job.R4X[f].resize(kPoints);
        job.R4Y[f].resize(kPoints);
        for (size_t k = 0; k < static_cast<size_t>(kPoints); ++k) {
          const double u = static_cast<double>(k) / (kPoints - 1);
          job.R4X[f][k] = static_cast<float>(100.0 * std::pow(u, 1.5));
          job.R4Y[f][k] = static_cast<float>((1.0 + 0.05 * static_cast<double>(f)) * std::pow(100.0 * u, 1.3));
        }
        job.rising[f] = true;
        qx::ttrans_build_search(job.R4X[f].data(), kPoints, job.search[f]);
      }
    }
  }
  ~TransFixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TransFixture& trans_fixture() {
  static TransFixture f;  // built once per program, for every case alike
  return f;
}

// The module's input series as the series reader leaves it.
void load_series() {
  TransFixture& f = trans_fixture();
  qx::CalcModuleState& s = qx::calc_state();
  s.M_R8ARR.assign(f.dates.begin(), f.dates.end());
  s.M_R4ARR.assign(f.values.begin(), f.values.end());
  s.M_NARR = kValues;
}

void per_value(benchmark::State& state) {
  state.counters["time/value"] = benchmark::Counter(static_cast<double>(kValues),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The plain read of the series the job reads: each file read in one block,
// its values summed.
void BM_PlainRead(benchmark::State& state, int32_t files) {
  const TransFixture& f = trans_fixture();
  const std::string* const names[] = {&f.x_file, &f.y_file};
  std::vector<double> dates(kValues);
  std::vector<float> values(kValues);
  for (auto _ : state) {
    double sum = 0.0;
    for (int32_t k = 0; k < files; ++k) {
      const std::string& file = *names[k];
      qx::FILE_OPEN_CHECKED(kBinUnit, file, 1);
      const int32_t n = qx::bin_count_open(kBinUnit, file);
      const int64_t got = qx::bin_read_block(kBinUnit, 1, n, dates.data(), values.data());
      qx::FILE_CLOSE(kBinUnit);
      if (got != kValues) std::abort();
      for (int64_t i = 0; i < got; ++i) sum += values[static_cast<size_t>(i)];
    }
    benchmark::DoNotOptimize(sum);
  }
  per_value(state);
}

// One linear formula per value, from the input array into a result array.
void BM_PlainFormula(benchmark::State& state) {
  load_series();
  const qx::CalcModuleState& s = qx::calc_state();
  std::vector<float> out(kValues);
  for (auto _ : state) {
    for (size_t i = 0; i < static_cast<size_t>(kValues); ++i) out[i] = 1.75f * s.M_R4ARR[i] + 3.0f;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  per_value(state);
}

void BM_Transformation(benchmark::State& state, int32_t id) {
  load_series();
  const qx::TransformationJob& job = *qx::TTRANS_FIND(id);
  qx::TTRANS_PROCESS_CALC(job);
  AllocationCount count;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::TTRANS_PROCESS_CALC(job));
    benchmark::ClobberMemory();
  }
  count.report(state);
  per_value(state);
}

// Pairs on y = 0.8 x + 2 with a little scatter.
void load_pairs() {
  TransFixture& f = trans_fixture();
  qx::CalcModuleState& s = qx::calc_state();
  const size_t n = static_cast<size_t>(kValues);
  s.M_R8REGDATE = f.dates;
  s.M_R8REGX.assign(f.values.begin(), f.values.end());
  s.M_R8REGY.assign(f.y_values.begin(), f.y_values.end());
  s.M_R8REGDATEOUT.assign(n, 0.0);
  s.M_R8REGXOUT.assign(n, 0.0);
  s.M_R8REGYOUT.assign(n, 0.0);
  s.M_R4REGRES.assign(n, 0.0f);
  s.M_NREG = kValues;
}

void BM_PlainSums(benchmark::State& state) {
  load_pairs();
  const qx::CalcModuleState& s = qx::calc_state();
  for (auto _ : state) {
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (size_t i = 0; i < static_cast<size_t>(kValues); ++i) {
      const double x = s.M_R8REGX[i];
      const double y = s.M_R8REGY[i];
      sx += x;
      sy += y;
      sxy += x * y;
      sxx += x * x;
    }
    benchmark::DoNotOptimize(sx + sy + sxy + sxx);
  }
  per_value(state);
}

void BM_RegressionCalc(benchmark::State& state, bool residuals) {
  qx::TREG_INI(1);  // releases the arrays of an earlier case
  qx::RegressionJob& job = *qx::TREG_FIND(qx::TREG_CREATE());
  load_pairs();
  job.Xvon = -1.0e6;
  job.Xbis = 1.0e6;
  job.Residuen = residuals;
  AllocationCount count;
  for (auto _ : state) {
    qx::calc_state().M_NREG = kValues;
    if (!qx::TREG_PROCESS_CALC(job)) std::abort();
  }
  count.report_per_job(state);
  per_value(state);
}

BENCHMARK_CAPTURE(BM_PlainRead, series, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainRead, pairs, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFormula)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transformation, yearly, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transformation, monthly, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSums)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionCalc, pairs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionCalc, with_residuals, true)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
