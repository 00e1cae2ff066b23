// SMS_IMPULS: per node and time step the impulse force of the flow,
// 1000 h v^2 [N/m], or its moment about the bed, 500 h^2 v^2 [Nm/m], from a
// SCALAR dataset of depths h [m] and a VECTOR dataset of velocities [m/s] of
// one run, written as a SCALAR dataset of the steps within the window.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

// The row of operations of the job type.
JobTypeOps TSMSIMPULS_OPS();
// The container of the job type's jobs.
JobContainer<TSMSIMPULS>& sms_impuls_jobs();
bool TSMSIMPULS_INI(int32_t n);
int32_t TSMSIMPULS_CREATE();
bool TSMSIMPULS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TSMSIMPULS_PROCESS(int32_t id);
void TSMSIMPULS_RELEASE_ALL();
TSMSIMPULS* TSMSIMPULS_GETBYINDEX(int32_t slot);
TSMSIMPULS* TSMSIMPULS_GET(int32_t id);

}  // namespace qx
