#include "app/sim_hooks.h"

namespace qx {

namespace {
SimHooks g_hooks;
}

SimHooks& sim_hooks() { return g_hooks; }
void sim_hooks_reset() { g_hooks = SimHooks{}; }

}  // namespace qx
