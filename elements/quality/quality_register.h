// The water quality's slots in the tables of the network: the element
// pass's mixing, state-vector values and outflow split, the routing
// reaches' translation and reactor cascade, the module's row of
// module-wide objects (the substances' count, the start of every run, the
// end-of-step commit with the state block, the reading of that block, the
// release) and its set-up row (the reading of the substances file, the
// result keys, the substances' codes, the reservoirs' start masses); the
// inflow elements' table of the quality operations they call, and the
// module's own table through which it asks the reservoirs for their start
// concentrations; and its row of the further result outputs, the result
// series of every substance.
#pragma once
#include "network/module_objects.h"
#include "network/result_output_hooks.h"
#include "network/temperature_quality_ops.h"

namespace qx {

void register_quality(TemperatureQualityOps& ops, ModuleObjectOps& module, ModuleSetupOps& setup,
                      ResultOutputHooks& outputs);

// Returns the module and its result series to their state at program start.
void quality_reset();

}  // namespace qx
