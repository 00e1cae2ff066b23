// A hydrotope's two-level state values, listed once in the order of its
// block in the system-state file: the list drives the end-of-step commit
// (EFL_STATE_WRITE), the emptying at the start of a run (EFL_START) and the
// block (EFL_STATE_IO); see network/state_pairs.h.
//
// The list takes `network`, whether the catchment has a hydrotope flow
// network: only then does the flow path's storage take part.
#pragma once
#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotopes.h"
#include "network/state_pairs.h"

namespace qx {

// The crop-water sub-areas of a hydrotope beyond their soil moisture: their
// crop-water state moves on at the end of a step with the turn of the
// sub-area irrigated next, as do their layers below the root zone; the start
// empties their run values and turns back to the first; each has its own
// block after the hydrotope's lines.
struct EflCropWaterSubareas {
  EFL_RECORD& r;
  size_t layers;  // the hydrotope's soil layers

  void commit() {
    // The sub-areas move on whenever there are any: they are computed
    // whatever the crop-water output is.
    if (r.PTRCWR.empty()) return;
    r.ICWR = cwr_end_step(r.PTRCWR, r.ICWR);
    for (auto& g : r.PTRCWR)
      if (g)
        for (size_t l = CWR_ROOT_LAYERS; l < std::min(layers, g->BF.size()); ++l) g->BF[l][1] = g->BF[l][0];
  }
  void start() {
    for (auto& cw : r.PTRCWR)
      if (cw) cwr_run_start(*cw);
    r.ICWR = 1;
  }
  template <typename Block>
  bool block(Block&) {
    for (size_t k = 0; k < r.PTRCWR.size(); ++k)
      if (!CWR_STATE_BLOCK()) return false;
    return true;
  }
};

struct EflStatePairs {
  template <typename Fields>
  // `front_moved`: the commit has moved the depressions, the water passed
  // on to them, the surface level and the running sums on already (a
  // commit that moves them several at a time; see hydrotope_commit.inc).
  // `no_subareas`: the record has no crop-water sub-areas (a commit that
  // knows it). `soil_moved`: the commit has moved the interception storage
  // and the soil moisture of the record's three layers on already.
  static void fields(EFL_RECORD& r, Fields& f, bool network = false, bool linear_storages = true,
                     bool front_moved = false, bool no_subareas = false, bool soil_moved = false) {
    const auto layers = [&r] { return static_cast<size_t>(std::clamp(r.NLAYER, 0, EFL_MAXLAYER)); };
    // The soil moisture of the hydrotope's layers and of every sub-area; the
    // start sets it from the start moisture, and the sub-areas' move on with
    // their crop-water state. A hydrotope of three layers, the usual one,
    // names its bound as a constant: the commit then moves the three pairs
    // without a test each.
    if (!soil_moved) {
      if (r.NLAYER == 3)
        f.pairs("BF", r.BF, {.commit = 3, .start = false});
      else
        f.pairs("BF", r.BF, {.commit = layers(), .start = false});
    }
    if (!no_subareas)
      for (auto& cw : r.PTRCWR)
        if (cw) f.pairs("BFcwr", cw->BF, {.commit = 0, .start = false});
    if (!soil_moved) f.pair("Intc", r.INTC);
    if (!front_moved) {
      f.pair("SumNied", r.SUMMENIED);
      f.pair("SumDurchNied", r.SUMMEDURCHNIED);
      f.pair("SumEtp", r.SUMMEETP);
      f.pair("SumEta", r.SUMMEETA);
      f.pair("SumETa_INTC", r.SUMMEETA_INTC);
      f.pair("SumInfil", r.SUMMEINFIL);
      f.pair("SumRunoff", r.SUMMERUNOFF);
      f.pair("SumExcess", r.SUMMEEXCESS);
      f.pair("SumInt", r.SUMMEINT);
      f.pair("SumExx", r.SUMMEEXX);
      f.pair("SumNBrutto", r.SUMMEHNBRUTTO);
      f.pair("SumhNSnowAkk", r.SUMMEHNSCHNEEAKK);
      f.pair("SumhNSnowAb", r.SUMMEHNSCHNEEAB);
      f.pair("SumIrrig", r.SUMMEIRR);
      f.pair("SumUpstream", r.SUMMEUPSTREAM);
      f.pair("SumUiS", r.SUMMEUIS);
      // The start fills the depressions from their capacities.
      f.pairs("SUNVAB", r.SUNVAB, {.start = false});
      // Files written before the water reaching the depressions was kept lack
      // its line: they then take what reaches them in the step, as they did.
      f.pair("DEPIN", r.DEPIN, {.optional = true, .absent = std::numeric_limits<float>::max()});
    }
    if (!no_subareas) f.hook(EflCropWaterSubareas{r, layers()});
    // Outside the block: the surface water level (set by the start from the
    // ground level), the flow path's storage and the linear storages, which
    // a commit leaves alone with `linear_storages` off.
    if (!front_moved) f.pair("WL_M", r.WL_M, {.block = false, .start = false});
    if (network && r.CSPTR) f.pair("STORAGE", r.CSPTR->STORAGE, {.block = false});
    const PairUse storages{.commit = linear_storages ? std::numeric_limits<size_t>::max() : 0, .block = false};
    f.pairs("UF_NAT", r.UF_NAT, storages);
    f.pairs("UF_INT1", r.UF_INT1, storages);
    f.pairs("UF_INT2", r.UF_INT2, storages);
    f.pairs("UF_BAS1", r.UF_BAS1, storages);
    f.pairs("UF_BAS2", r.UF_BAS2, storages);
  }
};

}  // namespace qx
