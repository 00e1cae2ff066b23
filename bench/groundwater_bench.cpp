// Cost of the groundwater storages in a pass: a flow network of 1,000
// elements with 100 storages in 10 chains of 10 (half of the chains
// numbered against the flow), each chain's last storage draining into an
// element and every storage spilling to an element of its own. Measured:
// GRW_STEP alone and a whole pass (GRW_PRESTEP, an inflow to every storage,
// GRW_STEP), both per storage, and GRW_QTOELEM asked for every element,
// per element. Allocations per call counted.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include "bench/allocation_count.h"
#include "core/messages.h"
#include "elements/groundwater/groundwater.h"
#include "network/element_container.h"
#include "network/kind_traits.h"
#include "network/run_context.h"

namespace {

constexpr int32_t kElements = 1000;
constexpr int32_t kStorages = 100;
constexpr int32_t kChain = 10;

std::string key_of(char letter, int32_t n) {
  std::string k = std::to_string(n);
  return std::string(1, letter) + std::string(3 - std::min<size_t>(3, k.size()), '0') + k;
}

// The elements and storages, created and started once.
bool set_up() {
  static bool done = false;
  if (done) return true;
  const auto dir = std::filesystem::temp_directory_path() / "qx_groundwater_bench";
  std::filesystem::create_directories(dir);
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  qx::run_context_reset();
  qx::run_context_fill().dtsec = 3600;
  qx::groundwater_reset();
  if (!qx::ELEM_ALLOCATE(kElements)) return false;
  const std::array<int32_t, 8> izu{};
  const std::array<int32_t, 3> iab{};
  const std::array<qx::ElementKey, 3> absys{};
  // Elements 1..100 are the storages' elements, the rest reaches.
  for (int32_t i = 1; i <= kElements; ++i) {
    const bool g = i <= kStorages;
    const std::string key = g ? key_of('G', i) : "S" + std::to_string(i);
    if (!qx::ELEM_CREATE(qx::ELEM_NEWID(), i, i, key, key, g ? qx::KSYS_GRW : qx::KSYS_TRS, 0.0f, 0.0f, 0, false,
                         true, izu, iab, absys))
      return false;
  }
  if (!qx::GRW_ALLOCATE(kStorages)) return false;
  qx::GroundwaterState& s = qx::groundwater_state();
  for (int32_t i = 1; i <= kStorages; ++i) {
    if (qx::GRW_CREATE() != i) return false;
    qx::GRW_OBJECT& o = *qx::GRW_GET(i);
    o.CKENSYS = key_of('G', i);
    o.CNAME = "Aquifer " + std::to_string(i);
    s.GRW_OBJECTS_PTR.set_key(i, o.CKENSYS.view());
    o.AREA = 2.0f;
    o.WIDTH = 500.0f;
    o.BOTTOM = 20.0f;
    o.HINIT = 12.0f;
    o.HSPILL = 12.5f;
    o.KF = 1.0f;
    // Chain c holds the storages 10c+1 .. 10c+10; even chains drain from
    // the lowest number to the highest, odd ones the other way round.
    const int32_t c = (i - 1) / kChain, k = (i - 1) % kChain;
    const bool with_flow = c % 2 == 0;
    const bool last = with_flow ? k == kChain - 1 : k == 0;
    if (last) {
      o.COUTKEY = "S" + std::to_string(kStorages + 1 + c);
      o.OUTIDX = kStorages + 1 + c;
    } else {
      o.COUTKEY = key_of('G', with_flow ? i + 1 : i - 1);
      o.GRWDOWN = true;
    }
    o.SPILLIDX = kStorages + 200 + i;
  }
  done = qx::GRW_START();
  return done;
}

void BM_GroundwaterStep(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("storages not set up");
    return;
  }
  qx::GRW_PRESTEP();
  const AllocationCount allocs;
  for (auto _ : state) qx::GRW_STEP();
  benchmark::DoNotOptimize(qx::GRW_GET(kStorages)->VOL);
  allocs.report(state);
  state.counters["per_storage"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStorages,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundwaterStep);

void BM_GroundwaterPass(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("storages not set up");
    return;
  }
  const AllocationCount allocs;
  for (auto _ : state) {
    qx::GRW_PRESTEP();
    for (int32_t i = 1; i <= kStorages; ++i) qx::GRW_ADDINFLOW(i, 0.05f);
    qx::GRW_STEP();
    qx::GRW_STATE_WRITE(false);
  }
  benchmark::DoNotOptimize(qx::GRW_GET(kStorages)->VOL);
  allocs.report(state);
  state.counters["per_storage"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStorages,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundwaterPass);

void BM_GroundwaterToElements(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("storages not set up");
    return;
  }
  qx::GRW_PRESTEP();
  qx::GRW_STEP();
  const AllocationCount allocs;
  float sum = 0.0f;
  for (auto _ : state)
    for (int32_t j = 1; j <= kElements; ++j) sum += qx::GRW_QTOELEM(j);
  benchmark::DoNotOptimize(sum);
  allocs.report(state);
  state.counters["per_element"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kElements,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundwaterToElements);

}  // namespace

BENCHMARK_MAIN();
