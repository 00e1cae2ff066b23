// Key look-ups in a 5 MB settings file held in memory by the unit table:
// every look-up rewinds and searches group, section and key from the top.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/settings_file.h"
#include "core/unit_table.h"

namespace {

constexpr int kSections = 2800;
constexpr int kKeys = 60;
constexpr int kLookups = 10000;
constexpr int32_t kUnit = 20;

// A settings file of 2,800 sections with 60 keys each (CR LF lines), about 5 MB.
std::string write_file(size_t& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / "qx_settings_bench.ini").string();
  std::ofstream out(path, std::ios::binary);
  for (int s = 0; s < kSections; ++s) {
    out << "; element " << s << "\r\n[Element" << s << "]\r\n";
    for (int k = 0; k < kKeys; ++k) out << "Parameter" << k << "=" << (s * 0.5 + k) << " ; unit m3/s\r\n";
  }
  out.close();
  bytes = std::filesystem::file_size(path);
  return path;
}

// 10,000 look-ups of random keys in random sections.
void BM_SettingsLookups(benchmark::State& state) {
  size_t bytes = 0;
  const std::string path = write_file(bytes);
  qx::UnitRequest props;
  props.status = qx::UnitStatus::Old;
  props.action = qx::UnitAction::Read;
  if (qx::unit_connect(kUnit, path, props) != qx::UnitError::None) {
    state.SkipWithError("cannot open the settings file");
    return;
  }
  std::mt19937 rng(12345);
  std::vector<std::pair<std::string, std::string>> asks;
  for (int i = 0; i < kLookups; ++i) {
    asks.emplace_back("Element" + std::to_string(rng() % kSections), "Parameter" + std::to_string(rng() % kKeys));
  }
  float sum = 0.0f;
  for (auto _ : state) {
    for (const auto& [section, key] : asks) {
      int32_t status = 0;
      sum += qx::INI_GET_REAL(kUnit, "", section, key, -1.0f, status);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["lookups_per_s"] =
      benchmark::Counter(static_cast<double>(kLookups) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  qx::unit_table_reset();
  std::filesystem::remove(path);
}
BENCHMARK(BM_SettingsLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
