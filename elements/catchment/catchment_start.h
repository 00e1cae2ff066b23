// Start conditions of the catchments: the values every run starts from.
#pragma once
#include <cstdint>

#include "network/element_kinds.h"

namespace qx {

struct EZG_RECORD;

// Gives catchment idobj its start values for a run from what was read and
// derived and from the run's start conditions (network/run_context.h:
// UrbanLoss, StartLoss, SoilMoisture, OptionEzgScsLoss, PsiEndScs,
// EflThreshold, the step length and the hydrological day of the start).
// Every state pair is emptied or preset, the depressions and the loss store
// start from the start fraction, the hydrotopes start and the subsurface
// cascades are preset to a steady outflow of the base flow (the base-flow
// storages an update set before the start are kept), and the constants of
// the eight storage cascades are formed for the run's step length. An object index outside
// the catchments is no catchment: true, nothing touched. False when the
// container is incomplete (fewer records read than allocated) or when the
// hydrotopes of a hydrotope catchment fail to start.
bool EZG_START(int32_t idobj, const ElementStartArgs& args);

// Hands the catchment's subsurface runoff ratios to its hydrotopes: the mean
// natural storage constant m = (KSP(2) + KSP(3)) / 2, the calibrated interflow
// and base-flow constants over m, and the deep share of percolation.
void EZG_STARTRATIOS(const EZG_RECORD& e);

}  // namespace qx
