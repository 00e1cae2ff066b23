// The EXTREMSTAT job (twelve distribution fits, 12 return periods) on a
// generated 100-year daily series, with the sample of yearly maxima
// (FilterMinMax 1) and of every value (FilterMinMax 0), beside the plain read
// of the same file; and the DURATION job on a 50-year series of 15-minute
// values (about 1.75 M values) thinned to 101 points and with every point
// written, beside the plain read of that file and one std::sort of its
// values. Each job case is one PROCESS for one input element: reading the
// series, computing and writing the result file. Allocations per PROCESS are
// reported (a fixed few, none per value).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_jobs.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/nmatrix_job.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace {

constexpr int32_t kTaskUnit = 12;
constexpr int32_t kBinUnit = 77;

// A seasonal series with fixed-seed noise, one value per `hours` from 1970.
std::string write_series(const std::filesystem::path& path, int32_t n, double hours, double period) {
  const qx::DATE_VALUE t0 = qx::DATE_JOIN(1970, 1, 1, 0, 0);
  std::vector<double> dates(static_cast<size_t>(n));
  std::vector<float> values(static_cast<size_t>(n));
  std::mt19937 gen(20261218u);
  std::uniform_real_distribution<float> noise(0.0f, 5.0f);
  for (int32_t i = 0; i < n; ++i) {
    dates[static_cast<size_t>(i)] = t0 + hours * i;
    const double season = std::sin(static_cast<double>(i) * 2.0 * 3.14159265 / period);
    values[static_cast<size_t>(i)] = static_cast<float>(20.0 + 15.0 * season + noise(gen) * noise(gen));
  }
  qx::BIN_WRITESERIES(kBinUnit, path.string(), false, n, dates, values);
  qx::FILE_CLOSE(kBinUnit);
  return path.string();
}

struct Fixture {
  std::string daily;
  std::string quarter;
  int32_t n_quarter = 0;

  Fixture() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_extremstat_bench";
    std::filesystem::create_directories(dir);
    const int32_t n_daily = static_cast<int32_t>((qx::DATE_JOIN(2070, 1, 1, 0, 0) - qx::DATE_JOIN(1970, 1, 1, 0, 0)) / 24.0);
    daily = write_series(dir / "daily.bin", n_daily, 24.0, 365.25);
    n_quarter = static_cast<int32_t>((qx::DATE_JOIN(2020, 1, 1, 0, 0) - qx::DATE_JOIN(1970, 1, 1, 0, 0)) * 4.0);
    quarter = write_series(dir / "quarter.bin", n_quarter, 0.25, 35064.0);
    const std::string task = (dir / "task.tpl").string();
    std::ofstream(task) << "[E1]\nInput=%1\nOutput=%2\nKey=K\nInputFormat=BIN\nFilterMinMax=1\nTnPartielleSerie=0\n"
                           "SimBlock=13\nInterpretation=1\nProbabilityMode=0\nCountYears=100\nTn={TN}\n"
                           "[E0]\nInput=%1\nOutput=%2\nKey=K\nInputFormat=BIN\nFilterMinMax=0\nTnPartielleSerie=0\n"
                           "SimBlock=13\nInterpretation=1\nProbabilityMode=0\nCountYears=100\nTn={TN}\n"
                           "[TN]\nCount=12\n1.01\n1.1\n1.5\n2\n5\n10\n20\n25\n50\n100\n200\n500\n"
                           "[D101]\nInput=%1\nOutput=%2\nKey=K\nCalcMode=0\nTimeMode=ALL\nInterpretation=1\n"
                           "Values=101\n"
                           "[DALL]\nInput=%1\nOutput=%2\nKey=K\nCalcMode=0\nTimeMode=ALL\nInterpretation=1\n"
                           "Values=0\n";
    qx::FILE_OPEN_TEXT(kTaskUnit, task, 1);
    qx::TVARIA_INI(3);
    qx::TVARIA_CREATE();
    qx::TVARIA_CREATE();
    qx::TVARIA_CREATE();
    qx::TVARIA_LET_STRING(1, daily);
    qx::TVARIA_LET_STRING(2, (dir / "result.txt").string());
    qx::TVARIA_LET_STRING(3, quarter);
    qx::TSTAT_INI(2);
    qx::TSTAT_CREATE();
    qx::TSTAT_CREATE();
    qx::TSTAT_READ(1, "E1", kTaskUnit, task);
    qx::TSTAT_READ(2, "E0", kTaskUnit, task);
    qx::TDAUER_INI(2);
    qx::TDAUER_CREATE();
    qx::TDAUER_CREATE();
    qx::TDAUER_READ(1, "D101", kTaskUnit, task);
    qx::TDAUER_READ(2, "DALL", kTaskUnit, task);
    // The duration jobs read the 15-minute series.
    qx::TDAUER_FIND(1)->input_var = 3;
    qx::TDAUER_FIND(2)->input_var = 3;
    qx::FILE_CLOSE(kTaskUnit);
  }
};

Fixture& fixture() {
  static Fixture f;  // built once per program, for every case alike
  return f;
}

void plain_read(benchmark::State& state, const std::string& file) {
  std::vector<double> dates;
  std::vector<float> values;
  for (auto _ : state) {
    int32_t first = 0;
    int32_t last = 0;
    const int32_t n = qx::BIN_OPEN(311, file, qx::DateParts{}, qx::DateParts{}, first, last);
    dates.assign(static_cast<size_t>(n), 0.0);
    values.assign(static_cast<size_t>(n), 0.0f);
    int32_t gaps = 0;
    benchmark::DoNotOptimize(
        qx::BIN_READRANGE(311, file, first, last, 1, 0, -9999.999, -9999.999f, gaps, n, dates, values));
    qx::FILE_CLOSE(311);
  }
}

void BM_PlainRead_daily(benchmark::State& state) { plain_read(state, fixture().daily); }
void BM_PlainRead_15min(benchmark::State& state) { plain_read(state, fixture().quarter); }

void BM_Sort_15min(benchmark::State& state) {
  std::vector<float> source(static_cast<size_t>(fixture().n_quarter));
  std::mt19937 gen(1u);
  std::uniform_real_distribution<float> u(0.0f, 60.0f);
  for (float& x : source) x = u(gen);
  std::vector<float> values;
  for (auto _ : state) {
    state.PauseTiming();
    values = source;
    state.ResumeTiming();
    std::sort(values.begin(), values.end());
    benchmark::DoNotOptimize(values.data());
  }
}

template <bool (*Process)(int32_t)>
void BM_Job(benchmark::State& state) {
  fixture();
  const auto id = static_cast<int32_t>(state.range(0));
  AllocationCount count;
  for (auto _ : state) benchmark::DoNotOptimize(Process(id));
  count.report_per_job(state);
}

BENCHMARK(BM_PlainRead_daily)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TSTAT_PROCESS>)->Name("BM_EXTREMSTAT_FilterMinMax1")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TSTAT_PROCESS>)->Name("BM_EXTREMSTAT_FilterMinMax0")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead_15min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_15min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TDAUER_PROCESS>)->Name("BM_DURATION_Values101")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TDAUER_PROCESS>)->Name("BM_DURATION_every_point")->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
