// The mesh-dataset jobs on generated data: SMS_MAX over a VECTOR dataset of
// 100,000 nodes and 500 steps (10^8 numbers) beside a plain loop that reads
// the same file with std::from_chars and keeps the same maxima; and SMS_ZRE
// merging 1,000 hourly series of 8,760 records into one dataset. The
// allocations and the time per value are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "tasks/mesh/mesh_module.h"
#include "tasks/mesh/mesh_jobs.h"
#include "tasks/mesh/sms_zreread_job.h"
#include "tasks/mesh/sms_impuls_job.h"
#include "tasks/mesh/sms_max_job.h"
#include "tasks/mesh/sms_zre_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kNodes = 100000;
constexpr int32_t kSteps = 500;
constexpr int32_t kSeries = 1000;
constexpr int32_t kRecords = 8760;
constexpr int32_t kBinUnit = 77;

struct Fixture {
  fs::path dir = fs::temp_directory_path() / "qx_mesh_dataset_bench";
  std::string dataset = (dir / "veloc.dat").string();
  std::string zre = (dir / "zre.dat").string();

  Fixture() {
    fs::create_directories(dir);
    int32_t log_unit = 9;
    qx::LOG_INIT();
    qx::LOG_OPEN(log_unit, (dir / "bench.log").string(), "TASK-SERVER 2.1.2");
    write_dataset();
    // Variables 1 (INPUT: the series), 2 the dataset of SMS_MAX, 3 its
    // maxima, 4 the merged dataset.
    qx::TVARIA_INI(4);
    for (int32_t v = 1; v <= 4; ++v) qx::TVARIA_CREATE();
    qx::TVARIA_REC* input = qx::TVARIA_GETPTR(1);
    input->Typ = "INPUT";
    input->DataType = "STRING";
    qx::TINPUT_REC* list = qx::TINPUT_GETPTR(1);
    std::vector<double> dates(kRecords);
    std::vector<float> values(kRecords);
    for (int32_t s = 0; s < kSeries; ++s) {
      for (int32_t k = 0; k < kRecords; ++k) {
        dates[static_cast<size_t>(k)] = qx::DATE_JOIN(2001, 1, 1, 0, 0) + k;
        values[static_cast<size_t>(k)] = static_cast<float>((s * 31 + k * 7) % 1000) * 0.01f;
      }
      const std::string path = (dir / ("s" + std::to_string(s) + ".bin")).string();
      if (!fs::exists(path)) {
        qx::BIN_WRITESERIES(kBinUnit, path, false, kRecords, dates, values);
        qx::FILE_CLOSE(kBinUnit);
      }
      list->PTRSTR.emplace_back(path);
    }
    list->Count = kSeries;
    qx::TVARIA_LET_STRING(2, dataset);
    qx::TVARIA_LET_STRING(3, (dir / "max.dat").string());
    qx::TVARIA_LET_STRING(4, zre);
    qx::TSMSMAX_INI(1);
    qx::TSMSMAX_CREATE();
    qx::TSMSMAX* max = qx::TSMSMAX_GET(1);
    max->IVAR_INPUT = 2;
    max->IVAR_OUTPUT = 3;
    qx::TSMSZRE_INI(1);
    qx::TSMSZRE_CREATE();
    qx::TSMSZRE* merge = qx::TSMSZRE_GET(1);
    merge->IVAR_INPUT = 1;
    merge->IVAR_OUTPUT = 4;
    merge->TimeStep = 'h';
  }

  // x and y of node i at step k: one decimal each, a few characters a line.
  void write_dataset() const {
    if (fs::exists(dataset) && fs::file_size(dataset) > 100'000'000) return;
    std::FILE* f = std::fopen(dataset.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    std::setvbuf(f, buf.data(), _IOFBF, buf.size());
    for (int32_t k = 0; k < kSteps; ++k) {
      std::fprintf(f, "VECTOR\nND %d\nST  0\nTS %d.0\n", kNodes, k * 60);
      for (int32_t i = 0; i < kNodes; ++i) {
        const int32_t a = (i * 13 + k * 7) % 199 - 99;
        const int32_t b = (i * 5 + k * 11) % 97;
        std::fprintf(f, "%d.%d %d.%d\n", a / 10, std::abs(a % 10), b / 10, b % 10);
      }
    }
    std::fclose(f);
  }
};

// The allocations since `start` per iteration and per value, and the time
// per value.
void report_values(benchmark::State& state, uint64_t start, double values) {
  state.counters["allocs_per_value"] =
      static_cast<double>(g_allocations - start) / static_cast<double>(state.iterations()) / values;
  state.counters["ns_per_value"] =
      benchmark::Counter(values, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

Fixture& fixture() {
  static Fixture f;  // built once per program, for every case alike
  return f;
}

void BM_SMS_MAX_Vector(benchmark::State& state) {
  fixture();
  const uint64_t start = g_allocations;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TSMSMAX_PROCESS(1));
  report_values(state, start, 2.0 * kNodes * kSteps);
}

// The same file read in 1 MiB pieces, every value line converted with
// std::from_chars and the maxima of the magnitudes kept.
void BM_PlainFromChars_Vector(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<char> buf(1 << 20);
  std::vector<double> maxima(kNodes);
  for (auto _ : state) {
    std::fill(maxima.begin(), maxima.end(), -1.0e15);
    std::FILE* in = std::fopen(f.dataset.c_str(), "rb");
    size_t have = 0;
    int32_t line_in_block = 0;  // 0..3 header, 4.. values
    bool eof = false;
    while (!eof) {
      const size_t got = std::fread(buf.data() + have, 1, buf.size() - have, in);
      eof = got == 0;
      have += got;
      const char* p = buf.data();
      const char* end = buf.data() + have;
      for (;;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (nl == nullptr) break;
        if (line_in_block >= 4) {
          double x = 0.0, y = 0.0;
          const char* q = p;
          q = std::from_chars(q, nl, x).ptr;
          while (q < nl && *q == ' ') ++q;
          std::from_chars(q, nl, y);
          const double v = std::sqrt(x * x + y * y);
          double& m = maxima[static_cast<size_t>(line_in_block - 4)];
          if (m <= v) m = v;
        }
        if (++line_in_block == 4 + kNodes) line_in_block = 0;
        p = nl + 1;
      }
      have = static_cast<size_t>(end - p);
      std::memmove(buf.data(), p, have);
    }
    std::fclose(in);
    benchmark::DoNotOptimize(maxima.data());
  }
  state.counters["ns_per_value"] =
      benchmark::Counter(2.0 * kNodes * kSteps, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void BM_SMS_ZRE_1000_Series(benchmark::State& state) {
  fixture();
  const uint64_t start = g_allocations;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TSMSZRE_PROCESS(1, kSeries, 1, kSeries));
  report_values(state, start, static_cast<double>(kSeries) * kRecords);
}

BENCHMARK(BM_SMS_MAX_Vector)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainFromChars_Vector)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SMS_ZRE_1000_Series)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
