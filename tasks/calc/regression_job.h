// REGRESSION: a regression line between an X and a Y series. READ fills the
// job record from its section; INFO writes the job type's self-description.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/calc/calc_module.h"

namespace qx {

bool TREG_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
void TREG_INFO(int32_t unit);
bool TREG_PROCESS(int32_t id);
bool TREG_PROCESS_READBIN(RegressionJob& job);
bool TREG_PROCESS_CALC(RegressionJob& job);
bool TREG_PROCESS_WRITE(RegressionJob& job);
void TREG_PROCESS_FREE();

}  // namespace qx
