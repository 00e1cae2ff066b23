// Reads and validates a generated flow network of 20,000 elements: chains
// of catchments into reaches into a reservoir, all into one system outlet.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/flow_network.h"

namespace {

// A 4-character key: the kind letter and the number in base 36.
std::string unique_key(char letter, int i) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string k(4, '0');
  k[0] = letter;
  for (int p = 3; p >= 1; --p, i /= 36) k[static_cast<size_t>(p)] = digits[i % 36];
  return k;
}

void put(std::string& line, size_t col, const std::string& text) {
  if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
  line.replace(col - 1, text.size(), text);
}

std::string element_line(const std::string& key, const std::string& out) {
  std::string line(93, ' ');
  put(line, 3, "Generated element");
  put(line, 29, key);
  if (!out.empty()) put(line, 53, out);
  line[69] = 'J';
  line[73] = 'N';
  put(line, 77, "   10.0");
  put(line, 85, "   20.0");
  line[92] = '1';
  return line;
}

// Pairs of catchment and reach, every link forward: A(i) -> S(i) ->
// S(i+1), the last reach into the outlet.
std::string generate(int pairs) {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "* header\r\n";
  for (int i = 0; i < pairs; ++i) {
    const std::string a = unique_key('A', i), s = unique_key('S', i);
    const std::string next = i + 1 < pairs ? unique_key('S', i + 1) : "ZPG1";
    text += element_line(a, s) + "\r\n";
    text += element_line(s, next) + "\r\n";
  }
  text += element_line("ZPG1", "") + "\r\n";
  return text;
}

void BM_ReadFlowNetwork(benchmark::State& state) {
  const int pairs = 9999;  // 19,998 elements, the outlet and one more below
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_flow_network_bench";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "Bench.SYS").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << generate(pairs);
    // One more element keeps the count at 20,000.
    out << element_line("P001", "") << "\r\n";
  }
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  int64_t elements = 0;
  for (auto _ : state) {
    qx::unit_table_reset();
    qx::element_reset();
    qx::flow_network_reset();
    qx::UnitSpec props;
    props.status = qx::UnitStatus::Old;
    props.action = qx::UnitAction::Read;
    qx::unit_connect(qx::SYS_FILE_UNIT, file, props);
    bool error = false;
    const int32_t n = qx::flow_network_count(qx::SYS_FILE_UNIT, error);
    qx::ElementCounts counts;
    qx::FlowNetworkReadArgs a;
    a.n = n;
    a.counts = &counts;
    qx::flow_network_read(a, error);
    if (error || counts.NELEM != 20000) state.SkipWithError("network not read");
    elements = counts.NELEM;
    benchmark::DoNotOptimize(counts);
  }
  state.counters["elements"] = static_cast<double>(elements);
  qx::unit_table_reset();
  qx::element_reset();
  qx::flow_network_reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadFlowNetwork)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
