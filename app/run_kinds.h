// Run kinds and the facade of the system: which kind of run the job is, the
// forecast ID, whether post-processing follows, named switches of the system
// record, element look-ups and the result-key registration of the kinds.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// "ZRESIM", "SCENARIO" or "MONTECARLO" (case and trailing blanks as given).
bool SIM_RUNKIND(std::string_view kind);
int32_t SIM_FORECASTID();
bool SIM_POSTPROCESS_ON();
bool SIM_ISPOSTPROCESSING();

// Named switches "IsSCE", "IsWEL", "IsBIL", "IsKEEPWEL"; 1 or -1.
int32_t SYS_SETFLAG(int32_t system, std::string_view name, bool value);
int32_t SYS_GETFLAG(int32_t system, std::string_view name, bool& value);
// The current scenario number under the name "SCENR"; 1 or -1.
int32_t SYS_SETSCENR(int32_t system, std::string_view name, int32_t value);
int32_t SYS_GETSCENR(int32_t system, std::string_view name, int32_t& value);

int32_t SYS_ELEMOBJ(int32_t element_index);
int32_t SYS_FINDELEM(int32_t system, std::string_view key);
// Writes the keys of elements 1 … NELEM; nothing when keys holds fewer.
void SYS_ELEMKEYS(int32_t system, int32_t n, std::span<FixedText<4>> keys);

void SYS_OUTFLAGS();
void SYS_STATEIDX();
void SIM_SHOWTIME();

}  // namespace qx
