/*
 * Fills the task server's job-type table with the module's five rows of operations and ends the
 * module's work in two ways: series_reset puts state and containers back to their start, while
 * TZRE_TERMINATE closes units and frees jobs.
 */
#include "tasks/series/series_jobs.h"

#include "core/file_units.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/threshold_job.h"

namespace qx {

void register_series_jobs(JobTypeTable& table) {
  table.at("BINHEADER") = TZHEADER_OPS();
  table.at("PREPARE") = TZPREP_OPS();
  table.at("SEARCH") = TZSEARCH_OPS();
  table.at("FLT_PEAKLOW") = TFLTEXT_OPS();
  table.at("FLT_THRESHOLD") = TFLTTHD_OPS();
}

void series_reset() {
  series_state_reset();
  prepare_jobs().reset();
  search_jobs().reset();
  peaklow_jobs().reset();
  threshold_jobs().reset();
  binheader_jobs().reset();
}

void TZRE_TERMINATE() {
  SeriesModuleState& s = series_state();
  // The unit numbers are read before the frees below; zero means none was set.
  for (int32_t* unit : {&s.read_unit, &s.write_unit, &s.extra_unit}) {
    if (*unit > 0) FILE_CLOSE(*unit);
  }
  TZPREP_FREE();
  TZSEARCH_FREE();
  TFLTEXT_FREE();
  TFLTTHD_FREE();
  TZHEADER_FREE();
  TZRE_FREEWORK();
}

}  // namespace qx
