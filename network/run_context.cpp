#include "network/run_context.h"

namespace qx {

namespace {
RunContext g_context;
}  // namespace

const RunContext& run_context() { return g_context; }
RunContext& run_context_fill() { return g_context; }
void run_context_reset() { g_context = RunContext{}; }

}  // namespace qx
