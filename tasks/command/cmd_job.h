// The CMD job type: runs an outside command line per input element, the
// command and up to ten arguments given in the job's section or by task
// variables, joined by blanks without quoting. The line runs through the
// shell; the job succeeds when it ends with exit code 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

inline constexpr int32_t TCMD_ARG_COUNT = 10;
// The longest command line that is run.
inline constexpr size_t TCMD_LINE_LENGTH = 512;

struct CmdJob {
  int32_t object_number = 0;
  int32_t id = 0;
  Text512 section;
  int32_t key_var = 0;
  int32_t command_var = 0;
  std::array<int32_t, TCMD_ARG_COUNT> arg_var{};
  Text512 Key;
  // The command and the arguments are held whole, so that a line that would
  // be too long is refused rather than cut.
  std::string Command;
  std::array<std::string, TCMD_ARG_COUNT + 1> CARG;  // Arg1..Arg10 at 0..9; 10 unused
  std::string command_line;
};

bool TCMD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TCMD_PROCESS(int32_t id);
// The job type's block of the self-description file.
void TCMD_INFO(int32_t unit);

}  // namespace qx
