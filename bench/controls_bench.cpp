// The control checks of a step over 10,000 elements, two passes each, with
// 100 and with 10,000 controls (types A, F and B with a moving mean over 24
// steps, one per element from the first on). Items are element-passes: an
// element without controls costs one table look-up whatever the number of
// controls. The factor look-up by ID is measured for both counts as well.
#include <benchmark/benchmark.h>

#include <string>

#include "allocation_count.h"
#include "model/controls.h"

namespace {

constexpr int32_t N = 10'000;

void build(int32_t controls) {
  qx::controls_reset();
  int32_t nkakt = 0, nkbil = 0;
  for (int32_t i = 1; i <= controls; ++i) (i % 3 == 0 ? nkbil : nkakt) += 1;
  qx::KTR_ALLOCATE(controls);
  qx::KAKT_ALLOCATE(nkakt);
  qx::KBIL_ALLOCATE(nkbil);
  for (int32_t i = 1; i <= controls; ++i) {
    qx::KTR_LINE l;
    l.ID = i;
    l.CID = qx::ktr_cid_of_number(i % 1000);
    std::string key = std::to_string(i % 10000);
    l.KEY.assign(std::string(4 - key.size(), '0') + key);
    l.IELEM = i;
    l.TYP.assign(i % 3 == 1 ? "A" : (i % 3 == 2 ? "F" : "B"));
    l.SYSZUST.assign("1ZU");
    l.SYSZUST2.assign("1ZU");
    l.CALCINTMODE = 0;
    const int32_t slot = qx::KTR_NEWSLOT();
    qx::KTR_CREATE(slot, l);
    if (i % 3 == 0) {
      const int32_t k = qx::KBIL_NEWSLOT();
      qx::KTR_SETCOMPANION(slot, k);
      qx::KBIL_CREATE(k, 5.0f, 0, 1, 24, 1, 0, 0, 0, 0);
    } else {
      const int32_t k = qx::KAKT_NEWSLOT();
      qx::KTR_SETCOMPANION(slot, k);
      qx::KAKT_CREATE(k);
    }
  }
  qx::KTR_START("20010101 00:00:00");
}

qx::KTR_STEPINFO step_info(int32_t pass) {
  qx::KTR_STEPINFO s;
  s.date = qx::DATE_JOIN(2001, 1, 1, 1, 0);
  s.month = 1;
  s.day = 1;
  s.weekday = 1;
  s.hour = 1;
  s.dt = 3600;
  s.pass = pass;
  s.passreq = pass > 1;
  return s;
}

// One step: the factors saved, two passes of pre- and post-step at every
// element, the roll-over.
void BM_StepElementPass(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)));
  const qx::KTR_STEPINFO s1 = step_info(1), s2 = step_info(2);
  const AllocationCount allocs;
  for (auto _ : state) {
    qx::KTR_SAVEFAKTOR();
    for (const qx::KTR_STEPINFO* s : {&s1, &s2})
      for (int32_t e = 1; e <= N; ++e) {
        qx::KTR_PRESTEP(*s, e);
        qx::KTR_POSTSTEP(*s, e);
      }
    qx::KTR_STATEWRITE(false);
    benchmark::ClobberMemory();
  }
  allocs.report(state);
  state.SetItemsProcessed(state.iterations() * 2 * N);
}
BENCHMARK(BM_StepElementPass)->Arg(100)->Arg(N);

// Pre- and post-step of one element without controls.
void BM_ElementWithoutControls(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)));
  const qx::KTR_STEPINFO s = step_info(1);
  const AllocationCount allocs;
  for (auto _ : state) {
    qx::KTR_PRESTEP(s, N + 1);
    qx::KTR_POSTSTEP(s, N + 1);
  }
  allocs.report(state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ElementWithoutControls)->Arg(100)->Arg(N);

void BM_GetFaktor(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  build(n);
  int32_t id = 1;
  float sum = 0.0f;
  for (auto _ : state) {
    sum += qx::KTR_GETFAKTOR(id, 1);
    id = id == n ? 1 : id + 1;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFaktor)->Arg(100)->Arg(N);

}  // namespace

BENCHMARK_MAIN();
