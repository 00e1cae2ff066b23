#include "tasks/calc/calc_jobs.h"

#include "tasks/calc/calc_module.h"
#include "tasks/calc/calculate_job.h"
#include "tasks/calc/regression_job.h"
#include "tasks/calc/serie_job.h"
#include "tasks/calc/transformation_job.h"

namespace qx {

void register_calc_jobs(JobTypeTable& table) {
  table.at("CALCULATE") = TCALC_OPS();
  table.at("SERIE") = TSERIE_OPS();
  table.at("REGRESSION") = TREG_OPS();
  table.at("TRANSFORMATION") = TTRANS_OPS();
}

void calc_reset() {
  calc_state_reset();
  calculate_jobs().reset();
  serie_jobs().reset();
  regression_jobs().reset();
  transformation_jobs().reset();
}

void TREG_FREE() {
  TCALC_RELEASE_REG();
  regression_jobs().FREE();
}
void TTRANS_FREE() {
  TCALC_RELEASE_TRANS();
  transformation_jobs().FREE();
}

void TCALC_TERMINATE() {
  TCALC_RELEASE_CALC();
  calculate_jobs().FREE();
  TCALC_RELEASE_SERIE();
  serie_jobs().FREE();
  TREG_FREE();
  TTRANS_FREE();
  TCALC_PROCESS_CLOSE();
}

}  // namespace qx
