// The one place that connects the modules at start-up: the element-kind
// table of the network layer and the subsystem operations of the run.
#pragma once

namespace qx {

// Fills the element-kind table and the run's subsystem operations with
// every module that is built. Kinds and subsystems that are not built keep
// empty slots; a system that needs one fails its initialisation.
void register_modules();

}  // namespace qx
