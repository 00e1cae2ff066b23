// The catchment kind's contract: its row of the element-kind table (kind
// code 2; code 1 shares it), its capability rows (area, forecast section,
// water-balance rows, extra outputs, the module-wide objects its
// hydrotopes compute on) and the update of the soil objects, and its
// options row: the catchments' settings of the simulation environment
// (catchment_options()) and the soil step's (soil_options()). What the
// operations need of the run (calibration file, soil output level, result
// selection) they read from the run context.
#pragma once

namespace qx {

struct ElementKindTable;  // network/element_kinds.h
struct ModuleUpdateOps;   // network/module_objects.h

// Fills the catchments' row of `kinds` and their soil update in `updates`.
void register_catchment_kind(ElementKindTable& kinds, ModuleUpdateOps& updates);

// Resets the catchments and the modules of their hydrotopes: the soil
// types, profiles, land uses, calibration, layers, step and options, the
// crop water, the irrigation, the hydrotopes, their runs and the results.
void catchment_kind_reset();

}  // namespace qx
