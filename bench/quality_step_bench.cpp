// The cost of the water quality at one element in the element pass: the
// mixing of its inflow from two upstream elements and the split of its
// stored water (a handed-over volume) to its outlets, for 5 substances, in a
// steady state (the reactor starts at its fixed point) and in a first step
// from nothing (concentration 0 before); and one step of a cascade of 5
// reactors; an element whose reactor holds nothing and gets nothing, as most
// elements of a network above the place a substance comes in; and the
// commit at the end of a step. Items are element-substances
// (reactor-substances for the cascade, records for the commit); allocations
// per call are reported (none is expected).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "allocation_count.h"
#include "elements/quality/quality.h"
#include "elements/quality/quality_register.h"

namespace {

constexpr int32_t kSubstances = 5;
constexpr int32_t kDt = 3600;

// Elements 1 and 2 drain into 3 (a basin), 3 into 4.
void build() {
  qx::quality_reset();
  qx::QUAL_ALLOCATE(kSubstances);
  const std::array<std::array<int32_t, 8>, 4> izu = {{{}, {}, {1, 2}, {3}}};
  const std::array<std::array<int32_t, 3>, 4> iab = {{{3, 0, 0}, {3, 0, 0}, {4, 0, 0}, {}}};
  for (int32_t s = 1; s <= kSubstances; ++s) {
    qx::QUAL_NEWID();
    qx::QUAL_ALLOC_SYS(s, 4);
    qx::QUAL_RECORD r;
    r.KENNUNG = "S" + std::to_string(s);
    r.AKTIV = 1;
    qx::QUAL_SETPAR(s, r);
  }
  for (int32_t s = 1; s <= kSubstances; ++s)
    for (int32_t e = 1; e <= 4; ++e)
      qx::QUAL_CREATE_ELEM(s, e, e, "E", "Element", true, 0, 1, 5, izu[static_cast<size_t>(e - 1)],
                           iab[static_cast<size_t>(e - 1)]);
  qx::QUAL_START();
  for (int32_t s = 1; s <= kSubstances; ++s) {
    qx::QUAL_GETREC(s, 1)->FAB[0][0] = 0.02f;
    qx::QUAL_GETREC(s, 2)->FAB[0][0] = 0.02f;
  }
}

// Inflow 2 m3/s with 0.04 kg/s (20 mg/l), outflow 2 m3/s from 7200 m3: at
// 20 mg/l before (144 kg held), the fixed point 1e6 * (144 + 144) / 14.4e6
// is 20 mg/l again.
void element_pass(benchmark::State& state, bool steady) {
  build();
  for (int32_t s = 1; s <= kSubstances; ++s) {
    qx::QUAL_ELEM_RECORD& r = *qx::QUAL_GETREC(s, 3);
    r.FREAC[0][1] = steady ? 0.04f : 0.0f;
    r.CREAC[0][1] = steady ? 20.0f : 0.0f;
  }
  const std::array<float, 3> q = {2.0f, 0.0f, 0.0f};
  const AllocationCount count;
  for (auto _ : state) {
    qx::QUAL_MIXINFLOW(3, kDt, 2.0f);
    qx::QUAL_CALCOUTPUT_ELEM(3, kDt, 2.0f, q, 7200.0f);
    benchmark::DoNotOptimize(qx::QUAL_GETREC(1, 3)->FAB[0][0]);
  }
  count.report(state);
  state.SetItemsProcessed(state.iterations() * kSubstances);
}

// Element 1, nothing upstream, nothing held: 1 m3/s through it.
void BM_QualityElementEmpty(benchmark::State& state) {
  build();
  for (int32_t s = 1; s <= kSubstances; ++s) qx::QUAL_GETREC(s, 1)->FAB[0][0] = 0.0f;
  const std::array<float, 3> q = {1.0f, 0.0f, 0.0f};
  const AllocationCount count;
  for (auto _ : state) {
    qx::QUAL_MIXINFLOW(1, kDt, 1.0f);
    qx::QUAL_CALCOUTPUT_ELEM(1, kDt, 1.0f, q);
    benchmark::DoNotOptimize(qx::QUAL_GETREC(1, 1)->FAB[0][0]);
  }
  count.report(state);
  state.SetItemsProcessed(state.iterations() * kSubstances);
}

// The commit of the 4 elements' records of every substance.
void BM_QualityCommit(benchmark::State& state) {
  build();
  const AllocationCount count;
  for (auto _ : state) {
    qx::QUAL_STATE_WRITE(false);
    benchmark::DoNotOptimize(qx::QUAL_GETREC(1, 1)->FAB[0][1]);
  }
  count.report(state);
  state.SetItemsProcessed(state.iterations() * kSubstances * 4);
}

void BM_QualityElementSteady(benchmark::State& state) { element_pass(state, true); }
void BM_QualityElementFirstStep(benchmark::State& state) { element_pass(state, false); }

// A reach of 5 reactors of 2000 m3 each at 2 m3/s, from nothing.
void BM_QualityCascade5(benchmark::State& state) {
  build();
  std::array<float, 36> q{};
  std::array<float, 12> v{};
  for (size_t j = 0; j < 5; ++j) {
    q[3 * j] = 2.0f;
    v[j] = 2000.0f;
  }
  for (int32_t s = 1; s <= kSubstances; ++s) qx::QUAL_GETREC(s, 3)->FZU[0] = 0.04f;
  const AllocationCount count;
  for (auto _ : state) {
    qx::QUAL_WEL_REACTORKASKADE(3, kDt, 2.0f, 5, 1, q, v);
    benchmark::DoNotOptimize(qx::QUAL_GETREC(1, 3)->FAB[0][0]);
  }
  count.report(state);
  state.SetItemsProcessed(state.iterations() * kSubstances * 5);
}

}  // namespace

BENCHMARK(BM_QualityElementSteady);
BENCHMARK(BM_QualityElementFirstStep);
BENCHMARK(BM_QualityCascade5);
BENCHMARK(BM_QualityElementEmpty);
BENCHMARK(BM_QualityCommit);
BENCHMARK_MAIN();
