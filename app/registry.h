// The one place that connects the modules at start-up: the element-kind
// table of the network layer and the subsystem operations of the run, and
// the one list of every module's reset.
#pragma once

namespace qx {

// Fills the element-kind table and the run's subsystem operations with
// every module that is built. Kinds and subsystems that are not built keep
// empty slots; a system that needs one fails its initialisation.
void register_modules();

// Puts every module of every layer back to the state of process start, in
// layer order (core, timeseries, network, app): open units are closed, a held
// run marker is released, the command line, the console's destination and a
// fixed clock are forgotten, registered operations are emptied. A job starts
// with it; a test that needs a whole fresh job calls it in place of a list.
void reset_all_modules();

}  // namespace qx
