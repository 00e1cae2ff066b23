// The post-treatment of an imported series: its period read back (on a
// constant step when the job asks for one), the values scaled and the dates
// generated, and the result written as the job's Output.
#pragma once
#include <string>

#include "formats/import/import_module.h"

namespace qx {

bool TIMPORT_PROCESS_READBIN(TIMPORT& job);
bool TIMPORT_PROCESS_CALC(TIMPORT& job);
bool TIMPORT_PROCESS_WRITEBIN(TIMPORT& job);
void TIMPORT_PROCESS_FREE();

// "%" + the number + the word + ".tmp$": a work file of the IMPORT job.
std::string import_work_name(int32_t number, std::string_view word);
// The DATE_VALUE of a German date text; 0 for a blank text.
DATE_VALUE import_date_value(std::string_view german);

}  // namespace qx
