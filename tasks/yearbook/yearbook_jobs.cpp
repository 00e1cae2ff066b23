/*
 * Enters the three yearbook job types in the job-type table and resets or ends the module. A
 * further job type needs its line in all three functions; termination releases units and work
 * arrays before the job containers.
 */
#include "tasks/yearbook/yearbook_jobs.h"

#include "tasks/yearbook/etpcalc_job.h"
#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/hypolimgrz_job.h"
#include "tasks/yearbook/yearbook_module.h"

namespace qx {

void register_yearbook_jobs(JobTypeTable& table) {
  table.at("HYOJAHRBUCH") = THYOBUCH_OPS();
  table.at("HYO_HYPOLIMGRZ") = THYPOGRZ_OPS();
  table.at("HYO_ETPCALC") = TETPCALC_OPS();
}

void yearbook_reset() {
  yearbook_state_reset();
  hyojahrbuch_jobs().reset();
  hypolimgrz_jobs().reset();
  etpcalc_jobs().reset();
}

void THYO_TERMINATE() {
  THYO_RELEASE();
  hyojahrbuch_jobs().FREE();
  hypolimgrz_jobs().FREE();
  etpcalc_jobs().FREE();
}

}  // namespace qx
