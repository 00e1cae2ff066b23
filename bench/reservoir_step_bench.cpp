// The cost of one hourly pass of a reservoir of 1e7 m3 over 100..110 mNN
// with three release functions of 50-point tables (Q = a (V / capacity)^1.5)
// and no dependent release: a first pass and a repeated pass of the step;
// the same with the first release bounded by a limit of 50 points; and with
// the third release a weir spillway of 20 m at 108 mNN (its table kept while
// its inputs stay as they are, and built afresh at every pass); and with two
// limit-mode rules between the releases, the first cutting QAB at every
// step (QAA's release always above its limit while the content is below
// the rule's volume), the second never acting (QAC below its limit), each
// pass then solving the balance again. The inflow
// varies from step to step and the content moves on after each step, as in
// a run. Items are passes; allocations per pass are reported (none is
// expected). Last the balance of a pass alone, by the reservoir's own
// closed form beside the storage solver.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "allocation_count.h"
#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "model/functions.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "model/storage_solver.h"
#include "timeseries/date_value.h"

namespace {

constexpr double kCapacity = 1e7;  // [m3]
constexpr double kStart = 6e6;     // [m3]

enum class Variant { Plain, Limit, Weir, Rules };

void build(Variant v) {
  qx::reservoir_reset();
  qx::functions_reset();
  qx::storage_curve_reset();
  qx::structures_reset();
  qx::controls_reset();
  qx::run_error_reset();
  qx::TAL_ALLOCATE(1);
  qx::TAL_NEWID();
  qx::FKNL_ALLOCATE(1);
  const std::array<float, 3> wsp{100.0f, 100.01f, 110.0f};
  const std::array<double, 3> vol{0.0, 0.0001, 1.0}, area{0.0, 50.0, 200.0};
  qx::FKNL_CREATE(1, true, kCapacity, 3, wsp, vol, area);
  qx::TalCreateInput c;
  c.VOLMAX = kCapacity;
  c.VOLSTART = kStart;
  c.NFUN = 3;
  c.NGRZ = 0;
  c.FKNLID = 1;
  qx::TAL_CREATE(true, 1, 1, c, "T001");
  const int32_t ntables = v == Variant::Limit ? 4 : 3;
  qx::FKT_ALLOCATE(ntables);
  const std::array<double, 1> mmtt{qx::DATE_JOIN(1990, 1, 1, 0, 0)};
  for (int32_t k = 0; k < ntables; ++k) {
    std::vector<double> x(50), y(50);
    for (size_t j = 0; j < 50; ++j) {
      x[j] = static_cast<double>(j) / 49.0 * kCapacity;
      // The limit lies across the first release: below it at high contents.
      y[j] = k == 3 ? 2.0 + 6.0 * x[j] / kCapacity : (1.0 + k) * std::pow(x[j] / kCapacity, 1.5);
    }
    const int32_t id = qx::FKT_FREESLOT();
    qx::FKT_NEW(id, id, 0, 0, false, 0.0, 1, true, false, 1, mmtt, false, "T001", k == 3 ? "GAA" : "QAA");
    qx::FKT_SETTABLE(id, 1, 50, x, y);
  }
  qx::FKT_START(qx::DATE_JOIN(1990, 1, 1, 0, 0));
  const char* codes[] = {"QAA", "QAB", "QAC"};
  for (int32_t j = 1; j <= 3; ++j) {
    qx::TalFunctionInput f;
    f.j = j;
    f.code = qx::FixedText<3>(codes[j - 1]);
    f.FKTTYP = qx::TAL_FKTTYP_RELEASE;
    f.SKALTYP = qx::TAL_SOURCE_CYCLES;
    f.IABNR = 1;
    f.QM = 5.0f;
    f.FKTID = j;
    if (j == 3 && v == Variant::Weir) {
      f.SKALTYP = qx::TAL_SOURCE_WEIR;
      f.HYAID = 1;
      f.FKTID = 0;
    }
    qx::TAL_CREATE_FKT(1, f);
  }
  qx::TAL_RECORD& r = *qx::TAL_GET(1);
  if (v == Variant::Limit) {
    const int32_t slot = qx::reservoir_state().TGRZCONT.NEWID_CREATE();
    qx::TGRZ_RECORD& z = *qx::TGRZ_GET(slot);
    z.GRZNR = z.ZEIGID = slot;
    z.FKTID = 4;
    r.GRZID[0] = slot;
    r.NGRZ = 1;
    qx::TFKT_GET(r.FUNID[0])->IGRZ = slot;
  }
  if (v == Variant::Rules) {
    // QAA (up to 5 m3/s) above 0.5 m3/s while the content is below 2e7 m3
    // cuts QAB; QAC above 50 m3/s would cut QAA.
    const std::array<int32_t, 4> cut_b{2, 0, 0, 0}, cut_a{1, 0, 0, 0};
    r.ABHID[0] = qx::TAL_CREATE_ABH(1, 0.5f, 0, 0, 0, 2e7, 0, 0, 0, 1, cut_b);
    r.ABHID[1] = qx::TAL_CREATE_ABH(3, 50.0f, 0, 0, 0, 2e7, 0, 0, 0, 1, cut_a);
    r.NABH = 2;
    for (int32_t j = 0; j < 3; ++j) qx::TFKT_GET(r.FUNID[static_cast<size_t>(j)])->LAKTIV = true;
  }
  if (v == Variant::Weir) {
    qx::StructuresState& s = qx::structures_state();
    qx::HYA_ALLOCATE(1);
    qx::HWER_ALLOCATE(1);
    const int32_t slot = s.HYACONT.NEWID_CREATE();
    qx::HYA_RECORD& h = *s.HYACONT.GET(slot);
    h.ID = 1;
    h.KIND = qx::HYA_KIND_WEIR;
    h.POSITION = 1;
    s.slot_of_id.try_emplace(1, slot);
    qx::HWER_RECORD& w = *s.HWERCONT.GET(s.HWERCONT.NEWID_CREATE());
    w.HYA_WEHRKANTE = 108.0f;
    w.BREITE = 20.0f;
    w.MUE = 0.6f;
    w.TYP = 1;
  }
  qx::TAL_START(1, "20010101 00:00:00");
}

void run_passes(benchmark::State& state, Variant v, bool repeated, bool rebuild) {
  build(v);
  qx::TAL_RECORD& r = *qx::TAL_GET(1);
  std::array<float, 3> q{}, qt{};
  std::array<float, 24> inflow{};
  for (size_t h = 0; h < inflow.size(); ++h) inflow[h] = 8.0f + 4.0f * std::sin(static_cast<float>(h) * 0.26f);
  qx::TalStepInput in;
  in.DT = 3600;
  in.MONTH = 1;
  in.DAY = 1;
  in.WEEKDAY = 2;
  in.date = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  in.STEPNO = 1;
  in.FIRST = true;
  size_t h = 0;
  const AllocationCount count;
  for (auto _ : state) {
    if (rebuild)
      for (qx::TalStructureTable& t : qx::reservoir_state().structure_tables) t.valid = false;
    in.QIN = inflow[h];
    in.REPEAT = false;
    bool ok = qx::TAL_STEP(1, in, q, qt);
    if (repeated) {
      in.REPEAT = true;
      ok = ok && qx::TAL_STEP(1, in, q, qt);
    }
    benchmark::DoNotOptimize(ok);
    if (!ok || !(q[0] > 0.0f)) {
      state.SkipWithError("the step failed or released nothing");
      break;
    }
    qx::TAL_STATE_WRITE(1, false);
    in.FIRST = false;
    in.date += 1.0;
    in.HOUR = static_cast<int32_t>(h);
    ++in.STEPNO;
    // Keep the content within its range over any number of steps.
    if (r.VOLTAL[1] < 3e6 || r.VOLTAL[1] > 9e6) r.VOLTAL = {kStart, kStart};
    h = (h + 1) % inflow.size();
  }
  count.report(state);
  // A repeated step is two passes.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (repeated ? 2 : 1));
}

void BM_ReservoirPassThreeTables(benchmark::State& state) { run_passes(state, Variant::Plain, false, false); }
void BM_ReservoirPassThreeTablesRepeated(benchmark::State& state) { run_passes(state, Variant::Plain, true, false); }
void BM_ReservoirPassWithLimit(benchmark::State& state) { run_passes(state, Variant::Limit, false, false); }
void BM_ReservoirPassWithWeir(benchmark::State& state) { run_passes(state, Variant::Weir, false, false); }
void BM_ReservoirPassWithWeirRebuilt(benchmark::State& state) { run_passes(state, Variant::Weir, false, true); }
void BM_ReservoirPassWithTwoRules(benchmark::State& state) { run_passes(state, Variant::Rules, false, false); }

// The balance of one pass alone, over the three tables of the plain
// reservoir as a pass leaves them: by the reservoir's own closed form and,
// beside it as the reference, by the storage solver; the inflow varies and
// the content starts from where the last balance left it.
void BM_ReservoirBalance(benchmark::State& state) {
  const bool own = state.range(0) == 1;
  build(Variant::Plain);
  qx::TAL_RECORD& r = *qx::TAL_GET(1);
  qx::TalStepInput in;
  in.DT = 3600;
  in.MONTH = 1;
  in.DAY = 1;
  in.WEEKDAY = 2;
  in.date = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  in.STEPNO = 1;
  in.FIRST = true;
  in.QIN = 8.0f;
  std::array<float, 3> q{}, qt{};
  if (!qx::TAL_STEP(1, in, q, qt)) {
    state.SkipWithError("the step failed");
    return;
  }
  const qx::TalWork& w = qx::tal_work();
  const size_t nf = static_cast<size_t>(r.NFUN), npre = static_cast<size_t>(r.NPRE);
  std::array<double, qx::TAL_NBELA> bela = w.BELA;
  std::array<double, qx::TAL_NFUN_MAX> rates{};
  const qx::StorageStep step{.KENSYS = "T001", .kind = 10, .AKTDATUM = "", .dt = in.DT, .capacity = r.VOLMAX,
                             .slope_square_test = false, .jump_test = true, .pulse_mode = true};
  const qx::StorageTerms terms{.load_flag = true,
                               .NB = r.NPRE,
                               .VORZZREI = std::span<const int32_t>(w.VORZZREI.data(), npre),
                               .NFUN = r.NFUN,
                               .ANZSTZ = std::span<const int32_t>(w.ANZSTZ.data(), nf),
                               .VORZFUN = std::span<const int32_t>(w.VORZFUN.data(), nf),
                               .tables = &w.tables,
                               .BELA = std::span<const double>(bela.data(), npre + nf),
                               .BELAX = std::span<const double>(w.BELAX.data(), npre + nf)};
  double V = kStart;
  size_t h = 0;
  const AllocationCount count;
  for (auto _ : state) {
    bela[0] = 8.0 + 4.0 * std::sin(static_cast<double>(h) * 0.26);
    h = (h + 1) % 24;
    double V1 = V;
    if (!own || !qx::tal_route_own(r, in, w, bela, V, V1, rates)) {
      double S = V;
      V1 = V;
      qx::StorageResults out{.PROZMIT = std::span<double>(rates.data(), nf)};
      qx::STORAGE_ROUTE(step, terms, S, V1, out);
    }
    benchmark::DoNotOptimize(rates);
    V = V1 < 3e6 || V1 > 9e6 ? kStart : V1;
  }
  count.report(state);
}

}  // namespace

BENCHMARK(BM_ReservoirBalance)->Arg(1)->Arg(0)->ArgName("own");
BENCHMARK(BM_ReservoirPassThreeTables);
BENCHMARK(BM_ReservoirPassThreeTablesRepeated);
BENCHMARK(BM_ReservoirPassWithLimit);
BENCHMARK(BM_ReservoirPassWithWeir);
BENCHMARK(BM_ReservoirPassWithWeirRebuilt);
BENCHMARK(BM_ReservoirPassWithTwoRules);

BENCHMARK_MAIN();
