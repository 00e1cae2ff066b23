// Cost of one reach step: a translation of 3 whole steps, a pipe of 5
// sections, a characteristic curve of 10 points and a channel of 5
// Kalinin-Miljukov sections over 28 table rows, each stepped hour by hour
// with an inflow that rises and falls, and committed after every step as
// the step results do. Allocations per call counted, and the solver's
// sub-steps in the last section of a call. Then one section alone, by the
// sections' own route and by the storage solver beside it.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "bench/allocation_count.h"
#include "core/messages.h"
#include "elements/reach/reach.h"
#include "elements/reach/reach_route.h"
#include "elements/reach/reach_run.h"
#include "model/storage_solver.h"
#include "network/run_context.h"

namespace {

enum BenchReach : int32_t { TRANSLATION = 1, PIPE, CURVE, CHANNEL };

// The four reaches, created and started once.
bool set_up() {
  static bool done = false;
  if (done) return true;
  const auto dir = std::filesystem::temp_directory_path() / "qx_reach_step_bench";
  std::filesystem::create_directories(dir);
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  qx::reach_reset();
  qx::run_context_reset();
  qx::RunContext& ctx = qx::run_context_fill();
  ctx.dtsec = 3600;
  ctx.dtmin = 60;
  if (!qx::TRS_ALLOCATE(4, (dir / "none.KAL").string())) return false;
  qx::ReachState& st = qx::reach_state();
  st.MAXNKM = 5;
  const auto reach = [&](int32_t kind, int32_t kindidx, float length, const char* key) {
    const int32_t i = qx::TRS_NEWID();
    qx::TRS_RECORD* r = st.TRSCONT.CREATE(i);
    r->KIND = kind;
    r->KINDIDX = kindidx;
    r->LENGTH = length;
    r->QREF = 2.0f;
    r->KENSYS = key;
    ++st.NTRSREC;
    return kindidx > 0;
  };
  float qfull = 0.0f, capacity = 0.0f;
  bool ok = reach(qx::TRS_KIND_TFIK, qx::TRS_CREATE_TFIK(3, 180, 0.1f), 5000.0f, "S001");
  // D 1.5 m, I 1 per mille: characteristic length 600 m, 3000 m give 5 sections.
  ok = ok && reach(qx::TRS_KIND_TROR, qx::TRS_CREATE_TROR(3000.0f, 1.5f, 0.0f, 0.001f, 0.001f, 0.0f, qfull),
                   3000.0f, "S002");
  qx::TrsRows h{}, a{}, q{}, loss{};
  for (int32_t k = 0; k < 10; ++k) {
    h[static_cast<size_t>(k)] = 0.5f * static_cast<float>(k);
    a[static_cast<size_t>(k)] = 4.0f * static_cast<float>(k * k) + 6.0f * static_cast<float>(k);
    q[static_cast<size_t>(k)] = 1.5f * std::pow(static_cast<float>(k), 1.6f);
    loss[static_cast<size_t>(k)] = 0.05f;
  }
  ok = ok && reach(qx::TRS_KIND_TKNL, qx::TRS_CREATE_TKNL(3600, 1500.0f, 10, h, a, q, loss, capacity), 1500.0f,
                   "S003");
  // 26 surveyed rows, 0.2 m apart: a main channel widening into floodplains.
  qx::TrsRows ch{}, bl{}, kl{}, br{}, kr{}, closs{};
  std::array<int32_t, qx::TRS_NROWS_MAX> vorl{};
  for (int32_t k = 0; k < 26; ++k) {
    const size_t s = static_cast<size_t>(k);
    ch[s] = 0.2f * static_cast<float>(k);
    const float w = k <= 10 ? 2.0f + 0.2f * static_cast<float>(k) : 4.0f + 3.0f * static_cast<float>(k - 10);
    bl[s] = br[s] = w;
    kl[s] = kr[s] = k <= 10 ? 30.0f : 20.0f;
    vorl[s] = k >= 10 ? 1 : 0;
  }
  ok = ok && reach(qx::TRS_KIND_TGER, qx::TRS_KALMIL(40000.0f, 0.001f, 26, ch, bl, kl, br, kr, vorl, closs, capacity, 0),
                   40000.0f, "S004");
  for (int32_t i = 1; ok && i <= 4; ++i) ok = qx::TRS_START(i, 1.0f);
  done = ok;
  return ok;
}

void BM_ReachStep(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("reaches not set up");
    return;
  }
  const int32_t i = static_cast<int32_t>(state.range(0));
  qx::TrsStepInput in;
  in.dt = 3600;
  in.date_text = "2000.10.01 01:00 ";
  std::array<float, 2> out{}, copy{};
  int64_t step = 0;
  float sum = 0.0f;
  double substeps = 0.0;
  const AllocationCount allocs;
  for (auto _ : state) {
    // A wave of 24 hours between 1 and 9 m3/s.
    const float inflow = 5.0f + 4.0f * std::sin(static_cast<float>(step % 24) * 0.2618f);
    in.inflow = {inflow, in.inflow[0]};
    if (!qx::TRS_STEP(i, in, out, copy)) {
      state.SkipWithError("step failed");
      return;
    }
    qx::TRS_STATE_WRITE(i, false);
    substeps += qx::storage_solver_state().substeps;
    sum += out[0];
    ++step;
  }
  benchmark::DoNotOptimize(sum);
  allocs.report(state);
  state.counters["substeps_last"] = substeps / static_cast<double>(state.iterations());
  state.counters["sections"] = i == TRANSLATION ? 0 : i == CURVE ? 1 : 5;
}
BENCHMARK(BM_ReachStep)->Arg(TRANSLATION)->Arg(PIPE)->Arg(CURVE)->Arg(CHANNEL)->ArgName("reach");

// One section of the channel over one step, by the sections' own route and,
// beside it as the reference, by the storage solver: the first section of
// reach 4 from its start volume under the same wave of inflows.
void BM_ChannelSection(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("reaches not set up");
    return;
  }
  const bool own = state.range(0) == 1;
  qx::TGER_RECORD& g = *qx::reach_state().TGERCONT.GET(qx::TRS_GET(CHANNEL)->KINDIDX);
  if (!qx::trs_route_fits(g.solver_tables, g.NROWS, g.DX, g.route)) {
    state.SkipWithError("tables do not fit the route");
    return;
  }
  const double dx = g.DX, f = std::sqrt(static_cast<double>(g.SLOPE));
  static constexpr int32_t load_sign[1] = {1}, fun_signs[2] = {-1, -1};
  const int32_t counts[2] = {g.NROWS, g.NROWS};
  double bela[3] = {0.0, f, f};
  const double belax[3] = {1.0, dx, dx};
  const qx::StorageStep step{.KENSYS = "S004", .kind = 3, .AKTDATUM = "", .dt = 3600, .capacity = g.VMAX,
                             .slope_square_test = false};
  const qx::StorageTerms terms{.load_flag = true, .NB = 1, .VORZZREI = load_sign, .NFUN = 2, .ANZSTZ = counts,
                               .VORZFUN = fun_signs, .tables = &g.solver_tables, .BELA = bela, .BELAX = belax};
  qx::TrsRouteTerms route{.Xs = g.route.Xs.data(), .Y = {g.solver_tables.Y[0], g.solver_tables.Y[1]},
                          .M = {g.solver_tables.M[0], g.solver_tables.M[1]}, .rows = g.NROWS, .b = {f, f},
                          .b_per_dx = {f / dx, f / dx}, .inflow = 0.0, .dt = 3600, .capacity = g.VMAX};
  // The terms of the intervals kept from step to step, as the cascade keeps them.
  qx::trs_route_keep_intervals(g.route, route);
  double v = static_cast<double>(g.UFKT[0][1]);
  int32_t hint = 0;
  int64_t k = 0;
  const AllocationCount allocs;
  for (auto _ : state) {
    const double inflow = 5.0 + 4.0 * std::sin(static_cast<double>(k++ % 24) * 0.2618);
    double rates[2] = {0.0, 0.0};
    double v_end = v;
    bool routed = false;
    if (own) {
      route.inflow = inflow;
      routed = qx::trs_route_section(route, v, v_end, rates, hint);
    }
    if (!routed) {
      bela[0] = inflow;
      double s = v;
      qx::StorageResults out{.PROZMIT = rates};
      qx::STORAGE_ROUTE(step, terms, s, v_end, out);
    }
    v = v_end;
    benchmark::DoNotOptimize(rates);
  }
  allocs.report(state);
}
BENCHMARK(BM_ChannelSection)->Arg(1)->Arg(0)->ArgName("own");

}  // namespace

BENCHMARK_MAIN();
