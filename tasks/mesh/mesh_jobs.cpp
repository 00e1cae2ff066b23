#include "tasks/mesh/mesh_jobs.h"

#include "tasks/mesh/mesh_module.h"
#include "tasks/mesh/sms_impuls_job.h"
#include "tasks/mesh/sms_max_job.h"
#include "tasks/mesh/sms_zre_job.h"
#include "tasks/mesh/sms_zreread_job.h"

namespace qx {

void register_mesh_jobs(JobTypeTable& table) {
  table.at("SMS_MAX") = TSMSMAX_OPS();
  table.at("SMS_ZRE") = TSMSZRE_OPS();
  table.at("SMS_ZREREAD") = TSMSZREREAD_OPS();
  table.at("SMS_IMPULS") = TSMSIMPULS_OPS();
}

// The unit table's own reset closes the units.
void mesh_reset() {
  mesh_state_reset();
  sms_max_jobs().reset();
  sms_zre_jobs().reset();
  sms_zreread_jobs().reset();
  sms_impuls_jobs().reset();
}

}  // namespace qx
