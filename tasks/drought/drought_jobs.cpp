#include "tasks/drought/drought_jobs.h"

#include "tasks/drought/drought_module.h"
#include "tasks/drought/spi_job.h"

namespace qx {

void register_drought_jobs(JobTypeTable& table) {
  table.at("DROUGHTINDEX_SPI") = TDROSPI_OPS();
}

void drought_reset() {
  drought_state_reset();
  spi_jobs().reset();
}

void TDRO_TERMINATE() {
  TDRO_RELEASE();
  TDROSPI_FREE();
}

}  // namespace qx
