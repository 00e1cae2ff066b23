/*
 * Keeps one process-wide table of operations, handed out by reference; a reset empties the slots
 * in place.
 */
#include "network/temperature_quality_ops.h"

namespace qx {

namespace {

struct TemperatureQualityOpsState {
  TemperatureQualityOps ops;
};

TemperatureQualityOpsState g_tempqual;

}  // namespace

TemperatureQualityOps& temperature_quality_ops() { return g_tempqual.ops; }

void temperature_quality_ops_reset() { g_tempqual = TemperatureQualityOpsState{}; }

}  // namespace qx
