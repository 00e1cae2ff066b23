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
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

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
  // The variables of Arg1..Arg10 (TCMD_ARG_VARS lists them in order).
  int32_t arg1_var = 0, arg2_var = 0, arg3_var = 0, arg4_var = 0, arg5_var = 0;
  int32_t arg6_var = 0, arg7_var = 0, arg8_var = 0, arg9_var = 0, arg10_var = 0;
  Text512 Key;
  // The command and the arguments are held whole, so that a line that would
  // be too long is refused rather than cut.
  std::string Command;
  std::array<std::string, TCMD_ARG_COUNT + 1> CARG;  // Arg1..Arg10 at 0..9; 10 unused
  std::string command_line;
};

inline constexpr std::array<int32_t CmdJob::*, TCMD_ARG_COUNT> TCMD_ARG_VARS = {
    &CmdJob::arg1_var, &CmdJob::arg2_var, &CmdJob::arg3_var, &CmdJob::arg4_var, &CmdJob::arg5_var,
    &CmdJob::arg6_var, &CmdJob::arg7_var, &CmdJob::arg8_var, &CmdJob::arg9_var, &CmdJob::arg10_var};

bool TCMD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TCMD_PROCESS(int32_t id);
// The job type's block of the self-description file.
void TCMD_INFO(int32_t unit);
// The job type's row of operations.
JobTypeOps TCMD_OPS();

// The container of the job type's jobs and its life cycle.
JobContainer<CmdJob>& cmd_jobs();
bool TCMD_INI(int32_t n);
int32_t TCMD_CREATE();
CmdJob* TCMD_FIND(int32_t id);
void TCMD_FREE();
CmdJob* TCMD_GETPTR(int32_t slot);
void TCMD_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
