// Reading a 200 MB text file line by line: through the unit table (connect,
// which reads the file, then every line) and through std::getline on an
// ifstream, in the same run. The file is generated into a temporary folder
// and removed afterwards.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/unit_table.h"

namespace {

constexpr size_t kTargetBytes = size_t{200} << 20;

struct BenchFile {
  std::filesystem::path dir;
  std::string path;
  size_t lines = 0;
  size_t bytes = 0;

  BenchFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    path = (dir / "big.txt").string();
    std::ofstream out(path, std::ios::binary);
    std::string line;
    // Lines of varying length like a result table, some with CR LF.
    for (size_t i = 0; bytes < kTargetBytes; ++i) {
      line = "T" + std::to_string(i) + " ";
      line.append(20 + (i * 7919) % 90, static_cast<char>('a' + i % 26));
      line += (i % 3 == 0) ? "\r\n" : "\n";
      out << line;
      bytes += line.size();
      ++lines;
    }
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

BenchFile* g_file = nullptr;

// state.range(0) == 1: the whole file held in memory from the connect on
// (as every file up to the hold limit is), instead of the window.
void BM_UnitTableReadLines(benchmark::State& state) {
  if (state.range(0) == 1) qx::unit_table_set_streaming(INT64_MAX, 256 << 10);
  qx::UnitRequest props;
  props.status = qx::UnitStatus::Old;
  props.action = qx::UnitAction::Read;
  for (auto _ : state) {
    if (qx::unit_connect(10, g_file->path, props) != qx::UnitError::None) {
      state.SkipWithError("connect failed");
      return;
    }
    std::string line;
    size_t n = 0, chars = 0;
    while (qx::unit_read_line(10, line)) {
      ++n;
      chars += line.size();
    }
    qx::unit_disconnect(10);
    if (n != g_file->lines) state.SkipWithError("line count differs");
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_file->bytes));
  qx::unit_table_reset();
}

void BM_GetlineReadLines(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(g_file->path, std::ios::binary);
    std::string line;
    size_t n = 0, chars = 0;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++n;
      chars += line.size();
    }
    if (n != g_file->lines) state.SkipWithError("line count differs");
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_file->bytes));
}

BENCHMARK(BM_UnitTableReadLines)->ArgName("held")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetlineReadLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnitTableReadLines)->ArgName("held")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  BenchFile file;
  g_file = &file;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_file = nullptr;
  return 0;
}
