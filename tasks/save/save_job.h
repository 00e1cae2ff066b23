// The SAVE job type: copies the binary series that the current input
// element's Input variable names into the series its Output variable names,
// rewriting it ("WRITE") or merging the input into it by date (any other
// OutputMode, "APPEND" by default).
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct SaveJob {
  int32_t object_number = 0;
  int32_t id = 0;
  Text512 section;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t source_var = 0;  // no attribute sets it
  int32_t outputmode_var = 0;
  int32_t sourcemode_var = 0;
  int32_t sourcedir_var = 0;
  Text512 input;
  Text512 output;
  Text512 source;  // stays blank: no attribute names a source file
  Text512 OutputMode;
  Text512 SourceMode;
  Text512 SourceDir;
};

bool TSAVE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TSAVE_PROCESS(int32_t id);
// The job type's row of operations.
JobTypeOps TSAVE_OPS();

// The container of the job type's jobs and its life cycle.
JobContainer<SaveJob>& save_jobs();
bool TSAVE_INI(int32_t n);
int32_t TSAVE_CREATE();
SaveJob* TSAVE_FIND(int32_t id);
void TSAVE_FREE();
SaveJob* TSAVE_GETPTR(int32_t slot);
void TSAVE_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
