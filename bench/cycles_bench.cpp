// Per-call cost of the cycle value: an interpolated annual, a weekly and a
// daily cycle looked up by number among 200 cycles of each kind, at the
// dates of an hourly year. The look-up allocates nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "model/cycles.h"

namespace {

constexpr int32_t N = 200;
constexpr std::array<int32_t, 12> MONTH_LENGTH = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 200 cycles of each kind, numbered 1..200; the annual cycles alternate
// between interpolated and step cycles of twelve monthly points.
void build_cycles() {
  qx::cycles_reset();
  qx::GG_ALLOCATE(qx::GG_KIND_JGG(), N);
  qx::GG_ALLOCATE(qx::GG_KIND_WGG(), N);
  qx::GG_ALLOCATE(qx::GG_KIND_TGG(), N);
  std::vector<int32_t> days(12, 1), months(12);
  std::vector<float> values(12), week(7), day(24);
  for (int32_t m = 0; m < 12; ++m) months[static_cast<size_t>(m)] = m + 1;
  for (int32_t i = 1; i <= N; ++i) {
    for (size_t k = 0; k < 12; ++k) values[k] = 0.5f + 0.01f * static_cast<float>(i + static_cast<int32_t>(k));
    for (size_t k = 0; k < 7; ++k) week[k] = 0.9f + 0.03f * static_cast<float>(k);
    for (size_t k = 0; k < 24; ++k) day[k] = 0.8f + 0.02f * static_cast<float>(k);
    const int32_t typ = i % 2 == 1 ? qx::JGG_TYP_INTERPOLATED : qx::JGG_TYP_STEP;
    qx::JGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_JGG()), i, 12, typ, days, months, values);
    qx::WGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_WGG()), i, 7, week);
    qx::TGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_TGG()), i, 23, day);
  }
  qx::cycles_set_time_step(3600, false);
  qx::JGG_START(2001, 1, 1, 0);
}

struct Step {
  int32_t month, day, weekday, hour;
};

// The calendar values of every hour of a year.
std::vector<Step> hourly_year() {
  std::vector<Step> steps;
  int32_t weekday = 3;
  for (int32_t m = 1; m <= 12; ++m)
    for (int32_t d = 1; d <= MONTH_LENGTH[static_cast<size_t>(m - 1)]; ++d) {
      for (int32_t h = 0; h < 24; ++h) steps.push_back({m, d, weekday, h});
      weekday = weekday % 7 + 1;
    }
  return steps;
}

// The cycle numbers: an interpolated annual cycle (odd), a weekly and a
// daily cycle, chosen from the end of the containers.
void BM_JGG_GETVALUE(benchmark::State& state) {
  build_cycles();
  const std::vector<Step> steps = hourly_year();
  const int32_t jgg = static_cast<int32_t>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    const Step& s = steps[i];
    i = i + 1 == steps.size() ? 0 : i + 1;
    float v = qx::JGG_GETVALUE(2.5f, s.month, s.day, s.weekday, s.hour, jgg, 187, 199);
    benchmark::DoNotOptimize(v);
  }
  state.SetLabel(jgg % 2 == 1 ? "interpolated annual" : "step annual");
  qx::cycles_reset();
}
BENCHMARK(BM_JGG_GETVALUE)->Arg(199)->Arg(198);

// JGG_START for 100 interpolated cycles with hourly steps.
void BM_JGG_START(benchmark::State& state) {
  build_cycles();
  for (auto _ : state) benchmark::DoNotOptimize(qx::JGG_START(2001, 1, 1, 0));
  qx::cycles_reset();
}
BENCHMARK(BM_JGG_START)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
