// Per-element cost of the objective evaluation and the balance step: 10,000
// elements with two objectives each (a lower and an upper target on the
// inflow, one violated) and a balance object with two target records. The
// cost is the same for the first element of the network and for the last:
// the element's first objective comes from a table by element index, and
// the balance reads the state vector in place.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "model/balances.h"
#include "model/objectives.h"
#include "network/state_vector.h"

namespace {

constexpr int32_t N = 10'000;
constexpr std::string_view kDate = "20010101 01:00:00";

// Four-digit keys "0000" to "9999", one per element.
std::string key_of(int32_t e) {
  std::string k = std::to_string(e - 1);
  return std::string(4 - k.size(), '0') + k;
}

void build() {
  qx::objectives_reset();
  qx::balances_reset();
  qx::ObjectiveState& s = qx::objective_state();
  qx::ZIEL_ALLOCATE(2 * N, 0);
  qx::BIL_ALLOCATE(N);
  qx::BSOLL_ALLOCATE(2 * N);
  for (int32_t e = 1; e <= N; ++e) {
    const std::string key = key_of(e);
    for (int32_t k = 0; k < 2; ++k) {
      const int32_t i = s.ZIELCONT.NEWID();
      qx::ZIEL_RECORD* z = s.ZIELCONT.CREATE(i);
      s.ZIELCONT.set_key(i, key);
      z->KENSYS = key;
      z->SYSZUST = "1ZU";
      z->FKT = {1, k == 0 ? 2 : 5};
      z->SOLLWERT = {k == 0 ? 5.0f : 1.0f, 100.0f};
      z->GEWICHT = {1.0f, 1.0f};
      z->EXPO = {2.0f, 2.0f};
      z->ABW = {1.0f, 1.0f};
      z->LAKTIV = true;
      z->LNEXT = k == 0;
      z->ISTD = 1;
      z->value_found = true;
    }
    s.first_of_element.push_back(2 * e - 1);
    const std::array<int32_t, 2> objectives = {2 * e - 1, 2 * e};
    qx::BIL_CREATE(qx::BIL_NEWSLOT(), 3, key, {}, objectives);
  }
  qx::ZIEL_START("           :     ");
  qx::BIL_START("           :     ");
}

// One element in one pass: its objectives, then its balance.
inline void element_pass(int32_t e, float inflow) {
  qx::state_vector_state().M_R4STD[0] = inflow;
  const std::array<float, 3> out = {inflow, 0.0f, 0.0f};
  qx::ziel_eval_element(e, kDate, 1, 1, 3, 1, 0.001f, inflow);
  qx::BIL_STEP(e, kDate, 1, 1, 3, 1, 3600, 0.001f, true, inflow, 3, out);
}

void BM_ElementPass(benchmark::State& state) {
  build();
  const int32_t e = static_cast<int32_t>(state.range(0));
  float inflow = 2.0f;
  for (auto _ : state) {
    element_pass(e, inflow);
    inflow = inflow == 2.0f ? 3.0f : 2.0f;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(e == 1 ? "first element" : "last element");
}
BENCHMARK(BM_ElementPass)->Arg(1)->Arg(N);

// A whole pass over the 10,000 elements; items are elements.
void BM_WholePass(benchmark::State& state) {
  build();
  for (auto _ : state) {
    for (int32_t e = 1; e <= N; ++e) element_pass(e, 2.0f + static_cast<float>(e % 3));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_WholePass);

}  // namespace

BENCHMARK_MAIN();
