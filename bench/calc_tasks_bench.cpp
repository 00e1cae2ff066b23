// The CALCULATE job on 5 million 5-minute values: the module's series reader
// (gaps filled by interpolation) and the calculation apart, for the daily
// mean, the daily integral, the running sum and a moving average of five
// weights; beside them a plain pass that reads the same file in one block and
// sums its values per day, the reference the job is measured against.
// Allocations per job are reported (a fixed few, none per value).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/catalogue_lookups.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "repeated_main.h"
#include "stats/stat_keywords.h"
#include "tasks/calc/calc_module.h"
#include "tasks/calc/calc_jobs.h"
#include "tasks/calc/serie_job.h"
#include "tasks/calc/regression_job.h"
#include "tasks/calc/transformation_job.h"
#include "tasks/calc/calculate_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kBinUnit = 77;
constexpr int32_t kPerDay = 288;

struct Fixture {
  std::filesystem::path dir;
  std::string input;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / "qx_calc_tasks_bench";
    std::filesystem::create_directories(dir);
    input = (dir / "series.bin").string();
    const qx::DATE_VALUE t0 = qx::DATE_JOIN(1980, 1, 1, 0, 0);
    std::vector<double> dates(kValues);
    std::vector<float> values(kValues);
    for (int32_t i = 0; i < kValues; ++i) {
      dates[static_cast<size_t>(i)] = t0 + static_cast<double>(i) / 12.0;
      values[static_cast<size_t>(i)] =
          i % 1000 == 7 ? -9999.999f : static_cast<float>(10.0 + 5.0 * std::sin(static_cast<double>(i) * 1e-3));
    }
    qx::BIN_WRITESERIES(kBinUnit, input, false, kValues, dates, values);
    qx::FILE_CLOSE(kBinUnit);
    qx::CatalogueState& c = qx::catalogue_state();
    c.UNITCONT.make(1);
    qx::UNIT_NEWENTRY(1);
    qx::UnitRecord rate;
    rate.KEY = "m3/s";
    rate.ID = 1;
    rate.IDINTEG = 2;
    rate.ISTIME = true;
    rate.TIMEFACTOR_N = 1.0f;
    qx::UNIT_SET(1, rate);
    qx::TCALC_INI(1);
    qx::TCALC_CREATE();
    qx::calc_state().M_IUNITIN = 711;
    qx::calc_state().M_IUNITOUT = 712;
    qx::TCALC_PROCESS_READBIN("", "", input);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;  // built once per program, for every case alike
  return f;
}

void per_value(benchmark::State& state) {
  state.counters["time/value"] = benchmark::Counter(static_cast<double>(kValues),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// One block read of the file and the sum of every day's 288 values.
void BM_PlainPass(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<double> dates(kValues);
  std::vector<float> values(kValues);
  std::vector<double> sums(kValues / kPerDay + 1);
  for (auto _ : state) {
    qx::FILE_OPEN_CHECKED(kBinUnit, f.input, 1);
    const int32_t n = qx::bin_count_open(kBinUnit, f.input);
    const int64_t got = qx::bin_read_block(kBinUnit, 1, n, dates.data(), values.data());
    qx::FILE_CLOSE(kBinUnit);
    if (got != kValues) std::abort();
    for (int64_t i = 0; i < got; ++i) sums[static_cast<size_t>(i / kPerDay)] += values[static_cast<size_t>(i)];
    benchmark::DoNotOptimize(sums.data());
  }
  per_value(state);
}

void BM_ReadBin(benchmark::State& state) {
  Fixture& f = fixture();
  AllocationCount count;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TCALC_PROCESS_READBIN("", "", f.input));
  count.report_per_job(state);
  per_value(state);
}

// The calculation alone on the series read once.
void BM_Calc(benchmark::State& state, const char* mode, const char* step, int32_t weights) {
  Fixture& f = fixture();
  qx::TCALC_PROCESS_READBIN("", "", f.input);
  qx::CalcJob& job = *qx::TCALC_FIND(1);
  job.CalcMode = mode;
  job.calc_code = static_cast<int16_t>(qx::TSALGO_OPCODE(mode));
  job.TimeStep = step;
  job.TimeStepCount = 1;
  job.TimeStepDate = "01.11.1990 00:00";
  job.time_code = 13;
  job.Interpretation = 2;
  job.InterpretationTarget = 1;
  job.Unit = "m3/s";
  job.weight_count = weights;
  job.R4WEIGHT.assign(static_cast<size_t>(weights), 1.0f);
  AllocationCount count;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TCALC_PROCESS_CALC(job));
  count.report_per_job(state);
  per_value(state);
}

BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBin)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calc, Mean_day, "Mean", "d", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calc, INTEGRATION_day, "INTEGRATION", "d", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calc, SUM, "SUM", " ", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calc, MOVINGAVG_5, "MOVINGAVG", " ", 5)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
