// The GIS_FLOWTIME job: flow times of the cells of a river basin to their
// catchment outlets, the outlet cells and the time-area functions. Its
// object, attributes, READ and look-up.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct TFLOWTIME {
  double XLLCORNER = 0.0;  // the reference grid's header, filled by the processing
  double YLLCORNER = 0.0;
  float NODATA = 0.0f;
  float kst = 0.0f;
  float rhy = 0.0f;
  float deltaT_h = 0.0f;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t NROWS = 0;
  int32_t NCOLS = 0;
  float CELLSIZE = 0.0f;
  int32_t CountEzg = 0;
  int32_t IVAR_CountEzg = 0;
  int32_t IVAR_EzgId = 0;
  int32_t IVAR_SystemelementId = 0;
  int32_t IVAR_FlowDir = 0;
  int32_t IVAR_FlowAcc = 0;
  int32_t IVAR_Slope = 0;
  int32_t IVAR_MappingSysElemEzgId = 0;
  int32_t IVAR_OutputFlowTime = 0;
  int32_t IVAR_OutputEzgNodes = 0;
  int32_t IVAR_OutputZfl = 0;
  int32_t IVAR_kst = 0;
  int32_t IVAR_rhy = 0;
  int32_t IVAR_deltaT_h = 0;
  Text512 SECTION;
  Text512 SPARE;
  Text512 EzgId;
  Text512 SystemelementId;
  Text512 FlowDir;
  Text512 FlowAcc;
  Text512 Slope;
  Text512 MappingSysElemEzgId;
  Text512 OutputFlowTime;
  Text512 OutputEzgNodes;
  Text512 OutputZfl;
  std::array<Text512, 6> CKEYWORD{};  // the reference grid's header keywords
  Text512 WORKFILE;
};

bool TFLOWTIME_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TFLOWTIME_PROCESS(int32_t id);
// The job's attributes bound for this input (every file a variable names);
// false after the ERROR of a file variable without text.
bool flowtime_bind(TFLOWTIME& job);

// The container of the job type's jobs and its life cycle: INI, CREATE, the
// object of slot 1..created count (nullptr otherwise), the first object
// whose ID is id (false and nullptr when none), and the release of the
// type with its work arrays.
JobContainer<TFLOWTIME>& flowtime_jobs();
JobTypeOps TFLOWTIME_OPS();
bool TFLOWTIME_INI(int32_t n);
int32_t TFLOWTIME_CREATE();
void TFLOWTIME_RELEASE();
TFLOWTIME* TFLOWTIME_GET(int32_t slot);
bool TFLOWTIME_FIND(int32_t id, TFLOWTIME*& job);

}  // namespace qx
