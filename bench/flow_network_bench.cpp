// Reads and validates a generated flow network of 20,000 elements: a chain
// of reaches, a catchment into each, all into one system outlet. Then, on
// the network read, the set-up's catchment sizes (a walk upstream from
// every element, quadratic on a chain) and the network listing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/flow_network.h"
#include "network/network_analysis.h"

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

// The generated network in a folder of its own; removed with the object.
struct BenchNetwork {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_flow_network_bench";
  std::string file = (dir / "Bench.SYS").string();
  BenchNetwork() {
    const int pairs = 9999;  // 19,998 elements, the outlet and one more below
    std::filesystem::create_directories(dir);
    std::ofstream out(file, std::ios::binary);
    out << generate(pairs);
    // One more element keeps the count at 20,000.
    out << element_line("P001", "") << "\r\n";
    out.close();
    qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
    qx::MSG_SET_UNITS(7, 8);
  }
  ~BenchNetwork() {
    qx::unit_table_reset();
    qx::element_reset();
    qx::flow_network_reset();
    qx::element_kind_table_reset();
    qx::network_analysis_reset();
    std::filesystem::remove_all(dir);
  }
  // Reads the network into the element records; its element count.
  int32_t read() const {
    qx::unit_table_reset();
    qx::element_reset();
    qx::flow_network_reset();
    qx::UnitRequest props;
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
    return error ? 0 : counts.NELEM;
  }
};

void BM_ReadFlowNetwork(benchmark::State& state) {
  const BenchNetwork net;
  int64_t elements = 0;
  for (auto _ : state) {
    elements = net.read();
    if (elements != 20000) state.SkipWithError("network not read");
    benchmark::DoNotOptimize(elements);
  }
  state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_ReadFlowNetwork)->Unit(benchmark::kMillisecond);

// Every catchment its own object with an area of 250 ha.
void BM_CatchmentSizes(benchmark::State& state) {
  const BenchNetwork net;
  const int32_t n = net.read();
  if (n != 20000) state.SkipWithError("network not read");
  static constexpr qx::AreaOps hectares{.GETAREA = [](int32_t) { return 250.0f; }};
  qx::element_kind_table().of(qx::KSYS_EZG).area = &hectares;
  for (int32_t i = 1; i <= n; ++i) qx::ELEM_GET(i)->IDOBJ = i;
  for (auto _ : state) {
    qx::ELEM_CATCHSIZE(n);
    benchmark::DoNotOptimize(qx::ELEM_GET(n - 1)->AET);
  }
  // The reach above the outlet gathers all 9,999 catchments.
  state.counters["AET_last_reach"] = qx::ELEM_GET(n - 2)->AET;
  state.counters["elements"] = n;
}
BENCHMARK(BM_CatchmentSizes)->Unit(benchmark::kMillisecond);

void BM_NetworkListing(benchmark::State& state) {
  const BenchNetwork net;
  const int32_t n = net.read();
  if (n != 20000) state.SkipWithError("network not read");
  const std::string path = net.dir.string() + "/";
  for (auto _ : state) qx::ELEM_WRITESYS(1000, "", path, "Bench");
  state.counters["elements"] = n;
}
BENCHMARK(BM_NetworkListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
