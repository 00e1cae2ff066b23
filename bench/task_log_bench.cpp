// Cost of the task server's HTML log: the page of a log of 100,000 entries
// with the entry kinds "*|ERROR|INPUT" (each kind a counting pass and a table
// pass over the log), per log line and kind, beside a plain loop that reads
// the same lines and writes each one escaped, per log line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/repeated_main.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/html_table.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_status.h"

namespace {

constexpr int kLines = 100'000;
constexpr int kKinds = 3;

struct BenchFiles {
  std::filesystem::path dir;
  std::string log;
  std::ostringstream console;
};

// The log (its name the log service's last one) and the task server's
// settings, made once.
BenchFiles& files() {
  static BenchFiles f;
  static bool done = false;
  if (done) return f;
  f.dir = std::filesystem::temp_directory_path() / "qx_task_log_bench";
  std::filesystem::create_directories(f.dir);
  f.log = (f.dir / "tasksrv.bench.tsk.log").string();
  qx::console_redirect(f.console, false);
  qx::LOG_INIT();
  int32_t unit = 9;
  qx::LOG_OPEN(unit, f.log, "TASK-SERVER 2.1.2");
  qx::LOG_CLOSE();
  // Entries in the log's own line form: every tenth an error, every fifth
  // an input, the rest progress.
  std::ofstream out(f.log, std::ios::binary);
  for (int i = 1; i <= kLines; ++i) {
    std::string n = std::to_string(i);
    n.insert(0, n.size() < 5 ? 5 - n.size() : 0, ' ');
    const char* kind = i % 10 == 0 ? "ERROR" : i % 5 == 0 ? "INPUT" : "PROGRESS";
    out << n << ";14.12.2026 21:30:00;" << kind << "; -Job " << i << " <Pegel & Co> {TASK_PROCESS}\n";
  }
  out.close();
  qx::TaskServerState& s = qx::tasksrv_state();
  s.M_CTASKFILENAME = "bench.tsk";
  s.M_CNAME = "Bench";
  s.M_CKEY = "B1";
  s.M_LCREATEHTMLLOG = true;
  s.M_CTASKHTMLLOGENTRIES = "*|ERROR|INPUT";
  s.M_CTASKHTMLLOGPATH = f.dir.string() + "/";
  done = true;
  return f;
}

void BM_HtmlLog(benchmark::State& state) {
  files();
  for (auto _ : state) qx::TASK_WRITE_HTMLLOG();
  state.counters["per_line_and_kind"] =
      benchmark::Counter(static_cast<double>(kLines) * kKinds, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_HtmlLog)->Unit(benchmark::kMillisecond);

// The reference: the same lines read and written escaped, once.
void BM_PlainEscapedCopy(benchmark::State& state) {
  BenchFiles& f = files();
  const std::string page = (f.dir / "plain.html").string();
  for (auto _ : state) {
    qx::FILE_OPEN_TEXT(14, f.log, 1);
    qx::FILE_OPEN_TEXT(15, page, 3);
    std::string_view line;
    while (qx::unit_read_line_view(14, line)) qx::unit_write_line(15, qx::html_escape(line));
    qx::FILE_CLOSE(14);
    qx::FILE_CLOSE(15);
  }
  state.counters["per_line"] = benchmark::Counter(
      kLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainEscapedCopy)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
