#include "network/result_output_hooks.h"

namespace qx {

namespace {

ResultOutputHooks g_output_rows;  // filled by the modules' registrations at start-up

}  // namespace

ResultOutputHooks& result_output_hooks() { return g_output_rows; }
void result_output_hooks_reset() { g_output_rows = ResultOutputHooks(); }

}  // namespace qx
