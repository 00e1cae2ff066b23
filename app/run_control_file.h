// The run-control file (default "QUELIX.RUN") and the scenario number of
// the command line.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

inline constexpr int32_t UNIT_RUN_CONTROL = 1;

// Reads the scenario number that follows "-sce=" into SCE_CMDLINE (0 when it
// does not read as an integer).
void CMDLINE_SCE(std::string_view text);

// Reads section [QUELIX] of the run-control file. True when every key was
// read and Path and System are not empty. Sets the message language, the
// log's debug switch and the series-folder override. The unit is closed on
// every path. `why` (optional) receives the reason of a false result.
bool RUNFILE_READ(int32_t unit, std::string_view file_name, Text512& path, Text512& system,
                  int32_t& variation, int32_t& postprocessing, int32_t& status,
                  Text512* why = nullptr);

// Reads [QUELIXPP] Path and File; the result text is both trimmed and
// joined. Returns its length, 0 on failure.
int32_t RUNFILE_READPP(int32_t unit, std::string_view file_name, Text512& result);

// English messages for exactly "en", German otherwise.
void RUNFILE_SETLANGUAGE(std::string_view text);

}  // namespace qx
