// Cost of one edit-descriptor field: the time loop writes result rows with
// these calls, so each must be cheap and must not allocate.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/edit_descriptor.h"

namespace {

// Deterministic, so every run formats the same 1024 numbers. Each third one is negative, and
// magnitudes run from about 0.001 up to 1e6. The count must stay 1024, because callers wrap their
// index with & 1023.
std::vector<double> sample_values() {
  std::vector<double> v;
  double x = 0.001234567;
  for (int i = 0; i < 1024; ++i) {
    v.push_back((i % 3 == 0 ? -x : x));
    x = x * 1.37 + 0.1;
    // Tested after the push, so no stored magnitude exceeds 1e6.
    if (x > 1e6) x = 0.000987;
  }
  return v;
}

void BM_put_F_double_F10_3(benchmark::State& state) {
  const std::vector<double> v = sample_values();
  std::string out;
  out.reserve(1 << 16);
  size_t i = 0;
  for (auto _ : state) {
    // clear() keeps the capacity, so a field starts at 60000 characters at most and ends well
    // inside the 65536 reserved; the string never regrows while timed.
    if (out.size() > 60000) out.clear();
    qx::put_F(out, v[i++ & 1023], 10, 3);
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_put_F_double_F10_3);

void BM_put_F_float_F12_6(benchmark::State& state) {
  const std::vector<double> d = sample_values();
  // Narrowed before the loop, so the conversion is not timed.
  std::vector<float> v(d.begin(), d.end());
  std::string out;
  out.reserve(1 << 16);
  size_t i = 0;
  for (auto _ : state) {
    if (out.size() > 60000) out.clear();
    qx::put_F(out, v[i++ & 1023], 12, 6);
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_put_F_float_F12_6);

// A result row's columns: a separator and an F15.3 field per float, the
// values of the result benchmark's rows (multiples of 0.137 below 685).
void BM_put_F_run_float_F15_3(benchmark::State& state) {
  std::vector<float> v(1000);
  for (size_t j = 0; j < v.size(); ++j) v[j] = static_cast<float>((j * 37) % 5000) * 0.137f;
  // Sized up front because put_F_run gets a bare pointer: 1 separator + 15 columns per value,
  // 16000 characters for 1000 values.
  std::string row(16 * v.size(), ' ');
  for (auto _ : state) {
    qx::put_F_run(row.data(), v, 15, 3, ' ');
    benchmark::DoNotOptimize(row.data());
    benchmark::ClobberMemory();
  }
  // Counts floats, not rows, so the rate compares with the single-field cases.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_put_F_run_float_F15_3);

void BM_put_E_double_E12_4(benchmark::State& state) {
  const std::vector<double> v = sample_values();
  std::string out;
  out.reserve(1 << 16);
  size_t i = 0;
  for (auto _ : state) {
    if (out.size() > 60000) out.clear();
    qx::put_E(out, v[i++ & 1023], 12, 4);
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_put_E_double_E12_4);

void BM_put_I_I8(benchmark::State& state) {
  std::string out;
  out.reserve(1 << 16);
  // The first 5000 calls format negative numbers, later ones zero and upwards.
  int64_t k = -5000;
  for (auto _ : state) {
    if (out.size() > 60000) out.clear();
    qx::put_I(out, k++, 8);
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_put_I_I8);

void BM_list_double(benchmark::State& state) {
  const std::vector<double> v = sample_values();
  std::string out;
  out.reserve(1 << 16);
  size_t i = 0;
  for (auto _ : state) {
    if (out.size() > 60000) out.clear();
    qx::put_list_R(out, v[i++ & 1023]);
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_list_double);

void BM_read_F_double(benchmark::State& state) {
  const std::vector<double> v = sample_values();
  std::vector<std::string> fields;
  for (double x : v) {
    std::string f;
    // Formatted outside the timed loop. Width 14 holds the longest sample, such as -999999.9999
    // with 12 characters.
    qx::put_F(f, x, 14, 4);
    fields.push_back(f);
  }
  size_t i = 0;
  double sum = 0;
  for (auto _ : state) {
    double x = 0;
    qx::read_F(fields[i++ & 1023], 4, x);
    // Summing uses each parsed value, so the reads cannot be dropped as dead code.
    sum += x;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_read_F_double);

}  // namespace

BENCHMARK_MAIN();
