// The water quality's slots in the tables of the network: the element
// pass's mixing, state-vector values and outflow split, the routing
// reaches' translation and reactor cascade, and the module's row of
// module-wide objects (the reading of the substances file, the result
// keys, the substances' count and codes, the start of every run and the
// reservoirs' start masses, the end-of-step commit with the state block,
// the reading of that block, and the release); the inflow elements' table
// of the quality operations they call, and the module's own table through
// which it asks the reservoirs for their start concentrations.
#pragma once
#include "network/module_objects.h"
#include "network/temperature_quality_ops.h"

namespace qx {

void register_quality(TemperatureQualityOps& ops, ModuleObjectOps& module);

// Returns the module to its state at program start.
void quality_reset();

}  // namespace qx
