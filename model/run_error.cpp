/*
 * Keeps the error code in one file-local object that callers change through references.
 */
#include "model/run_error.h"

namespace qx {

namespace {
RunErrorState g_run_error;
}

RunErrorState& run_error_state() { return g_run_error; }
int32_t& SIM_ERRCODE() { return g_run_error.SIM_ERRCODE; }
void run_error_reset() { g_run_error = RunErrorState{}; }

}  // namespace qx
