// The catchment's two-level state values, listed once in the order of its
// block in the system-state file: the list drives the end-of-step commit
// (EZG_COMMIT), the emptying at the start of a run (EZG_START) and the block
// (EZG_STATE_IO); see network/state_pairs.h.
#pragma once
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "elements/catchment/catchment.h"
#include "network/state_pairs.h"

namespace qx {

// The balance sums in the order of the block.
inline constexpr std::array<std::string_view, EZG_NBALANCE> EZG_BLOCK_BALANCE_ORDER = {
    "Nied", "DurchNied", "DurchNiedUrb", "ETp", "ETa", "ETa_INTC", "ETa_Urb", "ETa_Nat", "DepLoss", "Excess", "RunoffNat",
    "RunoffUrb", "Infil", "Int", "Exx", "hNBrutto", "hNSnowAkk", "hNSnowAb", "Irrig", "Upstream", "UiS"};

namespace ezg_pairs_detail {
// Index of a balance sum in the record by its name.
constexpr size_t balance_index(std::string_view name) {
  for (size_t i = 0; i < EZG_BALANCE_NAMES.size(); ++i)
    if (EZG_BALANCE_NAMES[i] == name) return i;
  return EZG_BALANCE_NAMES.size();
}
constexpr std::array<size_t, EZG_NBALANCE> block_balance_indices() {
  std::array<size_t, EZG_NBALANCE> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = balance_index(EZG_BLOCK_BALANCE_ORDER[i]);
  return out;
}
}  // namespace ezg_pairs_detail

// Record positions of the balance sums in block order.
inline constexpr std::array<size_t, EZG_NBALANCE> EZG_BLOCK_BALANCE = ezg_pairs_detail::block_balance_indices();
static_assert(std::all_of(EZG_BLOCK_BALANCE.begin(), EZG_BLOCK_BALANCE.end(),
                          [](size_t i) { return i < EZG_NBALANCE; }),
              "every balance sum of the block is a sum of the record");

struct EzgStatePairs {
  // `blocks_moved`: the commit has moved the pairs that lie one after the
  // other in the record several at a time already (EZG_COMMIT's wide form):
  // the sums ETa to UiS, the balance sums, the depressions and the storages
  // of the surface cascades and of the subsurface ones.
  template <typename Fields>
  static void fields(EZG_RECORD& r, Fields& f, bool blocks_moved = false) {
    f.pairs("Qezg", r.QEZG);
    f.pair("HN", r.HN);
    f.pair("ETpot", r.ETpot);
    if (!blocks_moved) {
      f.pair("ETa", r.ETa);
      f.pair("Inc", r.Inc);
    }
    f.pair("Del", r.Del);
    if (!blocks_moved) {
      f.pair("Bof", r.Bof);
      f.pair("Runoff", r.Runoff);
      f.pair("Inf", r.Inf);
      f.pair("Int", r.Int);
      f.pair("Int2", r.Int2);
      f.pair("Exx", r.Exx);
      f.pair("UiS", r.UiS);
    }
    f.pair("SumHN", r.SumHN);
    f.pair("SumREG", r.SumREG);
    f.pair("Sbas", r.Sbas);
    f.pair("Sint", r.Sint);
    f.pair("Sint2", r.Sint2);
    f.pair("HVAU", r.HVAU);
    f.pair("VWERT", r.VWERT);
    if (!blocks_moved) {
      f.pairs("SVAB", r.SVAB);
      f.pairs("SUNVAB", r.SUNVAB);
    }
    // The cascades' storages: the surface ones by storage and cascade; the
    // inflow records of a cascade move on for as many storages as the step
    // reads back.
    if (!blocks_moved) f.grid("UFFLA", r.UFFLA);
    f.pairs("UFZUNAT", r.UFZUNAT, {.commit = 3});
    f.grid("UFVG", r.UFVG, {.commit = 1});
    f.pairs("UFZUURB", r.UFZUURB, {.commit = 1});
    if (!blocks_moved) f.pairs("UFINT", r.UFINT);
    f.pairs("UFZUINT", r.UFZUINT, {.commit = 3});
    if (!blocks_moved) f.pairs("UFINT2", r.UFINT2);
    f.pairs("UFZUINT2", r.UFZUINT2, {.commit = 3});
    // Base-flow cascades an update set before the start keep their values.
    if (!blocks_moved) f.pairs("UFBAS", r.UFBAS, {.start = !r.QBASSET});
    f.pairs("UFZUBAS", r.UFZUBAS, {.commit = 3, .start = !r.QBASSET});
    if (!blocks_moved) f.pairs("UFBAS2", r.UFBAS2, {.start = !r.QBAS2SET});
    f.pairs("UFZUBAS2", r.UFZUBAS2, {.commit = 3, .start = !r.QBAS2SET});
    // One call per sum with its position a constant, so that the commit
    // moves each pair with a load and a store.
    if (!blocks_moved) {
      [&]<size_t... K>(std::index_sequence<K...>) {
        (f.pair(EZG_BLOCK_BALANCE_ORDER[K], r.BALANCE[EZG_BLOCK_BALANCE[K]]), ...);
      }(std::make_index_sequence<EZG_NBALANCE>{});
    }
    f.pair("r4Irr", r.r4Irr);
    // The liquid water of the step feeds the depressions in the next one.
    f.pair("WIN", r.WIN, {.optional = true});
    // The deep base-flow storage is set by the start only.
    f.pair("Sbas2", r.Sbas2, {.commit = 0, .block = false});
  }
};

}  // namespace qx
