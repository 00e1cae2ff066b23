// Cost of the task server itself: one task file whose task runs one no-op job
// for each of 10,000 input elements (a STRING and a DBLE INPUT variable and a
// STRING OUTPUT variable bound to every element), per input element, beside
// the reference of the same log entries and console lines written alone; and
// the reading of the value lists, per value, beside a plain pass that reads
// and converts the same lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

#include "bench/repeated_main.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_run.h"
#include "postproc/task_server/task_variables.h"

namespace {

constexpr int kInputs = 10'000;
constexpr int kLists = 3;

// A console that formats everything and keeps nothing.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct BenchFiles {
  std::filesystem::path dir;
  std::string folder;
  Discard discard;
  std::ostream console{&discard};
};

int32_t noop_create() { return 1; }
bool noop_process(int32_t, const qx::JobCall&) { return true; }

// The task file (holding its template and variables too), the no-op job row
// and the working folder, made once.
BenchFiles& files() {
  static BenchFiles f;
  static bool done = false;
  if (done) return f;
  f.dir = std::filesystem::temp_directory_path() / "qx_task_server_bench";
  std::filesystem::create_directories(f.dir);
  std::filesystem::current_path(f.dir);
  f.folder = f.dir.string() + "/";
  std::ofstream out((f.dir / "bench.tsk").string(), std::ios::binary);
  out << "[TASK]\r\nKey=Bench\r\nTemplateFile=bench.tsk\r\nTemplate=JOBS\r\nVariablesFile=bench.tsk\r\n"
      << "[INPUT]\r\nCount=" << kInputs << "\r\nFirst=1\r\nLast=" << kInputs << "\r\n";
  const char* names[kLists] = {"gauges", "factors", "outputs"};
  for (int v = 0; v < kLists; ++v) {
    out << "[" << v + 1 << "]\r\nName=" << names[v] << "\r\n";
    for (int i = 1; i <= kInputs; ++i) {
      if (v == 0) out << "Pegel_" << i << "\r\n";
      if (v == 1) out << "  " << i * 0.25 << "\r\n";
      if (v == 2) out << (i % 2 == 0 ? std::string("?") : "out_" + std::to_string(i) + ".txt") << "\r\n";
    }
  }
  out << "[VARIABLES]\r\nCountVariables=3\r\n1;INPUT;STRING;gauge\r\n2;INPUT;DBLE;factor\r\n"
      << "3;OUTPUT;FILE;result\r\n[JOBS]\r\nCountJobs=1\r\n1;1;0;NOOP;CMD;nothing\r\n";
  out.close();
  qx::console_redirect(f.console, false);
  qx::job_type_table().at("CMD") = {[](int32_t) { return true; }, noop_create,
                                    [](int32_t, std::string_view, int32_t, std::string_view) { return true; },
                                    noop_process, [] {}, nullptr};
  done = true;
  return f;
}

void BM_TaskRunFile(benchmark::State& state) {
  BenchFiles& f = files();
  for (auto _ : state) benchmark::DoNotOptimize(qx::TASK_RUN_FILE(1, f.folder, "bench.tsk"));
  state.counters["per_input"] = benchmark::Counter(
      kInputs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TaskRunFile)->Unit(benchmark::kMillisecond);

// The reference: per input element the log entries and console lines of the
// input loop, written alone.
void BM_LogAndConsoleLines(benchmark::State& state) {
  files();
  for (auto _ : state) {
    qx::LOG_INIT();
    int32_t unit = 9;
    qx::LOG_OPEN(unit, "tasksrv.reference.log", "TASK-SERVER 2.1.2");
    for (int i = 1; i <= kInputs; ++i) {
      qx::LOG_WRITE(" -INPUT: " + std::to_string(i));
      qx::CONSOLE_PROGRESS("Process Input", i, kInputs, 17, 0, false, false);
      qx::CONSOLE_WRITE("", 0, 0, false, false);
      qx::CONSOLE_PROGRESS("NOOP", 1, 1, 20, 0, false, false);
      qx::LOG_WRITE(" Input " + std::to_string(i) + ";SUCCESS", qx::LOG_KIND_INPUT());
    }
    qx::LOG_CLOSE();
  }
  state.counters["per_input"] = benchmark::Counter(
      kInputs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogAndConsoleLines)->Unit(benchmark::kMillisecond);

// The three value lists read from the task file, per value.
void BM_TinputRead(benchmark::State& state) {
  files();
  qx::FILE_OPEN_TEXT(11, "bench.tsk", 1);
  for (auto _ : state) {
    qx::TVARIA_INI(kLists);
    const char* types[kLists] = {"STRING", "DBLE", "STRING"};
    for (int v = 0; v < kLists; ++v) {
      qx::TVARIA_REC* r = qx::TVARIA_GETPTR(qx::TVARIA_CREATE());
      r->Typ = v == 2 ? "OUTPUT" : "INPUT";
      r->DataType = types[v];
    }
    benchmark::DoNotOptimize(qx::TINPUT_READ(11, "bench.tsk", kInputs));
  }
  qx::FILE_CLOSE(11);
  state.counters["per_value"] = benchmark::Counter(
      kInputs * kLists, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TinputRead)->Unit(benchmark::kMillisecond);

// The reference: the same lines read in one pass and converted, the reals by
// the same field reader.
void BM_PlainValuePass(benchmark::State& state) {
  files();
  qx::FILE_OPEN_TEXT(11, "bench.tsk", 1);
  std::vector<std::string> texts(kInputs);
  std::vector<double> reals(kInputs);
  for (auto _ : state) {
    qx::unit_rewind(11);
    std::string_view line;
    int list = -1;
    int k = 0;
    while (qx::unit_read_line_view(11, line)) {
      if (line.starts_with("Name=")) {
        ++list;
        k = 0;
        continue;
      }
      if (list < 0 || list >= kLists || k >= kInputs || line.starts_with("[")) continue;
      if (list == 1)
        qx::read_F(line, 0, reals[static_cast<size_t>(k)]);
      else
        texts[static_cast<size_t>(k)] = line;
      ++k;
    }
    benchmark::DoNotOptimize(texts.data());
    benchmark::DoNotOptimize(reals.data());
  }
  qx::FILE_CLOSE(11);
  state.counters["per_value"] = benchmark::Counter(
      kInputs * kLists, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainValuePass)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
