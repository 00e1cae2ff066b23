// The end of a job's runs: files of the run closed, every container of the
// system released; and the small accessors of the system record.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

void SYS_RESET(int32_t system);
void SYS_DEALLOCATE(int32_t system);

// True when the scenario series has passed its last number.
bool SYS_SCE_DONE(int32_t system);
int32_t SYS_GETNELEM(int32_t system);
void SYS_SETRUNSTAMP(int32_t system, std::string_view stamp);
void SYS_GETAKTELEM(int32_t system, FixedText<4>& key);

}  // namespace qx
