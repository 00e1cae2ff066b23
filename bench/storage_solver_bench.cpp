// Per-call cost of the storage solver, the hot spot of a run: a linear
// storage, a reservoir-like storage with three release tables (its start
// volume and inflow varied from call to call so that the calls take
// different paths), the same reservoir routed by the storage-indication
// method (first call, with its merged tables built, and repeated calls),
// and the soil layers as a run calls them: the seven soil-water functions
// of each layer of the example's soil profiles, built by the soil module,
// solved from start volumes and inflows that change from call to call,
// with the layers' interval layouts and, for reference, without them, and
// in the form the soil step calls (its call and results kept from one
// solve to the next, the layout form without the per-call checks), and the
// mix's calls that end in their first sub-step and those that cross a
// bound, each apart.
// Allocations per call are counted; each case is repeated and reported by
// its median.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "bench/allocation_count.h"
#include "elements/soil/soil_functions.h"
#include "elements/soil/soil_types.h"
#include "bench/repeated_main.h"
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
    route_into(S, S_end);
    return S_end;
  }
  void route_into(double& S, double& S_end) {
    // A reservoir's call makes a reservoir's choices.
    const bool reservoir = kind == 10;
    const qx::StorageStep step{.KENSYS = "B001",
                               .kind = kind,
                               .AKTDATUM = "01.01.2001 00:00 ",
                               .dt = 3600,
                               .capacity = capacity,
                               .slope_square_test = !reservoir,
                               .jump_test = reservoir,
                               .pulse_mode = reservoir};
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

// The reservoir from 64 start volumes over its whole range (below the
// spillway, across it and near the top) with inflows from a tenth to
// twenty times the base: the calls cross different numbers of intervals.
void BM_STORAGE_ROUTE_reservoir_varied(benchmark::State& state) {
  qx::storage_solver_reset();
  Case c = reservoir();
  std::array<double, 64> volumes{}, inflows{};
  for (size_t k = 0; k < volumes.size(); ++k) {
    volumes[k] = 50.0 + 5800.0 * static_cast<double>((k * 37) % 64) / 63.0;
    inflows[k] = 0.008 * (0.1 + 19.9 * static_cast<double>((k * 11) % 64) / 63.0);
  }
  size_t k = 0;
  const AllocationCount allocs;
  for (auto _ : state) {
    c.BELA[0] = inflows[k];
    benchmark::DoNotOptimize(c.route(volumes[k]));
    k = (k + 1) % volumes.size();
  }
  allocs.report(state);
}
BENCHMARK(BM_STORAGE_ROUTE_reservoir_varied);

// One soil layer of the example's profiles: its kind, its thickness and
// the water-content points of its soil type.
struct LayerSpec {
  int32_t layer, kind;
  double dicke, wp, fk, gpv, kf, maxinf;
};

// The example's soil types (mm/m, mm/h) laid into its five profiles, three
// layers each.
std::vector<LayerSpec> example_layers() {
  struct Type {
    int32_t kind;
    double wp, fk, gpv, kf, maxinf;
  };
  const Type types[] = {{1, 40.0, 110.0, 420.0, 12.0, 60.0},
                        {2, 56.4, 172.8, 459.2, 12.8, 64.0},
                        {3, 120.0, 300.0, 450.0, 4.0, 30.0},
                        {3, 100.0, 260.0, 430.0, 6.0, 40.0}};
  struct Profile {
    double d[3];
    int32_t t[3];
  };
  const Profile profiles[] = {{{0.30, 0.50, 1.00}, {2, 1, 1}},
                              {{0.30, 0.60, 1.20}, {3, 4, 4}},
                              {{0.20, 0.40, 0.80}, {2, 4, 3}},
                              {{0.40, 0.60, 1.00}, {1, 2, 3}},
                              {{0.30, 0.50, 1.50}, {4, 3, 3}}};
  std::vector<LayerSpec> out;
  for (const Profile& p : profiles)
    for (int32_t L = 1; L <= 3; ++L) {
      const Type& t = types[p.t[L - 1] - 1];
      out.push_back({L, t.kind, p.d[L - 1], t.wp, t.fk, t.gpv, t.kf, t.maxinf});
    }
  return out;
}

// The soil layers of the example, each called as the downward pass of a
// soil step calls it: the inflow from above, the functions at their basic
// scales, start volumes from the wilting point to saturation and inflows
// from none to heavy rain, changing from call to call. With `layouts`
// false the layers' interval layouts are dropped, so that every call
// searches the tables: the reference the layouts are measured against in
// the same run. With `kept` the layers are solved as the soil step solves
// them (bf_solve_layer with the kept call and results).
// Which of the mix's calls a case runs: all of them in turn, or only those
// that end in their first sub-step, or only those that cross a bound of
// their interval (more than one sub-step): the parts the mix's time is
// made of, measured apart.
enum class LayerCalls { all, one_substep, crossing };

void soil_layer_calls(benchmark::State& state, bool layouts, bool kept = false,
                      LayerCalls which = LayerCalls::all) {
  qx::storage_solver_reset();
  const std::vector<LayerSpec> specs = example_layers();
  std::vector<qx::BODSCH_RECORD> layers(specs.size());
  std::vector<qx::StorageTables> views(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    const LayerSpec& l = specs[i];
    qx::BfLayerFunctionInput f;
    f.layer = l.layer;
    f.kind = l.kind;
    f.dicke = l.dicke;
    f.wp = l.wp * 1000.0;
    f.fk = l.fk * 1000.0;
    f.gpv = l.gpv * 1000.0;
    f.ptaw = 0.5;
    f.kfexx = l.kf * 1000.0 / 3600.0;
    f.kfint = f.kfexx * 0.05;
    f.maxinf = l.maxinf * 1000.0 / 3600.0;
    f.maxkap = 1000.0 / 3600.0;
    f.layer2_interflow = true;
    if (!qx::bf_build_layer_functions(layers[i], f)) {
      state.SkipWithError("soil-water functions not built");
      return;
    }
    views[i] = qx::bf_layer_tables(layers[i]);
    if (!layouts) layers[i].layout.reset();
  }
  // 97 start states and inflows, so that layer and state meet in ever
  // other pairs.
  std::array<double, 97> fill{}, inflow{};
  for (size_t k = 0; k < fill.size(); ++k) {
    fill[k] = static_cast<double>((k * 41) % 97) / 96.0;
    inflow[k] = (k % 3 == 0) ? 0.0 : 12.0 * static_cast<double>((k * 29) % 97) / 96.0;  // [mm/h]
  }
  qx::BfRates proz{};
  std::vector<qx::StorageTerms> terms;
  for (size_t j = 0; j < layers.size(); ++j) terms.push_back(qx::bf_layer_terms(layers[j], views[j]));
  qx::StorageStep call = qx::BF_LAYER_STEP;
  call.KENSYS = "K001";
  call.AKTDATUM = "01.06.2001 12:00 ";
  call.dt = 3600;
  qx::StorageResults results{.PROZMIT = proz, .sums = false};
  // One call of layer i from state k.
  const auto solve = [&](size_t i, size_t k) {
    qx::BODSCH_RECORD& o = layers[i];
    const LayerSpec& l = specs[i];
    const double start = (l.wp + fill[k] * (l.gpv - l.wp)) * l.dicke * 1000.0;  // [um]
    o.SKALY_CALC[0] = inflow[k] * 1000.0 / 3600.0;
    for (size_t f = 0; f < static_cast<size_t>(qx::BF_NFKT); ++f) o.SKALY_CALC[f + 1] = o.SKALY_BASIC[f];
    o.SKALY_CALC[1] = 0.0;
    o.SKALY_CALC[5] = 0.1 * 1000.0 / 3600.0;
    double end = start;
    if (kept) {
      qx::bf_solve_layer(call, terms[i], results, o, end);
    } else {
      qx::BF_SOLVE_STORAGE("K001", "01.06.2001 12:00 ", 3600, o, start, end, proz, &views[i]);
    }
    benchmark::DoNotOptimize(end);
  };
  if (which != LayerCalls::all) {
    // The pairs of the mix's cycle (every layer meets every state once in
    // 97 times the layers' count) that the case runs, in the mix's order.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    double substeps = 0.0;
    for (size_t n = 0; n < fill.size() * layers.size(); ++n) {
      const size_t i = n % layers.size(), k = n % fill.size();
      solve(i, k);
      const bool one = qx::storage_solver_state().substeps == 1;
      if (one == (which == LayerCalls::one_substep)) {
        pairs.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(k));
        substeps += qx::storage_solver_state().substeps;
      }
    }
    size_t n = 0;
    const AllocationCount allocs;
    for (auto _ : state) {
      solve(pairs[n].first, pairs[n].second);
      n = n + 1 == pairs.size() ? 0 : n + 1;
    }
    allocs.report(state);
    state.counters["share"] = static_cast<double>(pairs.size()) / static_cast<double>(fill.size() * layers.size());
    state.counters["substeps"] = substeps / static_cast<double>(pairs.size());
    return;
  }
  size_t k = 0, i = 0;
  const AllocationCount allocs;
  for (auto _ : state) {
    solve(i, k);
    k = (k + 1) % fill.size();
    i = (i + 1) % layers.size();
  }
  allocs.report(state);
}

void BM_STORAGE_ROUTE_soil_layer(benchmark::State& state) { soil_layer_calls(state, true); }
BENCHMARK(BM_STORAGE_ROUTE_soil_layer);
void BM_STORAGE_ROUTE_soil_layer_searched(benchmark::State& state) { soil_layer_calls(state, false); }
BENCHMARK(BM_STORAGE_ROUTE_soil_layer_searched);
void BM_STORAGE_ROUTE_soil_layer_kept(benchmark::State& state) { soil_layer_calls(state, true, true); }
BENCHMARK(BM_STORAGE_ROUTE_soil_layer_kept);
// The mix's calls apart: those that end in their first sub-step and those
// that cross a bound (with their share of the mix).
void BM_STORAGE_ROUTE_soil_layer_one_substep(benchmark::State& state) {
  soil_layer_calls(state, true, false, LayerCalls::one_substep);
}
BENCHMARK(BM_STORAGE_ROUTE_soil_layer_one_substep);
void BM_STORAGE_ROUTE_soil_layer_crossing(benchmark::State& state) {
  soil_layer_calls(state, true, false, LayerCalls::crossing);
}
BENCHMARK(BM_STORAGE_ROUTE_soil_layer_crossing);
// The soil layer's calls in the form of pairs of doubles, which a
// processor without the wider registers takes (the cases above take the
// widest form the processor has).
void BM_STORAGE_ROUTE_soil_layer_pairs(benchmark::State& state) {
  qx::storage_layer_width_use(2);
  soil_layer_calls(state, true);
  qx::storage_layer_width_use(0);
}
BENCHMARK(BM_STORAGE_ROUTE_soil_layer_pairs);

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

QX_BENCHMARK_MAIN_REPEATED();
