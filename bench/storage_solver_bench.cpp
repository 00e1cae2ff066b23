// Per-call cost of the storage solver, the hot spot of a run: a linear
// storage, a reservoir-like storage with three release tables, and the
// same reservoir routed by the storage-indication method (first call, with
// its merged tables built, and repeated calls). Allocations per call are
// counted.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_count.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"

namespace {

// One storage's tables and arguments, set up once.
struct Case {
  std::vector<std::vector<double>> X, Y, M;
  qx::StorageTables tables;
  std::array<int32_t, 20> ANZSTZ{}, VORZFUN{};
  std::array<int32_t, 5> VORZZREI{1, 1, 1, 1, 1};
  std::array<double, 25> BELA{}, BELAX{};
  std::array<double, 20> PROZMIT{};
  std::array<float, 20> last_out{};
  int32_t NB = 1, NFUN = 0, kind = 2;
  double capacity = 1e12;

  void add(std::vector<double> x, std::vector<double> y) {
    std::vector<double> m(x.size());
    qx::FUN_SLOPES(static_cast<int32_t>(x.size()), x, y, m);
    X.push_back(std::move(x));
    Y.push_back(std::move(y));
    M.push_back(std::move(m));
    ++NFUN;
  }
  void bind() {
    BELAX.fill(1.0);
    for (int32_t i = 0; i < NFUN; ++i) {
      const size_t k = static_cast<size_t>(i);
      tables.set(i + 1, X[k], Y[k], M[k]);
      ANZSTZ[k] = static_cast<int32_t>(X[k].size());
      VORZFUN[k] = -1;
      BELA[static_cast<size_t>(NB) + k] = 1.0;
    }
  }
  double route(double S0) {
    double S = S0, S_end = S0;
    const qx::StorageStep step{
        .KENSYS = "B001", .kind = kind, .AKTDATUM = "01.01.2001 00:00 ", .dt = 3600, .capacity = capacity};
    const qx::StorageTerms terms{.load_flag = true,
                                 .NB = NB,
                                 .VORZZREI = VORZZREI,
                                 .NFUN = NFUN,
                                 .ANZSTZ = ANZSTZ,
                                 .VORZFUN = VORZFUN,
                                 .tables = &tables,
                                 .BELA = BELA,
                                 .BELAX = BELAX,
                                 .last_inflow = 0.5f,
                                 .last_outflows = last_out};
    qx::StorageResults results{.PROZMIT = PROZMIT};
    qx::STORAGE_ROUTE(step, terms, S, S_end, results);
    return S_end;
  }
};

Case linear_storage() {
  Case c;
  c.BELA[0] = 2.0;
  c.add({0, 1e6}, {0, 1e6 / 36000.0});
  c.bind();
  return c;
}

// Three release tables of 50 points over a capacity of 5000 (thousand m3):
// a base release rising slowly, a spillway that starts at 80 % and a
// bottom outlet that grows with the square root of the volume.
Case reservoir() {
  Case c;
  c.kind = 10;
  c.capacity = 5000.0;
  c.BELA[0] = 0.08;  // inflow per second, in thousand m3
  std::vector<double> x(50), base(50), spill(50), bottom(50);
  for (int j = 0; j < 50; ++j) {
    x[static_cast<size_t>(j)] = 6000.0 * j / 49.0;
    base[static_cast<size_t>(j)] = 0.01 + 0.00001 * x[static_cast<size_t>(j)];
    spill[static_cast<size_t>(j)] = x[static_cast<size_t>(j)] > 4000.0 ? 0.0005 * (x[static_cast<size_t>(j)] - 4000.0) : 0.0;
    bottom[static_cast<size_t>(j)] = 0.001 * std::sqrt(x[static_cast<size_t>(j)]);
  }
  c.add(x, base);
  c.add(x, spill);
  c.add(x, bottom);
  c.bind();
  return c;
}

void BM_STORAGE_ROUTE_linear(benchmark::State& state) {
  qx::storage_solver_reset();
  Case c = linear_storage();
  const AllocationCount allocs;
  for (auto _ : state) benchmark::DoNotOptimize(c.route(10000.0));
  allocs.report(state);
}
BENCHMARK(BM_STORAGE_ROUTE_linear);

void BM_STORAGE_ROUTE_reservoir(benchmark::State& state) {
  qx::storage_solver_reset();
  Case c = reservoir();
  const AllocationCount allocs;
  for (auto _ : state) benchmark::DoNotOptimize(c.route(3900.0));
  allocs.report(state);
  state.counters["substeps"] = qx::storage_solver_state().substeps;
}
BENCHMARK(BM_STORAGE_ROUTE_reservoir);

// Storage indication, first calls: each call changes a release factor, so
// that the merged tables are built in every call.
void BM_STORAGE_ROUTE_puls_first(benchmark::State& state) {
  qx::storage_solver_reset();
  Case c = reservoir();
  qx::storage_solver_state().TAL_PULSMODE = 1;
  c.route(3900.0);  // the working tables allocated once
  const AllocationCount allocs;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    c.BELA[2] = flip ? 1.0 : 1.0 + 1e-9;
    benchmark::DoNotOptimize(c.route(3900.0));
  }
  allocs.report(state);
  qx::storage_solver_state().TAL_PULSMODE = 0;
}
BENCHMARK(BM_STORAGE_ROUTE_puls_first);

void BM_STORAGE_ROUTE_puls_repeated(benchmark::State& state) {
  qx::storage_solver_reset();
  Case c = reservoir();
  qx::storage_solver_state().TAL_PULSMODE = 1;
  c.route(3900.0);
  const AllocationCount allocs;
  for (auto _ : state) benchmark::DoNotOptimize(c.route(3900.0));
  allocs.report(state);
  qx::storage_solver_state().TAL_PULSMODE = 0;
}
BENCHMARK(BM_STORAGE_ROUTE_puls_repeated);

}  // namespace

BENCHMARK_MAIN();
