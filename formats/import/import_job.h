// The job type "IMPORT" of the task server: one foreign time-series file
// converted into a binary series per run. Its jobs live in the module's
// container from INI to the next INI; every run takes the current values of
// the task variables its attributes name, checks them and takes one of three
// roads: a whole result file, the TXT column import, or the import through
// the format dispatch, followed where needed by the post-treatment.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/import/import_module.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_types.h"

namespace qx {

// The 38 attributes in their order of reading.
std::span<const JobAttribute<TIMPORT>> import_attributes();

bool TIMPORT_INI(int32_t n);
int32_t TIMPORT_CREATE();
bool TIMPORT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TIMPORT_PROCESS(int32_t id, const JobCall& call = {});
// Before PROCESS: the job's Output file of an earlier run removed, unless one
// of `inputs` names it; false after the ERROR of an Output that must not be
// written.
bool TIMPORT_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs);
// The texts of the job's input attributes at this input, appended.
void TIMPORT_INPUT_NAMES(int32_t id, std::vector<std::string>& names);
void TIMPORT_REFERENCE(JobReference& reference);
void TIMPORT_TERMINATE();
// The job whose ObjectId is id; nullptr when there is none.
TIMPORT* TIMPORT_FIND(int32_t id);
std::string_view TIMPORT_VERSION();
void TIMPORT_FREECONT();
TIMPORT* TIMPORT_ITEM(int32_t i);
void TIMPORT_SETSECTION(int32_t id, std::string_view text);
void TIMPORT_INFO(int32_t unit);

// Fills the row "IMPORT" of the job-type table.
void register_import_jobs(JobTypeTable& table);

}  // namespace qx
