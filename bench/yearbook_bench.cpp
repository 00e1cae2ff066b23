// The yearbook job types on large series: HYO_ETPCALC in Penman mode over
// four hourly climate series of 10^6 values (reading the series and the loop
// over the steps), beside the range reads of the same four series alone, the
// reference the job's cost per step is taken against; and HYOJAHRBUCH's
// reading and duration curves over 100 hydrological years of daily values.
// Allocations are reported per job and per call of the formula alone (a fixed
// few per job, none per value).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "repeated_main.h"
#include "tasks/yearbook/etpcalc_job.h"
#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/yearbook_module.h"
#include "tasks/yearbook/yearbook_jobs.h"
#include "tasks/yearbook/hypolimgrz_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace {

constexpr int32_t kSteps = 1'000'000;
constexpr int32_t kBinUnit = 77;
constexpr int32_t kYearbookDays = 36525;  // 1 November 1900 to 31 October 2000

struct Fixture {
  std::filesystem::path dir;
  std::array<std::string, 4> climate;
  std::string discharge;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / "qx_yearbook_bench";
    std::filesystem::create_directories(dir);
    const qx::DATE_VALUE t0 = qx::DATE_JOIN(1900, 1, 1, 0, 0);
    std::vector<double> dates(kSteps);
    std::vector<float> values(kSteps);
    const std::array<const char*, 4> names = {"t.bin", "u.bin", "s.bin", "v.bin"};
    for (size_t k = 0; k < names.size(); ++k) {
      for (int32_t i = 0; i < kSteps; ++i) {
        const double x = static_cast<double>(i);
        dates[static_cast<size_t>(i)] = t0 + x;
        const double day = std::sin(x * 2.0 * 3.14159265 / 24.0);
        const double year = std::sin(x * 2.0 * 3.14159265 / 8766.0);
        double v = 0.0;
        switch (k) {
          case 0: v = 8.0 + 10.0 * year + 4.0 * day; break;
          case 1: v = 70.0 - 15.0 * day; break;
          case 2: v = std::max(0.0, 0.6 * day); break;
          default: v = 3.0 + 1.5 * std::sin(x * 0.37); break;
        }
        values[static_cast<size_t>(i)] = static_cast<float>(v);
      }
      climate[k] = (dir / names[k]).string();
      qx::BIN_WRITESERIES(kBinUnit, climate[k], false, kSteps, dates, values);
      qx::FILE_CLOSE(kBinUnit);
    }
    const qx::DATE_VALUE d0 = qx::DATE_JOIN(1900, 11, 1, 0, 0);
    std::vector<double> days(kYearbookDays);
    std::vector<float> q(kYearbookDays);
    for (int32_t i = 0; i < kYearbookDays; ++i) {
      days[static_cast<size_t>(i)] = d0 + 24.0 * i;
      q[static_cast<size_t>(i)] = static_cast<float>(5.0 + 3.0 * std::sin(i * 0.0172) + std::fmod(i * 0.618, 2.0));
    }
    discharge = (dir / "q.bin").string();
    qx::BIN_WRITESERIES(kBinUnit, discharge, false, kYearbookDays, days, q);
    qx::FILE_CLOSE(kBinUnit);

    qx::TETPCALC_INI(1);
    qx::TETPCALC_CREATE();
    qx::TETPCALC& job = *qx::TETPCALC_FIND(1);
    job.CalcMode = 1;
    job.step_seconds = 3600;
    job.latitude = 52.0f;
    job.wind_height = 10.0f;
    for (size_t k = 0; k < climate.size(); ++k) {
      job.files[k] = qx::Text512(climate[k]);
      job.units[k] = 2112 + static_cast<int32_t>(k);
    }
    qx::THYOBUCH_INI(1);
    qx::THYOBUCH_CREATE();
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

void per_item(benchmark::State& state, int32_t n, const char* name) {
  state.counters[name] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}

// The four series read into arrays made once: the reference.
void BM_ReadRangeFour(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<double> dates(kSteps + 1);
  std::vector<float> values(4 * (kSteps + 1));
  for (auto _ : state) {
    for (size_t k = 0; k < f.climate.size(); ++k) {
      int32_t first = 0;
      int32_t last = 0;
      const int32_t n = qx::BIN_OPEN(kBinUnit, f.climate[k], qx::DateParts{}, qx::DateParts{}, first, last);
      int32_t gaps = 0;
      const int32_t got = qx::BIN_READRANGE(kBinUnit, f.climate[k], first, last, 1, 0, -9999.999, -9999.999f, gaps,
                                            n, dates, std::span<float>(values.data() + k * (kSteps + 1), kSteps + 1));
      qx::FILE_CLOSE(kBinUnit);
      if (got != kSteps) std::abort();
    }
    benchmark::DoNotOptimize(values.data());
  }
  per_item(state, kSteps, "time/step");
}

// The job's reading of the four series and its loop over the steps.
void BM_EtpcalcPenman(benchmark::State& state) {
  Fixture& f = fixture();
  qx::TETPCALC& job = *qx::TETPCALC_FIND(1);
  AllocationCount count;
  for (auto _ : state) {
    if (!qx::TETPCALC_PROCESS_SERIES(job) || !qx::TETPCALC_PROCESS_CALC(job)) std::abort();
    benchmark::DoNotOptimize(qx::hyo_work().M_R4ARR.data());
  }
  count.report_per_job(state);
  per_item(state, kSteps, "time/step");
  (void)f;
}

// The loop over the steps alone, on the series read once.
void BM_EtpcalcPenmanLoop(benchmark::State& state) {
  fixture();
  qx::TETPCALC& job = *qx::TETPCALC_FIND(1);
  if (!qx::TETPCALC_PROCESS_SERIES(job)) std::abort();
  AllocationCount count;
  for (auto _ : state) {
    if (!qx::TETPCALC_PROCESS_CALC(job)) std::abort();
    benchmark::DoNotOptimize(qx::hyo_work().M_R4ARR.data());
  }
  count.report(state);
  per_item(state, kSteps, "time/step");
}

// HYOJAHRBUCH: the series of 100 years read and its duration curves.
void BM_Hyojahrbuch100Years(benchmark::State& state) {
  Fixture& f = fixture();
  qx::THYOBUCH& job = *qx::THYOBUCH_FIND(1);
  AllocationCount count;
  for (auto _ : state) {
    if (!qx::THYO_PROCESS_READBIN(2311, "", "", f.discharge) || !qx::THYOBUCH_PROCESS_CALC(job)) std::abort();
    if (job.year_count != 100) std::abort();
    benchmark::DoNotOptimize(qx::hyo_work().M_R4HYOARRMEAN.data());
  }
  count.report_per_job(state);
  per_item(state, kYearbookDays, "time/value");
}

BENCHMARK(BM_ReadRangeFour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtpcalcPenman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtpcalcPenmanLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hyojahrbuch100Years)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
