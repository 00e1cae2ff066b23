// The two checks of the check module on a series of 5 million hourly values,
// each a whole PROCESS (read, check, write), without replacements and with
// 1 % of the values replaced, against a plain pass in the same run that reads
// the same file with bin_read_block and writes it with BIN_WRITESERIES. The
// runs are interleaved; after the run the medians are printed in ns per
// value with the ratio to the plain pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/checks/checks_module.h"
#include "tasks/checks/checks_jobs.h"
#include "tasks/checks/gradient_job.h"
#include "tasks/checks/minmax_job.h"
#include "timeseries/bin_file.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kUnit = 9101;

struct Files {
  std::filesystem::path folder;
  std::string clean, spiky, out;
  Files() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    clean = (folder / "clean.bin").string();
    spiky = (folder / "spiky.bin").string();
    out = (folder / "out.bin").string();
    std::vector<double> d(kValues);
    std::vector<float> v(kValues);
    const double start = qx::DATE_JOIN(1900, 1, 1, 0, 0, 0);
    // A slow wave between 40 and 60 (steps below 0.1 per hour).
    for (int32_t i = 0; i < kValues; ++i) {
      d[i] = start + i;
      v[i] = 50.0f + 10.0f * static_cast<float>(std::sin(i * 0.005));
    }
    if (qx::BIN_WRITESERIES(kUnit, clean, false, kValues, d, v) != kValues) std::abort();
    // Every 100th value 150: above Max 100 and far above the band.
    for (int32_t i = 50; i < kValues; i += 100) v[i] = 150.0f;
    if (qx::BIN_WRITESERIES(kUnit, spiky, false, kValues, d, v) != kValues) std::abort();
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

double ns_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

double plain_pass(const Files& f) {
  const auto t0 = std::chrono::steady_clock::now();
  if (qx::FILE_OPEN_BINARY(kUnit, f.clean, 1) != 1) std::abort();
  std::vector<double> d(kValues);
  std::vector<float> v(kValues);
  if (qx::bin_read_block(kUnit, 1, kValues, d.data(), v.data()) != kValues) std::abort();
  qx::FILE_CLOSE(kUnit);
  if (qx::BIN_WRITESERIES(kUnit, f.out, false, kValues, d, v) != kValues) std::abort();
  qx::FILE_CLOSE(kUnit);
  return ns_since(t0);
}

// The two jobs set up as READ would leave them: CHK_MINMAX with Min 0, Max
// 100 and its replacements, CHK_GRADIENT with 1 per hour up and down and
// MAXGRADIENT.
void set_up() {
  qx::reset_all_modules();
  qx::TVARIA_INI(2);
  qx::TVARIA_CREATE();
  qx::TVARIA_CREATE();
  qx::TMINMAX_INI(1);
  qx::TMINMAX_CREATE();
  qx::MinmaxJob& m = *qx::TMINMAX_GETPTR(1);
  m.section = "M";
  m.input_var = 1;
  m.output_var = 2;
  m.Min = 0.0f;
  m.Max = 100.0f;
  m.MinReplace = 0.0f;
  m.MaxReplace = 100.0f;
  m.MatchReplace = 0.0f;
  m.LenOut = 8;
  m.DecimalOut = 3;
  qx::TCHKSLOPE_INI(1);
  qx::TCHKSLOPE_CREATE();
  qx::GradientJob& g = *qx::TCHKSLOPE_GETPTR(1);
  g.section = "G";
  g.input_var = 1;
  g.output_var = 2;
  g.DeltaTime_min = 60;
  g.TimeCheck_min = 60;
  g.DeltaValueUp = 1.0f;
  g.DeltaValueDown = 1.0f;
  g.ReplaceMode = "MAXGRADIENT";
}

double job_pass(bool (*process)(int32_t), const std::string& in, const std::string& out) {
  qx::TVARIA_LET_STRING(1, in);
  qx::TVARIA_LET_STRING(2, out);
  const auto t0 = std::chrono::steady_clock::now();
  if (!process(1)) std::abort();
  return ns_since(t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_series_checks(benchmark::State& state) {
  const Files f;
  set_up();
  std::vector<double> plain, mm0, mm1, gr0, gr1;
  for (auto _ : state) {
    plain.push_back(plain_pass(f));
    mm0.push_back(job_pass(qx::TMINMAX_PROCESS, f.clean, f.out));
    mm1.push_back(job_pass(qx::TMINMAX_PROCESS, f.spiky, f.out));
    gr0.push_back(job_pass(qx::TCHKSLOPE_PROCESS, f.clean, f.out));
    gr1.push_back(job_pass(qx::TCHKSLOPE_PROCESS, f.spiky, f.out));
    state.SetIterationTime(mm0.back() * 1e-9);
  }
  const double p = median(plain) / kValues;
  const auto row = [&](const char* name, const std::vector<double>& t) {
    const double x = median(t) / kValues;
    std::printf("%-32s %8.2f ns/value  %5.2f x plain\n", name, x, x / p);
    state.counters[name] = x;
  };
  std::printf("%-32s %8.2f ns/value\n", "plain read + write", p);
  row("CHK_MINMAX no replacement", mm0);
  row("CHK_MINMAX 1% replaced", mm1);
  row("CHK_GRADIENT no replacement", gr0);
  row("CHK_GRADIENT 1% replaced", gr1);
}
BENCHMARK(BM_series_checks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
