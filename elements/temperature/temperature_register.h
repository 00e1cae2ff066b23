// The water temperature's slots in the tables of the network: the element
// pass's mixing, state-vector values and outflow temperatures, the routing
// reaches' exchange with the air, the module's row of module-wide objects
// (its update, its end-of-step commit with the state block, the reading of
// that block, its start and its release) and its set-up row (its switch,
// the reading of the temperature file and of an element's relation, the
// result keys), the parameter updates' question whether temperatures are
// computed, the reservoirs' table of the layered temperature model, and its
// two rows of the further result outputs (the temperature and the
// hypolimnion series).
#pragma once
#include "network/module_objects.h"
#include "network/result_output_hooks.h"
#include "network/temperature_quality_ops.h"

namespace qx {

void register_temperature(TemperatureQualityOps& ops, ModuleObjectOps& module, ModuleSetupOps& setup,
                          ModuleUpdateOps& updates, ResultOutputHooks& outputs);

// Returns the module and its result series to their state at program start.
void temperature_reset();

}  // namespace qx
